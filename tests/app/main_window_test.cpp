/*
 * Drives the main window from start-up to close through the Main_Window_Test fixture and checks
 * its texts, the settings file and the steps it asks for. Files that start-up is to read are put
 * into the program folder before start is called with a converter type; after that main() and
 * state can be used. Clicks and direct calls then go to the window, and the outcome is read from
 * shared recorders: boxes for message boxes, steps for requested steps, checker for version checks
 * and urls for opened addresses. Tables of cases feed the parameterised tests for layout, steps,
 * the update path and opening a project.
 */
#include "app_fixture.h"
#include "shell/prepared_state.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"

#include "shell/lang_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <ostream>

namespace {

using app_test::button;
using app_test::Main_Window_Test;
using test_support::Box_Kind;

using test_support::read_file;

// The geometry is relative to the parent, so for direct children of the main window these are
// client coordinates that do not depend on where the window stands on the screen.
QRect rect_of(QWidget* w) {
    return w->geometry();
}

// ---- Layout -------------------------------------------------------------------------

struct Row {
    // The object name by which the fixture looks the button up. Only the position varies between
    // rows; the size of 170 by 36 is fixed in the test.
    const char* button;
    int x, y;
};

// The numbers of one case depend on each other. Rows are 44 apart from y 112, the separator lies
// 51 below the top of the last row, and the client height is 101 more. For type 3 the last row is
// at 288, so the separator is at 339 and the height is 440. Btn_New and Btn_Open share the first
// row and count as one step.
struct Window_Layout_Case {
    int type;
    std::vector<Row> rows;
    std::vector<const char*> hidden;
    int steps;
    int separator_y;
    int client_height;
};

// Lets GoogleTest name the failing case as "type 3" instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Window_Layout_Case& c) {
    return out << "type " << c.type;
}

// Hidden buttons leave no gap: the rows below close up, so Btn_CreateBin stands at 288 for type 3
// and at 420 for type 6. A button added to a type moves its later rows, the separator and the
// height, and all of them have to change here together.
const Window_Layout_Case window_layouts[] = {
    {3,
     {{"Btn_New", 80, 112},
      {"Btn_Open", 258, 112},
      {"Btn_Prm_Gen", 80, 156},
      {"Btn_MBus", 80, 200},
      {"Btn_PROFIBUS_GSD", 80, 244},
      {"Btn_CreateBin", 80, 288}},
     {"Btn_PROFINET_XML", "Btn_SDO_Server_CANopen", "Btn_SDO_Client_CANopen", "Btn_PDO_CANopen",
      "Btn_CANopen_EDS"},
     5,
     339,
     440},
    {6,
     {{"Btn_New", 80, 112},
      {"Btn_Open", 258, 112},
      {"Btn_Prm_Gen", 80, 156},
      {"Btn_MBus", 80, 200},
      {"Btn_SDO_Server_CANopen", 80, 244},
      {"Btn_SDO_Client_CANopen", 80, 288},
      {"Btn_PDO_CANopen", 80, 332},
      {"Btn_CANopen_EDS", 80, 376},
      {"Btn_CreateBin", 80, 420}},
     {"Btn_PROFIBUS_GSD", "Btn_PROFINET_XML"},
     8,
     471,
     572},
};

class Window_Layout : public Main_Window_Test,
                      public ::testing::WithParamInterface<Window_Layout_Case> {};

