#include "main_window_fixture.h"
#include "prepared_state.h"
#include "support/files.h"
#include "support/pipes.h"
#include "support/qt_printers.h"

#include "shell/about_window.h"
#include "shell/lang_table.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/soft_options_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

using shell_test::Main_Window_Test;
using test_support::Box_Kind;

using test_support::read_file;

QPushButton* button(QWidget& window, const char* name) {
    auto* b = window.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

QRect rect_of(QWidget* w) {
    return w->geometry();
}

// ---- Layout -------------------------------------------------------------------------

struct Row {
    const char* button;
    int x, y;
};

struct Window_Layout_Case {
    int type;
    std::vector<Row> rows;
    std::vector<const char*> hidden;
    int steps;
    int separator_y;
    int client_height;
};

std::ostream& operator<<(std::ostream& out, const Window_Layout_Case& c) {
    return out << "type " << c.type;
}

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
        EXPECT_FALSE(b->isHidden()) << row.button;
        EXPECT_EQ(rect_of(b), QRect(row.x, row.y, 170, 36)) << row.button;
    }
    for (const char* name : c.hidden)
        EXPECT_TRUE(button(main(), name)->isHidden()) << name;
    for (int s = 1; s <= 8; ++s) {
        QLabel* label = main().L_Step[static_cast<std::size_t>(s - 1)];
        EXPECT_EQ(label->isHidden(), s > c.steps) << s;
        if (s <= c.steps) {
            EXPECT_EQ(label->x(), 16);
            EXPECT_EQ(label->y(), 128 + 44 * (s - 1));
            EXPECT_EQ(label->text(), QStringLiteral("Step %1").arg(s));
        }
    }
    EXPECT_EQ(rect_of(main().Shape1), QRect(10, c.separator_y, 674, 1));
    EXPECT_EQ(main().L_Korvex->pos(), QPoint(565, 128 + 44 * (c.steps - 1)));
    EXPECT_FALSE(main().L_Korvex->isHidden());
    EXPECT_EQ(main().size(), QSize(694, c.client_height));
    EXPECT_EQ(rect_of(main().Btn_ScanDecode), QRect(516, 70, 166, 36));
    EXPECT_EQ(rect_of(main().Btn_Info), QRect(516, 8, 50, 50));
    EXPECT_EQ(rect_of(main().Btn_Opz), QRect(574, 8, 50, 50));
    EXPECT_EQ(rect_of(main().Btn_Close), QRect(632, 8, 50, 50));
    // Every label sits inside the window and has room for its text at this machine's fonts.
    for (QLabel* label : main().findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->isHidden()) {
            EXPECT_TRUE(main().rect().contains(label->geometry()))
                << label->objectName().toStdString();
        }
    }
    // The update link at its built-in text.
    main().LL_Update->setText("<a href=\"#\">" + state->text(19) + "</a>");
    main().LL_Update->show();
    for (QWidget* window :
         {static_cast<QWidget*>(&main()), static_cast<QWidget*>(windows->FNew_Project),
          static_cast<QWidget*>(windows->FOpenConf)})
        shell_test::expect_labels_fit(*window);
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Window_Layout, ::testing::ValuesIn(window_layouts));

class Scan_Button : public Main_Window_Test, public ::testing::WithParamInterface<int> {};

TEST_P(Scan_Button, ShownForEveryTypeButDeviceNet) {
    start(GetParam());
    EXPECT_EQ(main().Btn_ScanDecode->isHidden(), GetParam() == 1);
    EXPECT_EQ(main().Btn_ScanDecode->text(), QStringLiteral("Scan && Decode"));
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Scan_Button, ::testing::Range(1, 7));

// ---- Start-up and close -------------------------------------------------------------

