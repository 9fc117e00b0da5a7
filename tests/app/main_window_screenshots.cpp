// Renders the main window of the chosen converter types, the two project dialogs, the
// communication parameters editor and (type 5) the GSDML file-name dialog offscreen into
// PNG files, to look at them at the fonts of this machine:
//   QT_QPA_PLATFORM=offscreen main_window_screenshots <output folder> [types...]
// The program folder is a temporary one with two projects, so nothing real is touched.

#include "app/main_window.h"
#include "app/window_registry.h"
#include "descfiles/gsdml_name_dialog.h"
#include "project/pargen_window.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/program_state.h"

#include "support/printed_message_boxes.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Calls done(false) before Check_Version returns, so a check never waits on the network and never
// brings up the update link. render_type therefore sets that link by hand.
class Silent_Version_Checker final : public shell::Version_Checker {
public:
    void Check_Version(std::function<void(bool)> done) override { done(false); }
};

// Reports failure for each address, so no browser is started by a link that gets activated while
// the pictures are made.
class No_Urls final : public platform::Url_Opener {
public:
    bool open_url(const QUrl&) override { return false; }
};

// No file dialog or program may be asked for while the windows are drawn.
class No_File_Dialogs final : public platform::File_Dialogs {
public:
    QString open_file(const platform::File_Dialog_Request& request) override {
        return unexpected(request);
    }
    QString save_file(const platform::File_Dialog_Request& request) override {
        return unexpected(request);
    }

private:
    // Both kinds of dialog end here: the title goes to stderr and the caller gets a null string.
    // The message does not alter the exit code, so it has to be looked for in the output.
    static QString unexpected(const platform::File_Dialog_Request& request) {
        std::fprintf(stderr, "unexpected file dialog: %s\n", qPrintable(request.title));
        return QString();
    }
};

class No_Programs final : public platform::Program_Runner {
public:
    // Nothing is run. The caller gets the result Not_Started with exit code 0 and a message, as if
    // the start itself had failed.
    platform::Run_Result start_and_wait(const QString& program, const QStringList&,
                                        std::chrono::milliseconds,
                                        const platform::Start_Hold& = {}) override {
        std::fprintf(stderr, "unexpected program start: %s\n", qPrintable(program));
        return {platform::Run_Outcome::Not_Started, 0, platform::Message::verbatim("not started")};
    }
};

class No_Ping final : public platform::Echo_Pinger {
public:
    platform::Ping_Result echo(const QString& address, const QByteArray&, quint16,
                               std::chrono::milliseconds) override {
        std::fprintf(stderr, "unexpected echo request: %s\n", qPrintable(address));
        return {platform::Ping_Outcome::Socket_Error, 0, platform::Message::verbatim("not sent")};
    }
};

// The editor with every group the type can show (the PROFIBUS model with its Ethernet
// port, the wireless models with M-Bus on wire), then with its top group collapsed.
bool render_pargen(project::TFParGen& window, const shell::Program_State& state,
                   const QString& out_folder) {
    const int type = state.Converter_Type;
    QFile file(state.File_ParGen);
    // The file is written before Show_ParGen is handed its path. The path comes from the state, so
    // render_type must have opened a project in its temporary folder first. write returns -1 on
    // failure, hence the test for less than 0.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("<Par_Gen><Hardware_Type>2</Hardware_Type>"
                   "<Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present></Par_Gen>") < 0)
        return false;
    // Closing flushes the buffered text to disk. Without it the editor could find an empty file
    // under the same path.
    file.close();
    window.Show_ParGen(state.File_ParGen, state.File_MBus);
    bool ok = test_support::save_screenshot(window, out_folder,
                                            QStringLiteral("pargen_type%1").arg(type));
    const QGroupBox* top = nullptr;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        // Keeps the visible box with the smallest y; on a tie the first one found stays. isVisible
        // is true only while the window itself is shown, so this search has to follow Show_ParGen.
        if (box->isVisible() && (!top || box->y() < top->y()))
            top = box;
    }
    // The button is found by name: a group named X must hold a tool button named X_Collapse. With
    // no visible group nothing is clicked.
    if (top)
        top->findChild<QToolButton*>(top->objectName() + "_Collapse")->click();
    // The call stands to the left of && so that the second picture is made even when the first
    // could not be saved.
    ok = test_support::save_screenshot(window, out_folder,
                                       QStringLiteral("pargen_type%1_collapsed").arg(type)) &&
         ok;
    window.done(QDialog::Rejected);
    return ok;
}