TEST_P(Window_Layout, StepsRowsSeparatorAndClientSize) {
    const Window_Layout_Case& c = GetParam();
    start(c.type);
    for (const Row& row : c.rows) {
        QPushButton* b = button(main(), row.button);
        // isHidden looks at the widget's own flag, whereas isVisible would also depend on whether
        // its parents are shown.
        EXPECT_FALSE(b->isHidden()) << row.button;
        EXPECT_EQ(rect_of(b), QRect(row.x, row.y, 170, 36)) << row.button;
    }
    for (const char* name : c.hidden)
        EXPECT_TRUE(button(main(), name)->isHidden()) << name;
    // Goes through all eight labels, not just the used ones, so a label left over below the last
    // step is noticed. L_Step counts from 0 while the texts count from 1.
    for (int s = 1; s <= 8; ++s) {
        QLabel* label = main().L_Step[static_cast<std::size_t>(s - 1)];
        EXPECT_EQ(label->isHidden(), s > c.steps) << s;
        if (s <= c.steps) {
            EXPECT_EQ(label->x(), 16);
            // The label starts 16 below the top of its row's button. Step 5 gives 128 + 44 * 4 =
            // 304, next to the button at 288.
            EXPECT_EQ(label->y(), 128 + 44 * (s - 1));
            EXPECT_EQ(label->text(), QStringLiteral("Step %1").arg(s));
        }
    }
    EXPECT_EQ(rect_of(main().Shape1), QRect(10, c.separator_y, 674, 1));
    // The maker's link is level with the label of the last step, so it moves with the number of
    // steps: y 304 for five steps and 436 for eight.
    EXPECT_EQ(main().L_Korvex->pos(), QPoint(565, 128 + 44 * (c.steps - 1)));
    EXPECT_FALSE(main().L_Korvex->isHidden());
    EXPECT_EQ(main().size(), QSize(694, c.client_height));
    EXPECT_EQ(rect_of(main().Btn_ScanDecode), QRect(516, 70, 166, 36));
    EXPECT_EQ(rect_of(main().Btn_Info), QRect(516, 8, 50, 50));
    EXPECT_EQ(rect_of(main().Btn_Opz), QRect(574, 8, 50, 50));
    EXPECT_EQ(rect_of(main().Btn_Close), QRect(632, 8, 50, 50));
    // Every label sits inside the window and has room for its text at this machine's fonts.
    for (QLabel* label : main().findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Labels of unused steps are skipped, since their place and size are not seen.
        if (!label->isHidden()) {
            EXPECT_TRUE(main().rect().contains(label->geometry()))
                << label->objectName().toStdString();
        }
    }
    // The update link at its built-in text.
    main().LL_Update->setText("<a href=\"#\">" + state->text(19) + "</a>");
    main().LL_Update->show();
    shell_test::expect_labels_fit(main());
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Window_Layout, ::testing::ValuesIn(window_layouts));

class Scan_Button : public Main_Window_Test, public ::testing::WithParamInterface<int> {};

// Type 1 is the one type without the button. The doubled ampersand in the expected text is how Qt
// writes a literal one; a single one would mark a shortcut letter.
TEST_P(Scan_Button, ShownForEveryTypeButDeviceNet) {
    start(GetParam());
    EXPECT_EQ(main().Btn_ScanDecode->isHidden(), GetParam() == 1);
    EXPECT_EQ(main().Btn_ScanDecode->text(), QStringLiteral("Scan && Decode"));
}

// Range leaves out its end, so this runs types 1 to 6.
INSTANTIATE_TEST_SUITE_P(Main_Window, Scan_Button, ::testing::Range(1, 7));

// ---- Start-up and close -------------------------------------------------------------

