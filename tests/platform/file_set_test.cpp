// Files written together as one set, the lock of a set, and project files found in another
// letter case.
#include "platform/file_case.h"
#include "platform/file_set.h"
#include "support/capabilities.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/other_user.h"
#include "support/pipes.h"
#include "support/qt_printers.h"
#include "support/small_file_system.h"
#include "support/without_flock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using test_support::entries;
using test_support::read_file;
using test_support::write_file;

// The permission bits of a file.
unsigned mode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What a write must leave as it was of an entry: the same file (not a copy), its owner, group
// and mode, and when it was last changed.
using Entry_Status = std::tuple<ino_t, uid_t, gid_t, mode_t, long long>;

std::map<QString, Entry_Status> statuses(const QString& folder) {
    std::map<QString, Entry_Status> found;
    const auto add = [&](const QString& name, const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            found[name] = {info.st_ino, info.st_uid, info.st_gid, info.st_mode,
                           info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
    };
    add(".", folder);
    for (const auto& [name, bytes] : test_support::snapshot(folder))
        add(name, folder + '/' + name);
    return found;
}

std::vector<platform::Set_File> set_of(char writer) {
    std::vector<platform::Set_File> files;
    for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
        files.push_back({.name = name, .bytes = QByteArray(name) + " of writer " + writer});
    return files;
}

test_support::Folder_Snapshot with_set(test_support::Folder_Snapshot files, char writer) {
    for (const platform::Set_File& file : set_of(writer))
        files[file.name] = file.bytes;
    return files;
}

std::string said(const std::optional<platform::File_Error>& error) {
    return error ? error->english_text().toStdString() : std::string();
}

QString busy_text(const QString& bin) {
    return "File " + bin +
           ": another update of this project is running; try again when it has "
           "ended";
}

TEST(File_Set, ReplacesItsFilesKeepsTheRestAndDropsSecondCopiesInAnotherCase) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    ASSERT_TRUE(write_file(bin + "/BANK1.BIN", "copied from a case-blind disk"));
    ASSERT_TRUE(write_file(bin + "/bank2.bin", "old"));
    ASSERT_TRUE(QFile::setPermissions(bin + "/bank2.bin", QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup));
    ASSERT_TRUE(write_file(bin + "/readme.txt", "mine"));
    const auto folder_before = statuses(bin).at(".");
    const auto error =
        platform::save_file_set(bin, {{.name = "bank1.bin", .bytes = "keys", .owner_only = true},
                                      {.name = "bank2.bin", .bytes = "tables"}});
    ASSERT_FALSE(error.has_value()) << said(error);
    EXPECT_EQ(entries(bin), (QStringList{"bank1.bin", "bank2.bin", "readme.txt"}));
    EXPECT_EQ(read_file(bin + "/bank1.bin"), "keys");
    EXPECT_EQ(read_file(bin + "/bank2.bin"), "tables");
    EXPECT_EQ(read_file(bin + "/readme.txt"), "mine");
    EXPECT_EQ(mode_of(bin + "/bank1.bin"), 0600u);
    // The file replaced passes its permissions on.
    EXPECT_EQ(mode_of(bin + "/bank2.bin"), 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    EXPECT_EQ(std::get<0>(statuses(bin).at(".")), std::get<0>(folder_before))
        << "the folder itself was replaced";
}

// A name that starts with U+FEFF is another name: the user's file beside the set stays, not
// taken for a second copy of a file of the set.
TEST(File_Set, ANameThatStartsWithAFeffIsTheUsersFile) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    const QString theirs = QStringLiteral("\uFEFFbank.bin");
    ASSERT_TRUE(write_file(bin + '/' + theirs, "mine"));
    const auto error = platform::save_file_set(bin, {{.name = "bank.bin", .bytes = "new"}});
    ASSERT_FALSE(error.has_value()) << said(error);
    EXPECT_EQ(entries(bin), (QStringList{"bank.bin", theirs}));
    EXPECT_EQ(read_file(bin + "/bank.bin"), "new");
    EXPECT_EQ(read_file(bin + '/' + theirs), "mine");
}

TEST(File_Set, AFolderInAnotherCaseTakesTheSetAndItsOwnName) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("BIN"));
    ASSERT_TRUE(write_file(dir.filePath("BIN/BANK.BIN"), "old"));
    ASSERT_TRUE(write_file(dir.filePath("BIN/notes.txt"), "mine"));
    ASSERT_FALSE(
        platform::save_file_set(dir.filePath("bin"), {{.name = "bank.bin", .bytes = "new"}})
            .has_value());
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    EXPECT_EQ(entries(dir.filePath("bin")), (QStringList{"bank.bin", "notes.txt"}));
    EXPECT_EQ(read_file(dir.filePath("bin/bank.bin")), "new");
    EXPECT_EQ(read_file(dir.filePath("bin/notes.txt")), "mine");
}

