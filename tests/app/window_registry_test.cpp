#include "app_fixture.h"
#include "shell/prepared_state.h"
#include "support/files.h"
#include "support/qt_printers.h"

#include "descfiles/gsdml_name_dialog.h"
#include "platform/data_grid.h"
#include "project/canopen_windows.h"
#include "project/pargen_window.h"
#include "shell/about_window.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/soft_options_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

using app_test::button;
using app_test::Registry_Test;
using test_support::Box_Kind;
using test_support::read_file;

// ---- Making the windows -------------------------------------------------------------

TEST_F(Registry_Test, MakesEveryWindowInOrderOnceTheMainWindowHasLoadedTheLanguage) {
    write("LANGUAGE/English.lng", "STR0 = Anfang\nSTR100 = Neu\nSTR200 = Offen\nSTR300 = Optionen\n"
                                  "STR400 = Kommunikation\n");
    start(3);
    // The other windows are the main window's children, in the order they were made.
    QStringList made;
    for (QObject* child : main().children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow())
            made << QString::fromLatin1(widget->metaObject()->className());
    }
    EXPECT_EQ(made, (QStringList{"shell::TFNew_Project", "shell::TFOpenConf", "shell::TFAbout",
                                 "shell::TFSoftOptions", "project::TFParGen",
                                 "descfiles::TFProfinetFileName", "project::TFSet_PDO_Access",
                                 "project::TFSet_SDO_Client_Access",
                                 "project::TFSet_SDO_Server_Access"}));
    EXPECT_EQ(windows->FNew_Project, main().findChild<shell::TFNew_Project*>());
    EXPECT_EQ(windows->FOpenConf, main().findChild<shell::TFOpenConf*>());
    EXPECT_EQ(windows->FAbout, main().findChild<shell::TFAbout*>());
    EXPECT_EQ(windows->FSoftOptions, main().findChild<shell::TFSoftOptions*>());
    EXPECT_EQ(windows->FParGen, main().findChild<project::TFParGen*>());
    EXPECT_EQ(windows->FProfinetFileName, main().findChild<descfiles::TFProfinetFileName*>());
    EXPECT_EQ(windows->FSet_PDO_Access, main().findChild<project::TFSet_PDO_Access*>());
    EXPECT_EQ(windows->FSet_SDO_Client_Access,
              main().findChild<project::TFSet_SDO_Client_Access*>());
    EXPECT_EQ(windows->FSet_SDO_Server_Access,
              main().findChild<project::TFSet_SDO_Server_Access*>());
    // Each took its texts when it was made, from the table the main window had filled.
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("Neu"));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("Offen"));
    EXPECT_EQ(windows->FSoftOptions->windowTitle(), QStringLiteral("Optionen"));
    EXPECT_EQ(windows->FParGen->windowTitle(), QStringLiteral("Kommunikation"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Registry_Test, LanguageTextsAreShownAsPlainTextWithOneAmpersand) {
    write("LANGUAGE/English.lng", "STR0 = <b>A</b> && B\nSTR27 = Scan && Go\n"
                                  "STR22 = <i>hint</i>\nSTR100 = New && Co\n");
    start(3);
    EXPECT_EQ(main().L_Begin->textFormat(), Qt::PlainText);
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("<b>A</b> & B"));
    EXPECT_EQ(main().Btn_ScanDecode->text(), QStringLiteral("Scan && Go")); // a button shows one
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("New & Co"));
    EXPECT_NE(main().Btn_New->toolTip(), QStringLiteral("<i>hint</i>"));
    EXPECT_TRUE(main().Btn_New->toolTip().contains("&lt;i&gt;hint&lt;/i&gt;"));
}

class Window_Labels : public Registry_Test, public ::testing::WithParamInterface<int> {};

TEST_P(Window_Labels, HaveRoomForTheirTexts) {
    start(GetParam());
    for (QWidget* window : std::initializer_list<QWidget*>{
             windows->FNew_Project, windows->FOpenConf, windows->FSet_PDO_Access,
             windows->FSet_SDO_Client_Access, windows->FSet_SDO_Server_Access,
             windows->FProfinetFileName})
        shell_test::expect_labels_fit(*window);
}