bool render_type(int type, const QString& out_folder) {
    QTemporaryDir program_folder;
    QDir(program_folder.path()).mkpath("PROJECTS/Boiler Room North/bin");
    QDir(program_folder.path()).mkpath("PROJECTS/Station 12/bin");
    shell::Program_State state(type);
    test_support::Printed_Message_Boxes boxes;
    No_File_Dialogs file_dialogs;
    No_Urls urls;
    No_Programs programs;
    No_Ping ping;
    Silent_Version_Checker checker;
    const shell::Window_Services services{boxes, file_dialogs, urls, programs, ping};
    app::Window_Registry windows(state, services, {"https://www.example.com", checker});
    windows.Create_Windows(program_folder.path());

    bool ok = true;
    app::TFKombraeFirmWare& main = *windows.FKombraeFirmWare;
    main.show();
    // &= on bool does not short-circuit, so one picture that fails does not keep the later ones
    // from being made; the failure still reaches the return value.
    ok &= test_support::save_screenshot(main, out_folder,
                                        QStringLiteral("main_window_type%1").arg(type));

    // With a project open and the update link shown: the longest texts of the window.
    windows.FOpenConf->show();
    // The click handler is called directly, because no mouse is at work offscreen. It has to run
    // before accept, which takes the choice over.
    windows.FOpenConf->ListBox1Click();
    ok &= test_support::save_screenshot(*windows.FOpenConf, out_folder,
                                        QStringLiteral("open_dialog_type%1").arg(type));
    windows.FOpenConf->accept();
    // Set by hand, since the version checker above answers that there is nothing newer.
    main.LL_Update->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(state.text(19)));
    main.LL_Update->show();
    ok &= test_support::save_screenshot(main, out_folder,
                                        QStringLiteral("main_window_type%1_open").arg(type));

    windows.FNew_Project->show();
    ok &= test_support::save_screenshot(*windows.FNew_Project, out_folder,
                                        QStringLiteral("new_project_type%1").arg(type));
    windows.FNew_Project->reject();

    if (type == 5) {
        descfiles::TFProfinetFileName& dialog = *windows.FProfinetFileName;
        dialog.E_XML_User->setText(QStringLiteral("Boiler_Room_North"));
        dialog.show();
        ok &=
            test_support::save_screenshot(dialog, out_folder, QStringLiteral("profinet_file_name"));
        dialog.reject();
    }
    // Runs last because it needs the opened project, and stands before && so that an earlier
    // failure does not skip the editor.
    return render_pargen(*windows.FParGen, state, out_folder) && ok;
}

} // namespace

// Exits with 0 when each picture was saved, 1 when one failed, and 2 for a missing folder argument
// or a type outside 1 to 6.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [converter types, default 3 5 6]\n",
                     argv[0]);
        return 2;
    }
    const QString out_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out_folder);
    std::vector<int> types;
    // atoi gives 0 for text that is no number, which the range check below then refuses.
    for (int i = 2; i < argc; ++i)
        types.push_back(std::atoi(argv[i]));
    if (types.empty())
        types = {3, 5, 6};
    bool ok = true;
    for (int type : types) {
        // Checked per type inside the loop, so earlier types are already drawn when a bad one is
        // met: with "3 9" the pictures of type 3 exist and the exit code is 2.
        if (type < 1 || type > 6) {
            std::fprintf(stderr, "converter type must be 1 to 6\n");
            return 2;
        }
        ok &= render_type(type, out_folder);
    }
    return ok ? 0 : 1;
}