TEST_F(Main_Window_Test, FreshProgramFolderStartsWithDefaultsAndWritesSettingsAtClose) {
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
    EXPECT_FALSE(main().Timer_Update->isActive());
    EXPECT_TRUE(main().LL_Update->isHidden());
    EXPECT_TRUE(state->Path_Project.isEmpty());
    EXPECT_TRUE(state->Read_Back);
    EXPECT_EQ(state->Lang.Lang_Count, shell::Lang_Size);
    EXPECT_FALSE(QFileInfo::exists(path("Kombra.xml")));
    EXPECT_TRUE(boxes.shown().empty());

    main().Btn_Close->click();
    EXPECT_FALSE(main().isVisible());
    const QByteArray settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<ipaddress>192.168.2.205</ipaddress>"));
    EXPECT_TRUE(settings.contains("<language>English</language>"));
    EXPECT_TRUE(settings.contains("<projectname"));
    EXPECT_TRUE(boxes.shown().empty());
}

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

TEST_F(Main_Window_Test, DeletedLastProjectIsNotOpenedButItsNameIsKept) {
    write_settings("Gone", false, false);
    start(3);
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_TRUE(state->Path_Project.isEmpty());
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Gone</projectname>"));
}

TEST_F(Main_Window_Test, SettingsThatAreNotXmlAreReportedOnceAndKept) {
    write("Kombra.xml", "<Conf_Settings><lastproj>");
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(path("Kombra.xml")));
    EXPECT_EQ(state->IP_Address, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    main().close();
    EXPECT_EQ(read_file(path("Kombra.xml.bad")), QByteArray("<Conf_Settings><lastproj>"));
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<Conf_Settings>"));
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
    main().close();
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Main_Window_Test, SettingsWithAValueNotTakenAreReportedOnceAndKept) {
    const QByteArray original =
        "<Conf_Settings><lastproj><ProjectName>Plant</ProjectName></lastproj>"
        "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd></Conf_Settings>";
    write("Kombra.xml", original);
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("File " + path("Kombra.xml") +
                                                 ", line 1, column 27: element ProjectName: "))
        << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(state->IP_Address, QStringLiteral("10.0.0.9"));
    main().close();
    EXPECT_EQ(read_file(path("Kombra.xml.bad")), original);
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<ipaddress>10.0.0.9</ipaddress>"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Main_Window_Test, ProjectWithTwoDotsInItsNameIsOpenAgainAtTheNextStart) {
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

TEST_F(Main_Window_Test, LanguageFileThatIsAPipeIsReportedAndStartUpGoesOn) {
    ASSERT_TRUE(QDir().mkpath(path("LANGUAGE")));
    ASSERT_TRUE(test_support::make_fifo(path("LANGUAGE/English.lng")));
    start(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "File " + path("LANGUAGE/English.lng") + ": not a regular file");
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(state->File_PDO, QStringLiteral("/PDO_CANopen.xml"));
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<language>English</language>"));
}

// ---- Steps --------------------------------------------------------------------------

struct Step_Case {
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

TEST_P(Project_Step, WithoutProjectIsRefusedWithText18) {
    start(GetParam().type);
    button(main(), GetParam().button)->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Project not Valid"));
    EXPECT_TRUE(recorder().calls.empty());
}

TEST_P(Project_Step, WithProjectRunsItsStep) {
    make_project("P");
    write_settings("P", false, false);
    start(GetParam().type);
    recorder().compile_ok = false;
    button(main(), GetParam().button)->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(recorder().calls, std::vector<std::string>{GetParam().hook});
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Project_Step, ::testing::ValuesIn(project_steps));

TEST_F(Main_Window_Test, StepsNotInThisBuildSayso) {
    make_project("P");
    write_settings("P", false, false);
    start(6, /*real_registry=*/true);
    const std::pair<const char*, const char*> steps[] = {
        {"Btn_Prm_Gen", "Set Communication"},         {"Btn_MBus", "M-Bus Access"},
        {"Btn_SDO_Server_CANopen", "Set SDO Server"}, {"Btn_SDO_Client_CANopen", "Set SDO Client"},
        {"Btn_PDO_CANopen", "Set PDO Access"},        {"Btn_CANopen_EDS", "EDS File"},
        {"Btn_CreateBin", "Update Device"},           {"Btn_ScanDecode", "Scan & Decode"},
    };
    for (const auto& [name, caption] : steps) {
        boxes.clear();
        button(main(), name)->click();
        ASSERT_EQ(boxes.shown().size(), 1u) << name;
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("%1: not available in this build.").arg(caption))
            << name;
    }
}