TEST_F(Main_Window_Test, FreshProgramFolderStartsWithDefaultsAndWritesSettingsAtClose) {
    // Nothing was put into the folder, so whatever is found below was made by start-up or comes
    // from the built-in defaults.
    start(3);
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(path(folder)).isDir()) << folder;
    EXPECT_EQ(main().windowTitle(),
              QStringLiteral("Korvex - Configurator SW58118 - M-Bus / PROFIBUS Slave "));
    EXPECT_EQ(main().L_SW_Code->text(), QStringLiteral("SW58118"));
    EXPECT_EQ(main().L_SW_Desc->text(), QStringLiteral("M-Bus / PROFIBUS Slave - Converter"));
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(),
              QStringLiteral("Use Step1 to open or create new configuration"));
    // Without settings the version check is off: the timer does not run and the link stays hidden.
    EXPECT_FALSE(main().Timer_Update->isActive());
    EXPECT_TRUE(main().LL_Update->isHidden());
    EXPECT_TRUE(state->Path_Project.isEmpty());
    EXPECT_TRUE(state->Read_Back);
    EXPECT_EQ(state->Lang.Lang_Count, shell::Lang_Size);
    // Start-up makes the folders but not the settings file. That one first appears when the window
    // is closed, as checked below.
    EXPECT_FALSE(QFileInfo::exists(path("Kombra.xml")));
    EXPECT_TRUE(boxes.shown().empty());

    main().Btn_Close->click();
    EXPECT_FALSE(main().isVisible());
    const QByteArray settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<ipaddress>192.168.2.205</ipaddress>"));
    EXPECT_TRUE(settings.contains("<language>English</language>"));
    // The tag is left open in the search text because the name is empty here, and the element may
    // then be written in short form.
    EXPECT_TRUE(settings.contains("<projectname"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The settings carry only the name. The folder is looked up below PROJECTS, and the file paths in
// the state are built from it.
TEST_F(Main_Window_Test, LastProjectIsOpenAgainWhenItsFolderExists) {
    make_project("Plant A");
    write_settings("Plant A", false, false);
    start(3);
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Plant A"));
    EXPECT_EQ(state->Path_Project, path("PROJECTS/Plant A"));
    EXPECT_EQ(state->File_ParGen, path("PROJECTS/Plant A/ParGen.xml"));
    EXPECT_EQ(state->File_SDO_Client, path("PROJECTS/Plant A/SDO_Client_CANopen.xml"));
}

// Failing to open leaves Path_Project empty but must not wipe the stored name: closing writes the
// settings anew, and "Gone" has to be in them still.
TEST_F(Main_Window_Test, DeletedLastProjectIsNotOpenedButItsNameIsKept) {
    write_settings("Gone", false, false);
    start(3);
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_TRUE(state->Path_Project.isEmpty());
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Gone</projectname>"));
}

TEST_F(Main_Window_Test, SettingsThatAreNotXmlAreReportedOnceAndKept) {
    // The elements are never closed, so the text is not well-formed XML and no value can be taken
    // from it.
    write("Kombra.xml", "<Conf_Settings><lastproj>");
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(path("Kombra.xml")));
    // The built-in address is in force, the same one that a fresh folder gets.
    EXPECT_EQ(state->IP_Address, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    main().close();
    // The old bytes are found under the name with .bad added, so the new settings written at close
    // do not destroy what the user had.
    EXPECT_EQ(read_file(path("Kombra.xml.bad")), QByteArray("<Conf_Settings><lastproj>"));
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<Conf_Settings>"));
    // Still one box: closing keeps the old file aside without reporting it a second time.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Main_Window_Test, SettingsThatCannotBeWrittenAreReportedOnceAndTheWindowStillCloses) {
    start(3);
    // A folder in the settings file's place: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(path("Kombra.xml/inside")));
    main().close();
    EXPECT_FALSE(main().isVisible());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains("Kombra.xml"));
    // A second close meets the same obstacle again but must not add a second box.
    main().close();
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Main_Window_Test, SettingsWithAValueNotTakenAreReportedOnceAndKept) {
    // ProjectName differs from the program's own projectname by case alone, and XML names are
    // case-sensitive, so the value is not taken.
    const QByteArray original =
        "<Conf_Settings><lastproj><ProjectName>Plant</ProjectName></lastproj>"
        "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd></Conf_Settings>";
    write("Kombra.xml", original);
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    // Column 27 is the first letter of the element name: <Conf_Settings> takes 15 characters and
    // <lastproj> 10, which puts the opening bracket at 26.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("File " + path("Kombra.xml") +
                                                 ", line 1, column 27: element ProjectName: "))
        << boxes.shown()[0].text.toStdString();
    // One element that is not taken does not spoil the rest: the address is read, and it is
    // written again at close.
    EXPECT_EQ(state->IP_Address, QStringLiteral("10.0.0.9"));
    main().close();
    EXPECT_EQ(read_file(path("Kombra.xml.bad")), original);
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<ipaddress>10.0.0.9</ipaddress>"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// The fault is shown in the language that the file names, or in that of English.lng when
// the file cannot be read at all.
TEST_F(Main_Window_Test, SettingsFaultIsShownInTheLanguageLoadedAtStart) {
    // The message is put together from two entries: STR2504 names the fault and STR2501 follows
    // it, with %1 replaced by Kombra.xml. The bytes C2 B6 are the sign ¶ in UTF-8; it encloses the
    // text and does not appear in the box.
    write("LANGUAGE/Deutsch.lng",
          "STR2504 = keine Einstellung dieses Programms\n"
          "STR2501 = \xC2\xB6. Die Datei wird als %1.bad aufbewahrt.\xC2\xB6\n"
          "STR0 = Anfang\n");
    // The file is well-formed and names its language, but colour is no setting of the program. The
    // language has to be taken from the file before the fault in that same file is shown.
    write("Kombra.xml", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>"
                        "<colour>blue</colour></Conf_Settings>");
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(
        ": element colour: keine Einstellung dieses Programms. Die Datei wird als "
        "Kombra.xml.bad aufbewahrt."))
        << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(state->Language, QStringLiteral("Deutsch"));
}

