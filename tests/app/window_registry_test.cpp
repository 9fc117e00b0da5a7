/*
 * Runs the configurator's whole set of windows in one process and checks what the user's clicks
 * lead to: which windows are visible, what the message boxes say and which files the program
 * folder holds afterwards. A test usually lays out projects, settings and language files first,
 * then calls start() with a device type, which builds the windows on those files, and then clicks
 * through main() and the window pointers of the registry. Boxes and file dialogs are scripted: an
 * answer is queued before the click that needs it, and the requests are collected for checking
 * afterwards. Suites with parameters repeat one path for several device types or steps, with the
 * expected values held in tables.
 */
#include "app_fixture.h"
#include "shell/prepared_state.h"
#include "support/files.h"
#include "support/malformed_xml.h"
#include "support/qt_printers.h"

#include "compiler/update_dialog.h"
#include "descfiles/gsdml_name_dialog.h"
#include "platform/data_grid.h"
#include "project/canopen_windows.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "project/pargen_window.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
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
#include <QTreeWidget>

#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <unistd.h>

namespace {

using app_test::button;
using app_test::Registry_Test;
using test_support::Box_Kind;
using test_support::read_file;

// ---- Making the windows -------------------------------------------------------------

TEST_F(Registry_Test, MakesEveryWindowInOrderOnceTheMainWindowHasLoadedTheLanguage) {
    // The file has to exist before start(), because the main window loads it while the windows are
    // being made. Each of the five texts ends up in a different window, so a window made before
    // the loading would show up by its title.
    write("LANGUAGE/English.lng", "STR0 = Anfang\nSTR100 = Neu\nSTR200 = Offen\nSTR300 = Optionen\n"
                                  "STR400 = Kommunikation\n");
    // With no settings written, the program starts on type 3 without an open project, which is
    // enough for checking how the windows are made.
    start(3);
    // The other windows are the main window's children, in the order they were made.
    QStringList made;
    // children() gives the children in the order they were added. It also holds timers, layouts
    // and the widgets laid out inside the main window; the cast drops what is no widget, and
    // isWindow() drops the widgets that are not windows of their own.
    for (QObject* child : main().children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow())
            made << QString::fromLatin1(widget->metaObject()->className());
    }
    // The list compares both membership and order, so a window added to the registry, or one made
    // at another point, has to be entered here at the same place. The order for language changes
    // is a different one, checked near the end.
    EXPECT_EQ(
        made,
        (QStringList{"shell::TFNew_Project", "shell::TFOpenConf", "shell::TFAbout",
                     "shell::TFSoftOptions", "project::TFParGen", "project::TFNewIDNode",
                     "project::TFMeter_Bus", "compiler::TFBoot", "scan::TFInsertKeyWireless",
                     "scan::TFModbusStartAdd_SD", "scan::TFScanDecode", "scan::TFScanModbusStart",
                     "descfiles::TFProfinetFileName", "project::TFSet_PDO_Access",
                     "project::TFSet_SDO_Client_Access", "project::TFSet_SDO_Server_Access"}));
    // The registry's pointers have to lead to the very objects owned by the main window. The list
    // above holds each class once, so findChild() by type can find no other window of the same
    // class.
    EXPECT_EQ(windows->FBoot, main().findChild<compiler::TFBoot*>());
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
    // STR100 went into the title of the new-project window, and the next three titles take STR200,
    // STR300 and STR400 in the same way.
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("Neu"));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("Offen"));
    EXPECT_EQ(windows->FSoftOptions->windowTitle(), QStringLiteral("Optionen"));
    EXPECT_EQ(windows->FParGen->windowTitle(), QStringLiteral("Kommunikation"));
    EXPECT_TRUE(boxes.shown().empty());
}

// A language file doubles its ampersands, and each kind of widget needs its own treatment: Qt
// reads a single one in a button as the mark of a shortcut key, while a plain-text label shows
// each one it is given. Markup in a text must appear as typed and not be rendered.
TEST_F(Registry_Test, LanguageTextsAreShownAsPlainTextWithOneAmpersand) {
    write("LANGUAGE/English.lng", "STR0 = <b>A</b> && B\nSTR27 = Scan && Go\n"
                                  "STR22 = <i>hint</i>\nSTR100 = New && Co\n");
    start(3);
    EXPECT_EQ(main().L_Begin->textFormat(), Qt::PlainText);
    // The tags stay visible as characters because the label is set to plain text, and the file's
    // \"&&\" has become one ampersand, since a plain-text label would show both.
    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("<b>A</b> & B"));
    EXPECT_EQ(main().Btn_ScanDecode->text(), QStringLiteral("Scan && Go")); // a button shows one
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("New & Co"));
    // Qt decides by itself whether a tool tip is rich text, and <i>hint</i> would pass for it. The
    // text therefore has to arrive escaped; contains() leaves open what surrounds it in the tool
    // tip.
    EXPECT_NE(main().Btn_New->toolTip(), QStringLiteral("<i>hint</i>"));
    EXPECT_TRUE(main().Btn_New->toolTip().contains("&lt;i&gt;hint&lt;/i&gt;"));
}

