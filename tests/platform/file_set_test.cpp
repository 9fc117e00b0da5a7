// Files written together as one set, and project files found in another letter case.
#include "platform/file_case.h"
#include "platform/file_set.h"
#include "support/capabilities.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"
#include "support/small_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    const auto error =
        platform::save_file_set(bin, {{.name = "bank1.bin", .bytes = "keys", .owner_only = true},
                                      {.name = "bank2.bin", .bytes = "tables"}});
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(entries(bin), (QStringList{"bank1.bin", "bank2.bin", "readme.txt"}));
    EXPECT_EQ(read_file(bin + "/bank1.bin"), "keys");
    EXPECT_EQ(read_file(bin + "/bank2.bin"), "tables");
    EXPECT_EQ(read_file(bin + "/readme.txt"), "mine");
    EXPECT_EQ(mode_of(bin + "/bank1.bin"), 0600);
    // The file replaced passes its permissions on.
    EXPECT_EQ(mode_of(bin + "/bank2.bin"), 0640);
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

// A name that starts with U+FEFF is another name: the user's file beside the set is
// carried over, not taken for a second copy of a file of the set.
TEST(File_Set, ANameThatStartsWithAFeffIsTheUsersFile) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    const QString theirs = QStringLiteral("\uFEFFbank.bin");
    ASSERT_TRUE(write_file(bin + '/' + theirs, "mine"));
    const auto error = platform::save_file_set(bin, {{.name = "bank.bin", .bytes = "new"}});
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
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
}

TEST(File_Set, WhatCannotBeCarriedOverStopsTheWriteAndChangesNothing) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    ASSERT_TRUE(write_file(bin + "/bank.bin", "old"));
    ASSERT_TRUE(test_support::make_fifo(bin + "/pipe"));
    const auto error = platform::save_file_set(bin, {{.name = "bank.bin", .bytes = "new"}});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + bin +
                  "/pipe: neither a file, a folder nor a link; it cannot be carried "
                  "into the new folder");
    EXPECT_EQ(read_file(bin + "/bank.bin"), "old");
    EXPECT_EQ(entries(bin), (QStringList{"bank.bin", "pipe"}));
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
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

// One round of two writes of one set by two programs at the same moment, in `folder`:
// what went wrong, or nothing. `refused` counts the writes that refused.
std::string two_writers_round(const QString& folder, int& refused) {
    const QString bin = folder + "/bin";
    if (!make_kept_folder(bin, 10))
        return "the folder cannot be made";
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");

    test_support::Start_Barrier barrier;
    test_support::Running_Child writers[2];
    for (int i = 0; i < 2; ++i) {
        const char writer = static_cast<char>('A' + i);
        writers[i] = test_support::start_child([&, writer]() -> std::string {
            barrier.wait();
            const auto error = platform::save_file_set(bin, set_of(writer));
            return error ? error->english_text().toStdString() : std::string();
        });
    }
    barrier.open();
    const test_support::Child_End ends[2] = {test_support::finish_child(writers[0]),
                                             test_support::finish_child(writers[1])};

    const test_support::Folder_Snapshot now = test_support::snapshot(bin);
    const std::string busy =
        ("File " + bin + ": " +
         "another update of this project is running; try again when it has ended")
            .toStdString();
    bool whole = false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i].exit_code != 0)
            return "a writer did not end by itself";
        if (!ends[i].said.empty() && ends[i].said != busy)
            return "a writer said: " + ends[i].said;
        refused += ends[i].said.empty() ? 0 : 1;
        whole =
            whole || (ends[i].said.empty() && now == with_set(kept, static_cast<char>('A' + i)));
    }
    if (!whole)
        return "neither writer's set is there whole, beside the kept files";
    if (const QStringList left = entries(folder); left != QStringList{"bin"})
        return "left beside the folder: " + left.join(' ').toStdString();
    return {};
}

