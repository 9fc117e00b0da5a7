#include "shell/open_dialog.h"

#include "prepared_state.h"
#include "shell/project_folders.h"
#include "shell/settings_file.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using shell_test::expect_labels_fit;
using shell_test::prepared_state;

class Open_Dialog : public ::testing::Test {
protected:
    void make(std::initializer_list<const char*> names) {
        for (const char* name : names)
            ASSERT_TRUE(QDir(state.Path_Projects).mkdir(name));
    }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            out << dialog.ListBox1->item(i)->text();
        return out;
    }

    QTemporaryDir dir;
    shell::Program_State state = prepared_state(6, dir.path());
    shell::TFOpenConf dialog{state};
};

TEST_F(Open_Dialog, ShowsItsTextsInItsSize) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Configuration"));
    EXPECT_EQ(dialog.L_SW_Code->text(), QStringLiteral("SW58113"));
    EXPECT_EQ(dialog.L_SW_Desc->text(), QStringLiteral("Open an Existing Configuration"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("List of Avaliable Configurations"));
    EXPECT_EQ(dialog.ListBox1->toolTip(),
              QStringLiteral("Select from this list the configuration to open"));
    EXPECT_EQ(dialog.Btn_OK->toolTip(), QStringLiteral("Open the Selected Configuration"));
    EXPECT_EQ(dialog.Btn_Cancel->toolTip(), QStringLiteral("Cancel open of Configuration"));
    EXPECT_EQ(dialog.size(), QSize(377, 351));
    expect_labels_fit(dialog);
}

TEST_F(Open_Dialog, ListsFoldersSortedAndPreselectsTheOpenProject) {
    make({"zeta", "Alpha", "mid", "alpha"});
    state.Path_Project = state.Path_Projects + "/mid";
    dialog.show();
    EXPECT_EQ(listed(), (QStringList{"Alpha", "alpha", "mid", "zeta"}));
    EXPECT_EQ(dialog.SL, listed());
    EXPECT_EQ(dialog.ListBox1->currentRow(), 2);
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("mid"));
}

TEST_F(Open_Dialog, ExactMatchIsPreferredOverOneInAnotherCase) {
    make({"Alpha", "alpha"});
    state.Path_Project = state.Path_Projects + "/alpha";
    dialog.show();
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("alpha"));
}

TEST_F(Open_Dialog, NameInAnotherCaseFindsItsFolder) {
    // A name taken from a settings file written elsewhere.
    make({"Boiler", "Plant"});
    state.Path_Project = state.Path_Projects + "/PLANT";
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->currentRow(), 1);
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("Plant"));
}

TEST_F(Open_Dialog, WithoutOpenProjectTheFirstFolderIsPreselected) {
    make({"b", "a"});
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("a"));
}

TEST_F(Open_Dialog, EmptyProjectsFolderGivesNoName) {
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->count(), 0);
    EXPECT_TRUE(dialog.Name_Conf.isEmpty());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.Btn_OK->click();
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(Open_Dialog, ChoosingInTheListSetsTheName) {
    make({"a", "b", "c"});
    dialog.show();
    dialog.ListBox1->setCurrentRow(2);
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("c"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.Btn_Cancel->click();
    EXPECT_EQ(rejected.count(), 1);
}

TEST_F(Open_Dialog, EachShowingListsAnew) {
    make({"a"});
    dialog.show();
    dialog.reject();
    make({"b"});
    QDir(state.Path_Projects).rmdir("a");
    dialog.show();
    EXPECT_EQ(listed(), QStringList{"b"});
    EXPECT_EQ(dialog.Name_Conf, QStringLiteral("b"));
}

struct Folder_Case {
    const char* name;
    bool opens;
};

// Folders made outside the program (by hand or by another system), some named as no
// project can be.
// clang-format off
const Folder_Case outside_folders[] = {
    {"Line\rEnd",               false},
    {"   ",                     false},
    {"a>b",                     false},
    {"Tab\tInside",             false},
    {"trailing blank ",         false},
    {"trailing dot.",           false},
    {"com1",                    false},
    {"Non\uFFFEcharacter",      false},
    {"Non\uFFFF",               false},
    {"Kessel & Co (2)",         true},
    {"Plant  2",                true},
    {".hidden",                 true},
    {"v1..2",                   true},
    {"Fran\u00E7ais \u03A9",    true},
};
// clang-format on

// A name that is opened goes into the settings file at the next save, and its reader
// refuses a name that cannot be a project's. Each folder is listed as it is; one named as
// no project can be is not opened and the open project stays. Whatever is opened, the
// settings file written then reads back without a fault and with the same name.
TEST_F(Open_Dialog, FolderNamedAsNoProjectCanBeIsNotOpenedSoTheSettingsReadBack) {
    make({"Kept"});
    ASSERT_EQ(shell::Open_Project_Folder(state, "Kept"), shell::Open_Result::Opened);
    for (const Folder_Case& c : outside_folders)
        ASSERT_TRUE(QDir(state.Path_Projects).mkdir(QString::fromUtf8(c.name))) << c.name;
    dialog.show();
    EXPECT_EQ(listed().size(), std::size(outside_folders) + 1);

    for (const Folder_Case& c : outside_folders) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString());
        const int row = static_cast<int>(dialog.SL.indexOf(name));
        ASSERT_GE(row, 0);
        dialog.ListBox1->setCurrentRow(row);
        ASSERT_EQ(dialog.Name_Conf, name);
        const QString before = state.Name_Project;
        const shell::Open_Result result = shell::Open_Project_Folder(state, dialog.Name_Conf);
        EXPECT_EQ(result,
                  c.opens ? shell::Open_Result::Opened : shell::Open_Result::Name_Not_Valid);
        EXPECT_EQ(state.Name_Project, c.opens ? name : before);
        EXPECT_EQ(state.Path_Project, state.Path_Projects + "/" + state.Name_Project);

        ASSERT_FALSE(shell::Save_Setting(state).has_value());
        shell::Program_State read = prepared_state(6, dir.path());
        const auto error = shell::Read_Settings(read);
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(read.Name_Project, state.Name_Project);
    }
}

} // namespace