TEST(File_Set, AFolderLinkIsFollowedAndKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("elsewhere/images"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere/images"), dir.filePath("bin")));
    ASSERT_FALSE(platform::save_file_set(dir.filePath("bin"), {{.name = "bank.bin", .bytes = "A"}})
                     .has_value());
    EXPECT_TRUE(QFileInfo(dir.filePath("bin")).isSymLink());
    EXPECT_EQ(read_file(dir.filePath("elsewhere/images/bank.bin")), "A");
    EXPECT_EQ(entries(dir.filePath("elsewhere")), QStringList{"images"});
    EXPECT_EQ(entries(dir.filePath("elsewhere/images")), QStringList{"bank.bin"});
}

// The bin folder of a project as an engineer keeps it: the set and files of their own
// beside it (a file, a folder of files, a link).
bool make_kept_folder(const QString& bin, int files_in_subfolder) {
    if (!QDir().mkpath(bin + "/archive") || !write_file(bin + "/bank.bin", "old set") ||
        !write_file(bin + "/notes.txt", "kept by the engineer") ||
        !QFile::link("notes.txt", bin + "/notes.link"))
        return false;
    for (int i = 0; i < files_in_subfolder; ++i) {
        if (!write_file(bin + QStringLiteral("/archive/image%1.bin").arg(i), QByteArray::number(i)))
            return false;
    }
    return true;
}

// A socket bound at `path`, left when its program ended.
bool make_socket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Everything in the folder but the files of the set stays as it was: no entry is made,
// copied, renamed or removed, and neither the folder nor anything in it changes owner or
// mode, whatever it is: pipes, sockets, links that lead nowhere, read-only folders, and
// another user's folder and files.
TEST(File_Set, EverythingElseInTheFolderStaysAsItWas) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 3));
    ASSERT_TRUE(test_support::make_fifo(bin + "/pipe"));
    ASSERT_TRUE(make_socket(bin + "/socket"));
    ASSERT_TRUE(QFile::link("nowhere", bin + "/broken.link"));
    ASSERT_TRUE(QDir(bin).mkpath("theirs/deeper"));
    ASSERT_TRUE(write_file(bin + "/theirs/deeper/file.txt", "theirs"));
    ASSERT_TRUE(write_file(bin + "/their-file.txt", "theirs"));
    ASSERT_TRUE(
        QFile::setPermissions(bin + "/archive", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (!test_support::give_to_other_user(bin + "/theirs/deeper/file.txt", 0600) ||
        !test_support::give_to_other_user(bin + "/theirs/deeper", 0700) ||
        !test_support::give_to_other_user(bin + "/theirs", 0750) ||
        !test_support::give_to_other_user(bin + "/their-file.txt", 0640) ||
        !test_support::give_to_other_user(bin, 0777))
        GTEST_SKIP() << "files of another user cannot be made here";
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    std::map<QString, Entry_Status> before = statuses(bin);
    for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"}) {
        kept.erase(name);
        before.erase(name);
    }
    std::optional<platform::File_Error> error;
    {
        // As a user who may not write what is not theirs.
        const test_support::Without_Capabilities as_a_user(
            {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN});
        error = platform::save_file_set(bin, set_of('A'));
    }
    ASSERT_FALSE(error.has_value()) << said(error);
    EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
    std::map<QString, Entry_Status> after = statuses(bin);
    for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
        after.erase(name);
    // The folder itself changes its entries: its change time is not compared.
    std::get<4>(after.at(".")) = std::get<4>(before.at("."));
    EXPECT_EQ(after, before);
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    QFile::setPermissions(bin + "/archive",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Writes `bytes` beside `path` and renames the file over it, as an editor saves.
bool save_by_rename(const QString& path, const QByteArray& bytes) {
    const QString beside =
        QFileInfo(path).dir().filePath("." + QFileInfo(path).fileName() + ".swp");
    return write_file(beside, bytes) && ::rename(QFile::encodeName(beside).constData(),
                                                 QFile::encodeName(path).constData()) == 0;
}

bool append_to(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Another program at work in the folder while the set is written: it makes, saves, appends
// to and deletes files at each stage of the write.
QString beside_bin;
std::map<std::string, int> beside_steps;
void work_beside(const char* step) {
    const QString& bin = beside_bin;
    const int seen = ++beside_steps[step];
    bool done = true;
    if (std::string(step) == "file written" && seen == 1)
        done = write_file(bin + "/new.txt", "made during the update") &&
               save_by_rename(bin + "/notes.txt", "edited during the update") &&
               QFile::remove(bin + "/archive/image0.bin") && QDir(bin).mkpath("newsub/deeper") &&
               write_file(bin + "/newsub/deeper/x.txt", "in a new folder");
    else if (std::string(step) == "record in place")
        done = write_file(bin + "/late.txt", "made once the record was in place") &&
               append_to(bin + "/archive/image1.bin", " and more");
    else if (std::string(step) == "file renamed" && seen == 2)
        done =
            save_by_rename(bin + "/notes.txt", "edited again") && QFile::remove(bin + "/new.txt");
    ASSERT_TRUE(done) << step;
}

TEST(File_Set, WhatOtherProgramsDoMeanwhileStaysAsTheyDidIt) {
    QTemporaryDir dir;
    beside_bin = dir.filePath("bin");
    beside_steps.clear();
    ASSERT_TRUE(make_kept_folder(beside_bin, 3));
    test_support::Folder_Snapshot expected = with_set(test_support::snapshot(beside_bin), 'A');
    expected.erase("archive/image0.bin");
    expected["newsub"] = "folder";
    expected["newsub/deeper"] = "folder";
    expected["newsub/deeper/x.txt"] = "in a new folder";
    expected["notes.txt"] = "edited again";
    expected["late.txt"] = "made once the record was in place";
    expected["archive/image1.bin"] = "1 and more";

    platform::file_set_testing::step_done = work_beside;
    const auto error = platform::save_file_set(beside_bin, set_of('A'));
    platform::file_set_testing::step_done = nullptr;
    ASSERT_FALSE(error.has_value()) << said(error);
    EXPECT_EQ(beside_steps["file renamed"], 3);
    EXPECT_EQ(test_support::snapshot(beside_bin), expected);
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

// Writers that run at the same moment, each in a process of its own.
struct Writers_Case {
    int writers;
    int flock_error; // 0: the file system gives flock; else what flock fails with
};

// The refusal a writer meets when another writes the same set: the lock is held. A lock file
// is whole before it has its name, so none is ever seen without its holder.
bool is_refusal_with_cause(const QString& text, const QString& folder) {
    return text == busy_text(folder + "/bin");
}

// One round of writes of one set by several programs at the same moment, in `folder`: what
// went wrong, or nothing.
std::string writers_round(const QString& folder, const Writers_Case& c) {
    const QString bin = folder + "/bin";
    if (!make_kept_folder(bin, 10))
        return "the folder cannot be made";
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");

    test_support::Start_Barrier barrier;
    std::vector<test_support::Running_Child> writers;
    for (int i = 0; i < c.writers; ++i) {
        const char writer = static_cast<char>('A' + i);
        writers.push_back(test_support::start_child([&, writer]() -> std::string {
            if (c.flock_error != 0 && !test_support::without_flock(c.flock_error))
                return "flock cannot be taken away";
            barrier.wait();
            return said(platform::save_file_set(bin, set_of(writer)));
        }));
    }
    barrier.open();
    std::vector<test_support::Child_End> ends;
    for (const test_support::Running_Child& writer : writers)
        ends.push_back(test_support::finish_child(writer));

    const test_support::Folder_Snapshot now = test_support::snapshot(bin);
    bool whole = false;
    for (int i = 0; i < c.writers; ++i) {
        if (ends[i].exit_code != 0)
            return "a writer did not end by itself";
        const QString text = QString::fromStdString(ends[i].said);
        if (!text.isEmpty() && !is_refusal_with_cause(text, folder))
            return "a writer said: " + ends[i].said;
        whole = whole || (text.isEmpty() && now == with_set(kept, static_cast<char>('A' + i)));
    }
    if (!whole)
        return "no writer's set is there whole, beside the kept files";
    if (const QStringList left = entries(folder); left != QStringList{"bin"})
        return "left beside the folder: " + left.join(' ').toStdString();
    return {};
}

class Writers_At_Once : public ::testing::TestWithParam<Writers_Case> {};

// Writes of one set by several programs at the same moment, round after round: each round
// ends with the whole set of one of them, the engineer's own files as they were, and nothing
// left beside the folder; a write that finds another running refuses and says why, and never
// takes the other's work away. With flock, and where the file system gives none. On a file
// system of its own (no flushes to the disk to wait for, so the rounds are quick).
TEST_P(Writers_At_Once, LeaveOneWholeSetAndTheUsersFiles) {
    const Writers_Case c = GetParam();
    constexpr int rounds = 60;
    QTemporaryDir dir;
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::mount_small_file_system(dir.path(), "16m"))
            return "not allowed";
        for (int round = 0; round < rounds; ++round) {
            const QString folder = dir.filePath(QString::number(round));
            if (!QDir().mkpath(folder))
                return "no folder for round " + std::to_string(round);
            if (const std::string wrong = writers_round(folder, c); !wrong.empty())
                return "round " + std::to_string(round) + ": " + wrong;
            QDir(folder).removeRecursively();
        }
        return std::string();
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "");
}

INSTANTIATE_TEST_SUITE_P(Locks, Writers_At_Once,
                         ::testing::Values(Writers_Case{2, 0}, Writers_Case{4, 0},
                                           Writers_Case{2, ENOLCK}, Writers_Case{4, ENOLCK},
                                           Writers_Case{4, EOPNOTSUPP}),
                         [](const auto& info) {
                             const int error = info.param.flock_error;
                             return std::to_string(info.param.writers) + "_writers_" +
                                    (error == 0        ? "flock"
                                     : error == ENOLCK ? "no_lock_manager"
                                                       : "flock_not_supported");
                         });

// A second write while the first is at each of its steps: it refuses in words that say
// why, and the first one ends with its whole set and the engineer's files, nothing of it
// taken away.
struct Second_Write {
    const char* at_step = nullptr;
    QString bin;
    bool done = false;
    std::optional<platform::File_Error> error;
};
Second_Write second;

void write_again_at_step(const char* step) {
    if (second.done || std::string(step) != second.at_step)
        return;
    second.done = true;
    second.error = platform::save_file_set(second.bin, set_of('B'));
}

TEST(File_Set, ASecondWriteRefusesWhileTheFirstRunsAndTakesNothingAway) {
    for (const char* step : {"lock taken", "file written", "record written", "record in place",
                             "record synced", "file renamed", "folder synced", "record removed"}) {
        SCOPED_TRACE(step);
        QTemporaryDir dir;
        second = {.at_step = step, .bin = dir.filePath("bin")};
        ASSERT_TRUE(make_kept_folder(second.bin, 3));
        test_support::Folder_Snapshot kept = test_support::snapshot(second.bin);
        kept.erase("bank.bin");
        platform::file_set_testing::step_done = write_again_at_step;
        const auto error = platform::save_file_set(second.bin, set_of('A'));
        platform::file_set_testing::step_done = nullptr;
        EXPECT_FALSE(error.has_value()) << said(error);
        ASSERT_TRUE(second.done);
        ASSERT_TRUE(second.error.has_value());
        EXPECT_EQ(second.error->english_text(), busy_text(second.bin));
        EXPECT_EQ(test_support::snapshot(second.bin), with_set(kept, 'A'));
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    }
}

// After its record is in place a write that cannot rename a file says which and why; the
// record stays, and the next write completes it before anything else: the folder then holds
// the whole set of the write that failed, and nothing of the failure is left.
QString blocked_bin;
void block_bank1(const char* step) {
    if (std::string(step) != "record in place")
        return;
    ASSERT_TRUE(QFile::remove(blocked_bin + "/bank1.bin"));
    ASSERT_TRUE(QDir(blocked_bin).mkpath("bank1.bin/put here meanwhile"));
}

TEST(File_Set, AFailureAfterTheCommitIsCompletedByTheNextWrite) {
    QTemporaryDir dir;
    blocked_bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(blocked_bin, 2));
    ASSERT_TRUE(write_file(blocked_bin + "/bank1.bin", "old bank1"));
    test_support::Folder_Snapshot kept = test_support::snapshot(blocked_bin);
    kept.erase("bank.bin");
    kept.erase("bank1.bin");

    platform::file_set_testing::step_done = block_bank1;
    const auto error = platform::save_file_set(blocked_bin, set_of('A'));
    platform::file_set_testing::step_done = nullptr;
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), "File " + blocked_bin + "/bank1.bin: Is a directory");
    EXPECT_TRUE(QFileInfo::exists(blocked_bin + "/.set-record"));

    ASSERT_TRUE(QDir(blocked_bin + "/bank1.bin").removeRecursively());
    const auto finished =
        platform::finish_file_set(blocked_bin, {"bank.bin", "bank1.bin", "bank2.bin"});
    ASSERT_FALSE(finished.has_value()) << said(finished);
    EXPECT_EQ(test_support::snapshot(blocked_bin), with_set(kept, 'A'));
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