// The parameter is the device type handed to start().
class Window_Labels : public Registry_Test, public ::testing::WithParamInterface<int> {};

// A label that is too narrow cuts its text off without any error at run time, so each window
// listed here is measured with the texts it has after start().
TEST_P(Window_Labels, HaveRoomForTheirTexts) {
    start(GetParam());
    // The element type has to be spelled out: the pointers are of different window classes, and a
    // bare braced list of them gives the compiler no common type to deduce.
    for (QWidget* window : std::initializer_list<QWidget*>{
             windows->FNew_Project, windows->FOpenConf, windows->FScanDecode,
             windows->FInsertKeyWireless, windows->FModbusStartAdd_SD, windows->FScanModbusStart,
             windows->FSet_PDO_Access, windows->FSet_SDO_Client_Access,
             windows->FSet_SDO_Server_Access, windows->FProfinetFileName})
        shell_test::expect_labels_fit(*window);
}

// Each value is a run of its own, with the windows built afresh for that type.
INSTANTIATE_TEST_SUITE_P(Registry, Window_Labels, ::testing::Values(3, 5, 6));

// ---- Steps --------------------------------------------------------------------------

struct Shown_Case {
    // The name by which button() finds the step's button in the main window.
    const char* button;
    // Compared with className() of the visible window, so it carries the namespace, as in
    // shell::TFAbout.
    const char* window; // its class
};

// GoogleTest prints a parameter with this operator when a case fails; without it the report would
// show the raw bytes of the struct.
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

// These four steps work with no project open. click() returns while the window is still visible,
// so a step shows its window and does not wait inside the click for it to be closed.
TEST_P(Step_Window, ShowsItsWindowWithoutAProject) {
    start(3);
    button(main(), GetParam().button)->click();
    QStringList shown;
    // topLevelWidgets() also lists the windows that were made but are hidden, hence the visibility
    // check. Comparing with a list of exactly one name also fails when a second window opens along
    // with the expected one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &main() && window->isVisible())
            shown << QString::fromLatin1(window->metaObject()->className());
    }
    EXPECT_EQ(shown, QStringList{QString::fromLatin1(GetParam().window)});
    EXPECT_TRUE(boxes.shown().empty());
}

// One run for each row of shown_cases; a new step that needs no project is covered by adding a
// row.
INSTANTIATE_TEST_SUITE_P(Registry, Step_Window, ::testing::ValuesIn(shown_cases));

// A network file that cannot be parsed has to end the update step in a single error box, before
// any bank file is written and before the dialog is shown.
TEST_F(Registry_Test, UpdateStepWithACompileErrorShowsItAndNoDialog) {
    make_project("P");
    write_settings("P", false, false);
    // The text breaks off inside the start tag of Nodo, so no XML reader can take it as a complete
    // document.
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network><Nodo");
    start(6);
    main().Btn_CreateBin->click();
    // This is an ASSERT because the lines below index the first box; with an empty list they would
    // read past its end.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("File " + path("PROJECTS/P/M_Bus.xml")))
        << boxes.shown()[0].text.toStdString();
    // What did not happen, and what to do.
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(
        "\n\nNo update was started, and the bank files in bin are as they were. Correct what "
        "is named above, in the project's windows or in the rights of the file named, then "
        "start the update again."))
        << boxes.shown()[0].text.toStdString();
    // The project had no bank files before, so one found now could only come from the failed
    // compile.
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/P/bin/bank2.bin")));
    EXPECT_FALSE(windows->FBoot->isVisible());
}

// The parameter is a whole malformed network: its bytes, the line and cause the error has to name,
// and a name for the case.
class Update_Step_Lossy_Network
    : public Registry_Test,
      public ::testing::WithParamInterface<test_support::Lossy_Network> {};

// The compile reads the network as the editor does: a file the editor refuses stops the
// update with its error, writes no bank file and opens no update dialog.
TEST_P(Update_Step_Lossy_Network, StopsWithTheErrorAndNoDialog) {
    // A reference suffices, since the parameter outlives the test body.
    const test_support::Lossy_Network& n = GetParam();
    // The bytes are kept so that the file can be compared with them at the end.
    const QByteArray bytes = test_support::bytes_of(n.bytes);
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", bytes);
    start(2);
    main().Btn_CreateBin->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    const QString where = n.line > 0 ? QStringLiteral(", line %1").arg(n.line) : QString();
    EXPECT_TRUE(text.startsWith("File " + path("PROJECTS/P/M_Bus.xml") + where))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(n.cause))) << text.toStdString();
    // All three names are tried, so a compile that fails part of the way through may not leave
    // behind even the first file of the set.
    for (const char* bank : {"bank.bin", "bank1.bin", "bank2.bin"})
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("PROJECTS/P/bin/") + bank)));
    EXPECT_FALSE(windows->FBoot->isVisible());
    // The refused network is still the user's data, so it has to be on disk byte for byte as it
    // was written.
    EXPECT_EQ(read_file(path("PROJECTS/P/M_Bus.xml")), bytes);
}

