// The configurator's program block: the state, the services, the windows in their fixed
// order, the message loop. Closing the main window writes the settings and ends the
// program.

#include "app/main_window.h"
#include "app/window_registry.h"
#include "platform/detached_program_runner.h"
#include "platform/large_blocks.h"
#include "platform/process_setup.h"
#include "platform/qt_file_dialogs.h"
#include "platform/qt_message_boxes.h"
#include "platform/qt_url_opener.h"
#include "shell/http_version_checker.h"
#include "shell/maker_links.h"
#include "shell/program_state.h"
#include "shell/project_file_limits.h"
#include "shell/window_services.h"

#include <QApplication>

#ifndef KOMBRA_CONVERTER_TYPE
#error "KOMBRA_CONVERTER_TYPE must be defined by the build"
#endif

// Prepares the process before Qt starts, then builds the shared state, the platform services and
// the version checker as locals and hands them to the window registry. Locals are destroyed in
// reverse order, so what the windows were given outlives them, and the QApplication outlives the
// widgets. Create_Windows has to run before FKombraeFirmWare is used, because it sets that
// pointer; exec then handles events until the program ends, and its result becomes the exit code.
int main(int argc, char** argv) {
    platform::prepare_process();
    platform::keep_large_blocks_in_heap(shell::Heap_Block_Bytes);
    QApplication app(argc, argv);

    shell::Program_State state(KOMBRA_CONVERTER_TYPE);
    platform::Qt_Message_Boxes boxes(QStringLiteral("Kombra"));
    platform::Qt_File_Dialogs file_dialogs;
    platform::Qt_Url_Opener urls;
    platform::Detached_Program_Runner programs;
    platform::Icmp_Ping ping;
    const shell::Window_Services services{boxes, file_dialogs, urls, programs, ping};

    const QString maker_url = shell::built_in_maker_url();
    shell::Http_Version_Checker version_checker(state.Converter_Type, maker_url);

    app::Window_Registry windows(state, services, {maker_url, version_checker});
    windows.Create_Windows(QCoreApplication::applicationDirPath());
    windows.FKombraeFirmWare->show();
    return app.exec();
}