// Two writes of one set by two programs at the same moment, round after round: each round
// ends with the whole set of one of them, the engineer's own files as they were, and
// nothing left beside the folder. A write that finds the other running refuses; it never
// takes the other's work away. Where the file system gives no lock, both run to their
// end, and neither removes what the other is making. On a file system of its own where
// the system allows one (no flushes to the disk to wait for, so the rounds are quick),
// else on the disk.
class Two_Writers : public ::testing::TestWithParam<bool> {};

TEST_P(Two_Writers, AtOnceLeaveOneWholeSetAndTheUsersFiles) {
    const bool locks = GetParam();
    constexpr int rounds = 100;
    QTemporaryDir dir;
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        test_support::mount_small_file_system(dir.path(), "16m");
        platform::file_set_testing::without_locks = !locks;
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString folder = dir.filePath(QString::number(round));
            if (!QDir().mkpath(folder))
                return "no folder for round " + std::to_string(round);
            if (const std::string wrong = two_writers_round(folder, refused); !wrong.empty())
                return "round " + std::to_string(round) + ": " + wrong;
            QDir(folder).removeRecursively();
        }
        // Without a lock nothing tells one write of the other.
        return locks || refused == 0 ? std::string()
                                     : std::to_string(refused) + " writes refused without a lock";
    });
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "");
}

INSTANTIATE_TEST_SUITE_P(Locks, Two_Writers, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "locked" : "without_locks");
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
    for (const char* step : {"folder made", "carried", "file written", "folder synced"}) {
        SCOPED_TRACE(step);
        QTemporaryDir dir;
        second = {.at_step = step, .bin = dir.filePath("bin")};
        ASSERT_TRUE(make_kept_folder(second.bin, 3));
        test_support::Folder_Snapshot kept = test_support::snapshot(second.bin);
        kept.erase("bank.bin");
        platform::file_set_testing::step_done = write_again_at_step;
        const auto error = platform::save_file_set(second.bin, set_of('A'));
        platform::file_set_testing::step_done = nullptr;
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
        ASSERT_TRUE(second.done);
        ASSERT_TRUE(second.error.has_value());
        EXPECT_EQ(second.error->english_text(),
                  "File " + second.bin + ": " +
                      "another update of this project is running; try again when it has ended");
        EXPECT_EQ(test_support::snapshot(second.bin), with_set(kept, 'A'));
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    }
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