struct Leftover_Case {
    const char* name;
    const char* entry; // in bin, or beside it where it starts with "../"
    bool folder;
    bool removed;
};

std::ostream& operator<<(std::ostream& out, const Leftover_Case& c) {
    return out << c.name;
}

// clang-format off
const Leftover_Case leftover_cases[] = {
    {"temporary_of_a_set_file",       ".bank.bin.new-00000000deadbeef",     false, true},
    {"temporary_of_another_set_file", ".bank2.bin.new-0123456789abcdef",    false, true},
    {"temporary_of_the_record",       ".set-record.new-0123456789abcdef",   false, true},
    {"upper_case_digits",             ".bank.bin.new-00000000DEADBEEF",     false, false},
    {"fifteen_digits",                ".bank.bin.new-0000000deadbeef",      false, false},
    {"seventeen_digits",              ".bank.bin.new-000000000deadbeef",    false, false},
    {"not_hidden",                    "bank.bin.new-00000000deadbeef",      false, false},
    {"of_a_file_not_in_the_set",      ".notes.txt.new-00000000deadbeef",    false, false},
    {"of_another_case",               ".BANK.BIN.new-00000000deadbeef",     false, false},
    {"a_save_of_one_file",            ".bank.bin.saving-00000000deadbeef",  false, false},
    {"a_folder_of_that_form",         ".bank.bin.new-00000000deadbeef",     true,  false},
    {"folder_beside_bin",             "../.bin.new-00c0ffee12345678-4711-workshop", true, false},
    {"old_set_beside_bin",            "../.bin.old-00c0ffee12345678-4711-workshop", true, false},
};
// clang-format on

