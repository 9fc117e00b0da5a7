#include "shell/start_program.h"

#include "platform/detached_program_runner.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/gui_events.h"
#include "support/processes.h"
#include "support/scripted_message_boxes.h"
#include "support/small_file_system.h"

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

// Long enough for any program of these tests to start and end on a loaded machine: the
// waits end with the program, so only a fault ever waits this long.
constexpr auto generous_wait = 120s;
constexpr qint64 half_the_generous_wait_ms = std::chrono::milliseconds(generous_wait).count() / 2;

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
    const auto result = start("Ser_58118_Update", {"0.2"}, generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Ended);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_LT(clock.elapsed(), half_the_generous_wait_ms);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Start_Program_Test, AProgramThatDoesNotExistGetsAnErrorBoxNamingIt) {
    const auto result = start("Netload_Update", {}, generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Not_Started);
    EXPECT_LT(clock.elapsed(), half_the_generous_wait_ms);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.startsWith(state.text(shell::Text_Program_Not_Started))) << text.toStdString();
    EXPECT_TRUE(text.contains(dir.filePath("Netload_Update"))) << text.toStdString();
}

// A program that cannot be started: the box says why, and then what the user can do,
// naming the program folder where it is looked for.
TEST_F(Start_Program_Test, TheBoxOfAProgramThatCannotStartSaysWhatToDoAndWhere) {
    struct Case {
        const char* name;
        const char* content; // nullptr: no file
        bool executable;
        const char* what_to_do; // %F: the program folder
    };
    // clang-format off
    const Case cases[] = {
        {"missing", nullptr, false,
         "Put the program Netload_Update into the program folder %F, beside this program, and "
         "try again."},
        {"not executable", "#!/bin/sh\nexit 0\n", false,
         "Make Netload_Update in the program folder %F executable (chmod +x Netload_Update "
         "there), or put a copy of it there that is, and try again."},
        {"interpreter missing", "#!/no/such/shell\nexit 0\n", true,
         "Install the interpreter that the first line of Netload_Update in the program folder "
         "%F names, or correct that line, and try again."},
        {"not a program", "\x01\x02 not a program", true,
         "Netload_Update in the program folder %F is no program that this system runs: put a "
         "build of it made for this system there, and try again."},
    };
    // clang-format on
    const QString program = dir.filePath("Netload_Update");
    for (const Case& c : cases) {
        boxes.clear();
        QFile::remove(program);
        if (c.content) {
            ASSERT_TRUE(test_support::write_program_file(program, c.content, c.executable));
        }
        const auto result = start("Netload_Update", {}, generous_wait);
        EXPECT_EQ(result.outcome, Run_Outcome::Not_Started) << c.name;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.name;
        const QStringList lines = boxes.shown()[0].text.split(u'\n');
        ASSERT_EQ(lines.size(), 3) << c.name;
        EXPECT_EQ(lines[0], state.text(shell::Text_Program_Not_Started) + program) << c.name;
        EXPECT_EQ(lines[1], result.error.english()) << c.name;
        EXPECT_EQ(lines[2], QString::fromUtf8(c.what_to_do).replace("%F", dir.path())) << c.name;
    }
    // A name that is no file name: where programs are looked for.
    boxes.clear();
    start("../Netload_Update", {}, generous_wait);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(
        QStringLiteral("\nThe program is looked for in the program folder %1.").arg(dir.path())));
}