TEST_F(Main_Window_Test, UnreadableSettingsAreShownInTheWordsOfEnglishLng) {
    // The space after the first ¶ has to survive, as the expected ending starts with it. The sign
    // marks where the text begins and ends, so blanks at its edges are not lost.
    write("LANGUAGE/English.lng", "STR2501 = \xC2\xB6 (kept as %1.bad)\xC2\xB6\n");
    write("Kombra.xml", "<Conf_Settings><lastproj>");
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(" (kept as Kombra.xml.bad)"))
        << boxes.shown()[0].text.toStdString();
}

TEST_F(Main_Window_Test, LanguageFileThatIsAPipeIsReportedAndStartUpGoesOn) {
    ASSERT_TRUE(QDir().mkpath(path("LANGUAGE")));
    // Opening a pipe for reading normally blocks until something writes to it. The kind of file
    // must therefore be found out without such an open, or start-up would hang here.
    ASSERT_TRUE(test_support::make_fifo(path("LANGUAGE/English.lng")));
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "File " + path("LANGUAGE/English.lng") +
                  ": not a regular file\n\nTexts that the file could not give are shown in "
                  "English. Make the file readable for you or correct it, then choose the "
                  "language again in the options.");
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    // With no project the folder part is empty, so the path is just a slash and the file name.
    // That it is set shows that start-up went on past the language.
    EXPECT_EQ(state->File_PDO, QStringLiteral("/PDO_CANopen.xml"));
    main().close();
    // The failed file does not change the choice of language that is saved.
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<language>English</language>"));
}

// ---- Steps --------------------------------------------------------------------------

struct Step_Case {
    // The hook is the name that the recorder puts into steps.calls when the window asks for that
    // step. The type has to be one that shows the button.
    int type;
    const char* button;
    const char* hook;
};

std::ostream& operator<<(std::ostream& out, const Step_Case& c) {
    return out << "type " << c.type << " " << c.button;
}

// clang-format off
const Step_Case project_steps[] = {
    {6, "Btn_Prm_Gen",            "Show_ParGen"},
    {6, "Btn_MBus",               "Show_Meter_Bus"},
    {3, "Btn_PROFIBUS_GSD",       "Build_GSD_File"},
    {5, "Btn_PROFINET_XML",       "PROFINET_XML"},
    {6, "Btn_SDO_Server_CANopen", "Show_SDO_Server_Access"},
    {6, "Btn_SDO_Client_CANopen", "Show_SDO_Client_Access"},
    {6, "Btn_PDO_CANopen",        "Show_PDO_Access"},
    {6, "Btn_CANopen_EDS",        "Build_EDS_File"},
    {6, "Btn_CreateBin",          "Compile_Bin"},
    {6, "Btn_ScanDecode",         "Show_ScanDecode"},
    {1, "Btn_CreateBin",          "Compile_Bin"},
};
// clang-format on

class Project_Step : public Main_Window_Test, public ::testing::WithParamInterface<Step_Case> {};

// The refusal has to come before the step is asked for: the box appears and the list of calls
// stays empty.
TEST_P(Project_Step, WithoutProjectIsRefusedWithText18) {
    start(GetParam().type);
    button(main(), GetParam().button)->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Project not Valid"));
    EXPECT_TRUE(steps.calls.empty());
}

TEST_P(Project_Step, WithProjectRunsItsStep) {
    make_project("P");
    write_settings("P", false, false);
    start(GetParam().type);
    // Makes the recorded compile fail, so that Btn_CreateBin stops after Compile_Bin. If it
    // succeeded, Show_Boot would follow and the single expected hook would no longer match.
    steps.compile_ok = false;
    button(main(), GetParam().button)->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(steps.calls, std::vector<std::string>{GetParam().hook});
}

// Btn_CreateBin is in the table for types 1 and 6 because these lead to different update layouts,
// as update_cases shows.
INSTANTIATE_TEST_SUITE_P(Main_Window, Project_Step, ::testing::ValuesIn(project_steps));

TEST_F(Main_Window_Test, CANopenStepsHandEachEditorItsFile) {
    make_project("P");
    write_settings("P", false, false);
    start(6);
    // clang-format off
    const std::pair<const char*, const char*> editors[] = {
        {"Btn_SDO_Server_CANopen", "PROJECTS/P/SDO_Server_CANopen.xml"},
        {"Btn_SDO_Client_CANopen", "PROJECTS/P/SDO_Client_CANopen.xml"},
        {"Btn_PDO_CANopen",        "PROJECTS/P/PDO_CANopen.xml"},
    };
    // clang-format on
    for (const auto& [name, file] : editors) {
        // Each click overwrites access_file, so it is compared inside the loop, right after its
        // own click.
        button(main(), name)->click();
        EXPECT_EQ(steps.access_file, path(file)) << name;
    }
}