class Leftovers : public ::testing::TestWithParam<Leftover_Case> {};

// Only files in the folder named exactly as a write of the set names its temporaries are
// taken for what a killed write left; everything else stays, also folders beside bin that
// the program's earlier versions made.
TEST_P(Leftovers, OnlyTheProgramsOwnTemporariesAreRemoved) {
    const Leftover_Case& c = GetParam();
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    const QString entry = bin + '/' + c.entry;
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(entry));
        ASSERT_TRUE(write_file(entry + "/kept.txt", "left"));
    } else {
        ASSERT_TRUE(write_file(entry, "left"));
    }
    test_support::Folder_Snapshot expected = test_support::snapshot(bin);
    expected.erase("bank.bin");
    if (c.removed)
        expected.erase(c.entry);
    const auto error = platform::save_file_set(bin, set_of('A'));
    ASSERT_FALSE(error.has_value()) << said(error);
    EXPECT_EQ(test_support::snapshot(bin), with_set(expected, 'A'));
    if (c.folder) {
        EXPECT_EQ(read_file(entry + "/kept.txt"), "left");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Leftovers, ::testing::ValuesIn(leftover_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Record_Case {
    const char* name;
    QByteArray record; // what stands under the record's name
    bool link;
};

std::ostream& operator<<(std::ostream& out, const Record_Case& c) {
    return out << c.name;
}

// clang-format off
const Record_Case foreign_records[] = {
    {"text_of_the_user",       "written by hand\n",                                                         false},
    {"no_end",                 "set record 1\nrename .bank.bin.new-0123456789abcdef/bank.bin\n",           false},
    {"renames_out_of_the_folder", "set record 1\nrename .bank.bin.new-0123456789abcdef/../bank.bin\nend\n", false},
    {"renames_a_users_file",   "set record 1\nrename notes.txt/bank.bin\nend\n",                            false},
    {"removes_a_users_file",   "set record 1\nrename .bank.bin.new-0123456789abcdef/bank.bin\nremove notes.txt\nend\n", false},
    {"a_link",                 "",                                                                          true},
};
// clang-format on

class Foreign_Record : public ::testing::TestWithParam<Record_Case> {};

// What stands under the record's name and is not a record that a write of the set put there
// is not acted on: the write refuses, naming it, and changes nothing.
TEST_P(Foreign_Record, IsNamedAndNothingIsChanged) {
    const Record_Case& c = GetParam();
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    ASSERT_TRUE(write_file(bin + "/.bank.bin.new-0123456789abcdef", "a temporary"));
    if (c.link) {
        ASSERT_TRUE(QFile::link("notes.txt", bin + "/.set-record"));
    } else {
        ASSERT_TRUE(write_file(bin + "/.set-record", c.record));
    }
    const test_support::Folder_Snapshot before = test_support::snapshot(dir.path());
    const auto error = platform::save_file_set(bin, set_of('A'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + bin +
                  "/.set-record: not a record of a write of the set that this program can "
                  "complete: move it out of the folder");
    EXPECT_EQ(test_support::snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, Foreign_Record, ::testing::ValuesIn(foreign_records),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock file is made as every file of the project is, readable by whom the umask lets
// read; and it is gone once the write has ended.
mode_t lock_mode = 0;
QString lock_path;
void look_at_lock(const char* step) {
    struct stat info {};
    if (std::string(step) == "lock taken" &&
        ::stat(QFile::encodeName(lock_path).constData(), &info) == 0)
        lock_mode = info.st_mode & 07777;
}

TEST(File_Set_Lock, IsMadeAsTheUmaskSaysAndRemovedAfterwards) {
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        QTemporaryDir dir;
        lock_path = dir.filePath(".bin.lock");
        lock_mode = 0;
        const mode_t before = ::umask(mask);
        platform::file_set_testing::step_done = look_at_lock;
        const auto error = platform::save_file_set(dir.filePath("bin"), set_of('A'));
        platform::file_set_testing::step_done = nullptr;
        ::umask(before);
        ASSERT_FALSE(error.has_value()) << said(error);
        EXPECT_EQ(lock_mode, 0666 & ~mask);
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    }
}

// What may stand under the lock file's name.
enum class Lock_Entry { Fifo, Folder, Link_Outside, Broken_Link, Users_0600, Users_0644 };

struct Lock_Case {
    const char* name;
    Lock_Entry entry;
    bool as_a_user;      // else as root, whom the system lets open any file
    const char* refusal; // after "File <project>/.bin.lock: "; nullptr: the set is written
};

std::ostream& operator<<(std::ostream& out, const Lock_Case& c) {
    return out << c.name;
}

constexpr char regular_file_only[] =
    "; every update of %1 locks a regular file of this name: remove it, or rename it";

// clang-format off
const Lock_Case lock_cases[] = {
    {"fifo",                   Lock_Entry::Fifo,         false, "not a regular file"},
    {"folder",                 Lock_Entry::Folder,       false, "a folder"},
    {"link_outside",           Lock_Entry::Link_Outside, false, "a link"},
    {"link_to_nothing",        Lock_Entry::Broken_Link,  false, "a link"},
    {"users_0600_as_a_user",   Lock_Entry::Users_0600,   true,  "Permission denied; every update of %1 locks this file: when no update of this project runs, remove it, or make it readable for you"},
    {"users_0600_as_root",     Lock_Entry::Users_0600,   false, nullptr},
    {"users_0644_as_a_user",   Lock_Entry::Users_0644,   true,  nullptr},
};
// clang-format on

bool make_lock_entry(Lock_Entry entry, const QString& lock, const QString& outside) {
    const QByteArray name = QFile::encodeName(lock);
    switch (entry) {
    case Lock_Entry::Fifo:
        return test_support::make_fifo(lock);
    case Lock_Entry::Folder:
        return QDir().mkdir(lock);
    case Lock_Entry::Link_Outside:
        return QFile::link(outside, lock);
    case Lock_Entry::Broken_Link:
        return QFile::link(outside + ".missing", lock);
    case Lock_Entry::Users_0600:
    case Lock_Entry::Users_0644: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0 &&
               test_support::give_to_other_user(lock,
                                                entry == Lock_Entry::Users_0600 ? 0600 : 0644);
    }
    }
    return false;
}

class Lock_File_In_Its_Place : public ::testing::TestWithParam<Lock_Case> {};

// What stands under the lock file's name is refused at once, named with what to do, or
// taken, and never waited on; nothing outside the project changes.
TEST_P(Lock_File_In_Its_Place, IsRefusedOrTakenAtOnce) {
    const Lock_Case& c = GetParam();
    QTemporaryDir project;
    QTemporaryDir outside_dir;
    const QString outside = outside_dir.filePath("outside.txt");
    ASSERT_TRUE(write_file(outside, "not the project's"));
    ASSERT_TRUE(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const test_support::Folder_Snapshot outside_before = test_support::snapshot(outside_dir.path());
    const auto outside_status = statuses(outside_dir.path());
    const QString bin = project.filePath("bin");
    const QString lock = project.filePath(".bin.lock");

    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        // A write that waited would be ended here rather than hold the test up.
        ::alarm(60);
        if (!test_support::mount_small_file_system(project.path()))
            return "not allowed";
        if (!make_kept_folder(bin, 1) || !make_lock_entry(c.entry, lock, outside))
            return "not allowed";
        const test_support::Folder_Snapshot old = test_support::snapshot(bin);
        std::optional<platform::File_Error> error;
        const auto started = std::chrono::steady_clock::now();
        {
            const test_support::Without_Capabilities as_a_user(
                c.as_a_user
                    ? std::initializer_list<int>{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}
                    : std::initializer_list<int>{});
            error = platform::save_file_set(bin, set_of('A'));
        }
        const auto took = std::chrono::steady_clock::now() - started;
        std::string result = error ? said(error) : "written";
        if (took >= std::chrono::seconds(1))
            result += " | took a second or more";
        const test_support::Folder_Snapshot now = test_support::snapshot(bin);
        test_support::Folder_Snapshot expected = old;
        expected.erase("bank.bin");
        if (now != (error ? old : with_set(expected, 'A')))
            result += " | bin changed otherwise";
        if (!error && QFileInfo(lock).exists())
            result += " | lock file left";
        return result;
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "the entry or a file system of its own cannot be made here";
    EXPECT_EQ(end.exit_code, 0);
    const QString expected =
        !c.refusal ? QStringLiteral("written")
                   : "File " + lock + ": " +
                         (QString(c.refusal).contains("%1")
                              ? QString(c.refusal).arg(bin)
                              : QString(c.refusal) + QString(regular_file_only).arg(bin));
    EXPECT_EQ(QString::fromStdString(end.said), expected);
    EXPECT_EQ(test_support::snapshot(outside_dir.path()), outside_before);
    EXPECT_EQ(statuses(outside_dir.path()), outside_status);
}

INSTANTIATE_TEST_SUITE_P(Table, Lock_File_In_Its_Place, ::testing::ValuesIn(lock_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write of the set in a child process that stops after the step `at_step`: it either waits
// there until released, or ends there as a killed write ends, leaving what it holds.
class Stopped_Write {
public:
    enum class Then { Wait, End };

    // `before` runs in the child first (no flock, another namespace ...); false stops it.
    template <class Before>
    Stopped_Write(const QString& bin, const char* at_step, Then then, Before before) {
        if (::pipe(reached_) != 0)
            return;
        at_step_ = at_step;
        then_ = then;
        child_ = test_support::start_child([&, bin]() -> std::string {
            ::close(reached_[0]);
            if (!before())
                return "not prepared";
            current_ = this;
            platform::file_set_testing::step_done = stop_here;
            return said(platform::save_file_set(bin, set_of('A')));
        });
        ::close(reached_[1]);
    }

    // Whether the child reached the step.
    bool reached() {
        char byte = 0;
        const bool got = ::read(reached_[0], &byte, 1) == 1;
        ::close(reached_[0]);
        return got;
    }
    test_support::Child_End finish() {
        release_.open();
        return test_support::finish_child(child_);
    }
    pid_t pid() const { return child_.pid; }

private:
    static void stop_here(const char* step) {
        Stopped_Write& self = *current_;
        if (self.stopped_ || std::string(step) != self.at_step_)
            return;
        self.stopped_ = true;
        const char byte = 1;
        if (::write(self.reached_[1], &byte, 1) != 1)
            ::_exit(2);
        if (self.then_ == Then::End)
            ::_exit(0);
        self.release_.wait();
    }

    static inline Stopped_Write* current_ = nullptr;
    int reached_[2] = {-1, -1};
    const char* at_step_ = nullptr;
    Then then_ = Then::Wait;
    bool stopped_ = false;
    test_support::Start_Barrier release_;
    test_support::Running_Child child_;
};

// A write while another program's write holds the lock refuses at once (the window that
// started it is not held up), and the other write ends with its whole set.
TEST(File_Set_Lock, AWriteThatMeetsARunningOneRefusesAtOnce) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 3));
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");
    Stopped_Write first(bin, "file written", Stopped_Write::Then::Wait, [] { return true; });
    ASSERT_TRUE(first.reached()) << "the first write never took the lock";

    const auto started = std::chrono::steady_clock::now();
    const auto error = platform::save_file_set(bin, set_of('B'));
    const auto took = std::chrono::steady_clock::now() - started;
    const test_support::Child_End end = first.finish();

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), busy_text(bin));
    // Far below anything a person would notice: it never waits for the other write.
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

// Who left the lock file, where the file system gives no flock.
enum class Holder { Ended, Running, Other_Namespace, Other_Host, Named_None };

struct Holder_Case {
    const char* name;
    Holder holder;
};

std::ostream& operator<<(std::ostream& out, const Holder_Case& c) {
    return out << c.name;
}

const Holder_Case holder_cases[] = {
    {"ended_on_this_host", Holder::Ended},
    {"still_running", Holder::Running},
    {"ended_in_another_pid_namespace", Holder::Other_Namespace},
    {"ended_on_another_host", Holder::Other_Host},
    {"names_no_update", Holder::Named_None},
};

// In a child: a process of a PID namespace of its own (number 1 there) runs `body` and
// ends; false where the system does not allow it.
template <class Body> bool run_in_pid_namespace(Body body) {
    if (::unshare(CLONE_NEWPID) != 0)
        return false;
    const test_support::Child_End end = test_support::run_in_child(body);
    return end.exit_code == 0;
}

class Lock_Without_Flock : public ::testing::TestWithParam<Holder_Case> {};

// Where the file system gives no flock, the lock file names its holder: a write takes it
// over only when that process has ended for certain (this host, boot and process namespace,
// and no such process); otherwise it refuses, saying whether another update runs or naming
// the file, its holder and what to do. A second copy of the program in a PID namespace of
// its own is not taken for ended because no process of its number runs here.
TEST_P(Lock_Without_Flock, IsTakenOverOnlyFromAnUpdateThatHasEndedForCertain) {
    const Holder_Case& c = GetParam();
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    const QString lock = dir.filePath(".bin.lock");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    const test_support::Folder_Snapshot old = test_support::snapshot(bin);
    test_support::Folder_Snapshot kept = old;
    kept.erase("bank.bin");
    const auto no_flock = [] { return test_support::without_flock(); };

    pid_t holder = 0;
    std::optional<Stopped_Write> running;
    switch (c.holder) {
    case Holder::Ended: {
        Stopped_Write ended(bin, "lock taken", Stopped_Write::Then::End, no_flock);
        ASSERT_TRUE(ended.reached());
        holder = ended.pid();
        ASSERT_EQ(ended.finish().exit_code, 0);
        break;
    }
    case Holder::Running:
        running.emplace(bin, "lock taken", Stopped_Write::Then::Wait, no_flock);
        ASSERT_TRUE(running->reached());
        break;
    case Holder::Other_Namespace: {
        const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
            return run_in_pid_namespace([&]() -> std::string {
                Stopped_Write ended(bin, "lock taken", Stopped_Write::Then::End, no_flock);
                const bool reached = ended.reached();
                return reached && ended.finish().exit_code == 0 ? "" : "not reached";
            })
                       ? ""
                       : "not allowed";
        });
        if (end.said == "not allowed")
            GTEST_SKIP() << "no PID namespace can be made here";
        ASSERT_EQ(end.said, "");
        // The first process of the namespace ran the writer as its child, number 2 there.
        holder = 2;
        break;
    }
    case Holder::Other_Host: {
        Stopped_Write ended(bin, "lock taken", Stopped_Write::Then::End, [] {
            return ::unshare(CLONE_NEWUTS) == 0 && ::sethostname("elsewhere", 9) == 0 &&
                   test_support::without_flock();
        });
        if (!ended.reached())
            GTEST_SKIP() << "no host name of its own can be set here";
        holder = ended.pid();
        ASSERT_EQ(ended.finish().exit_code, 0);
        break;
    }
    case Holder::Named_None:
        ASSERT_TRUE(write_file(lock, ""));
        break;
    }
    const QByteArray left = read_file(lock);
    ASSERT_TRUE(QFileInfo::exists(lock));

    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!no_flock())
            return "flock cannot be taken away";
        return said(platform::save_file_set(bin, set_of('B')));
    });
    if (running) {
        const test_support::Child_End first = running->finish();
        EXPECT_EQ(first.said, "");
    }
    ASSERT_EQ(end.exit_code, 0);
    const QString where = c.holder == Holder::Other_Host
                              ? QStringLiteral("process %1 on elsewhere").arg(holder)
                              : QStringLiteral("process %1 of another process namespace (a "
                                               "container) on this computer")
                                    .arg(holder);
    const QString no_locks = "File " + lock +
                             ": the file system gives no locks, so every update of " + bin +
                             " holds this file while it runs; ";
    switch (c.holder) {
    case Holder::Ended:
        EXPECT_EQ(end.said, "");
        EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'B'));
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
        return;
    case Holder::Running:
        EXPECT_EQ(QString::fromStdString(end.said), busy_text(bin));
        EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
        return;
    case Holder::Other_Namespace:
    case Holder::Other_Host:
        EXPECT_EQ(QString::fromStdString(end.said),
                  no_locks + "it names " + where +
                      ", which cannot be seen from here: remove it once no update of this "
                      "project runs");
        break;
    case Holder::Named_None:
        EXPECT_EQ(QString::fromStdString(end.said),
                  no_locks + "this one names no update of this program: remove it once no "
                             "update of this project runs");
        break;
    }
    // Refused: the lock file and the old set stay as they were.
    EXPECT_EQ(read_file(lock), left);
    EXPECT_EQ(test_support::snapshot(bin), old);
}

