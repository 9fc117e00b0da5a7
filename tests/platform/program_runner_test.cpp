#include "platform/detached_program_runner.h"
#include "platform/process_setup.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/processes.h"
#include "support/small_file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::Run_Outcome;

using test_support::process_is_running;
using test_support::Started_Program_Guard;

// Long enough for any program of these tests to start and end on a loaded machine: the
// waits end with the program, so only a fault ever waits this long.
constexpr auto generous_wait = 120s;

QStringList read_probe(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList fields = QString::fromUtf8(file.readAll()).split(QChar(u'\0'));
    fields.removeLast(); // after the last NUL
    return fields;
}

TEST(Program_Runner, PassesEveryArgumentAsItStandsWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("probe.out");
    const QStringList arguments{out, "two words", "\"quoted\"",  "$HOME", "a;b",
                                "*", "",          "back\\slash", "`id`",  "\\\\.\\COM3"};
    platform::Detached_Program_Runner runner;
    const auto result = runner.start_and_wait(PROGRAM_PROBE, arguments, generous_wait);
    ASSERT_EQ(result.outcome, Run_Outcome::Ended) << result.error.english().toStdString();
    EXPECT_GT(result.pid, 0);

    const QStringList fields = read_probe(out);
    ASSERT_EQ(fields.size(), 3 + arguments.size() - 1);
    EXPECT_EQ(fields[0], QDir::currentPath()) << "runs in the current folder";
    EXPECT_NE(fields[1].toLongLong(), static_cast<qint64>(::getpid()))
        << "the program is not our child, so nothing of ours ends it";
    EXPECT_EQ(fields.mid(3), arguments.mid(1));
}

// This program ignores SIGXFSZ from its start; a program it starts takes the signal as a
// shell would give it, at its default, whatever this one does with it.
TEST(Program_Runner, AStartedProgramTakesTheFileSizeSignalAtItsDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
    platform::prepare_process();
    platform::Detached_Program_Runner runner;
    const auto result =
        runner.start_and_wait(PROGRAM_PROBE, {dir.filePath("probe.out")}, generous_wait);
    struct sigaction ours {};
    ::sigaction(SIGXFSZ, nullptr, &ours);
    ::sigaction(SIGXFSZ, &before, nullptr);
    ASSERT_EQ(result.outcome, Run_Outcome::Ended) << result.error.english().toStdString();
    EXPECT_EQ(ours.sa_handler, SIG_IGN) << "this program still ignores it";
    const QStringList fields = read_probe(dir.filePath("probe.out"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2], "default");
}

TEST(Program_Runner, WaitsUntilTheProgramHasEnded) {
    platform::Detached_Program_Runner runner;
    QElapsedTimer clock;
    clock.start();
    const auto result = runner.start_and_wait("/bin/sleep", {"0.3"}, generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Ended);
    EXPECT_GE(clock.elapsed(), 300);
    // Back at the program's end, not at the longest wait.
    EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(generous_wait).count() / 2);
    EXPECT_FALSE(process_is_running(result.pid));
}

TEST(Program_Runner, StopsWaitingAfterTheLongestWaitAndLeavesTheProgramRunning) {
    QTemporaryDir dir;
    test_support::Held_Program held(dir.path());
    ASSERT_TRUE(held.ready());
    // Should the runner wait past its longest wait, the program ends after a while, and
    // the outcome says so rather than the test hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&held] { held.release(); });
    watchdog.start(generous_wait / 2);

    platform::Detached_Program_Runner runner;
    QElapsedTimer clock;
    clock.start();
    const auto result = runner.start_and_wait(held.program(), held.arguments(), 200ms);
    watchdog.stop();
    Started_Program_Guard guard{result.pid};
    EXPECT_EQ(result.outcome, Run_Outcome::Still_Running);
    EXPECT_GE(clock.elapsed(), 200);
    ASSERT_GT(result.pid, 0);
    EXPECT_TRUE(process_is_running(result.pid));

    held.release();
    EXPECT_TRUE(test_support::wait_for_process_end(result.pid, generous_wait));
    EXPECT_TRUE(held.ran_to_its_end());
}

struct Refused_Case {
    const char* name;
    const char* file;    // in the temporary folder; empty: the folder itself
    const char* content; // nullptr: the file is not made
    bool executable;
    const char* says; // what the error says
    platform::Start_Failure failure;
};

using platform::Start_Failure;