INSTANTIATE_TEST_SUITE_P(Registry, Window_Labels, ::testing::Values(3, 5, 6));

// ---- Steps --------------------------------------------------------------------------

struct Shown_Case {
    const char* button;
    const char* window; // its class
};

std::ostream& operator<<(std::ostream& out, const Shown_Case& c) {
    return out << c.button;
}

// clang-format off
const Shown_Case shown_cases[] = {
    {"Btn_New",  "shell::TFNew_Project"},
    {"Btn_Open", "shell::TFOpenConf"},
    {"Btn_Info", "shell::TFAbout"},
    {"Btn_Opz",  "shell::TFSoftOptions"},
};
// clang-format on

class Step_Window : public Registry_Test, public ::testing::WithParamInterface<Shown_Case> {};

TEST_P(Step_Window, ShowsItsWindowWithoutAProject) {
    start(3);
    button(main(), GetParam().button)->click();
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &main() && window->isVisible())
            shown << QString::fromLatin1(window->metaObject()->className());
    }
    EXPECT_EQ(shown, QStringList{QString::fromLatin1(GetParam().window)});
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Step_Window, ::testing::ValuesIn(shown_cases));

struct Missing_Case {
    int type;
    const char* button;
    const char* caption;
};

std::ostream& operator<<(std::ostream& out, const Missing_Case& c) {
    return out << "type " << c.type << " " << c.button;
}

// clang-format off
const Missing_Case missing_cases[] = {
    {6, "Btn_MBus",               "M-Bus Access"},
    {6, "Btn_CreateBin",          "Update Device"},
    {6, "Btn_ScanDecode",         "Scan & Decode"},
};
// clang-format on

class Step_Not_Built : public Registry_Test, public ::testing::WithParamInterface<Missing_Case> {};