INSTANTIATE_TEST_SUITE_P(Table, Lock_Without_Flock, ::testing::ValuesIn(holder_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writers of one set where the file system gives no flock, each writing again and again,
// killed together at random moments, round after round: whatever a kill left (a lock file,
// its temporary, a file ending one, a record), the next write goes through, leaves the whole
// set and the engineer's files, and nothing beside the folder.
TEST(File_Set_Lock, WritersKilledAtRandomWithoutFlockNeverStopTheNextWrite) {
    constexpr int writers = 3;
    constexpr int rounds = 50;
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");
    const auto write_without_flock = [&](char writer) {
        return test_support::run_in_child([&]() -> std::string {
            if (!test_support::without_flock())
                return "flock cannot be taken away";
            return said(platform::save_file_set(bin, set_of(writer)));
        });
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(write_without_flock('Z').said, "");
    const long one_write = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();

    std::mt19937 random(44);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::vector<test_support::Running_Child> running;
        for (int i = 0; i < writers; ++i) {
            const char writer = static_cast<char>('A' + i);
            running.push_back(test_support::start_child([&, writer]() -> std::string {
                ::close(ready[0]);
                if (!test_support::without_flock())
                    return "flock cannot be taken away";
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1)
                    return "not started";
                for (;;) {
                    const auto error = platform::save_file_set(bin, set_of(writer));
                    if (error && error->english_text() != busy_text(bin))
                        return said(error);
                }
            }));
        }
        ::close(ready[1]);
        for (int i = 0; i < writers; ++i) {
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        }
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, 3 * one_write)(random)));
        for (const test_support::Running_Child& writer : running)
            ::kill(writer.pid, SIGKILL);
        for (const test_support::Running_Child& writer : running) {
            const test_support::Child_End end = test_support::finish_child(writer);
            ASSERT_TRUE(end.killed) << end.said;
        }
        const test_support::Child_End next = write_without_flock('Z');
        ASSERT_EQ(next.said, "");
        ASSERT_EQ(test_support::snapshot(bin), with_set(kept, 'Z'));
        ASSERT_EQ(entries(dir.path()), QStringList{"bin"});
    }
}

