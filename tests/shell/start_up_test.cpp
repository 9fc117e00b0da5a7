#include "shell/start_up.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using shell::Program_State;

TEST(Start_Up, MakesTheThreeFoldersOfTheProgramFolder) {
    QTemporaryDir dir;
    Program_State state(3);
    shell::Set_Program_Folders(state, dir.path() + "/");
    EXPECT_EQ(state.Path_Exe, dir.path());
    EXPECT_EQ(state.Path_Master, dir.path() + "/MASTER");
    EXPECT_EQ(state.Path_Projects, dir.path() + "/PROJECTS");
    EXPECT_EQ(state.Path_Language, dir.path() + "/LANGUAGE");
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;

    // A second start finds them and leaves what they hold.
    QFile file(dir.filePath("PROJECTS/keep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    shell::Set_Program_Folders(state, dir.path());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("PROJECTS/keep.txt")));
}

TEST(Start_Up, FolderThatCannotBeMadeIsNotAnError) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("PROJECTS"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Program_State state(3);
    shell::Set_Program_Folders(state, dir.path());
    EXPECT_TRUE(QFileInfo(dir.filePath("MASTER")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath("LANGUAGE")).isDir());
    EXPECT_FALSE(QFileInfo(dir.filePath("PROJECTS")).isDir());
}

TEST(Start_Up, TypeTextsOfEachType) {
    Program_State state(6);
    shell::Set_Type_Texts(state);
    EXPECT_EQ(state.Caption_Main,
              QStringLiteral("Korvex - Configurator SW58113 - M-Bus / CANopen "));
    EXPECT_EQ(state.SW_Code, QStringLiteral("SW58113"));
    EXPECT_EQ(state.SW_Desc, QStringLiteral("M-Bus / CANopen - Converter"));
}

struct Reopen_Case {
    const char* name;
    const char* Name_Project;
    bool make_folder;
    bool opened;
};

// clang-format off
const Reopen_Case reopen_cases[] = {
    {"folder_exists",         "Plant",  true,  true},
    {"folder_deleted",        "Plant",  false, false},
    {"no_name",               "",       false, false},
    {"name_of_a_plain_file",  "file",   false, false},
};
// clang-format on

class Reopen : public ::testing::TestWithParam<Reopen_Case> {};

TEST_P(Reopen, OpensTheLastProjectOnlyWhenItsFolderExists) {
    const Reopen_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    shell::Set_Program_Folders(state, dir.path());
    QFile plain(dir.filePath("PROJECTS/file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    if (c.make_folder) {
        ASSERT_TRUE(QDir(state.Path_Projects).mkdir(c.Name_Project));
    }
    state.Name_Project = c.Name_Project;
    state.Path_Project = "stale";

    EXPECT_EQ(shell::Reopen_Last_Project(state), c.opened);
    EXPECT_EQ(state.Path_Project,
              c.opened ? state.Path_Projects + "/" + c.Name_Project : QString());
    // The name stays, to be written back at close.
    EXPECT_EQ(state.Name_Project, QString::fromUtf8(c.Name_Project));
}

INSTANTIATE_TEST_SUITE_P(Start_Up, Reopen, ::testing::ValuesIn(reopen_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