TEST_P(Step_Not_Built, SaysSo) {
    make_project("P");
    write_settings("P", false, false);
    start(GetParam().type);
    button(main(), GetParam().button)->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Warning);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::Box_Buttons::Ok);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("%1: not available in this build.").arg(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(Registry, Step_Not_Built, ::testing::ValuesIn(missing_cases));

struct Editor_Case {
    const char* button;
    const char* window;  // its class
    const char* file;    // in the project folder
    const char* written; // the start of the file after OK with empty tables
};

std::ostream& operator<<(std::ostream& out, const Editor_Case& c) {
    return out << c.button;
}

// clang-format off
const Editor_Case editor_cases[] = {
    {"Btn_SDO_Server_CANopen", "project::TFSet_SDO_Server_Access", "SDO_Server_CANopen.xml",
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write/>"},
    {"Btn_SDO_Client_CANopen", "project::TFSet_SDO_Client_Access", "SDO_Client_CANopen.xml",
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write/>"},
    {"Btn_PDO_CANopen",        "project::TFSet_PDO_Access",        "PDO_CANopen.xml",
     "<DeviceNet_Master_to_PDO><Receive_PDO/><Transmit_PDO/>"},
};
// clang-format on

class Step_Editor : public Registry_Test, public ::testing::WithParamInterface<Editor_Case> {};

TEST_P(Step_Editor, OpensTheAccessTableEditorOnItsFile) {
    make_project("P");
    write_settings("P", false, false);
    start(6);
    button(main(), GetParam().button)->click();
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QString::fromLatin1(shown->metaObject()->className()),
              QString::fromLatin1(GetParam().window));
    auto* editor = qobject_cast<project::Access_Table_Editor*>(shown);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->file_path(), path(QStringLiteral("PROJECTS/P/") + GetParam().file));
    editor->Btn_OK->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(read_file(editor->file_path()).startsWith(GetParam().written));
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Step_Editor, ::testing::ValuesIn(editor_cases));

// ---- Description files --------------------------------------------------------------

// The dated names and files are made at this moment: 9 January 2013, 12:30.
const QDateTime test_clock(QDate(2013, 1, 9), QTime(12, 30));

struct Project_File {
    const char* name;
    const char* text;
};

struct Description_Case {
    int type;
    const char* button;
    std::vector<Project_File> inputs; // in the project folder
    const char* user_part;            // typed in the file-name dialog; nullptr: none shown
    const char* chosen;               // answered in the save dialog, in the project folder
    const char* filter;               // of the save dialog
    const char* written;              // the file that appears in the project folder
    const char* golden;               // its bytes, a golden file of the writers
};

std::ostream& operator<<(std::ostream& out, const Description_Case& c) {
    return out << "type " << c.type << " " << c.button;
}

const char pdo_rows[] =
    "<DeviceNet_Master_to_PDO><Receive_PDO>"
    "<row COB-ID=\"0x201\" Dimension=\"2\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" "
    "Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
    "TimeOut=\"0\" Send_Time=\"0\" On_Change=\"\" Mnemonic=\"\"/>"
    "<row COB-ID=\"0x202\" Dimension=\"1\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" "
    "Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
    "TimeOut=\"0\" Send_Time=\"0\" On_Change=\"\" Mnemonic=\"\"/>"
    "</Receive_PDO><Transmit_PDO>"
    "<row COB-ID=\"$181\" Dimension=\"3\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" "
    "Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" "
    "TimeOut=\"0\" Send_Time=\"0\" On_Change=\"\" Mnemonic=\"\"/>"
    "</Transmit_PDO></DeviceNet_Master_to_PDO><!--SW_VERSION = 2.002-->";

#define SERVER_ROW(index, sub, bytes)                                                              \
    "<row Index=\"" index "\" SubIndex=\"" sub "\" NByte=\"" bytes "\" Address_B1=\"0\" "          \
    "Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>"

const char server_rows[] = "<DeviceNet_Master_to_SDO_CANopen><SDO_Read>" SERVER_ROW(
    "0x2000", "3", "1") SERVER_ROW("0x2000", "1", "2")
    SERVER_ROW("0x2100", "0", "4") "</SDO_Read><SDO_Write>" SERVER_ROW("0x2000", "2", "4")
        SERVER_ROW("0x2100", "10",
                   "1") "</SDO_Write></DeviceNet_Master_to_SDO_CANopen><!--SW_VERSION = 2.002-->";

// clang-format off
const Description_Case description_cases[] = {
    {3, "Btn_PROFIBUS_GSD",
     {{"ParGen.xml", "<Par_Gen><PROFI_NB_IN>244</PROFI_NB_IN><PROFI_GSD>0</PROFI_GSD></Par_Gen>"
                     "<!--SW_VERSION = 3.007-->"}},
     nullptr, "plan", "Generic Station Description (*.gsd)", "plan.gsd", "block_244.gsd"},
    {5, "Btn_PROFINET_XML",
     {{"ParGen.xml", "<Par_Gen><PROFINET_NAME_STA>plant-gw1</PROFINET_NAME_STA>"
                     "<PROFINET_NB_OUT>120</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 3.007-->"}},
     "a", "whatever.txt", "PROFINET XML (GSDML-V2.31-Korvex-VA58207_a-20130109.xml)",
     "GSDML-V2.31-Korvex-VA58207_a-20130109.xml", "station_gsdml.xml"},
    {6, "Btn_CANopen_EDS",
     {{"PDO_CANopen.xml", pdo_rows}, {"SDO_Server_CANopen.xml", server_rows}},
     nullptr, "converter.eds", "Electronic Data Sheet (*.eds)", "converter.eds", "pdo_sdo.eds"},
};
// clang-format on

class Description_Step : public Registry_Test,
                         public ::testing::WithParamInterface<Description_Case> {
protected:
    void start_type() {
        clock = [] { return test_clock; };
        start(GetParam().type);
    }
    // Completes the file-name dialog when the step has one.
    void name_the_file() {
        descfiles::TFProfinetFileName& dialog = *windows->FProfinetFileName;
        if (!GetParam().user_part) {
            EXPECT_FALSE(dialog.isVisible());
            return;
        }
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(io.file_dialogs.shown().empty());
        dialog.E_XML_User->setText(QString::fromLatin1(GetParam().user_part));
        dialog.Btn_OK->click();
        EXPECT_FALSE(dialog.isVisible());
    }
};

TEST_P(Description_Step, WritesItsFileIntoTheProjectFolder) {
    const Description_Case& c = GetParam();
    make_project("P");
    write_settings("P", false, false);
    for (const Project_File& file : c.inputs)
        write(QStringLiteral("PROJECTS/P/") + file.name, file.text);
    start_type();
    const QString project = path("PROJECTS/P");
    io.file_dialogs.answer(project + "/" + c.chosen);
    button(main(), c.button)->click();
    name_the_file();

    ASSERT_EQ(io.file_dialogs.shown().size(), 1u);
    const platform::File_Dialog_Request& request = io.file_dialogs.shown()[0].request;
    EXPECT_EQ(io.file_dialogs.shown()[0].kind, test_support::Dialog_Kind::Save);
    EXPECT_EQ(request.folder, project);
    EXPECT_EQ(request.filter, QString::fromLatin1(c.filter));
    EXPECT_EQ(read_file(project + "/" + c.written),
              read_file(QStringLiteral(KOMBRA_DESCFILES_FIXTURES "/") + c.golden));
    EXPECT_FALSE(read_file(project + "/" + c.written).isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_P(Description_Step, IsRefusedWithoutAProject) {
    start_type();
    button(main(), GetParam().button)->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Project not Valid"));
    EXPECT_FALSE(windows->FProfinetFileName->isVisible());
    EXPECT_TRUE(io.file_dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Description_Step, ::testing::ValuesIn(description_cases));

TEST_F(Registry_Test, CancelledFileNameDialogAsksForNoFolder) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/ParGen.xml", "<Par_Gen/>");
    start(5);
    main().Btn_PROFINET_XML->click();
    ASSERT_TRUE(windows->FProfinetFileName->isVisible());
    windows->FProfinetFileName->Btn_Cancel->click();
    EXPECT_FALSE(windows->FProfinetFileName->isVisible());
    EXPECT_TRUE(io.file_dialogs.shown().empty());
    EXPECT_EQ(QDir(path("PROJECTS/P")).entryList(QDir::Files), QStringList({"ParGen.xml"}));
    EXPECT_TRUE(boxes.shown().empty());
}

// ---- Communication parameters -------------------------------------------------------

class Communication_Step : public Registry_Test, public ::testing::WithParamInterface<int> {};

TEST_P(Communication_Step, EditsTheParametersOfTheOpenProject) {
    const int type = GetParam();
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/ParGen.xml", "<Par_Gen><Meter_Req_Delay>77</Meter_Req_Delay></Par_Gen>");
    start(type);
    main().Btn_Prm_Gen->click();
    project::TFParGen& editor = *windows->FParGen;
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.E_MBus_Delay->text(), QStringLiteral("77"));
    editor.E_MBus_Delay->setText("78");
    editor.Btn_OK->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(
        read_file(path("PROJECTS/P/ParGen.xml")).contains("<Meter_Req_Delay>78</Meter_Req_Delay>"));
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Communication_Step, ::testing::Range(1, 7));

TEST_F(Registry_Test, CommunicationStepCountsTheProjectsNetwork) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"n\" Node_State=\"1\" "
                                  "Ident_Num=\"1\"/></M-Bus_Network>");
    start(5);
    main().Btn_Prm_Gen->click();
    project::TFParGen& editor = *windows->FParGen;
    editor.CB_Auto_Calc_Bytes->click();
    EXPECT_EQ(editor.E_NB_OUT_PROFINET->text(), QStringLiteral("5"));
    boxes.answer(platform::Box_Answer::Yes);
    editor.Btn_Cancel->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/P/ParGen.xml")));
}