struct Paused_Case {
    const char* name;
    const char* first_stops_at; // the step of the take-over at which the first write waits
    bool first_gets_in;         // else the second one does, while the first waits
};

std::ostream& operator<<(std::ostream& out, const Paused_Case& c) {
    return out << c.name;
}

const Paused_Case paused_cases[] = {
    {"between_look_and_removal", "lock looked at", false},
    {"holding_the_end_of_the_lock_file", "end made", true},
};

class Take_Over_Paused : public ::testing::TestWithParam<Paused_Case> {};

// Two writes without flock take over the lock file of a write that has ended; the first
// waits at a step of its take-over, as a process the system holds back would, while the
// second runs into the lock and waits there. Whichever gets in, the other refuses as long as
// it is inside: never are two inside at once; the set is whole afterwards.
TEST_P(Take_Over_Paused, NeverLetsTwoWritesIn) {
    const Paused_Case& c = GetParam();
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");
    const auto no_flock = [] { return test_support::without_flock(); };
    {
        Stopped_Write ended(bin, "lock taken", Stopped_Write::Then::End, no_flock);
        ASSERT_TRUE(ended.reached());
        ASSERT_EQ(ended.finish().exit_code, 0);
    }
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(".bin.lock")));

    Stopped_Write first(bin, c.first_stops_at, Stopped_Write::Then::Wait, no_flock);
    ASSERT_TRUE(first.reached());
    Stopped_Write second(bin, "lock taken", Stopped_Write::Then::Wait, no_flock);
    const bool second_in = second.reached();
    // The first goes on while the second is inside, or has refused.
    const test_support::Child_End first_end = first.finish();
    const test_support::Child_End second_end = second.finish();

    EXPECT_EQ(second_in, !c.first_gets_in);
    EXPECT_EQ(first_end.exit_code, 0);
    EXPECT_EQ(second_end.exit_code, 0);
    EXPECT_EQ(QString::fromStdString(first_end.said), c.first_gets_in ? "" : busy_text(bin));
    EXPECT_EQ(QString::fromStdString(second_end.said), c.first_gets_in ? busy_text(bin) : "");
    EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