// Other programs at work in the folder while the set is written: before the new folder
// takes its place they make files and folders in it, save a file by renaming over it and
// write a file of the set's name; after, one that still holds the old folder writes into
// it, and a file replaced in both is replaced in the new folder last.
QString beside_bin;
void write_beside(const char* step) {
    const std::string now(step);
    const QString& bin = beside_bin;
    if (now == "folder synced") {
        bool done = write_file(bin + "/new.txt", "made during the update") &&
                    write_file(bin + "/archive/new.bin", "made in a subfolder") &&
                    QDir(bin).mkpath("newsub/deeper") &&
                    write_file(bin + "/newsub/deeper/x.txt", "in a new folder") &&
                    save_by_rename(bin + "/notes.txt", "edited during the update") &&
                    append_to(bin + "/archive/image1.bin", " and more") &&
                    write_file(bin + "/BANK1.BIN", "not one of the set");
        ASSERT_TRUE(done);
    } else if (now == "put in place") {
        const QString parent = QFileInfo(bin).absolutePath();
        const QStringList old =
            QDir(parent).entryList({".bin.new-*", ".bin.old-*"}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(old.size(), 1);
        const QString old_bin = parent + "/" + old.front();
        bool done = write_file(old_bin + "/late.txt", "written into the old folder") &&
                    save_by_rename(old_bin + "/archive/image0.bin", "saved in the old folder") &&
                    save_by_rename(bin + "/archive/image0.bin", "saved in the new folder, later");
        ASSERT_TRUE(done);
    }
}

// How the new folder takes the old one's files and place.
enum class Carrying { Linked_Exchanged, Linked_Renamed_Aside, Copied_Exchanged };

TEST(File_Set, WhatOtherProgramsWroteMeanwhileIsCarriedIntoTheNewFolder) {
    for (const Carrying carrying :
         {Carrying::Linked_Exchanged, Carrying::Linked_Renamed_Aside, Carrying::Copied_Exchanged}) {
        SCOPED_TRACE(static_cast<int>(carrying));
        QTemporaryDir dir;
        beside_bin = dir.filePath("bin");
        ASSERT_TRUE(make_kept_folder(beside_bin, 3));
        test_support::Folder_Snapshot expected = test_support::snapshot(beside_bin);
        expected.erase("bank.bin");
        expected = with_set(expected, 'A');
        expected["new.txt"] = "made during the update";
        expected["archive/new.bin"] = "made in a subfolder";
        expected["newsub"] = "folder";
        expected["newsub/deeper"] = "folder";
        expected["newsub/deeper/x.txt"] = "in a new folder";
        expected["notes.txt"] = "edited during the update";
        expected["late.txt"] = "written into the old folder";
        expected["archive/image0.bin"] = "saved in the new folder, later";
        expected["archive/image1.bin"] = "1 and more";

        platform::file_set_testing::without_exchange = carrying == Carrying::Linked_Renamed_Aside;
        platform::file_set_testing::without_links = carrying == Carrying::Copied_Exchanged;
        platform::file_set_testing::step_done = write_beside;
        std::vector<platform::File_Error> notes;
        const auto error = platform::save_file_set(beside_bin, set_of('A'), &notes);
        platform::file_set_testing::step_done = nullptr;
        platform::file_set_testing::without_exchange = false;
        platform::file_set_testing::without_links = false;
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_TRUE(notes.empty());
        EXPECT_EQ(test_support::snapshot(beside_bin), expected);
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    }
}

// A read-only folder of the user's is carried over with its mode, and its old copy goes,
// for a user who may not write into it as for root.
TEST(File_Set, AReadOnlySubfolderIsCarriedAndTheOldOneRemoved) {
    for (const bool links : {true, false}) {
        QTemporaryDir dir;
        const QString bin = dir.filePath("bin");
        ASSERT_TRUE(make_kept_folder(bin, 3));
        ASSERT_TRUE(QFile::setPermissions(bin + "/archive",
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        test_support::Folder_Snapshot kept = test_support::snapshot(bin);
        kept.erase("bank.bin");
        platform::file_set_testing::without_links = !links;
        std::optional<platform::File_Error> error;
        {
            const test_support::Without_Capabilities as_a_user({CAP_DAC_OVERRIDE, CAP_FOWNER});
            error = platform::save_file_set(bin, set_of('A'));
        }
        platform::file_set_testing::without_links = false;
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
        EXPECT_EQ(mode_of(bin + "/archive"), 0500u);
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
        QFile::setPermissions(bin + "/archive", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    }
}

// On a mount whose folders can be neither exchanged nor renamed (the lower layer of an
// overlay), the files go into the folder one by one: the set is written, the engineer's
// files stay where they are, a second copy in another case goes, and nothing is left over.
TEST(File_Set, WhereNoFolderCanBeRenamedTheFilesAreReplacedInThePlace) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 3));
    ASSERT_TRUE(write_file(bin + "/BANK1.BIN", "copied from a case-blind disk"));
    ASSERT_TRUE(write_file(bin + "/bank2.bin", "old"));
    ASSERT_TRUE(QFile::setPermissions(bin + "/bank2.bin", QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup));
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    for (const char* name : {"bank.bin", "BANK1.BIN", "bank2.bin"})
        kept.erase(name);
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(bin).constData(), &folder), 0);

    platform::file_set_testing::folders_on_lower_layer = true;
    std::vector<platform::Set_File> files = set_of('A');
    files[1].owner_only = true;
    const auto error = platform::save_file_set(bin, files);
    platform::file_set_testing::folders_on_lower_layer = false;
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
    EXPECT_EQ(mode_of(bin + "/bank1.bin"), 0600u);
    EXPECT_EQ(mode_of(bin + "/bank2.bin"), 0640u);
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(bin).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, folder.st_ino) << "the folder itself was replaced";
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
}

