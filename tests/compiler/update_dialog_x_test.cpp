// The update dialog on a private X server with Qt's X11 platform, opened as the main
// window opens it and closed as a window manager closes it: the WM_DELETE_WINDOW request
// of the title bar's close box, while its echo check waits for the converter.
#include "compiler/update_dialog.h"
#include "support/gui_events.h"
#include "support/scripted_window_services.h"
#include "support/virtual_display.h"
#include "update_dialog_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using compiler::TFBoot;

constexpr std::chrono::milliseconds Generous{60s};

test_support::Virtual_Display* display = nullptr;

std::vector<bool> buttons_enabled(const TFBoot& d) {
    return {d.Btn_Update->isEnabled(), d.Btn_Cancel->isEnabled(), d.Btn_COM_List->isEnabled()};
}

TEST(Update_Dialog_X, CloseBoxDuringTheEchoCheckCancelsItAndTheDialogIsReadyAtOnce) {
    if (!display || !display->ready())
        GTEST_SKIP() << "no X server: " << (display ? display->error().toStdString() : "");
    QTemporaryDir dir;
    shell::Program_State state(5);
    compiler_test::prepare_update_state(state, dir);
    state.IP_Address = QStringLiteral("10.0.0.1");
    test_support::Scripted_Window_Services services;
    compiler_test::Listed_Ports ports;
    QWidget main_window;
    main_window.show();
    TFBoot d(state, services.services, ports, &main_window);
    d.Form_Type = 1;
    // The converter answers every request, but only once the dialog has been closed.
    const platform::Ping_Result reply{platform::Ping_Outcome::Reply, 12, {}};
    services.ping.answers = {reply, reply};
    services.ping.hold();
    d.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    test_support::click(*d.Btn_Update);
    ASSERT_TRUE(services.ping.wait_for_requests(1, Generous));

    ASSERT_TRUE(display->ask_to_close(quint32(d.winId())));
    ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }, int(Generous.count())));
    EXPECT_FALSE(d.echo_pending());
    d.open();
    EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{true, true, true}));
    services.ping.release();
    ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.echo_running(); }, int(Generous.count())));

    EXPECT_EQ(services.ping.sent.size(), 1u);
    EXPECT_TRUE(services.boxes.shown().empty());
    EXPECT_TRUE(services.programs.started.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("Netload_Update.xml")));
    EXPECT_EQ(state.IP_Address, "10.0.0.1");
    EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{true, true, true}));
}

} // namespace

// The tests run on their own X server, when Xvfb can be started; listing them needs none.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    test_support::Virtual_Display server;
    display = &server;
    qputenv("QT_QPA_PLATFORM", server.ready() ? "xcb" : "offscreen");
    if (server.ready())
        qputenv("DISPLAY", server.name().toLatin1());
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    display = nullptr;
    return result;
}