INSTANTIATE_TEST_SUITE_P(Table, Take_Over_Paused, ::testing::ValuesIn(paused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stops a write before it takes the lock, for a user who may not do what it needs in
// the project folder: each refusal names the lock file, the cause and what to do, at once.
struct Stopped_Case {
    const char* name;
    mode_t project_mode;  // of the project folder
    bool project_is_own;  // the user's, else root's
    bool ended_lock_left; // an ended write (root's, without flock) left its lock file
    const char* said;     // %P: the project folder
};

std::ostream& operator<<(std::ostream& out, const Stopped_Case& c) {
    return out << c.name;
}

// clang-format off
const Stopped_Case stopped_cases[] = {
    {"project_folder_read_only", 0755, false, false,
     "File %P/.bin.lock: the project folder %P does not let this update make the lock file there "
     "(Permission denied); every update of %P/bin holds this file while it runs: allow yourself to "
     "write in %P, and try again"},
    {"project_folder_without_search_right", 0600, true, false,
     "File %P/.bin.lock: the project folder %P cannot be looked into (Permission denied), so no "
     "update of %P/bin can take its lock file there: give yourself the right to open %P, and try again"},
    {"ended_lock_in_a_sticky_folder", 01777, false, true,
     "File %P/.bin.lock: the update that held this file has ended, but this update may not remove "
     "it (Operation not permitted): have its owner or an administrator remove it, and try again"},
    {"ended_lock_in_a_read_only_folder", 0755, false, true,
     "File %P/.bin.lock: the update that held this file has ended, but this update may not remove "
     "it (Permission denied): have its owner or an administrator remove it, and try again"},
};
// clang-format on

class Write_Stopped : public ::testing::TestWithParam<Stopped_Case> {};

TEST_P(Write_Stopped, NamesTheLockFileTheCauseAndWhatToDo) {
    const Stopped_Case& c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of another user cannot be made here";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString project = dir.filePath("P");
    const QString bin = project + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(test_support::give_to_other_user(bin, 0755));
    const auto no_flock = [] { return test_support::without_flock(); };
    if (c.ended_lock_left) {
        Stopped_Write ended(bin, "lock taken", Stopped_Write::Then::End, no_flock);
        ASSERT_TRUE(ended.reached());
        ASSERT_EQ(ended.finish().exit_code, 0);
        ASSERT_TRUE(QDir(bin).removeRecursively() && QDir().mkpath(bin));
        ASSERT_TRUE(test_support::give_to_other_user(bin, 0755));
    }
    ASSERT_TRUE(c.project_is_own
                    ? test_support::give_to_other_user(project, c.project_mode)
                    : ::chmod(QFile::encodeName(project).constData(), c.project_mode) == 0);
    const QByteArray lock_before = read_file(project + "/.bin.lock");

    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::become_other_user() || !test_support::without_flock())
            return "not allowed";
        return said(platform::save_file_set(bin, set_of('B')));
    });
    ::chmod(QFile::encodeName(project).constData(), 0755);
    ASSERT_NE(end.said, "not allowed");
    EXPECT_EQ(QString::fromStdString(end.said), QString::fromLatin1(c.said).replace("%P", project));
    EXPECT_EQ(entries(bin), QStringList{});
    EXPECT_EQ(read_file(project + "/.bin.lock"), lock_before);
}

