#include "descfiles/gsdml_name_dialog.h"

#include "shell/prepared_state.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using shell_test::expect_labels_fit;
using shell_test::prepared_state;

class GSDML_Name_Dialog : public ::testing::Test {
protected:
    // Types the user part, presses OK and says whether the dialog closed with OK.
    bool ok_with(const QString& typed) {
        dialog.E_XML_User->setText(typed);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.Btn_OK->click();
        return accepted.count() == 1;
    }

    QTemporaryDir dir;
    shell::Program_State state = prepared_state(5, dir.path());
    test_support::Scripted_Message_Boxes boxes;
    descfiles::TFProfinetFileName dialog{state, boxes, QDate(2013, 1, 9)};
};

TEST_F(GSDML_Name_Dialog, ShowsItsTextsAndFixedPartsInItsSize) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("PROFINET XML File Name"));
    EXPECT_EQ(dialog.L_SW_Code->text(), QStringLiteral("SW58207"));
    EXPECT_EQ(dialog.L_SW_Desc->text(), QStringLiteral("Create the PROFINET XML GSD File"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Select the PROFINET XML File Name"));
    EXPECT_EQ(dialog.L_Fixed_Part1->text(), QStringLiteral("Fixed Part"));
    EXPECT_EQ(dialog.L_User_Part->text(), QStringLiteral("User Part"));
    EXPECT_EQ(dialog.L_Fixed_Part2->text(), QStringLiteral("Fixed Part"));
    EXPECT_EQ(dialog.L_XML_Fix1->text(), QStringLiteral("GSDML-V2.31-Korvex-VA58207"));
    EXPECT_EQ(dialog.L_XML_Fix2->text(), QStringLiteral("-20130109.xml"));
    EXPECT_EQ(dialog.Btn_OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.Btn_Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.E_XML_User->toolTip(),
              QStringLiteral("Insert here the User part of GSDML file"));
    EXPECT_EQ(dialog.Btn_OK->toolTip(), QStringLiteral("Confirm and save the GSDML File"));
    EXPECT_EQ(dialog.Btn_Cancel->toolTip(), QStringLiteral("Exit without save the GSDML File"));
    EXPECT_EQ(dialog.size(), QSize(540, 205));
    expect_labels_fit(dialog);
}

TEST_F(GSDML_Name_Dialog, OkBuildsTheFileName) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"",       "GSDML-V2.31-Korvex-VA58207-20130109.xml"},
        {"  ",     "GSDML-V2.31-Korvex-VA58207-20130109.xml"},
        {"line2",  "GSDML-V2.31-Korvex-VA58207_line2-20130109.xml"},
        {"_line2", "GSDML-V2.31-Korvex-VA58207_line2-20130109.xml"},
        {" a ",    "GSDML-V2.31-Korvex-VA58207_ a -20130109.xml"},
    };
    // clang-format on
    for (const auto& [typed, name] : cases) {
        dialog.show();
        EXPECT_TRUE(ok_with(QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(dialog.Name_File_XML, QString::fromLatin1(name));
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GSDML_Name_Dialog, RefusedUserPartKeepsTheDialogOpen) {
    dialog.show();
    for (const char* typed : {"a/b", "a|b", "up\\x", "a\x01"}) {
        boxes.clear();
        EXPECT_FALSE(ok_with(QString::fromLatin1(typed))) << typed;
        ASSERT_EQ(boxes.shown().size(), 1u) << typed;
        EXPECT_EQ(boxes.shown()[0].kind, test_support::Box_Kind::Error);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("path separator")));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Name_File_XML, QString());
    }
}

TEST_F(GSDML_Name_Dialog, CancelClosesWithoutAName) {
    dialog.show();
    dialog.E_XML_User->setText(QStringLiteral("typed"));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.Btn_Cancel->click();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Name_File_XML, QString());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GSDML_Name_Dialog, TypedPartStaysForTheNextShowing) {
    dialog.show();
    EXPECT_TRUE(ok_with(QStringLiteral("kept")));
    dialog.show();
    EXPECT_EQ(dialog.E_XML_User->text(), QStringLiteral("kept"));
}

} // namespace
