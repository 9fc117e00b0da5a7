#include "shell/project_folders.h"

#include "shell/start_up.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using shell::New_Project_Result;
using shell::Program_State;

struct Fixture_Folder {
    QTemporaryDir dir;
    Program_State state{3};
    Fixture_Folder() {
        shell::Set_Program_Folders(state, dir.path());
        QDir(state.Path_Projects).mkdir("Existing");
    }
};

struct Name_Case {
    const char* name;
    const char16_t* typed;
    New_Project_Result expected;
};

std::ostream& operator<<(std::ostream& out, const Name_Case& c) {
    return out << c.name;
}

// clang-format off
const Name_Case name_cases[] = {
    {"plain",                   u"Plant 7",          New_Project_Result::Created},
    {"dots_inside",             u"v1.2.3",           New_Project_Result::Created},
    {"two_dots_inside",         u"Plant v1..2",      New_Project_Result::Created},
    {"non_ascii",               u"K\u00F6ln S\u00FCd",  New_Project_Result::Created},
    {"reserved_prefix_only",    u"CONSOLE",          New_Project_Result::Created},
    {"com0_not_reserved",       u"COM0",             New_Project_Result::Created},
    {"com10_not_reserved",      u"COM10",            New_Project_Result::Created},
    {"empty",                   u"",                 New_Project_Result::Name_Empty},
    {"slash",                   u"a/b",              New_Project_Result::Name_Not_Valid},
    {"backslash",               u"a\\b",             New_Project_Result::Name_Not_Valid},
    {"parent_path",             u"../x",             New_Project_Result::Name_Not_Valid},
    {"dot",                     u".",                New_Project_Result::Name_Not_Valid},
    {"dot_dot",                 u"..",               New_Project_Result::Name_Not_Valid},
    {"tab",                     u"a\tb",             New_Project_Result::Name_Not_Valid},
    {"newline",                 u"a\nb",             New_Project_Result::Name_Not_Valid},
    {"less",                    u"a<b",              New_Project_Result::Name_Not_Valid},
    {"greater",                 u"a>b",              New_Project_Result::Name_Not_Valid},
    {"colon",                   u"a:b",              New_Project_Result::Name_Not_Valid},
    {"quote",                   u"a\"b",             New_Project_Result::Name_Not_Valid},
    {"bar",                     u"a|b",              New_Project_Result::Name_Not_Valid},
    {"question",                u"a?b",              New_Project_Result::Name_Not_Valid},
    {"star",                    u"a*b",              New_Project_Result::Name_Not_Valid},
    {"leading_blank",           u" Plant",           New_Project_Result::Name_Not_Valid},
    {"trailing_blank",          u"Plant ",           New_Project_Result::Name_Not_Valid},
    {"trailing_dot",            u"Plant.",           New_Project_Result::Name_Not_Valid},
    {"con",                     u"CON",              New_Project_Result::Name_Not_Valid},
    {"nul_lower_case",          u"nul",              New_Project_Result::Name_Not_Valid},
    {"prn_mixed_case",          u"Prn",              New_Project_Result::Name_Not_Valid},
    {"aux",                     u"AUX",              New_Project_Result::Name_Not_Valid},
    {"com1",                    u"com1",             New_Project_Result::Name_Not_Valid},
    {"lpt9",                    u"LPT9",             New_Project_Result::Name_Not_Valid},
    {"fffe",                    u"a\uFFFEb",         New_Project_Result::Name_Not_Valid},
    {"ffff",                    u"Plant \uFFFF",     New_Project_Result::Name_Not_Valid},
    {"existing",                u"Existing",         New_Project_Result::Folder_Exists},
    {"existing_other_case",     u"EXISTING",         New_Project_Result::Folder_Exists},
};
// clang-format on

class New_Project_Name : public ::testing::TestWithParam<Name_Case> {};