// The last argument takes the test name from the case itself. GoogleTest accepts only letters,
// digits and underscores there and wants each name once, so a new entry in lossy_networks has to
// follow that.
INSTANTIATE_TEST_SUITE_P(Registry, Update_Step_Lossy_Network,
                         ::testing::ValuesIn(test_support::lossy_networks),
                         [](const auto& info) { return std::string(info.param.name); });

// The successful path through the same button: the compile writes the bank files without any box,
// and then the dialog appears in the layout for Ethernet.
TEST_F(Registry_Test, UpdateStepCompilesAndOpensTheDialogInItsLayout) {
    make_project("P");
    write_settings("P", false, false);
    // A network with no nodes is valid input, unlike the files in the tests above.
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network></M-Bus_Network>");
    start(2);
    main().Btn_CreateBin->click();
    EXPECT_TRUE(boxes.shown().empty());
    // An empty network of the EtherNet/IP model: bank.bin is Par_Boot, the marker and
    // an 8-byte header.
    EXPECT_EQ(QFileInfo(path("PROJECTS/P/bin/bank.bin")).size(), 2048 + 1 + 8);
    // The checks below describe the visible dialog, so they are pointless if it did not open.
    ASSERT_TRUE(windows->FBoot->isVisible());
    // For type 2 the form type is 1, which goes together with the Ethernet title and the visible
    // address panel checked next.
    EXPECT_EQ(windows->FBoot->Form_Type, 1);
    EXPECT_EQ(windows->FBoot->windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
    EXPECT_TRUE(windows->FBoot->P_IP_Address->isVisible());
    windows->FBoot->Btn_Cancel->click();
    EXPECT_FALSE(windows->FBoot->isVisible());
}

// The dialog opens only on a whole new set of bank files.
TEST_F(Registry_Test, UpdateStepThatCannotWriteTheBankFilesShowsWhyAndNoDialog) {
    // The setup up to the network file is that of a successful update, so the missing write
    // permission below is the one thing that can stop it.
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network></M-Bus_Network>");
    // The two old files have known contents and the third is absent. A rewritten, emptied or newly
    // created file can thus be told from one that was left alone.
    write("PROJECTS/P/bin/bank.bin", "old bank");
    write("PROJECTS/P/bin/bank1.bin", "old bank1");
    const QString bank1 = path("PROJECTS/P/bin/bank1.bin");
    // Only bank1.bin is made read-only. A user without root's rights then gets \"Permission
    // denied\" for it, while bank.bin beside it could still be written.
    ASSERT_TRUE(QFile::setPermissions(bank1, QFileDevice::ReadOwner));
    start(2);
    main().Btn_CreateBin->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    // The whole text is compared: the file that stood in the way, the system's reason, what did
    // not happen and what the user can do.
    EXPECT_EQ(boxes.shown()[0].text,
              "File " + bank1 +
                  ": Permission denied\n\nNo update was started, and the bank files in bin are "
                  "as they were. Correct what is named above, in the project's windows or in the "
                  "rights of the file named, then start the update again.");
    EXPECT_FALSE(windows->FBoot->isVisible());
    // This file was writable and still has its old content, so the set is replaced as a whole or
    // not at all; new and old bank files are never left mixed.
    EXPECT_EQ(read_file(path("PROJECTS/P/bin/bank.bin")), "old bank");
    EXPECT_EQ(read_file(bank1), "old bank1");
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/P/bin/bank2.bin")));
}

// An update while another update of the project holds its lock (another copy of the
// program) is refused at once with the cause; the bank files and the dialog stay as they were.
TEST_F(Registry_Test, UpdateStepWhileAnotherUpdateRunsSaysSoAndOpensNoDialog) {
    // The project itself is in order, so the refusal can come only from the lock taken below.
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network></M-Bus_Network>");
    write("PROJECTS/P/bin/bank.bin", "old bank");
    const QByteArray lock = QFile::encodeName(path("PROJECTS/P/.bin.lock"));
    // O_CREAT makes the lock file, which a fresh project lacks. The descriptor stays open across
    // the click, since closing it gives the lock up.
    const int held = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    // A flock() lock belongs to the open file, not to the process. The program opens the file
    // again for itself and so meets this lock as a rival, even though both are in one process.
    // LOCK_NB makes the test fail here instead of hanging if the lock cannot be had.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    start(2);
    main().Btn_CreateBin->click();
    ::close(held);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    // The text names the bin folder, not the lock file, and lacks the closing advice about
    // correcting files, because waiting is all that is needed.
    EXPECT_EQ(boxes.shown()[0].text,
              "File " + path("PROJECTS/P/bin") +
                  ": another update of this project is running; try again when it has ended");
    EXPECT_FALSE(windows->FBoot->isVisible());
    EXPECT_EQ(read_file(path("PROJECTS/P/bin/bank.bin")), "old bank");
}

// What the scan window has to be given for one device type.
struct Scan_Case {
    int type;
    // Expected in XML_Code_Dev of the scan window. It differs for each type and cannot be worked
    // out from the type number, so the table spells it out.
    int code_dev;
    // Selects the layout: types 4 and 5 have 1, which makes the window 571 high, and the others
    // have 0 and 523.
    int form_type;
};

std::ostream& operator<<(std::ostream& out, const Scan_Case& c) {
    return out << "type " << c.type;
}

// clang-format off
const Scan_Case scan_cases[] = {
    {2, 10, 0},
    {3,  3, 0},
    {4, 16, 1},
    {5, 17, 1},
    {6, 19, 0},
};
// clang-format on

class Scan_Step : public Registry_Test, public ::testing::WithParamInterface<Scan_Case> {};

// The three values are the device code, the form type and the path of the project's M_Bus.xml.
// They are set from outside when the step opens the window, so a mix-up between types would show
// here.
TEST_P(Scan_Step, OpensTheScanWindowWithItsThreeValues) {
    make_project("P");
    write_settings("P", false, false);
    start(GetParam().type);
    main().Btn_ScanDecode->click();
    EXPECT_TRUE(boxes.shown().empty());
    scan::TFScanDecode* scan = windows->FScanDecode;
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(scan->XML_Code_Dev, GetParam().code_dev);
    EXPECT_EQ(scan->Form_Type, GetParam().form_type);
    EXPECT_EQ(scan->FileName_MBus, path("PROJECTS/P/M_Bus.xml"));
    EXPECT_EQ(scan->phase(), 1);
    // Type 4 has form type 1 and so expects 571; type 3 has form type 0 and expects 523.
    EXPECT_EQ(scan->height(), GetParam().form_type == 1 ? 571 : 523);
    // Closing the window has to leave the scan engine at rest, so that no scan goes on behind a
    // hidden window.
    scan->close();
    EXPECT_FALSE(scan->engine().FInScan());
}

INSTANTIATE_TEST_SUITE_P(Registry, Scan_Step, ::testing::ValuesIn(scan_cases));

// One access-table step: the button, the editor it opens, the file it edits and what that file
// starts with after OK.
struct Editor_Case {
    const char* button;
    const char* window;  // its class
    // The server and client editors write the same root element, so the file name is what keeps
    // their tables apart.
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

// Follows one editor from its button to the saved file. The project has no such file at first, so
// the editor has to open with empty tables and OK has to create it.
TEST_P(Step_Editor, OpensTheAccessTableEditorOnItsFile) {
    make_project("P");
    write_settings("P", false, false);
    start(6);
    button(main(), GetParam().button)->click();
    // The editor is modal, yet click() has already returned, so the test can go on using it.
    // Without a modal window this gives nullptr, which the next line catches before the pointer is
    // used.
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QString::fromLatin1(shown->metaObject()->className()),
              QString::fromLatin1(GetParam().window));
    // The class name above tells which editor opened; this cast to the common base gives the path
    // and the OK button that all three share.
    auto* editor = qobject_cast<project::Access_Table_Editor*>(shown);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->file_path(), path(QStringLiteral("PROJECTS/P/") + GetParam().file));
    editor->Btn_OK->click();
    EXPECT_FALSE(editor->isVisible());
    // Only the start is compared, as more follows the two empty tables, the closing root tag at
    // least.
    EXPECT_TRUE(read_file(editor->file_path()).startsWith(GetParam().written));
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Step_Editor, ::testing::ValuesIn(editor_cases));