// The number of a process that has ended.
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

QString host_name() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QString::fromLatin1(name);
}

// A folder beside bin of the form a write of the set names its folders: 16 hexadecimal
// digits, the process and the host.
QString write_folder(const char* kind, qint64 process, const QString& host) {
    return QStringLiteral(".bin.%1-00000000deadbeef-%2-%3").arg(kind).arg(process).arg(host);
}

struct Leftover_Case {
    const char* name;
    QString entry; // beside bin, with a file in it
    bool locks;    // whether the file system gives locks
    bool bin_there;
    bool removed;
    bool told; // whether the user is told it was left
};

std::ostream& operator<<(std::ostream& out, const Leftover_Case& c) {
    return out << c.name;
}

std::vector<Leftover_Case> leftover_cases() {
    const QString host = host_name();
    const pid_t ended = ended_process();
    const pid_t running = ::getppid();
    // clang-format off
    return {
        {"users_old_folder_with_no_bin",      ".bin.old-2024",                       true,  false, false, false},
        {"users_new_folder",                  ".bin.new-notes",                      true,  true,  false, false},
        {"upper_case_digits",                 ".bin.new-00000000DEADBEEF-1-" + host, true,  true,  false, false},
        {"no_host",                           ".bin.new-00000000deadbeef-1-",        true,  true,  false, false},
        {"ended_write",                       write_folder("new", ended, host),      true,  true,  true,  false},
        {"write_under_the_lock_running",      write_folder("old", running, host),    true,  true,  true,  false},
        {"without_locks_ended_write",         write_folder("new", ended, host),      false, true,  true,  false},
        {"without_locks_running_write",       write_folder("new", running, host),    false, true,  false, true},
        {"without_locks_write_of_other_host", write_folder("old", ended, "elsewhere"), false, true, false, true},
    };
    // clang-format on
}

class Leftovers : public ::testing::TestWithParam<Leftover_Case> {};

