#include "shell/start_program.h"

#include "platform/detached_program_runner.h"
#include "support/gui_events.h"
#include "support/processes.h"
#include "support/scripted_message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::Run_Outcome;
using test_support::Box_Kind;

// A program folder of its own whose updater is the system's sleep program.
class Start_Program_Test : public ::testing::Test {
protected:
    Start_Program_Test() : state(3) {
        shell::Set_Default_Lang(state.Lang);
        state.Path_Exe = dir.path();
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::link("/bin/sleep", dir.filePath("Ser_58118_Update")));
    }
    platform::Run_Result start(const QString& name, const QStringList& arguments,
                               std::chrono::milliseconds max_wait) {
        clock.start();
        return shell::Start_Program(state, runner, boxes, name, arguments, max_wait);
    }

    QTemporaryDir dir;
    shell::Program_State state;
    platform::Detached_Program_Runner runner;
    test_support::Scripted_Message_Boxes boxes;
    QElapsedTimer clock;
};

TEST_F(Start_Program_Test, WaitsForAProgramThatEnds) {
    const auto result = start("Ser_58118_Update", {"0.2"}, 10s);
    EXPECT_EQ(result.outcome, Run_Outcome::Ended);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Start_Program_Test, AProgramThatDoesNotExistGetsAnErrorBoxNamingIt) {
    const auto result = start("Netload_Update", {}, 10s);
    EXPECT_EQ(result.outcome, Run_Outcome::Not_Started);
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.startsWith(state.text(shell::Text_Program_Not_Started))) << text.toStdString();
    EXPECT_TRUE(text.contains(dir.filePath("Netload_Update"))) << text.toStdString();
}

TEST_F(Start_Program_Test, StopsWaitingAfterTheLongestWaitAndLeavesTheProgramRunning) {
    const auto result = start("Ser_58118_Update", {"30"}, 300ms);
    test_support::Started_Program_Guard guard{result.pid};
    EXPECT_EQ(result.outcome, Run_Outcome::Still_Running);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(test_support::process_is_running(result.pid));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Start_Program_Test, OnlyProgramsOfTheProgramFolderAreStarted) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link("/bin/sleep", dir.filePath("sub/Netload_Update")));
    for (const QString name : {"sub/Netload_Update", "../Netload_Update", "..", ""}) {
        boxes.clear();
        const auto result = start(name, {"0"}, 10s);
        EXPECT_EQ(result.outcome, Run_Outcome::Not_Started) << name.toStdString();
        EXPECT_EQ(result.pid, 0);
        EXPECT_EQ(boxes.shown().size(), 1u) << name.toStdString();
    }
}

TEST_F(Start_Program_Test, WindowsTakeNoInputWhileItWaits) {
    QPushButton button("Update");
    button.resize(100, 30);
    button.show();
    QApplication::processEvents();
    int clicks = 0;
    bool timer_ran = false;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTimer::singleShot(50ms, [&] {
        timer_ran = true;
        test_support::click(button);
    });
    const auto result = start("Ser_58118_Update", {"0.3"}, 10s);
    EXPECT_EQ(result.outcome, Run_Outcome::Ended);
    EXPECT_TRUE(timer_ran) << "events are handled during the wait";
    EXPECT_EQ(clicks, 0);
    button.click();
    EXPECT_EQ(clicks, 1) << "input is taken again after the wait";
}

} // namespace