// ---- Description files --------------------------------------------------------------

// The dated names and files are made at this moment: 9 January 2013, 12:30.
const QDateTime test_clock(QDate(2013, 1, 9), QTime(12, 30));

// An input file written into the project folder before the program starts.
struct Project_File {
    const char* name;
    const char* text;
};

// One description-file step from its inputs to its result: the inputs are written, the button is
// clicked, the name dialog is completed where there is one, the save dialog is answered, and the
// written file is compared with a golden one.
struct Description_Case {
    int type;
    const char* button;
    std::vector<Project_File> inputs; // in the project folder
    const char* user_part;            // typed in the file-name dialog; nullptr: none shown
    // The name the user picks, which is not always the name that gets written; see below.
    const char* chosen;               // answered in the save dialog, in the project folder
    const char* filter;               // of the save dialog
    // The step may change the chosen name. For type 3, \"plan\" gets its extension and becomes
    // plan.gsd. For type 5, \"whatever.txt\" gives way to the name built from the user part \"a\"
    // and the test date, ending in VA58207_a-20130109.xml. For type 6, converter.eds is kept.
    const char* written;              // the file that appears in the project folder
    // Looked up in the folder KOMBRA_DESCFILES_FIXTURES.
    const char* golden;               // its bytes, a golden file of the writers
};