// What stands in the program's place and cannot run gets advice that can help there: a
// folder of its name, a program whose loader is missing (named), a program on a file
// system mounted noexec (where no mode helps).
TEST_F(Start_Program_Test, WhatStandsInTheProgramsPlaceGetsAdviceThatCanHelp) {
    const QString program = dir.filePath("Netload_Update");
    const auto box_lines = [&]() -> QStringList {
        start("Netload_Update", {}, generous_wait);
        if (boxes.shown().size() != 1u)
            return {};
        QStringList lines = boxes.shown()[0].text.split(u'\n');
        boxes.clear();
        return lines;
    };
    const QString header = state.text(shell::Text_Program_Not_Started) + program;

    ASSERT_TRUE(QDir(dir.path()).mkdir("Netload_Update"));
    EXPECT_EQ(box_lines(),
              (QStringList{header, "This is a folder, not a program file.",
                           "Remove or rename what stands in the program folder " + dir.path() +
                               " under the name Netload_Update, put the program Netload_Update "
                               "there in its place, and try again."}));
    ASSERT_TRUE(QDir(dir.path()).rmdir("Netload_Update"));

    // A copy of a program of this system whose loader is renamed to one that is not there.
    QFile original("/bin/true");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    const qsizetype at = bytes.indexOf("/ld-linux");
    if (at >= 0) {
        bytes.replace(at, 9, "/ld-absent");
        bytes.remove(at + 10, 1); // the same length, so the header stays as it is
        const qsizetype end = bytes.indexOf('\0', at);
        const qsizetype start = bytes.lastIndexOf('\0', at) + 1;
        const QString loader = QString::fromLatin1(bytes.mid(start, end - start));
        ASSERT_TRUE(test_support::write_program_file(program, bytes, true));
        EXPECT_EQ(
            box_lines(),
            (QStringList{header,
                         "The program file is there, but the loader it needs to run, " + loader +
                             ", is missing: the program may be made for another "
                             "system.",
                         "Put a build of Netload_Update made for this system into the "
                         "program folder " +
                             dir.path() + ", or install the loader " + loader +
                             " that it needs, and try again."}));
        ASSERT_TRUE(QFile::remove(program));
    } else {
        ADD_FAILURE() << "/bin/true names no loader this test knows how to replace";
    }

    // On a file system of its own, mounted noexec, in a child process.
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::mount_small_file_system(dir.path(), "512k", MS_NOEXEC))
            return "not allowed";
        if (!QFile::copy("/bin/true", program) ||
            !QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner))
            return "no program";
        return box_lines().join(u'|').toStdString();
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(QString::fromStdString(end.said),
              QStringList({header,
                           "The program file lies on a file system mounted with the option "
                           "noexec, on which no program may run.",
                           "Put the program folder " + dir.path() +
                               ", with Netload_Update in it, on a file system that lets programs "
                               "run (one mounted without noexec), or have that file system "
                               "mounted without noexec, and try again."})
                  .join(u'|'));
}

TEST_F(Start_Program_Test, StopsWaitingAfterTheLongestWaitAndLeavesTheProgramRunning) {
    test_support::Held_Program held(dir.path());
    ASSERT_TRUE(held.ready());
    ASSERT_TRUE(QFile::link(held.program(), dir.filePath("Netload_Update")));
    // Should the wait run past its longest wait, the program ends after a while, and the
    // outcome says so rather than the test hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&held] { held.release(); });
    watchdog.start(generous_wait / 2);

    const auto result = start("Netload_Update", held.arguments(), 300ms);
    watchdog.stop();
    test_support::Started_Program_Guard guard{result.pid};
    EXPECT_EQ(result.outcome, Run_Outcome::Still_Running);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_TRUE(test_support::process_is_running(result.pid));
    EXPECT_TRUE(boxes.shown().empty());

    held.release();
    EXPECT_TRUE(test_support::wait_for_process_end(result.pid, generous_wait));
    EXPECT_TRUE(held.ran_to_its_end());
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
    // The program ends only after the click was tried during the wait.
    test_support::Held_Program held(dir.path());
    ASSERT_TRUE(held.ready());
    ASSERT_TRUE(QFile::link(held.program(), dir.filePath("Netload_Update")));
    QTimer click_during_the_wait;
    click_during_the_wait.setSingleShot(true);
    QObject::connect(&click_during_the_wait, &QTimer::timeout, [&] {
        timer_ran = true;
        test_support::click(button);
        held.release();
    });
    click_during_the_wait.start(50ms);
    const auto result = start("Netload_Update", held.arguments(), generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Ended);
    EXPECT_TRUE(timer_ran) << "events are handled during the wait";
    EXPECT_EQ(clicks, 0);
    button.click();
    EXPECT_EQ(clicks, 1) << "input is taken again after the wait";
}

} // namespace