// ---- New and open -------------------------------------------------------------------

TEST_F(Registry_Test, NewProjectBecomesTheOpenProject) {
    start(3);
    main().Btn_New->click();
    shell::TFNew_Project& dialog = *windows->FNew_Project;
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());

    dialog.E_New_Proj->setText("../outside");
    dialog.Btn_OK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Name project is not valid"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("outside")));

    dialog.E_New_Proj->setText("Boiler Room");
    dialog.Btn_OK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFileInfo(path("PROJECTS/Boiler Room/bin")).isDir());
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Boiler Room"));
    EXPECT_EQ(state->File_MBus, path("PROJECTS/Boiler Room/M_Bus.xml"));

    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Boiler Room</projectname>"));
}

TEST_F(Registry_Test, ProjectWithTwoDotsInItsNameIsOpenAgainAtTheNextStart) {
    start(3);
    main().Btn_New->click();
    windows->FNew_Project->E_New_Proj->setText("Plant v1..2");
    windows->FNew_Project->Btn_OK->click();
    ASSERT_FALSE(windows->FNew_Project->isVisible());
    main().close();

    windows.reset();
    state.reset();
    start(3);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Plant v1..2"));
    EXPECT_EQ(state->File_ParGen, path("PROJECTS/Plant v1..2/ParGen.xml"));
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Plant v1..2</projectname>"));
}