std::ostream& operator<<(std::ostream& out, const Description_Case& c) {
    return out << "type " << c.type << " " << c.button;
}

// Two receive rows and one transmit row. The receive rows write their COB-ID with 0x and the
// transmit row with $, so both spellings pass through the step.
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

// Builds one row by joining adjacent string literals, so each argument has to be a literal itself;
// a variable would not compile. Only the values that differ between the rows are arguments.
#define SERVER_ROW(index, sub, bytes)                                                              \
    "<row Index=\"" index "\" SubIndex=\"" sub "\" NByte=\"" bytes "\" Address_B1=\"0\" "          \
    "Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>"

// Three read rows and two write rows. Under 0x2000 the read rows list sub-index 3 before 1, so the
// comparison with the golden file also fixes how the step deals with rows that are not in
// ascending order.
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
    // The clock is replaced before start(), so that the windows are built with the fixed time.
    // With the real time, the dated name and the golden file would match on one day only.
    void start_type() {
        clock = [] { return test_clock; };
        start(GetParam().type);
    }
    // Completes the file-name dialog when the step has one.
    void name_the_file() {
        // Works for every row of the table. Where user_part is null it checks that no name dialog
        // came up and returns, so the test can call it without knowing the type.
        descfiles::TFProfinetFileName& dialog = *windows->FProfinetFileName;
        if (!GetParam().user_part) {
            EXPECT_FALSE(dialog.isVisible());
            return;
        }
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on to its own checks.
        ASSERT_TRUE(dialog.isVisible());
        // The save dialog may come only after the name is confirmed, so at this point none has
        // been asked for.
        EXPECT_TRUE(io.file_dialogs.shown().empty());
        dialog.E_XML_User->setText(QString::fromLatin1(GetParam().user_part));
        dialog.Btn_OK->click();
        EXPECT_FALSE(dialog.isVisible());
    }
};

// Covers the two orders of events: for types 3 and 6 the click leads straight to the save dialog,
// while for type 5 it opens the name dialog, and the save dialog follows its OK.
TEST_P(Description_Step, WritesItsFileIntoTheProjectFolder) {
    const Description_Case& c = GetParam();
    make_project("P");
    write_settings("P", false, false);
    for (const Project_File& file : c.inputs)
        write(QStringLiteral("PROJECTS/P/") + file.name, file.text);
    start_type();
    const QString project = path("PROJECTS/P");
    // Queued before the click, because the save dialog is answered as soon as the step asks for it
    // and the test gets no turn in between.
    io.file_dialogs.answer(project + "/" + c.chosen);
    button(main(), c.button)->click();
    name_the_file();

    // Exactly one dialog is expected, and the reference below needs at least one entry to refer
    // to.
    ASSERT_EQ(io.file_dialogs.shown().size(), 1u);
    const platform::File_Dialog_Request& request = io.file_dialogs.shown()[0].request;
    EXPECT_EQ(io.file_dialogs.shown()[0].kind, test_support::Dialog_Kind::Save);
    EXPECT_EQ(request.folder, project);
    EXPECT_EQ(request.filter, QString::fromLatin1(c.filter));
    // Compared byte for byte, so a change in line ends or encoding counts as a difference too.
    EXPECT_EQ(read_file(project + "/" + c.written),
              read_file(QStringLiteral(KOMBRA_DESCFILES_FIXTURES "/") + c.golden));
    // Two empty results would compare equal above, so this makes sure that something was written.
    EXPECT_FALSE(read_file(project + "/" + c.written).isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

// Nothing is set up besides the clock and the type. The project is checked before any dialog, so
// even type 5 shows the error and not its name dialog.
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

// Cancel in the name dialog ends the whole step: no save dialog follows, and the project folder
// holds just the input file it had.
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

// The edit goes all the way round: 77 is read from the file into the field, changed to 78 there,
// and found in the file after OK. The input has only this one element, so the editor has to cope
// with the others being absent.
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

// Range leaves out its upper end, so this runs types 1 to 6.
INSTANTIATE_TEST_SUITE_P(Registry, Communication_Step, ::testing::Range(1, 7));

// The parameter window has to know the project's M-Bus network, not only its own file: the byte
// count it fills in is worked out from M_Bus.xml.
TEST_F(Registry_Test, CommunicationStepCountsTheProjectsNetwork) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"n\" Node_State=\"1\" "
                                  "Ident_Num=\"1\"/></M-Bus_Network>");
    start(5);
    main().Btn_Prm_Gen->click();
    project::TFParGen& editor = *windows->FParGen;
    editor.CB_Auto_Calc_Bytes->click();
    // 5 is the count for the network written above, one node without variables.
    EXPECT_EQ(editor.E_NB_OUT_PROFINET->text(), QStringLiteral("5"));
    // Queued ahead of Cancel, so that a question raised during the click finds its answer. The
    // file that is still missing at the end shows that the calculated value was not saved.
    boxes.answer(platform::Box_Answer::Yes);
    editor.Btn_Cancel->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/P/ParGen.xml")));
}