INSTANTIATE_TEST_SUITE_P(Table, Write_Stopped, ::testing::ValuesIn(stopped_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record that names a file outside the set, in the form a write gives a record: refused
// before anything is renamed, the user's file and the temporary as they were.
TEST(File_Set, ARecordNamingAFileOutsideTheSetChangesNothing) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    ASSERT_TRUE(write_file(bin + "/user.txt", "the engineer's notes"));
    ASSERT_TRUE(write_file(bin + "/.user.txt.new-0123456789abcdef", "not the engineer's"));
    ASSERT_TRUE(write_file(bin + "/.bank.bin.new-0123456789abcdef", "a bank"));
    ASSERT_TRUE(write_file(bin + "/.set-record",
                           "set record 1\nrename .bank.bin.new-0123456789abcdef/bank.bin\n"
                           "rename .user.txt.new-0123456789abcdef/user.txt\nend\n"));
    const test_support::Folder_Snapshot before = test_support::snapshot(dir.path());
    for (const bool finish : {false, true}) {
        const auto error = finish ? platform::finish_file_set(bin, {"bank.bin", "bank1.bin"})
                                  : platform::save_file_set(bin, set_of('A'));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->english_text(),
                  "File " + bin +
                      "/.set-record: it names user.txt, which is not a file of this set, and "
                      "nothing was changed: move the record out of the folder");
        EXPECT_EQ(test_support::snapshot(dir.path()), before);
    }
}

// A file of the set that is a link to a file elsewhere: the write refuses at once, naming
// the link and what to do; the link and the file it points to stay as they were.
TEST(File_Set, AFileOfTheSetThatIsALinkIsRefused) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    ASSERT_TRUE(write_file(dir.filePath("elsewhere.bin"), "image kept elsewhere"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.bin"), bin + "/bank1.bin"));
    const test_support::Folder_Snapshot before = test_support::snapshot(dir.path());
    const auto error = platform::save_file_set(bin, set_of('A'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + bin + "/bank1.bin: a link to " + dir.filePath("elsewhere.bin") +
                  "; the files of the set are replaced together only in their own folder, so "
                  "the link is left as it is: put the file itself in place of the link, or "
                  "remove the link, and try again");
    EXPECT_EQ(test_support::snapshot(dir.path()), before);
    EXPECT_TRUE(QFileInfo(bin + "/bank1.bin").isSymLink());
    EXPECT_EQ(entries(dir.path()), (QStringList{"bin", "elsewhere.bin"}));
}

// Inside a write, a temporary that goes away before its rename fails the write, naming the
// file: it is never taken for one renamed already.
void remove_bank1_temporary(const char* step) {
    if (std::string(step) != "record synced")
        return;
    QDir bin(lock_path);
    for (const QString& name : bin.entryList({".bank1.bin.new-*"}, QDir::Hidden | QDir::Files))
        ASSERT_TRUE(bin.remove(name));
}

TEST(File_Set, ATemporaryGoneBeforeItsRenameFailsTheWrite) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 2));
    lock_path = bin;
    platform::file_set_testing::step_done = remove_bank1_temporary;
    const auto error = platform::save_file_set(bin, set_of('A'));
    platform::file_set_testing::step_done = nullptr;
    ASSERT_TRUE(error.has_value());
    const QString text = error->english_text();
    EXPECT_TRUE(text.startsWith("File " + bin +
                                "/bank1.bin: its new version, written as "
                                ".bank1.bin.new-"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(", went away before it was put in place; the other files are the "
                              "new ones: write the set again"))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bin + "/bank1.bin"));
}

struct Find_Case {
    const char* name;
    QStringList files; // in the folder
    const char* found; // the name read; nullptr: an error
    bool exists;
};

std::ostream& operator<<(std::ostream& out, const Find_Case& c) {
    return out << c.name;
}

// clang-format off
const Find_Case find_cases[] = {
    {"exact",                  {"M_Bus.xml", "M_BUS.XML"},  "M_Bus.xml", true},
    {"one_in_another_case",    {"M_BUS.XML", "M_Bus.xml.bad"}, "M_BUS.XML", true},
    {"none",                   {"M_Bus.xml.bad", "MBus.xml"}, "M_Bus.xml", false},
    {"not_ascii_case_folding", {"M_BUſ.xml"},               "M_Bus.xml", false},
    {"two_in_other_cases",     {"m_bus.xml", "M_BUS.XML"},  nullptr,     false},
};
// clang-format on

class Find_Project_File : public ::testing::TestWithParam<Find_Case> {};

TEST_P(Find_Project_File, TakesTheExactNameOrTheOneThatDiffersOnlyInCase) {
    const Find_Case& c = GetParam();
    QTemporaryDir dir;
    for (const QString& name : c.files)
        ASSERT_TRUE(write_file(dir.filePath(name), name.toUtf8()));
    const platform::Found_File found = platform::find_project_file(dir.filePath("M_Bus.xml"));
    EXPECT_EQ(found.exists, c.exists);
    if (!c.found) {
        ASSERT_TRUE(found.error.has_value());
        EXPECT_EQ(found.error->english_text(),
                  "File " + dir.filePath("M_Bus.xml") +
                      ": the project holds M_BUS.XML and m_bus.xml, whose names differ from it "
                      "only in letter case; keep one of them");
        return;
    }
    EXPECT_FALSE(found.error.has_value());
    EXPECT_EQ(found.path, dir.filePath(c.found));
}

INSTANTIATE_TEST_SUITE_P(Table, Find_Project_File, ::testing::ValuesIn(find_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