TEST_F(Registry_Test, NewProjectCancelledChangesNothing) {
    make_project("P");
    write_settings("P", false, false);
    start(3);
    main().Btn_New->click();
    windows->FNew_Project->E_New_Proj->setText("Other");
    windows->FNew_Project->Btn_Cancel->click();
    EXPECT_FALSE(windows->FNew_Project->isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/Other")));
    EXPECT_EQ(state->Path_Project, path("PROJECTS/P"));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("P"));
}

TEST_F(Registry_Test, OpenTakesTheChosenProject) {
    make_project("alpha");
    make_project("Beta");
    make_project("gamma");
    start(3);
    main().Btn_Open->click();
    shell::TFOpenConf& dialog = *windows->FOpenConf;
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialog.ListBox1->count(), 3);
    dialog.ListBox1->setCurrentRow(1);
    dialog.Btn_OK->click();
    EXPECT_EQ(state->Name_Project, QStringLiteral("Beta"));
    EXPECT_EQ(state->Path_Project, path("PROJECTS/Beta"));
    EXPECT_EQ(state->File_PDO, path("PROJECTS/Beta/PDO_CANopen.xml"));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Beta"));
}

TEST_F(Registry_Test, OpenWithAnEmptyListLeavesNoProjectOpen) {
    make_project("P");
    write_settings("P", false, false);
    start(3);
    QDir(path("PROJECTS/P")).removeRecursively();
    main().Btn_Open->click();
    EXPECT_EQ(windows->FOpenConf->ListBox1->count(), 0);
    windows->FOpenConf->Btn_OK->click();
    EXPECT_TRUE(state->Path_Project.isEmpty());
    EXPECT_TRUE(state->Name_Project.isEmpty());
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(),
              QStringLiteral("Use Step1 to open or create new configuration"));
    main().Btn_Prm_Gen->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Project not Valid"));
}

TEST_F(Registry_Test, OpenOfAFolderDeletedMeanwhileOpensNothingAndSaysSo) {
    make_project("Kept");
    make_project("Doomed");
    write_settings("Kept", false, false);
    start(3);
    main().Btn_Open->click();
    shell::TFOpenConf& dialog = *windows->FOpenConf;
    dialog.ListBox1->setCurrentRow(0);
    ASSERT_EQ(dialog.Name_Conf, QStringLiteral("Doomed"));
    QDir(path("PROJECTS/Doomed")).removeRecursively();
    dialog.Btn_OK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(state->Path_Project, path("PROJECTS/Kept"));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Kept"));
}

// ---- Options ------------------------------------------------------------------------