// ---- M-Bus network ------------------------------------------------------------------

class Network_Step : public Registry_Test, public ::testing::WithParamInterface<int> {};

// Takes one node with one variable through reading, adding a second node and saving, for each
// device type.
TEST_P(Network_Step, EditsTheNetworkOfTheOpenProject) {
    make_project("P");
    write_settings("P", false, false);
    write("PROJECTS/P/M_Bus.xml",
          "<M-Bus_Network><Nodo Descrizione=\"Boiler\" ID_Primary=\"7\" Node_State=\"1\">"
          "<Variabile Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/></Nodo>"
          "</M-Bus_Network>");
    start(GetParam());
    main().Btn_MBus->click();
    project::TFMeter_Bus& editor = *windows->FMeter_Bus;
    ASSERT_TRUE(editor.isVisible());
    // An ASSERT, since child(0) is nullptr when the tree is empty and is used straight away below.
    ASSERT_EQ(editor.NODE_ORIG->childCount(), 1);
    // The tree joins attributes into its captions: ID_Primary 7 and Descrizione Boiler give \"ID 7
    // - Boiler\", and the variable beneath it gets VAR before its Desc.
    EXPECT_EQ(editor.NODE_ORIG->child(0)->text(0), QStringLiteral("ID 7 - Boiler"));
    EXPECT_EQ(editor.NODE_ORIG->child(0)->child(0)->text(0), QStringLiteral("VAR - Energy"));
    // The node is selected and the new description typed before Add is clicked, in the order a
    // user would do it.
    editor.NODE_ORIG->child(0)->setSelected(true);
    editor.E_New_Node_Desc->setText("Boiler 2");
    editor.btn_Add_Node->click();
    editor.Btn_OK->click();
    EXPECT_FALSE(editor.isVisible());
    // Read only after OK, which writes the file. The new node has to be there, and the variable
    // from the original file must not have been lost.
    const QByteArray written = read_file(path("PROJECTS/P/M_Bus.xml"));
    EXPECT_TRUE(written.contains("Descrizione=\"Boiler 2\"")) << written.constData();
    EXPECT_TRUE(written.contains("Desc=\"Energy\"")) << written.constData();
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Network_Step, ::testing::Range(1, 7));

// ---- New and open -------------------------------------------------------------------

TEST_F(Registry_Test, NewProjectBecomesTheOpenProject) {
    // No settings and no projects exist yet, as at the first start in an empty program folder.
    start(3);
    main().Btn_New->click();
    shell::TFNew_Project& dialog = *windows->FNew_Project;
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());

    // Taken as a path from the PROJECTS folder, this would lead to \"outside\" in the program
    // folder, which is the place checked below. The dialog refuses the name and stays open, so the
    // user can correct it.
    dialog.E_New_Proj->setText("../outside");
    dialog.Btn_OK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Name project is not valid"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("outside")));

    // The same dialog takes a second try; a blank inside the name is allowed.
    dialog.E_New_Proj->setText("Boiler Room");
    dialog.Btn_OK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFileInfo(path("PROJECTS/Boiler Room/bin")).isDir());
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Boiler Room"));
    // The paths in the shared state have to move to the new project as well, since the other steps
    // take their files from there.
    EXPECT_EQ(state->File_MBus, path("PROJECTS/Boiler Room/M_Bus.xml"));

    // Closing the main window writes the settings, so the file is read only after this.
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Boiler Room</projectname>"));
}