// Only folders named exactly as a write of the set names its own are taken for what a
// killed write left; without a lock, only those of a write that has ended for certain, and
// the user is told of the others.
TEST_P(Leftovers, OnlyTheProgramsOwnOfAnEndedWriteAreRemoved) {
    const Leftover_Case& c = GetParam();
    if (host_name().isEmpty() ||
        host_name().contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]"))))
        GTEST_SKIP() << "the host's name is written otherwise in a folder's name";
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    if (c.bin_there) {
        ASSERT_TRUE(make_kept_folder(bin, 2));
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath(c.entry));
    ASSERT_TRUE(write_file(dir.filePath(c.entry + "/kept.txt"), "left beside bin"));
    test_support::Folder_Snapshot expected =
        c.bin_there ? test_support::snapshot(bin) : test_support::Folder_Snapshot{};
    expected.erase("bank.bin");

    platform::file_set_testing::without_locks = !c.locks;
    std::vector<platform::File_Error> notes;
    const auto error = platform::save_file_set(bin, set_of('A'), &notes);
    platform::file_set_testing::without_locks = false;
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(test_support::snapshot(bin), with_set(expected, 'A'));
    EXPECT_EQ(entries(dir.path()), c.removed ? QStringList{"bin"} : (QStringList{c.entry, "bin"}));
    if (!c.removed) {
        EXPECT_EQ(read_file(dir.filePath(c.entry + "/kept.txt")), "left beside bin");
    }
    QStringList told;
    for (const platform::File_Error& note : notes)
        told << note.english_text();
    const QStringList parts = c.entry.split('-');
    EXPECT_EQ(told, c.told ? QStringList{"File " + dir.filePath(c.entry) +
                                         ": left in place: the file system gives no lock, and "
                                         "the update that made it (process " +
                                         parts[2] + " on " + parts[3] +
                                         ") may still be running; remove it once that update "
                                         "has ended"}
                           : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, Leftovers, ::testing::ValuesIn(leftover_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock file is made as every file of the project is, readable by whom the umask lets
// read; and it is gone once the write has ended.
mode_t lock_mode = 0;
QString lock_path;
void look_at_lock(const char* step) {
    struct stat info {};
    if (std::string(step) == "folder made" &&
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
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(lock_mode, 0666 & ~mask);
        EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
    }
}

// A lock file that another user's write left (killed before it could remove it): one the
// user may read is locked through a descriptor for reading, and the write goes on; one the
// user may not even open is named, with what to do, and nothing is written.
TEST(File_Set_Lock, AnotherUsersLockFileStopsNoWriteItNeedNotStop) {
    for (const mode_t mode : {mode_t{0644}, mode_t{0600}}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QString bin = dir.filePath("bin");
        ASSERT_TRUE(make_kept_folder(bin, 1));
        const test_support::Folder_Snapshot old = test_support::snapshot(bin);
        const QByteArray lock = QFile::encodeName(dir.filePath(".bin.lock"));
        const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::chmod(lock.constData(), mode), 0);
        if (::chown(lock.constData(), 4242, 4242) != 0)
            GTEST_SKIP() << "a file of another user cannot be made here";
        std::optional<platform::File_Error> error;
        {
            const test_support::Without_Capabilities as_a_user(
                {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER});
            error = platform::save_file_set(bin, set_of('A'));
        }
        if (mode == 0644) {
            EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
            test_support::Folder_Snapshot kept = old;
            kept.erase("bank.bin");
            EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->english_text(),
                  "File " + dir.filePath(".bin.lock") + ": Permission denied; every update of " +
                      bin +
                      " locks this file: when no update of this project runs, remove it, or "
                      "make it readable for you");
        EXPECT_EQ(test_support::snapshot(bin), old);
    }
}

// What stands under the lock file's name and cannot be a lock file is named too.
TEST(File_Set_Lock, AFolderInItsPlaceIsNamed) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 1));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".bin.lock"));
    const auto error = platform::save_file_set(bin, set_of('A'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + dir.filePath(".bin.lock") + ": Is a directory; every update of " + bin +
                  " locks this file: when no update of this project runs, remove it, or make "
                  "it readable for you");
    EXPECT_EQ(read_file(bin + "/bank.bin"), "old set");
}

// A write while another program's write holds the lock refuses at once (the window that
// started it is not held up), and the other write ends with its whole set.
int holding_signal = -1;
test_support::Start_Barrier* holding_until = nullptr;
void hold_at_folder_made(const char* step) {
    if (std::string(step) != "folder made")
        return;
    const char byte = 1;
    if (::write(holding_signal, &byte, 1) == 1)
        holding_until->wait();
}

TEST(File_Set_Lock, AWriteThatMeetsARunningOneRefusesAtOnce) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(make_kept_folder(bin, 3));
    test_support::Folder_Snapshot kept = test_support::snapshot(bin);
    kept.erase("bank.bin");
    int holding[2];
    ASSERT_EQ(::pipe(holding), 0);
    test_support::Start_Barrier release;
    const test_support::Running_Child first = test_support::start_child([&]() -> std::string {
        ::close(holding[0]);
        holding_signal = holding[1];
        holding_until = &release;
        platform::file_set_testing::step_done = hold_at_folder_made;
        const auto error = platform::save_file_set(bin, set_of('A'));
        return error ? error->english_text().toStdString() : std::string();
    });
    ::close(holding[1]);
    char byte = 0;
    ASSERT_EQ(::read(holding[0], &byte, 1), 1) << "the first write never took the lock";
    ::close(holding[0]);

    const auto started = std::chrono::steady_clock::now();
    const auto error = platform::save_file_set(bin, set_of('B'));
    const auto took = std::chrono::steady_clock::now() - started;
    release.open();
    const test_support::Child_End end = test_support::finish_child(first);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + bin +
                  ": another update of this project is running; try again when it "
                  "has ended");
    // Far below anything a person would notice: it never waits for the other write.
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(test_support::snapshot(bin), with_set(kept, 'A'));
    EXPECT_EQ(entries(dir.path()), QStringList{"bin"});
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