TEST_F(Registry_Test, OptionsOkSavesTheSettingsAndSetsTheTimer) {
    start(3);
    EXPECT_FALSE(main().Timer_Update->isActive());
    auto tick = [&](const char* name, bool on) {
        auto* box = windows->FSoftOptions->findChild<QCheckBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        box->setChecked(on);
    };

    main().Btn_Opz->click();
    tick("CB_En_Con", true);
    tick("CB_Update", true);
    windows->FSoftOptions->findChild<QPushButton*>("Btn_OK")->click();
    EXPECT_FALSE(windows->FSoftOptions->isVisible());
    EXPECT_TRUE(main().Timer_Update->isActive());
    EXPECT_EQ(main().Timer_Update->interval(), 60000);
    QByteArray settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<enable_internet>1</enable_internet>"));
    EXPECT_TRUE(settings.contains("<enable_update>1</enable_update>"));

    main().Btn_Opz->click();
    tick("CB_En_Con", false);
    windows->FSoftOptions->findChild<QPushButton*>("Btn_OK")->click();
    EXPECT_FALSE(main().Timer_Update->isActive());
    settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<enable_internet>0</enable_internet>"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Registry_Test, OptionsCancelWritesNothing) {
    start(3);
    main().Btn_Opz->click();
    windows->FSoftOptions->findChild<QPushButton*>("Btn_Cancel")->click();
    EXPECT_FALSE(QFileInfo::exists(path("Kombra.xml")));
    EXPECT_FALSE(main().Timer_Update->isActive());
}

// ---- Language -----------------------------------------------------------------------

TEST_F(Registry_Test, ALanguagePickedInTheOptionsRefreshesEveryWindowInOrder) {
    start(3);
    std::vector<shell::Lang_Window*> order = windows->Lang_Windows();
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order[0], static_cast<shell::Lang_Window*>(windows->FKombraeFirmWare));
    EXPECT_EQ(order[1], static_cast<shell::Lang_Window*>(windows->FNew_Project));
    EXPECT_EQ(order[2], static_cast<shell::Lang_Window*>(windows->FOpenConf));
    EXPECT_EQ(order[3], static_cast<shell::Lang_Window*>(windows->FSoftOptions));
    EXPECT_EQ(order[4], static_cast<shell::Lang_Window*>(windows->FParGen));
    EXPECT_EQ(order[5], static_cast<shell::Lang_Window*>(windows->FSet_PDO_Access));
    EXPECT_EQ(order[6], static_cast<shell::Lang_Window*>(windows->FSet_SDO_Client_Access));
    EXPECT_EQ(order[7], static_cast<shell::Lang_Window*>(windows->FSet_SDO_Server_Access));
    EXPECT_EQ(order[8], static_cast<shell::Lang_Window*>(windows->FProfinetFileName));

    write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\nSTR15 = Neu\nSTR9 = Keines\n"
                                  "STR100 = Neue Konfiguration\nSTR200 = \xC3\x96"
                                  "ffnen\nSTR400 = Kommunikation\nSTR1809 = Sende-PDO\n"
                                  "STR1811 = COB-ID\nSTR1500 = GSDML-Dateiname\n");
    main().Btn_Opz->click();
    // The only language file is the first of the options window's language page.
    boxes.answer(platform::Box_Answer::Yes);
    auto* first_language = windows->FSoftOptions->findChild<QLabel*>(QStringLiteral("L_L1"));
    ASSERT_NE(first_language, nullptr);
    ASSERT_EQ(first_language->text(), QStringLiteral("Deutsch"));
    QTest::mouseClick(first_language, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Confirm);

    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(main().Btn_New->text(), QStringLiteral("Neu"));
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("Neue Konfiguration"));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("\u00D6ffnen"));
    EXPECT_EQ(windows->FParGen->windowTitle(), QStringLiteral("Kommunikation"));
    EXPECT_EQ(windows->FSet_PDO_Access->PageControl1->tabText(1), QStringLiteral("Sende-PDO"));
    EXPECT_EQ(windows->FSet_PDO_Access->sga->cell(1, 0), QStringLiteral("COB-ID"));
    EXPECT_EQ(windows->FProfinetFileName->windowTitle(), QStringLiteral("GSDML-Dateiname"));
    // The project labels take their texts only when they change.
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    windows->FSoftOptions->reject();
}

} // namespace
