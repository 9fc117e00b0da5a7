#include "shell/new_project_dialog.h"

#include "prepared_state.h"
#include "support/scripted_message_boxes.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using shell_test::expect_labels_fit;
using shell_test::prepared_state;

class New_Project_Dialog : public ::testing::Test {
protected:
    New_Project_Dialog() { QDir(state.Path_Projects).mkdir("Existing"); }

    // Types a name, presses OK and says whether the dialog closed with OK.
    bool ok_with(const QString& name) {
        dialog.E_New_Proj->setText(name);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.Btn_OK->click();
        return accepted.count() == 1;
    }

    QTemporaryDir dir;
    shell::Program_State state = prepared_state(3, dir.path());
    test_support::Scripted_Message_Boxes boxes;
    shell::TFNew_Project dialog{state, boxes};
};

TEST_F(New_Project_Dialog, ShowsItsTextsInItsSize) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create New Configuration"));
    EXPECT_EQ(dialog.L_SW_Code->text(), QStringLiteral("SW58118"));
    EXPECT_EQ(dialog.L_SW_Desc->text(), QStringLiteral("Create New Configuration"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Name of the new Configuration"));
    EXPECT_EQ(dialog.Btn_OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.Btn_Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.E_New_Proj->toolTip(),
              QStringLiteral("Insert here the name of new configuration"));
    EXPECT_EQ(dialog.Btn_OK->toolTip(), QStringLiteral("Confirm the Name of new Configuration"));
    EXPECT_EQ(dialog.Btn_Cancel->toolTip(), QStringLiteral("Cancel the New Configuration"));
    EXPECT_EQ(dialog.size(), QSize(331, 162));
    expect_labels_fit(dialog);
}

TEST_F(New_Project_Dialog, RefusedNamesKeepTheDialogOpenWithTheirText) {
    dialog.show();
    const std::pair<const char*, const char*> refused[] = {
        {"", "Error! Name Project is not valid"},
        {"Existing", "Error! Name project is not valid because directory already exists"},
        {"existing", "Error! Name project is not valid because directory already exists"},
        {"a/b", "Error! Name project is not valid"},
        {"..", "Error! Name project is not valid"},
        {"LPT1", "Error! Name project is not valid"},
    };
    for (const auto& [name, text] : refused) {
        boxes.clear();
        EXPECT_FALSE(ok_with(name)) << name;
        ASSERT_EQ(boxes.shown().size(), 1u) << name;
        EXPECT_EQ(boxes.shown()[0].kind, test_support::Box_Kind::Error);
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(text)) << name;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.E_New_Proj->text(), QString::fromUtf8(name));
    }
    EXPECT_TRUE(state.Path_Project.isEmpty());
}

TEST_F(New_Project_Dialog, ValidNameMakesTheProjectAndCloses) {
    dialog.show();
    EXPECT_TRUE(ok_with("Station 12"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(QFileInfo(dir.filePath("PROJECTS/Station 12/bin")).isDir());
    EXPECT_EQ(state.Name_Project, QStringLiteral("Station 12"));
    EXPECT_EQ(state.File_SDO_Server, dir.filePath("PROJECTS/Station 12/SDO_Server_CANopen.xml"));
}

TEST_F(New_Project_Dialog, EnterInTheNameActsAsOk) {
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.E_New_Proj->setText("Via Enter");
    QTest::keyClick(dialog.E_New_Proj, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath("PROJECTS/Via Enter")).isDir());

    // Enter on a refused name shows its text once.
    dialog.show();
    dialog.E_New_Proj->setText("Via Enter");
    QTest::keyClick(dialog.E_New_Proj, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(New_Project_Dialog, EachShowingStartsWithAnEmptyName) {
    dialog.show();
    dialog.E_New_Proj->setText("left over");
    dialog.reject();
    dialog.show();
    EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());
}

} // namespace
