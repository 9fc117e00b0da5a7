// The updater program; KOMBRA_UPDATER_USB selects the USB build.
#include "platform/process_setup.h"
#include "platform/qt_file_dialogs.h"
#include "platform/qt_message_boxes.h"
#include "platform/text_codec.h"
#include "updater/command_line.h"
#include "updater/update_window.h"

#include <QApplication>
#include <QScreen>

namespace {

#ifdef KOMBRA_UPDATER_USB
constexpr updater::Build_Kind this_build = updater::Build_Kind::Usb;
#else
constexpr updater::Build_Kind this_build = updater::Build_Kind::Serial;
#endif

} // namespace

int main(int argc, char** argv) {
    platform::prepare_process();
    // The arguments are taken exactly as given: Qt does not get to read options from them,
    // and a path that starts with U+FEFF keeps it.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << platform::from_utf8(argv[i]);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);

    const QString caption = QString::fromLatin1(updater::traits_of(this_build).caption);
    platform::Qt_Message_Boxes boxes(caption);
    platform::Qt_File_Dialogs dialogs;
    updater::TFUpdate FUpdate(this_build, updater::parse_command_line(args), {}, boxes, dialogs);
    if (!FUpdate.FormCreate())
        return 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        FUpdate.move(screen->availableGeometry().center() - FUpdate.rect().center());
    FUpdate.show();
    app.exec();
    return 0; // the updater reports on its window, not through an exit code
}
