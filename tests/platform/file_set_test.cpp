// Files written together as one set, and project files found in another letter case.
#include "platform/file_case.h"
#include "platform/file_set.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"
#include "support/small_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
// nothing left beside the folder. A write that finds the other running may wait or refuse;
// it never takes the other's work away. On a file system of its own where the system
// allows one (no flushes to the disk to wait for, so the rounds are quick), else on the
// disk.
TEST(File_Set, TwoWritersAtOnceLeaveOneWholeSetAndTheUsersFiles) {
    constexpr int rounds = 100;
    QTemporaryDir dir;
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        test_support::mount_small_file_system(dir.path(), "16m");
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString folder = dir.filePath(QString::number(round));
            if (!QDir().mkpath(folder))
                return "no folder for round " + std::to_string(round);
            if (const std::string wrong = two_writers_round(folder, refused); !wrong.empty())
                return "round " + std::to_string(round) + ": " + wrong;
            QDir(folder).removeRecursively();
        }
        // Each write is short: the second waits for the first rather than refusing.
        return refused < rounds ? std::string() : "every round one writer refused";
    });
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, "");
}

// A second write while the first is at each of its steps: it waits for the first as long
// as it may, then refuses in words that say why, and the first one ends with its whole set
// and the engineer's files, nothing of it taken away.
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
        platform::file_set_testing::wait_for_other_write = std::chrono::milliseconds(20);
        platform::file_set_testing::step_done = write_again_at_step;
        const auto error = platform::save_file_set(second.bin, set_of('A'));
        platform::file_set_testing::step_done = nullptr;
        platform::file_set_testing::wait_for_other_write = std::chrono::seconds(5);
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