TEST_F(Main_Window_Test, CommunicationStepIsHandedTheProjectsFiles) {
    make_project("P");
    write_settings("P", false, false);
    start(5);
    main().Btn_Prm_Gen->click();
    EXPECT_EQ(steps.calls, std::vector<std::string>{"Show_ParGen"});
    // The editor gets two paths: its own file and the network file of the same project.
    EXPECT_EQ(steps.pargen_file, path("PROJECTS/P/ParGen.xml"));
    EXPECT_EQ(steps.pargen_network_file, path("PROJECTS/P/M_Bus.xml"));
}

TEST_F(Main_Window_Test, NetworkStepIsHandedTheProjectsFiles) {
    make_project("P");
    write_settings("P", false, false);
    start(4);
    main().Btn_MBus->click();
    EXPECT_EQ(steps.calls, std::vector<std::string>{"Show_Meter_Bus"});
    // The order counts: communication parameters, network file, then the project folder without a
    // slash at its end.
    EXPECT_EQ(steps.network_files, (QStringList{path("PROJECTS/P/ParGen.xml"),
                                                path("PROJECTS/P/M_Bus.xml"), path("PROJECTS/P")}));
}

// clang-format off
const Step_Case steps_without_project[] = {
    {3, "Btn_New",  "Show_New_Project"},
    {3, "Btn_Open", "Show_OpenConf"},
    {3, "Btn_Info", "Show_About"},
    {3, "Btn_Opz",  "Show_SoftOptions"},
};
// clang-format on

class Step_Without_Project : public Main_Window_Test,
                             public ::testing::WithParamInterface<Step_Case> {};

// The counterpart to Project_Step: with nothing opened, these buttons still run their step and
// show no box.
TEST_P(Step_Without_Project, RunsItsStep) {
    start(GetParam().type);
    button(main(), GetParam().button)->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(steps.calls, std::vector<std::string>{GetParam().hook});
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Step_Without_Project,
                         ::testing::ValuesIn(steps_without_project));

TEST_F(Main_Window_Test, ScanAsksFirstWhenTheNetworkFileExists) {
    make_project("P");
    write_settings("P", false, false);
    // The question depends on this file being there. It is written before start, but the click is
    // what leads to the box.
    write("PROJECTS/P/M_Bus.xml", "<M_Bus/>");
    start(4);

    // The answer is set before the click because the box is answered while the click is still
    // being handled.
    boxes.answer(platform::Box_Answer::No);
    main().Btn_ScanDecode->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Warning);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::Box_Buttons::Yes_No);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("M_Bus network configuration already exists for this "
                             "configuration. Do you want to continue?"));
    EXPECT_TRUE(steps.calls.empty());

    boxes.answer(platform::Box_Answer::Yes);
    main().Btn_ScanDecode->click();
    // The list was not cleared, so the count of 2 means that the question was asked again: a
    // refusal is not remembered, and neither click skips the box.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(steps.calls, std::vector<std::string>{"Show_ScanDecode"});
    EXPECT_EQ(steps.scan_file, path("PROJECTS/P/M_Bus.xml"));
    // The device code depends on the type: 16 for type 4 here, and 17 and 19 for types 5 and 6 in
    // the next two tests. The form type is 1 for types 4 and 5 and 0 for type 6.
    EXPECT_EQ(steps.scan_code_dev, 16);
    EXPECT_EQ(steps.scan_form_type, 1);
}

// make_project leaves out M_Bus.xml, so there is nothing to overwrite and no question. The path is
// handed over although the file does not exist yet.
TEST_F(Main_Window_Test, ScanWithoutNetworkFileOpensAtOnce) {
    make_project("P");
    write_settings("P", false, false);
    start(5);
    main().Btn_ScanDecode->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(steps.scan_file, path("PROJECTS/P/M_Bus.xml"));
    EXPECT_EQ(steps.scan_code_dev, 17);
    EXPECT_EQ(steps.scan_form_type, 1);
}

