// Files written together as one set, and project files found in another letter case.
#include "platform/file_case.h"
#include "platform/file_set.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using test_support::read_file;
using test_support::write_file;

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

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