TEST_P(New_Project_Name, IsCreatedOrRefusedWithItsText) {
    const Name_Case& c = GetParam();
    Fixture_Folder f;
    f.state.Name_Project = "Before";
    const QString typed = QString::fromUtf16(c.typed);
    const QStringList before =
        QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    EXPECT_EQ(shell::Create_Project_Folder(f.state, typed), c.expected);

    if (c.expected == New_Project_Result::Created) {
        const QString folder = f.state.Path_Projects + "/" + typed;
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QFileInfo(folder + "/bin").isDir());
        EXPECT_EQ(f.state.Name_Project, typed);
        EXPECT_EQ(f.state.Path_Project, folder);
        EXPECT_EQ(f.state.File_ParGen, folder + "/ParGen.xml");
        EXPECT_EQ(f.state.File_PDO, folder + "/PDO_CANopen.xml");
    } else {
        EXPECT_EQ(f.state.Name_Project, QStringLiteral("Before"));
        EXPECT_TRUE(f.state.Path_Project.isEmpty());
        // Nothing was made, inside PROJECTS or beside it.
        EXPECT_EQ(QDir(f.state.Path_Projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"Existing"});
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Project_Folders, New_Project_Name, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Project_Folders, NewProjectWithoutProjectsFolderIsRefused) {
    QTemporaryDir dir;
    Program_State state(3);
    state.Path_Projects = dir.filePath("PROJECTS"); // never made
    EXPECT_EQ(shell::Create_Project_Folder(state, "Plant"), New_Project_Result::Name_Not_Valid);
    EXPECT_TRUE(state.Path_Project.isEmpty());
}

TEST(Project_Folders, ListIsSortedWithoutRegardToCaseAndHoldsFoldersOnly) {
    Fixture_Folder f;
    for (const char* name : {"beta", "Alpha", "gamma", "alpha", "Delta"})
        ASSERT_TRUE(QDir(f.state.Path_Projects).mkdir(name));
    QFile plain(f.state.Path_Projects + "/a_file.xml");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(shell::Load_Existing_Configuration(f.state.Path_Projects),
              (QStringList{"Alpha", "alpha", "beta", "Delta", "Existing", "gamma"}));
}

TEST(Project_Folders, MissingProjectsFolderGivesAnEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(shell::Load_Existing_Configuration(dir.filePath("none")).isEmpty());
}

TEST(Project_Folders, SearchPrefersAnExactMatchOverOneInAnotherCase) {
    const QStringList names{"ALPHA", "Alpha", "alpha", "beta"};
    EXPECT_EQ(shell::Search_Open_Conf(names, "alpha"), 2);
    EXPECT_EQ(shell::Search_Open_Conf(names, "Alpha"), 1);
    EXPECT_EQ(shell::Search_Open_Conf(names, "aLPHA"), 0);
    EXPECT_EQ(shell::Search_Open_Conf(names, "BETA"), 3);
    EXPECT_EQ(shell::Search_Open_Conf(names, "gamma"), -1);
    EXPECT_EQ(shell::Search_Open_Conf(names, ""), -1);
    // Only the letters a to z are folded.
    EXPECT_EQ(shell::Search_Open_Conf({QStringLiteral("\u00C4rger")}, QStringLiteral("\u00E4rger")),
              -1);
}

TEST(Project_Folders, CurrentNameIsThePathBelowProjects) {
    Program_State state(3);
    state.Path_Projects = "/p/PROJECTS";
    EXPECT_EQ(shell::Current_Project_Name(state), QString());
    state.Path_Project = "/p/PROJECTS/Plant";
    EXPECT_EQ(shell::Current_Project_Name(state), QStringLiteral("Plant"));
}

TEST(Project_Folders, OpenSetsTheProjectOrNone) {
    Fixture_Folder f;
    EXPECT_EQ(shell::Open_Project_Folder(f.state, "Existing"), shell::Open_Result::Opened);
    EXPECT_EQ(f.state.Name_Project, QStringLiteral("Existing"));
    EXPECT_EQ(f.state.Path_Project, f.state.Path_Projects + "/Existing");
    EXPECT_EQ(f.state.File_MBus, f.state.Path_Projects + "/Existing/M_Bus.xml");

    // Deleted between the listing and OK: nothing changes.
    EXPECT_EQ(shell::Open_Project_Folder(f.state, "Gone"), shell::Open_Result::Folder_Missing);
    EXPECT_EQ(f.state.Name_Project, QStringLiteral("Existing"));
    EXPECT_EQ(f.state.Path_Project, f.state.Path_Projects + "/Existing");

    EXPECT_EQ(shell::Open_Project_Folder(f.state, ""), shell::Open_Result::None_Open);
    EXPECT_TRUE(f.state.Name_Project.isEmpty());
    EXPECT_TRUE(f.state.Path_Project.isEmpty());
    EXPECT_EQ(f.state.File_MBus, QStringLiteral("/M_Bus.xml"));
}

} // namespace