TEST_F(Main_Window_Test, ScanOfTheCANopenModelGetsItsValues) {
    make_project("P");
    write_settings("P", false, false);
    start(6);
    main().Btn_ScanDecode->click();
    EXPECT_EQ(steps.scan_code_dev, 19);
    EXPECT_EQ(steps.scan_form_type, 0);
}

// ---- Update path --------------------------------------------------------------------

struct Update_Case {
    int type;
    const char* pargen; // nullptr: no ParGen.xml
    // The layout number handed to Show_Boot. Layout 0 goes together with a serial compile and
    // layout 1 with one that is not, so the test derives the compile flag from this field.
    int form_type;
};

std::ostream& operator<<(std::ostream& out, const Update_Case& c) {
    return out << "type " << c.type << " " << (c.pargen ? c.pargen : "no ParGen.xml");
}

// clang-format off
const Update_Case update_cases[] = {
    {3, "<ParGen><Hardware_Type>0</Hardware_Type></ParGen>", 0},
    {3, "<ParGen><Hardware_Type>1</Hardware_Type></ParGen>", 0},
    {3, "<ParGen><Hardware_Type>2</Hardware_Type></ParGen>", 1},
    {3, "<ParGen><Other>1</Other></ParGen>",                 1},
    {3, nullptr,                                             1},
    {1, nullptr,                                             0},
    {2, "<ParGen><Hardware_Type>1</Hardware_Type></ParGen>", 1},
    {6, nullptr,                                             1},
};
// clang-format on

class Update_Step : public Main_Window_Test, public ::testing::WithParamInterface<Update_Case> {};

// For type 3 the project file decides: Hardware_Type 0 or 1 gives layout 0, while 2, a missing
// element or a missing file gives 1. The others are fixed in these cases: type 1 gets 0 without a
// file, and type 2 gets 1 even with Hardware_Type 1.
TEST_P(Update_Step, ChoosesTheUpdateDialogLayout) {
    make_project("P");
    write_settings("P", false, false);
    if (GetParam().pargen)
        write("PROJECTS/P/ParGen.xml", GetParam().pargen);
    start(GetParam().type);
    main().Btn_CreateBin->click();
    EXPECT_TRUE(boxes.shown().empty());
    // The order is part of the check: the update dialog may open only after the compile.
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"Compile_Bin", "Show_Boot"}));
    EXPECT_EQ(steps.boot_form_type, GetParam().form_type);
    EXPECT_EQ(steps.compile_serial, GetParam().form_type == 0);
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Update_Step, ::testing::ValuesIn(update_cases));

// A missing file is accepted and gives layout 1, but one that is present and not well-formed must
// stop the update, because the layout cannot be told from it.
TEST_F(Main_Window_Test, ParGenThatIsNotXmlStopsTheUpdateWithItsError) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/ParGen.xml", "<ParGen>");
    start(3);
    main().Btn_CreateBin->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains("ParGen.xml"));
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(
        "\n\nNothing was compiled and no update was started. Correct what is named above in "
        "the communication parameters (Set Communication), then start the update again."))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(steps.calls.empty()); // the path is chosen before anything is compiled
}

// ---- New and open -------------------------------------------------------------------

TEST_F(Main_Window_Test, NewProjectOkShowsTheProjectTheDialogMade) {
    start(3);
    // The click only records the step; no dialog opens. What the dialog would have done is
    // therefore done by hand below.
    main().Btn_New->click();
    // The dialog has made the project and opened it.
    make_project("Boiler Room");
    state->Name_Project = QStringLiteral("Boiler Room");
    state->Path_Project = path("PROJECTS/Boiler Room");
    // Takes no argument: the window shows what the state holds, so name and path must be set
    // before this call.
    main().New_Project_Accepted();
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Boiler Room"));
}

struct Open_Case {
    const char* name;
    // Becomes part of the GoogleTest name, where only letters, digits and underscores are allowed.
    // The project name itself, such as "a>b", could not be used.
    const char* test_name;
    bool folder_exists;
    const char* label;    // L_Name_Conf afterwards
    const char* label_l2; // L_Name_Conf_L2 afterwards
    const char* project;  // Path_Project afterwards, below the program folder; "" for none
    const char* box;      // the error box shown, or nullptr
};