TEST_F(Registry_Test, ProjectWithTwoDotsInItsNameIsOpenAgainAtTheNextStart) {
    // Two dots in the middle of a name are no step to a parent folder, unlike \"../outside\"
    // above, so both the dialog and the next start have to accept them.
    start(3);
    main().Btn_New->click();
    windows->FNew_Project->E_New_Proj->setText("Plant v1..2");
    windows->FNew_Project->Btn_OK->click();
    ASSERT_FALSE(windows->FNew_Project->isVisible());
    main().close();

    // The windows go first because they work on the state; destroying the state before them would
    // leave them with a dangling reference. start() then makes both anew.
    windows.reset();
    state.reset();
    // The second start has only Kombra.xml, written by the close above, from which to learn the
    // project. The labels and paths below thus prove that the name survived being saved and read.
    start(3);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(main().L_Name_Conf->text(),
              QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Plant v1..2"));
    EXPECT_EQ(state->File_ParGen, path("PROJECTS/Plant v1..2/ParGen.xml"));
    // A second close has to write the same name back, so the project is not lost one start later
    // either.
    main().close();
    EXPECT_TRUE(read_file(path("Kombra.xml")).contains("<projectname>Plant v1..2</projectname>"));
}

// The typed name is dropped with the dialog: no folder appears, and the project opened at the
// start stays open in both the state and the label.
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
    // Row 1 is Beta only if the list is sorted without regard to case: alpha, Beta, gamma. In
    // plain byte order the capital would come first, and row 1 would be alpha.
    dialog.ListBox1->setCurrentRow(1);
    dialog.Btn_OK->click();
    EXPECT_EQ(state->Name_Project, QStringLiteral("Beta"));
    EXPECT_EQ(state->Path_Project, path("PROJECTS/Beta"));
    // One of the file paths stands for the others here; it has to follow the newly opened project.
    EXPECT_EQ(state->File_PDO, path("PROJECTS/Beta/PDO_CANopen.xml"));
    EXPECT_EQ(main().L_Name_Conf_L2->text(), QStringLiteral("Beta"));
}

TEST_F(Registry_Test, OpenWithAnEmptyListLeavesNoProjectOpen) {
    make_project("P");
    write_settings("P", false, false);
    start(3);
    // Removed after start(), so that P is open at first and the Open dialog then finds no folder
    // to list.
    QDir(path("PROJECTS/P")).removeRecursively();
    main().Btn_Open->click();
    EXPECT_EQ(windows->FOpenConf->ListBox1->count(), 0);
    // OK with nothing to choose closes the old project and leaves none open, so the labels go back
    // to the texts for that.
    windows->FOpenConf->Btn_OK->click();
    EXPECT_TRUE(state->Path_Project.isEmpty());
    EXPECT_TRUE(state->Name_Project.isEmpty());
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(main().L_Name_Conf_L2->text(),
              QStringLiteral("Use Step1 to open or create new configuration"));
    // A step that needs a project has to notice the change as well, and refuses with the usual
    // error.
    main().Btn_Prm_Gen->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error! Project not Valid"));
}