TEST_F(Main_Window_Test, InfoAndOptionsOpenTheirWindowsWithoutAProject) {
    start(3, /*real_registry=*/true);
    main().Btn_Info->click();
    EXPECT_TRUE(windows->FAbout->isVisible());
    windows->FAbout->reject();
    main().Btn_Opz->click();
    EXPECT_TRUE(windows->FSoftOptions->isVisible());
    windows->FSoftOptions->reject();
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Main_Window_Test, ScanAsksFirstWhenTheNetworkFileExists) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", "<M_Bus/>");
    start(4);

    boxes.answer(platform::Box_Answer::No);
    main().Btn_ScanDecode->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Warning);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::Box_Buttons::Yes_No);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("M_Bus network configuration already exists for this "
                             "configuration. Do you want to continue?"));
    EXPECT_TRUE(recorder().calls.empty());

    boxes.answer(platform::Box_Answer::Yes);
    main().Btn_ScanDecode->click();
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Show_ScanDecode"});
    EXPECT_EQ(recorder().scan_file, path("PROJECTS/P/M_Bus.xml"));
    EXPECT_EQ(recorder().scan_code_dev, 16);
    EXPECT_EQ(recorder().scan_form_type, 1);
}

TEST_F(Main_Window_Test, ScanWithoutNetworkFileOpensAtOnce) {
    make_project("P");
    write_settings("P", false, false);
    start(5);
    main().Btn_ScanDecode->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(recorder().scan_file, path("PROJECTS/P/M_Bus.xml"));
    EXPECT_EQ(recorder().scan_code_dev, 17);
    EXPECT_EQ(recorder().scan_form_type, 1);
}

TEST_F(Main_Window_Test, ScanOfTheCANopenModelGetsItsValues) {
    make_project("P");
    write_settings("P", false, false);
    start(6);
    main().Btn_ScanDecode->click();
    EXPECT_EQ(recorder().scan_code_dev, 19);
    EXPECT_EQ(recorder().scan_form_type, 0);
}

// ---- Update path --------------------------------------------------------------------

struct Update_Case {
    int type;
    const char* pargen; // nullptr: no ParGen.xml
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

TEST_P(Update_Step, ChoosesTheUpdateDialogLayout) {
    make_project("P");
    write_settings("P", false, false);
    if (GetParam().pargen)
        write("PROJECTS/P/ParGen.xml", GetParam().pargen);
    start(GetParam().type);
    main().Btn_CreateBin->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Compile_Bin", "Show_Boot"}));
    EXPECT_EQ(recorder().boot_form_type, GetParam().form_type);
}

INSTANTIATE_TEST_SUITE_P(Main_Window, Update_Step, ::testing::ValuesIn(update_cases));

TEST_F(Main_Window_Test, ParGenThatIsNotXmlStopsTheUpdateWithItsError) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/ParGen.xml", "<ParGen>");
    start(3);
    main().Btn_CreateBin->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains("ParGen.xml"));
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Compile_Bin"});
}

// ---- New and open -------------------------------------------------------------------

