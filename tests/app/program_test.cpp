// The configurator program itself, started as a user starts it from a shell, on a private
// X server, in a program folder of its own: the folder of the executable is its program
// folder.
#include "platform/caption_text.h"
#include "shell/program_state.h"
#include "shell/start_up.h"
#include "support/files.h"
#include "support/processes.h"
#include "support/virtual_display.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto generous = 60s; // nothing here should take more than a few seconds

// The program in `folder`: a second link to the one built beside this test, or a copy
// where the two folders lie on different file systems.
bool place_program(const QString& folder, QString& program) {
    const QString built = QStringLiteral(KOMBRA_CONFIGURATOR);
    program = QDir(folder).filePath(QFileInfo(built).fileName());
    return ::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) ==
               0 ||
           QFile::copy(built, program);
}

QString main_window_caption() {
    shell::Program_State state(KOMBRA_CONVERTER_TYPE);
    shell::Set_Type_Texts(state);
    return platform::shown_caption(state.Caption_Main);
}

// From its start the program ignores SIGXFSZ, so that a save past the file-size limit
// fails with words instead of ending the program; closed, it ends with exit code 0.
TEST(Configurator_Program, IgnoresTheFileSizeSignalFromItsStartAndEndsWithExitCodeZero) {
    test_support::Virtual_Display display;
    ASSERT_TRUE(display.ready()) << display.error().toStdString();
    QTemporaryDir dir;
    QString program;
    ASSERT_TRUE(place_program(dir.path(), program));
    // Qt's own files go elsewhere, so that the program folder shows the program's alone.
    const QTemporaryDir runtime;

    QProcess configurator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    configurator.setProcessEnvironment(env);
    // As from a shell that leaves SIGXFSZ at its default.
    configurator.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    configurator.start(program, {});
    ASSERT_TRUE(configurator.waitForStarted()) << configurator.errorString().toStdString();

    const quint32 window = display.wait_for_window(main_window_caption(), generous);
    EXPECT_NE(window, 0u) << "no window titled " << main_window_caption().toStdString();
    EXPECT_TRUE(test_support::ignores_signal(configurator.processId(), SIGXFSZ));
    EXPECT_TRUE(display.ask_to_close(window));

    const bool ended =
        configurator.waitForFinished(int(std::chrono::milliseconds(generous).count()));
    if (!ended) {
        configurator.kill();
        configurator.waitForFinished();
    }
    EXPECT_TRUE(ended) << "still running after the close";
    EXPECT_EQ(configurator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(configurator.exitCode(), 0)
        << configurator.readAllStandardError().right(4000).toStdString();
    // Closing the main window wrote the settings into the program folder.
    EXPECT_TRUE(QFileInfo(dir.filePath("Kombra.xml")).isFile());
    EXPECT_TRUE(display.close());
}

} // namespace