// The folder disappears between the choice in the list and OK. The dialog has to check again on OK
// and, if that fails, leave the project that was open before as it is.
TEST_F(Registry_Test, OpenOfAFolderDeletedMeanwhileOpensNothingAndSaysSo) {
    make_project("Kept");
    make_project("Doomed");
    write_settings("Kept", false, false);
    start(3);
    main().Btn_Open->click();
    shell::TFOpenConf& dialog = *windows->FOpenConf;
    dialog.ListBox1->setCurrentRow(0);
    // Confirms that row 0 is the folder about to be deleted; Doomed sorts before Kept.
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
    // Without settings the update timer is off, which gives the later checks a known starting
    // point.
    EXPECT_FALSE(main().Timer_Update->isActive());
    // Sets one check box by its object name. The lambda returns nothing, as ASSERT_NE requires,
    // and a failure there leaves only the lambda.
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
    // The timer runs once both the connection and the update option are on; its interval of 60000
    // ms is one minute.
    EXPECT_TRUE(main().Timer_Update->isActive());
    EXPECT_EQ(main().Timer_Update->interval(), 60000);
    QByteArray settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<enable_internet>1</enable_internet>"));
    EXPECT_TRUE(settings.contains("<enable_update>1</enable_update>"));

    // Only the connection is switched off this time. The update option stays ticked, and the timer
    // has to stop all the same.
    main().Btn_Opz->click();
    tick("CB_En_Con", false);
    windows->FSoftOptions->findChild<QPushButton*>("Btn_OK")->click();
    EXPECT_FALSE(main().Timer_Update->isActive());
    // Read again, since the bytes held so far are from the first OK.
    settings = read_file(path("Kombra.xml"));
    EXPECT_TRUE(settings.contains("<enable_internet>0</enable_internet>"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Registry_Test, OptionsCancelWritesNothing) {
    start(3);
    main().Btn_Opz->click();
    windows->FSoftOptions->findChild<QPushButton*>("Btn_Cancel")->click();
    // No settings file existed before, so this also shows that neither start() nor opening the
    // options creates one.
    EXPECT_FALSE(QFileInfo::exists(path("Kombra.xml")));
    EXPECT_FALSE(main().Timer_Update->isActive());
}

// ---- Language -----------------------------------------------------------------------

TEST_F(Registry_Test, ALanguagePickedInTheOptionsRefreshesEveryWindowInOrder) {
    start(3);
    // The order in which a change of language reaches the windows. It is not the order of making:
    // the main window comes first and the update dialog second, and the about window is not in the
    // list.
    std::vector<shell::Lang_Window*> order = windows->Lang_Windows();
    const std::vector<shell::Lang_Window*> expected_order = {windows->FKombraeFirmWare,
                                                             windows->FBoot,
                                                             windows->FNew_Project,
                                                             windows->FOpenConf,
                                                             windows->FSoftOptions,
                                                             windows->FParGen,
                                                             windows->FMeter_Bus,
                                                             windows->FNewIDNode,
                                                             windows->FScanDecode,
                                                             windows->FInsertKeyWireless,
                                                             windows->FModbusStartAdd_SD,
                                                             windows->FScanModbusStart,
                                                             windows->FSet_PDO_Access,
                                                             windows->FSet_SDO_Client_Access,
                                                             windows->FSet_SDO_Server_Access,
                                                             windows->FProfinetFileName};
    EXPECT_EQ(order, expected_order);

    // Written after start(), so the windows begin without these texts. The literal is split after
    // \\x96 because a hex escape takes in all hex digits that follow, and the two f of \"ffnen\"
    // would be read as part of it. After \\xBC comes an s, so no split is needed there.
    write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\nSTR15 = Neu\nSTR9 = Keines\n"
                                  "STR100 = Neue Konfiguration\nSTR200 = \xC3\x96"
                                  "ffnen\nSTR400 = Kommunikation\nSTR1809 = Sende-PDO\n"
                                  "STR1811 = COB-ID\n"
                                  "STR500 = M-Bus-Netz\nSTR1100 = Neue Knotenadresse\n"
                                  "STR700 = Suchen\nSTR900 = Schl\xC3\xBCssel\n"
                                  "STR1000 = Startadresse\nSTR800 = Startregister\n"
                                  "STR1500 = GSDML-Dateiname\n");
    // Opened only once the language file exists, so that its language page can list it.
    main().Btn_Opz->click();
    // The only language file is the first of the options window's language page.
    boxes.answer(platform::Box_Answer::Yes);
    auto* first_language = windows->FSoftOptions->findChild<QLabel*>(QStringLiteral("L_L1"));
    ASSERT_NE(first_language, nullptr);
    // The click below goes to this label whatever it shows, so its text is checked first.
    ASSERT_EQ(first_language->text(), QStringLiteral("Deutsch"));
    // A QLabel has no click() of its own, so real mouse events are sent to it.
    QTest::mouseClick(first_language, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Confirm);

    EXPECT_EQ(main().L_Begin->text(), QStringLiteral("Anfang"));
    EXPECT_EQ(main().Btn_New->text(), QStringLiteral("Neu"));
    EXPECT_EQ(windows->FNew_Project->windowTitle(), QStringLiteral("Neue Konfiguration"));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("\u00D6ffnen"));
    EXPECT_EQ(windows->FParGen->windowTitle(), QStringLiteral("Kommunikation"));
    EXPECT_EQ(windows->FMeter_Bus->windowTitle(), QStringLiteral("M-Bus-Netz"));
    EXPECT_EQ(windows->FNewIDNode->windowTitle(), QStringLiteral("Neue Knotenadresse"));
    // Texts inside a window have to change as well as titles: here a tab caption, and below it a
    // heading in the table.
    EXPECT_EQ(windows->FSet_PDO_Access->PageControl1->tabText(1), QStringLiteral("Sende-PDO"));
    EXPECT_EQ(windows->FSet_PDO_Access->sga->cell(1, 0), QStringLiteral("COB-ID"));
    EXPECT_EQ(windows->FScanDecode->windowTitle(), QStringLiteral("Suchen"));
    EXPECT_EQ(windows->FInsertKeyWireless->L_InsKey->text(), QStringLiteral("Schl\u00FCssel"));
    EXPECT_EQ(windows->FModbusStartAdd_SD->windowTitle(), QStringLiteral("Startadresse"));
    EXPECT_EQ(windows->FScanModbusStart->windowTitle(), QStringLiteral("Startregister"));
    EXPECT_EQ(windows->FProfinetFileName->windowTitle(), QStringLiteral("GSDML-Dateiname"));
    // The project labels follow the change of language too.
    EXPECT_EQ(main().L_Name_Conf->text(), QStringLiteral("Keines"));
    windows->FSoftOptions->reject();
}

} // namespace