// clang-format off
const Refused_Case refused_cases[] = {
    {"missing_file",      "missing",    nullptr,             false,
     "The program file does not exist.", Start_Failure::Missing},
    {"not_executable",    "plain",      "#!/bin/sh\nexit 0\n", false,
     "The program file is not executable.", Start_Failure::Not_Executable},
    {"folder",            "",           nullptr,             false,
     "This is a folder, not a program file.", Start_Failure::Not_A_File},
    {"unknown_format",    "garbage",    "\x01\x02 not a program", true,
     "Exec format error", Start_Failure::Not_A_Program},
    {"interpreter_missing", "script",   "#!/no/such/interpreter -x\nexit 0\n", true,
     "The program file names /no/such/interpreter as its interpreter on its first line, and "
     "there is no such file.", Start_Failure::Interpreter_Missing},
    // Saved with Windows line ends: the interpreter's name ends in a carriage return.
    {"interpreter_with_windows_line_end", "script", "#!/bin/sh\r\nexit 0\r\n", true,
     "The program file names /bin/sh\\x0D as its interpreter on its first line, and there is "
     "no such file.", Start_Failure::Interpreter_Missing},
};
// clang-format on

class Program_Runner_Refused : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(Program_Runner_Refused, SaysWhyAndStartsNothing) {
    const Refused_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = *c.file ? dir.filePath(c.file) : dir.path();
    if (c.content) {
        ASSERT_TRUE(test_support::write_program_file(path, c.content, c.executable));
    }
    platform::Detached_Program_Runner runner;
    QElapsedTimer clock;
    clock.start();
    const auto result = runner.start_and_wait(path, {}, generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Not_Started);
    EXPECT_EQ(result.pid, 0);
    EXPECT_EQ(result.error.english(), QString::fromUtf8(c.says));
    EXPECT_EQ(result.failure, c.failure);
    // Refused at once, without waiting for the longest wait.
    EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(generous_wait).count() / 2);
}

// A program made for a system whose loader this one lacks: exec finds the file but not the
// loader its header names, and says "No such file or directory" of a file that is there.
TEST(Program_Runner, AProgramWhoseLoaderIsMissingSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile probe(PROGRAM_PROBE);
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    QByteArray program = probe.readAll();
    const QByteArray loader = "/lib64/ld-linux-x86-64.so.2";
    const qsizetype at = program.indexOf(loader);
    if (at < 0)
        GTEST_SKIP() << "the probe names no loader this test knows how to replace";
    // A name of the same length, so that the header stays as it is.
    program.replace(at, loader.size(), "/lib64/ld-kombra-absen.so.2");
    const QString path = dir.filePath("Netload_Update");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(program), program.size());
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    platform::Detached_Program_Runner runner;
    const auto result = runner.start_and_wait(path, {dir.filePath("probe.out")}, generous_wait);
    EXPECT_EQ(result.outcome, Run_Outcome::Not_Started);
    EXPECT_EQ(result.error.english(),
              "The program file is there, but the loader it needs to run, "
              "/lib64/ld-kombra-absen.so.2, is missing: the program may be made for another "
              "system.");
    EXPECT_EQ(result.failure, platform::Start_Failure::Loader_Missing);
    EXPECT_EQ(result.loader, QStringLiteral("/lib64/ld-kombra-absen.so.2"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("probe.out")));
}

// A program on a file system mounted noexec cannot run whatever its mode says, and the
// refusal says so rather than asking for a mode it already has. On a file system of its
// own, in a child process, where the system allows one to be mounted.
TEST(Program_Runner, AProgramOnANoexecFileSystemIsRefusedAsSuch) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::mount_small_file_system(dir.path(), "512k", MS_NOEXEC))
            return "not allowed";
        const QString path = dir.filePath("Netload_Update");
        if (!QFile::copy("/bin/true", path) ||
            !QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner))
            return "no program";
        platform::Detached_Program_Runner runner;
        const auto result = runner.start_and_wait(path, {}, generous_wait);
        if (result.outcome != Run_Outcome::Not_Started)
            return "started";
        if (result.failure != Start_Failure::No_Exec_Mount)
            return "failure " + std::to_string(static_cast<int>(result.failure));
        return result.error.english().toStdString();
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "The program file lies on a file system mounted with the option noexec, "
                        "on which no program may run.");
}

TEST(Program_Runner, RefusesARelativePath) {
    platform::Detached_Program_Runner runner;
    const auto result = runner.start_and_wait("sleep", {"0"}, 1s);
    EXPECT_EQ(result.outcome, Run_Outcome::Not_Started);
    EXPECT_FALSE(result.error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Program_Runner_Refused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