// "Kept" is open before each case.
// clang-format off
const Open_Case open_cases[] = {
    {"Beta", "AnExistingProject", true,
     "Opened Configuration of the Converter : ", "Beta", "PROJECTS/Beta", nullptr},
    {"", "NoName", false,
     "None Configuration Opened ", "Use Step1 to open or create new configuration", "", nullptr},
    {"Gone", "AFolderDeletedMeanwhile", false,
     "Opened Configuration of the Converter : ", "Kept", "PROJECTS/Kept", "Error! Project not Valid"},
    // Made outside the program: the settings file could not carry the name.
    {"a>b", "AFolderNamedAsNoProjectCanBe", true,
     "Opened Configuration of the Converter : ", "Kept", "PROJECTS/Kept",
     "Error! Name project is not valid"},
};
// clang-format on

class Open_Ok : public Main_Window_Test, public ::testing::WithParamInterface<Open_Case> {};

// An empty name closes the open project without a box. A name that is refused, for a missing
// folder or a character not allowed, leaves "Kept" open and shows one error box. For "a>b" the
// folder does exist, so it is the name alone that is refused.
TEST_P(Open_Ok, OpensTheChosenName) {
    const Open_Case& c = GetParam();
    make_project("Kept");
    write_settings("Kept", false, false);
    if (c.folder_exists)
        make_project(c.name);
    start(3);
    main().Btn_Open->click();
    EXPECT_EQ(steps.calls, std::vector<std::string>{"Show_OpenConf"});
    main().Open_Project_Accepted(QString::fromUtf8(c.name));
    EXPECT_EQ(main().L_Name_Conf->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QString::fromUtf8(c.label_l2));
    const QString project = QString::fromUtf8(c.project);
    // Qt compares null and empty strings as equal, so this holds for either when no project is
    // open.
    EXPECT_EQ(state->Path_Project, project.isEmpty() ? QString() : path(project));
    if (!project.isEmpty()) {
        // After a refusal this shows that the file paths too still belong to the old project.
        EXPECT_EQ(state->File_MBus, path(project + "/M_Bus.xml"));
    }
    if (c.box) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.box));
    } else {
        EXPECT_TRUE(boxes.shown().empty());
    }
}

// The second argument supplies the test names; without it the cases would merely be numbered.
INSTANTIATE_TEST_SUITE_P(Main_Window, Open_Ok, ::testing::ValuesIn(open_cases),
                         [](const auto& info) { return std::string(info.param.test_name); });

// ---- Options, version check and links ------------------------------------------------

TEST_F(Main_Window_Test, VersionTimerShowsTheUpdateLinkForANewerVersion) {
    write_settings("", true, true);
    // The language's text goes into the link as plain text.
    write("LANGUAGE/English.lng", "STR19 = New <b>version</b> & more\n");
    start(5);
    EXPECT_TRUE(main().Timer_Update->isActive());
    // The first check is due one minute after start-up, counted in milliseconds.
    EXPECT_EQ(main().Timer_Update->interval(), 60000);

    // The tick is called directly so that the test need not wait for it. It stops the timer and
    // leaves the request open until checker.answer is called.
    main().Timer_UpdateTimer();
    EXPECT_EQ(checker.calls, 1);
    EXPECT_FALSE(main().Timer_Update->isActive());
    main().Timer_UpdateTimer(); // a tick while the answer is awaited asks nothing more
    EXPECT_EQ(checker.calls, 1);

    checker.answer(true);
    EXPECT_FALSE(main().LL_Update->isHidden());
    // The tags and the ampersand from the language file arrive escaped, so a translation cannot
    // add markup to the link.
    EXPECT_EQ(main().LL_Update->text(),
              QStringLiteral("<a href=\"https://maker.test/Home/download/download.asp#HDVA58207\">"
                             "New &lt;b&gt;version&lt;/b&gt; &amp; more</a>"));
    EXPECT_TRUE(main().Timer_Update->isActive());
    // Once an answer is in, the timer runs again, now with 7200000 ms, which is two hours.
    EXPECT_EQ(main().Timer_Update->interval(), 7200000);

    // Whatever the markup says, the click opens the address the program built.
    emit main().LL_Update->linkActivated(QStringLiteral("file:///etc/passwd"));
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl("https://maker.test/Home/download/download.asp#HDVA58207"));

    // A later answer of false takes the link away again, and the timer goes on running for the
    // next check.
    main().Timer_UpdateTimer();
    checker.answer(false);
    EXPECT_TRUE(main().LL_Update->isHidden());
    EXPECT_TRUE(main().Timer_Update->isActive());
}