TEST_F(Main_Window_Test, NewProjectBecomesTheOpenProject) {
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

TEST_F(Main_Window_Test, NewProjectCancelledChangesNothing) {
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

TEST_F(Main_Window_Test, OpenTakesTheChosenProject) {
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

TEST_F(Main_Window_Test, OpenWithAnEmptyListLeavesNoProjectOpen) {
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

TEST_F(Main_Window_Test, OpenOfAFolderDeletedMeanwhileOpensNothingAndSaysSo) {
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

// ---- Options, version check and links ------------------------------------------------

TEST_F(Main_Window_Test, OptionsOkSavesTheSettingsAndSetsTheTimer) {
    start(3, /*real_registry=*/true);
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

TEST_F(Main_Window_Test, OptionsCancelWritesNothing) {
    start(3, /*real_registry=*/true);
    main().Btn_Opz->click();
    windows->FSoftOptions->findChild<QPushButton*>("Btn_Cancel")->click();
    EXPECT_FALSE(QFileInfo::exists(path("Kombra.xml")));
    EXPECT_FALSE(main().Timer_Update->isActive());
}

TEST_F(Main_Window_Test, VersionTimerShowsTheUpdateLinkForANewerVersion) {
    write_settings("", true, true);
    // The language's text goes into the link as plain text.
    write("LANGUAGE/English.lng", "STR19 = New <b>version</b> & more\n");
    start(5);
    EXPECT_TRUE(main().Timer_Update->isActive());
    EXPECT_EQ(main().Timer_Update->interval(), 60000);

    main().Timer_UpdateTimer();
    EXPECT_EQ(checker.calls, 1);
    EXPECT_FALSE(main().Timer_Update->isActive());
    main().Timer_UpdateTimer(); // a tick while the answer is awaited asks nothing more
    EXPECT_EQ(checker.calls, 1);

    checker.answer(true);
    EXPECT_FALSE(main().LL_Update->isHidden());
    EXPECT_EQ(main().LL_Update->text(),
              QStringLiteral("<a href=\"https://maker.test/Home/download/download.asp#HDVA58207\">"
                             "New &lt;b&gt;version&lt;/b&gt; &amp; more</a>"));
    EXPECT_TRUE(main().Timer_Update->isActive());
    EXPECT_EQ(main().Timer_Update->interval(), 7200000);

    // Whatever the markup says, the click opens the address the program built.
    emit main().LL_Update->linkActivated(QStringLiteral("file:///etc/passwd"));
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl("https://maker.test/Home/download/download.asp#HDVA58207"));

    main().Timer_UpdateTimer();
    checker.answer(false);
    EXPECT_TRUE(main().LL_Update->isHidden());
    EXPECT_TRUE(main().Timer_Update->isActive());
}

TEST_F(Main_Window_Test, AnswerAfterTheCheckWasSwitchedOffLeavesTheTimerOff) {
    write_settings("", true, true);
    start(3);
    main().Timer_UpdateTimer();
    state->Enable_Update = false;
    main().Options_Accepted();
    checker.answer(false);
    EXPECT_FALSE(main().Timer_Update->isActive());
}

TEST_F(Main_Window_Test, MakerLinkOpensTheProductPage) {
    start(6);
    EXPECT_EQ(main().L_Korvex->text(), QStringLiteral("maker.test"));
    QTest::mouseClick(main().L_Korvex, Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl("https://maker.test/HOME/default.asp?frompg=SWSW58113"));
}

// ---- Language -----------------------------------------------------------------------

TEST_F(Main_Window_Test, ChangeLanguageRefreshesEveryWindowInOrder) {
    start(3);
    std::vector<shell::Lang_Window*> order = windows->Lang_Windows();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], static_cast<shell::Lang_Window*>(windows->FKombraeFirmWare));
    EXPECT_EQ(order[1], static_cast<shell::Lang_Window*>(windows->FNew_Project));
    EXPECT_EQ(order[2], static_cast<shell::Lang_Window*>(windows->FOpenConf));
    EXPECT_EQ(order[3], static_cast<shell::Lang_Window*>(windows->FSoftOptions));

    write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\nSTR15 = Neu\nSTR9 = Keines\n"
                                  "STR100 = Neue Konfiguration\nSTR200 = \xC3\x96"
                                  "ffnen\n");
    QString language = "Deutsch";
    shell::Load_Lang(state->Lang, state->Path_Language, language);
    main().Change_Language();
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(main().Btn_New->text(), QStringLiteral("Neu"));
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("Neue Konfiguration"));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("\u00D6ffnen"));
    // The project labels take their texts only when they change.
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
}

TEST_F(Main_Window_Test, LanguageTextsAreShownAsPlainTextWithOneAmpersand) {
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

} // namespace