TEST_F(Main_Window_Test, UpdateLinkShowsADoubledAmpersandAsOne) {
    write_settings("", true, true);
    write("LANGUAGE/English.lng", "STR19 = Fixes && news\n");
    start(3);
    main().Timer_UpdateTimer();
    checker.answer(true);
    // The text passes two stages: "Fixes && news" first becomes "Fixes & news", as a button would
    // show it, and is then escaped to "&amp;" for the link. In the other order both ampersands
    // would be escaped and shown.
    EXPECT_EQ(main().LL_Update->text(),
              QStringLiteral("<a href=\"https://maker.test/Home/download/download.asp#HDVO58118\">"
                             "Fixes &amp; news</a>"));
    // Turns the markup back into plain text, to check what the reader sees and not just how it is
    // written.
    QTextDocument shown;
    shown.setHtml(main().LL_Update->text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Fixes & news"));
}

TEST_F(Main_Window_Test, AnswerAfterTheCheckWasSwitchedOffLeavesTheTimerOff) {
    write_settings("", true, true);
    start(3);
    main().Timer_UpdateTimer();
    // The option changes while a request is still open. An answer normally starts the timer again,
    // so the handler has to look at the setting at the time the answer arrives.
    state->Enable_Update = false;
    main().Options_Accepted();
    checker.answer(false);
    EXPECT_FALSE(main().Timer_Update->isActive());
}

// Settings that cannot be saved, at OK in the options and at close: the box says that the
// file is as it was, what holds meanwhile, and what to do.
TEST_F(Main_Window_Test, SettingsThatCannotBeSavedSayWhatHoldsAndWhatToDo) {
    write_settings("", false, false);
    const QByteArray before = read_file(path("Kombra.xml"));
    // Done after the settings were written and read into before, and ahead of start: reading still
    // works, and only saving fails.
    ASSERT_TRUE(QFile::setPermissions(path("Kombra.xml"), QFileDevice::ReadOwner));
    start(3);
    // Both boxes open with the same cause. They differ in what follows, since at OK the user can
    // try again, while at close only the next start is left.
    const QString cause = "File " + path("Kombra.xml") + ": Permission denied\n\n";
    main().Options_Accepted();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              cause + "The settings were not saved: the file is as it was, and the options "
                      "chosen hold until the program closes. Make the file and the program "
                      "folder writable for you, or free room on the disk, then press OK in the "
                      "options again.");
    // Cleared so that the box at close is again the first in the list. The failure already
    // reported at OK does not silence the one at close.
    boxes.clear();
    main().close();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              cause + "The settings were not saved: the file is as it was, and the next start "
                      "takes the settings it holds. To keep the ones chosen, make the file and "
                      "the program folder writable for you before the program is next closed.");
    EXPECT_EQ(read_file(path("Kombra.xml")), before);
}

TEST_F(Main_Window_Test, MakerLinkOpensTheProductPage) {
    start(6);
    EXPECT_EQ(main().L_Korvex->text(), QStringLiteral("maker.test"));
    // The click is sent to the label itself, so its own mouse handling is tested. The label shows
    // the bare host name, while the address opened is that of the product page for the type.
    QTest::mouseClick(main().L_Korvex, Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl("https://maker.test/HOME/default.asp?frompg=SWSW58113"));
}

// ---- Language -----------------------------------------------------------------------

// Notes each Set_Lang in a log shared with the others.
class Logging_Lang_Window final : public shell::Lang_Window {
public:
    // Keeps a reference to the log, so the vector must outlive the windows. Sharing one log is
    // what makes the order between windows visible.
    Logging_Lang_Window(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    void Set_Lang() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(Main_Window_Test, ChangeLanguageAppliesTheTextsOfEveryWindowOnceInOrder) {
    start(3);
    std::vector<std::string> log;
    Logging_Lang_Window first(log, "first");
    Logging_Lang_Window second(log, "second");
    // The main window is in the list as well, but it writes nothing to the log; its turn is seen
    // from its changed texts below.
    steps.lang_windows = {&main(), &first, &second};

    write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\nSTR15 = Neu\n");
    QString language = "Deutsch";
    // Only fills the table in the state. No window changes until Change_Language hands the texts
    // out, so loading has to come first.
    shell::Load_Lang(state->Lang, state->Path_Language, language);
    main().Change_Language();
    // Comparing the whole list checks two things at once: the order of the windows, and that none
    // was called twice.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(main().Btn_New->text(), QStringLiteral("Neu"));
    // The project labels take their texts only when they change.
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_TRUE(steps.calls.empty());
}

} // namespace
