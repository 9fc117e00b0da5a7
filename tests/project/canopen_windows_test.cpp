/*
 * Drives the three access-table editors through their real buttons, keys and double clicks, and
 * checks grids, message boxes and the files on disk. A shared fixture gives each test its own
 * project folder, a program state and message boxes that answer from a script. A test usually
 * writes a file, shows an editor on it, scripts the answers, clicks, then collects the boxes
 * shown. Answers have to be scripted before the click that asks for them, and an answer left over
 * fails the test at its end.
 */
#include "project/canopen_windows.h"

#include "platform/data_grid.h"
#include "shell/prepared_state.h"
#include "support/files.h"
#include "support/gui_events.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

using platform::Box_Answer;
using platform::Data_Grid;
using project::Access_Table_Editor;
using test_support::Box_Kind;
using test_support::press_key;
using test_support::read_file;
using test_support::write_file;

// The values double as indexes into the fixture's array of editors: PDO 0, SDO_Client 1,
// SDO_Server 2. A further kind needs a larger array there.
enum class Kind { PDO, SDO_Client, SDO_Server };

// The result also becomes part of GoogleTest's test names, so it may hold just letters, digits and
// underscores and has to differ from kind to kind.
const char* kind_name(Kind kind) {
    switch (kind) {
    case Kind::PDO:
        return "PDO";
    case Kind::SDO_Client:
        return "SDO_Client";
    case Kind::SDO_Server:
        return "SDO_Server";
    }
    // Reached just for a value outside the enumeration; it gives every path a return value.
    return "";
}

// A row element of an access file with the given attributes.
QByteArray row(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    QByteArray out = "<row";
    // Values go in unescaped and in the given order, so a text with a quote, an ampersand or a
    // less-than sign would spoil the XML.
    for (const auto& [name, value] : attributes)
        out += QByteArray(" ") + name + "=\"" + value + "\"";
    return out + "/>";
}

// Builds a row with at most its first address byte filled, which makes Dimension 1 the largest
// that can pass the check. The transmit flag picks the attributes of the table: Send_Time and
// On_Change, or TimeOut. For a receive row on_change is ignored.
QByteArray pdo_row(const char* cob_id, const char* dimension, const char* b1, const char* time,
                   const char* mnemonic, bool transmit, const char* on_change = "") {
    QByteArray out = "<row COB-ID=\"" + QByteArray(cob_id) + "\" Dimension=\"" + dimension +
                     "\" Address_B1=\"" + b1 + "\"";
    // Address_B2 to Address_B8 are written empty rather than left out, because a row that lacks an
    // attribute makes the whole file count as unreadable.
    for (int b = 2; b <= 8; ++b)
        out += " Address_B" + QByteArray::number(b) + "=\"\"";
    if (transmit)
        out += " Send_Time=\"" + QByteArray(time) + "\" On_Change=\"" + on_change + "\"";
    else
        out += " TimeOut=\"" + QByteArray(time) + "\"";
    return out + " Mnemonic=\"" + mnemonic + "\"/>";
}

// Fixture for all editor tests. It makes each editor on first use and keeps it until the end of
// the test, so a second show of the same kind meets the same window with whatever it still holds.
class Access_Editor : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder.
        ASSERT_TRUE(dir.isValid());
        state.Path_Project = dir.path();
        shell::Set_Files(state);
    }
    void TearDown() override {
        // The windows go first, while the state and the boxes they were given still exist.
        for (auto& made : editors)
            made.reset();
        // Catches a question that was expected but not asked: its scripted answer would still be
        // waiting here.
        EXPECT_TRUE(boxes.all_answers_used());
    }

    Access_Table_Editor& editor(Kind kind) {
        // A reference to the slot, not a copy, so that the editor made below stays in the array.
        auto& made = editors[static_cast<std::size_t>(kind)];
        if (!made) {
            switch (kind) {
            case Kind::PDO:
                made = std::make_unique<project::TFSet_PDO_Access>(state, boxes);
                break;
            case Kind::SDO_Client:
                made = std::make_unique<project::TFSet_SDO_Client_Access>(state, boxes);
                break;
            case Kind::SDO_Server:
                made = std::make_unique<project::TFSet_SDO_Server_Access>(state, boxes);
                break;
            }
        }
        return *made;
    }
    // Reads the path at the time of the call, so a test that changes a path in the state before
    // show gets the changed one.
    QString file_of(Kind kind) const {
        switch (kind) {
        case Kind::PDO:
            return state.File_PDO;
        case Kind::SDO_Client:
            return state.File_SDO_Client;
        case Kind::SDO_Server:
            return state.File_SDO_Server;
        }
        return {};
    }
    // Shows the editor of its file, as the main window's step does.
    Access_Table_Editor& show(Kind kind) {
        Access_Table_Editor& e = editor(kind);
        // Returns with the window open, which lets the test go on to click in it.
        e.Edit_File(file_of(kind));
        // EXPECT rather than ASSERT, since a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_TRUE(e.isVisible());
        return e;
    }

    // The data cells of one row, without the row number in column 0. A transmit grid has 14
    // columns and so gives 13 texts; row 0 would give the titles.
    static QStringList cells(const Data_Grid& g, int r) {
        QStringList out;
        for (int c = 1; c < g.ColCount(); ++c)
            out << g.cell(c, r);
        return out;
    }
    // Writes from column 1 on and leaves columns past the end of the list as they are: eleven
    // texts in a transmit row do not touch On Change and Mnemonic.
    static void fill(Data_Grid& g, int r, const QStringList& texts) {
        for (int c = 1; c <= texts.size(); ++c)
            g.set_cell(c, r, texts[c - 1]);
    }
    // Boxes shown since the last call, as kind and text.
    std::vector<std::pair<Box_Kind, QString>> take_boxes() {
        std::vector<std::pair<Box_Kind, QString>> out;
        for (const auto& box : boxes.shown())
            out.emplace_back(box.kind, box.text);
        // Cleared after copying, so that the next call reports just what was shown in between.
        boxes.clear();
        return out;
    }

    // The order of these members matters. The folder comes first because the state is built from
    // its path, and the editors come last, so they are destroyed before what they refer to.
    QTemporaryDir dir;
    shell::Program_State state = shell_test::prepared_state(6, dir.path());
    test_support::Scripted_Message_Boxes boxes;
    // Indexed by Kind; a slot stays null until editor() is called for it.
    std::array<std::unique_ptr<Access_Table_Editor>, 3> editors;
};

using Boxes = std::vector<std::pair<Box_Kind, QString>>;

// ---- Form ---------------------------------------------------------------------------

struct Form_Case {
    // Selects the editor class and its file; the remaining fields are what that window has to
    // show.
    Kind kind;
    const char* caption;
    int shown; // index of the shown page
    const char* shown_tab;
    const char* hidden_tab;
    // Without the title row, so the grid's own RowCount is one more.
    int data_rows;
    QStringList headers; // of the shown grid, from column 0
    // Starts at column 1, so it is one entry shorter than headers.
    std::vector<int> widths;
    int check_box_column; // 0: none
    const char* first_hint;
};

// GoogleTest finds this by argument type and uses it to name the case in a failure; otherwise it
// would print the bytes of the struct.
void PrintTo(const Form_Case& c, std::ostream* os) {
    *os << kind_name(c.kind);
}

// clang-format off
const Form_Case form_cases[] = {
    {Kind::PDO, "Set PDO Access", 1, "Transmit PDO", "Receive PDO", 30,
     {"N", "CobID", "Dimension", "Add B1", "Add B2", "Add B3", "Add B4", "Add B5", "Add B6",
      "Add B7", "Add B8", "Send Time", "On Change", "Mnemonic"},
     {65, 65, 45, 45, 45, 45, 45, 45, 45, 45, 65, 68, 105}, 12,
     "Insert the CobID of PDO message"},
    {Kind::SDO_Client, "Set SDO Client Access", 1, "SDO Write", "SDO Read", 256,
     {"N\u00B0", "ID Device", "Index", "SubIndex", "N Byte", "Poll Time", "On Change",
      "Add Byte1", "Add Byte2", "Add Byte3", "Add Byte4", "Mnemonic"},
     {60, 55, 60, 45, 60, 68, 70, 70, 70, 70, 95}, 6,
     "Insert the CANopen ID Device of SDO Client Request"},
    {Kind::SDO_Server, "Set SDO Server Access", 0, "SDO in Read", "SDO in Write", 500,
     {"N", "Index", "SubIndex", "N Byte", "Add Byte1", "Add Byte2", "Add Byte3", "Add Byte4",
      "Mnemonic"},
     {65, 61, 55, 80, 80, 80, 80, 225}, 0,
     "Insert the Index of SDO"},
};
// clang-format on

class Editor_Form : public Access_Editor, public ::testing::WithParamInterface<Form_Case> {};

// Checks a freshly opened window with no file on disk, so everything seen comes from the form and
// the table layout: texts, sizes, tabs, titles, widths and buttons.
TEST_P(Editor_Form, ShowsOneTableWithItsColumnsAndTexts) {
    const Form_Case& c = GetParam();
    Access_Table_Editor& e = show(c.kind);
    EXPECT_EQ(e.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(e.L_SW_Desc->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(e.L_SW_Code->text(), QStringLiteral("SW58113"));
    EXPECT_EQ(e.size(), QSize(798, 337));

    // There are two pages, numbered 0 and 1, so the other one is 1 minus the shown one.
    const int hidden = 1 - c.shown;
    EXPECT_EQ(e.PageControl1->currentIndex(), c.shown);
    EXPECT_TRUE(e.PageControl1->isTabVisible(c.shown));
    EXPECT_FALSE(e.PageControl1->isTabVisible(hidden));
    EXPECT_EQ(e.PageControl1->tabText(c.shown), QString::fromUtf8(c.shown_tab));
    EXPECT_EQ(e.PageControl1->tabText(hidden), QString::fromUtf8(c.hidden_tab));

    Data_Grid& g = e.active_grid();
    EXPECT_EQ(&g, c.shown == 0 ? e.sga : e.sgb);
    EXPECT_EQ(g.RowCount(), c.data_rows + 1);
    // The page out of sight has the same number of rows: both PDO grids have 30 data rows and a
    // title row, 31 in all.
    EXPECT_EQ((c.shown == 0 ? e.sgb : e.sga)->RowCount(), c.data_rows + 1);
    QStringList headers;
    std::vector<int> widths;
    for (int col = 0; col < g.ColCount(); ++col) {
        headers << g.cell(col, 0);
        // Column 0 holds the row numbers, and the expected widths leave it out.
        if (col > 0)
            widths.push_back(g.column_width(col));
        // The test for col > 0 is needed for the SDO server: its check_box_column is 0 for none,
        // which would otherwise match column 0.
        EXPECT_EQ(g.is_check_box_column(col), col > 0 && col == c.check_box_column) << col;
    }
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(widths, c.widths);
    // Row numbers start at 1 and run to the last data row.
    EXPECT_EQ(g.cell(0, 1), "1");
    EXPECT_EQ(g.cell(0, c.data_rows), QString::number(c.data_rows));

    // The title of column 1 shows the first entry of the grid's hint list.
    EXPECT_EQ(g.table()->horizontalHeaderItem(0)->toolTip(), QString::fromUtf8(c.first_hint));
    // One more title is tried, so that a hint set on the first column alone would not pass.
    EXPECT_EQ(g.table()->horizontalHeaderItem(1)->toolTip().isEmpty(), false);

    QStringList captions;
    // Starts left of any valid position. Each button then has to lie to the right of the one
    // before, so the list below is also the order on screen.
    int last_x = -1;
    for (const char* name :
         {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"}) {
        // Found by object name, which ties the names in this list to the ones set in the form.
        auto* b = e.findChild<QPushButton*>(QLatin1String(name));
        // Ends the test here, as the lines below use the pointer.
        ASSERT_NE(b, nullptr) << name;
        captions << b->text();
        EXPECT_EQ(b->size(), QSize(110, 28)) << name;
        EXPECT_GT(b->x(), last_x) << name;
        last_x = b->x();
    }
    EXPECT_EQ(captions,
              (QStringList{"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"}));
}

INSTANTIATE_TEST_SUITE_P(Access_Editor, Editor_Form, ::testing::ValuesIn(form_cases),
                         [](const auto& info) { return std::string(kind_name(info.param.kind)); });

// Cob ID and Dimension share one colour, the eight address columns another, and Send Time and On
// Change a third; Mnemonic stays white. Of the address columns the first and the last, 3 and 10,
// stand for the rest.
TEST_F(Access_Editor, ColumnsAreColouredByTheirRole) {
    Access_Table_Editor& e = show(Kind::PDO);
    const QColor identifier(224, 250, 254), address(252, 214, 244), timing(168, 255, 168);
    // clang-format off
    const std::vector<std::pair<int, QColor>> transmit = {
        {1, identifier}, {2, identifier}, {3, address}, {10, address},
        {11, timing}, {12, timing}, {13, QColor(Qt::white)}};
    // clang-format on
    for (const auto& [col, colour] : transmit) {
        // The inner table has neither the title row nor the number column among its items, so its
        // rows 0 and 29 are data rows 1 and 30, and grid column 3 is its column 2.
        for (int r : {0, 29})
            EXPECT_EQ(e.sgb->table()->item(r, col - 1)->background().color(), colour) << col;
    }
}

// The lists are filled when the editor is made, so no show is needed. They count from 0: entry 11
// belongs to grid column 12, On Change.
TEST_F(Access_Editor, HintListsHoldOneTextPerColumnAndFollowTheLanguage) {
    auto& pdo = static_cast<project::TFSet_PDO_Access&>(editor(Kind::PDO));
    EXPECT_EQ(pdo.Hint_Rece.size(), 12);
    EXPECT_EQ(pdo.Hint_Tran.size(), 13);
    EXPECT_EQ(pdo.Hint_Tran[11],
              QStringLiteral("Enable/Disable the send of Transmit PDO if a byte change value"));
    // The two entries changed here are the ones behind the On Change hint and the title of the
    // transmit tab, as the checks after Set_Lang show.
    state.Lang.Lang_List[1866] = QStringLiteral("Senden bei \u00C4nderung");
    state.Lang.Lang_List[1809] = QStringLiteral("Sende-PDO");
    pdo.Set_Lang();
    EXPECT_EQ(pdo.Hint_Tran[11], QStringLiteral("Senden bei \u00C4nderung"));
    // Still 13: Set_Lang has to refill the list. Adding to the old one would give 26 entries and
    // leave the old texts in front.
    EXPECT_EQ(pdo.Hint_Tran.size(), 13);
    EXPECT_EQ(pdo.sgb->table()->horizontalHeaderItem(11)->toolTip(), pdo.Hint_Tran[11]);
    EXPECT_EQ(pdo.PageControl1->tabText(1), QStringLiteral("Sende-PDO"));
}

// ---- Reading, OK and Cancel -----------------------------------------------------------

TEST_F(Access_Editor, ShowReadsBothTablesAndCancelDropsTheEdits) {
    // The leading blank of " 0x201", the trailing one of "out " and the form "$10" are there on
    // purpose: cells have to show the file's text unchanged, without trimming or converting
    // numbers.
    const QByteArray file =
        "<DeviceNet_Master_to_PDO><Receive_PDO>" + pdo_row("0x181", "1", "7", "0", "in", false) +
        "</Receive_PDO><Transmit_PDO>" + pdo_row(" 0x201", "1", "$10", "100", "out ", true, "Y") +
        pdo_row("0x202", "1", "11", "0", "", true) + "</Transmit_PDO></DeviceNet_Master_to_PDO>";
    ASSERT_TRUE(write_file(state.File_PDO, file));
    Access_Table_Editor& e = show(Kind::PDO);
    EXPECT_EQ(cells(*e.sga, 1),
              (QStringList{"0x181", "1", "7", "", "", "", "", "", "", "", "0", "in"}));
    // The file has one receive row, so row 2 and its twelve cells are empty.
    EXPECT_EQ(cells(*e.sga, 2), QStringList(12, QString()));
    EXPECT_EQ(cells(*e.sgb, 1),
              (QStringList{" 0x201", "1", "$10", "", "", "", "", "", "", "", "100", "Y", "out "}));
    EXPECT_EQ(cells(*e.sgb, 2),
              (QStringList{"0x202", "1", "11", "", "", "", "", "", "", "", "0", "", ""}));
    EXPECT_EQ(cells(*e.sgb, 3), QStringList(13, QString()));

    // One edit changes a row that came from the file, the other fills a row that was empty.
    // Reading again has to undo both.
    e.sgb->set_cell(1, 1, "0x7FF");
    e.sgb->set_cell(1, 3, "0x300");
    e.Btn_Cancel->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Rejected);
    // Compared byte for byte, so even a rewrite with the same meaning would fail.
    EXPECT_EQ(read_file(state.File_PDO), file);

    // This is the same window object, so e stays valid and the cells below show that Edit_File
    // reads the file again.
    show(Kind::PDO);
    EXPECT_EQ(e.sgb->cell(1, 1), " 0x201");
    EXPECT_EQ(e.sgb->cell(1, 3), "");
    EXPECT_TRUE(take_boxes().empty());
}

TEST_F(Access_Editor, OkWritesTheFileWholeAndCloses) {
    Access_Table_Editor& e = show(Kind::SDO_Client);
    EXPECT_EQ(cells(*e.sgb, 1), QStringList(11, QString())) << "no file: empty tables";
    // NByte is 2, so just the first two address bytes are checked and the "x" in the third passes.
    // It is still written to the file, as are "$32" and the empty On Change.
    fill(*e.sgb, 1, {"5", "0x6000", "1", "2", "$32", "", "10", "11", "x", "", "Pump"});
    // A blank before 127 and a decimal 4096 beside the 0x6000 above are accepted and written as
    // typed.
    fill(*e.sgb, 2, {" 127", "4096", "0", "1", "0", "Y", "0", "", "", "", ""});
    e.Btn_OK->click();
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // The table has room for 256 rows, but the 254 empty ones leave no trace. The read table
    // without rows becomes an empty element, and a version comment closes the file.
    EXPECT_EQ(read_file(state.File_SDO_Client),
              QByteArray("<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write>"
                         "<row Device_ID=\"5\" Index=\"0x6000\" SubIndex=\"1\" NByte=\"2\""
                         " Poll_Time=\"$32\" On_Change=\"\" Address_B1=\"10\" Address_B2=\"11\""
                         " Address_B3=\"x\" Address_B4=\"\" Mnemonic=\"Pump\"/>"
                         "<row Device_ID=\" 127\" Index=\"4096\" SubIndex=\"0\" NByte=\"1\""
                         " Poll_Time=\"0\" On_Change=\"Y\" Address_B1=\"0\" Address_B2=\"\""
                         " Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>"
                         "</SDO_Write></DeviceNet_Master_to_SDO_CANopen>"
                         "<!--SW_VERSION = 2.002-->"));
}

TEST_F(Access_Editor, OkWithABadShownRowSaysWhyAndWritesNothing) {
    Access_Table_Editor& e = show(Kind::PDO);
    // A good row with eight address bytes, 0 to 7, so the check has to get past it before it meets
    // the bad one. Mnemonic and On Change may stay empty.
    fill(*e.sgb, 1, {"0x201", "8", "0", "1", "2", "3", "4", "5", "6", "7", "0"});
    // Bad as well: 6000 is one above the highest address. The single box expected below, for row
    // 2, shows that the check stops at the first bad row.
    fill(*e.sgb, 3, {"0x203", "3", "0", "6000", "1", "", "", "", "", "", "0"});
    e.sgb->set_cell(1, 2, "0x202");
    e.sgb->set_cell(2, 2, "3");
    e.sgb->set_cell(3, 2, "0");
    e.sgb->set_cell(4, 2, "1");
    e.sgb->set_cell(5, 2, "x"); // the third address byte of a three-byte PDO
    e.sgb->set_cell(11, 2, "0");
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(),
              (Boxes{{Box_Kind::Error,
                      "Error row 2!! [Transmit PDO] Address Byte3 must be between 0 and 5999"}}));
    EXPECT_TRUE(e.isVisible());
    // There was no file before, and a refused OK must not leave one.
    EXPECT_FALSE(QFileInfo::exists(state.File_PDO));
    EXPECT_EQ(e.sgb->current_row(), 2);
    // The cursor marks the failing cell: the address bytes begin at column 3, so the third is
    // column 5.
    EXPECT_EQ(e.sgb->current_col(), 5);
    EXPECT_FALSE(e.PageControl1->isTabVisible(0)) << "the hidden page stays hidden";
}

TEST_F(Access_Editor, FileThatCannotBeWrittenIsReportedAndTheWindowStaysOpen) {
    // A folder that does not exist makes the write fail. The path is changed before the show,
    // because show hands it to Edit_File.
    state.File_SDO_Server = dir.filePath("missing folder/SDO_Server_CANopen.xml");
    Access_Table_Editor& e = show(Kind::SDO_Server);
    fill(*e.sga, 1, {"0x2000", "0", "1", "0", "", "", "", ""});
    e.Btn_OK->click();
    const Boxes shown = take_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, Box_Kind::Error);
    // Just the start is compared; the rest gives the reason, whose wording is not pinned down
    // here.
    EXPECT_TRUE(shown[0].second.startsWith("File " + state.File_SDO_Server))
        << shown[0].second.toStdString();
    EXPECT_TRUE(e.isVisible());
    // What was typed is still there, so the user can press OK again once the cause is gone.
    EXPECT_EQ(e.sga->cell(1, 1), "0x2000");
    EXPECT_FALSE(QFileInfo::exists(state.File_SDO_Server));
}

// A file whose one fault lies in the table that is out of sight, with the message it gives and a
// value that cures it.
struct Hidden_Case {
    Kind kind;
    QByteArray file;
    const char* message;
    // The table is the page index, 0 or 1; row and column are grid positions counted from 1. The
    // SDO_Client case 0, 2, 5 is Poll Time in the second row of the read table.
    int table, row, column;
    const char* mended;  // typed into the failing cell
    const char* written; // what the file then holds
};

void PrintTo(const Hidden_Case& c, std::ostream* os) {
    *os << kind_name(c.kind);
}

// clang-format off
const Hidden_Case hidden_cases[] = {
    {Kind::PDO,
     "<DeviceNet_Master_to_PDO><Receive_PDO>" + pdo_row("0x181", "9", "0", "0", "", false) +
     "</Receive_PDO><Transmit_PDO/></DeviceNet_Master_to_PDO>",
     "Error row 1!! [Receive PDO] Dimension must be between 1 and 8", 0, 1, 2,
     "1", "Dimension=\"1\""},
    {Kind::SDO_Client,
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read>" +
     row({{"Device_ID", "1"}, {"Index", "0x1000"}, {"SubIndex", "0"}, {"NByte", "1"},
          {"Poll_Time", "1"}, {"Address_B1", "0"}, {"Address_B2", ""}, {"Address_B3", ""},
          {"Address_B4", ""}, {"Mnemonic", ""}}) +
     row({{"Device_ID", "2"}, {"Index", "0x1000"}, {"SubIndex", "0"}, {"NByte", "1"},
          {"Poll_Time", "0"}, {"Address_B1", "0"}, {"Address_B2", ""}, {"Address_B3", ""},
          {"Address_B4", ""}, {"Mnemonic", ""}}) +
     "</SDO_Read><SDO_Write/></DeviceNet_Master_to_SDO_CANopen>",
     "Error row 2!! [SDO Read] Poll Time must be between 1 and 100000000", 0, 2, 5,
     "100000000", "Poll_Time=\"100000000\""},
    {Kind::SDO_Server,
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write>" +
     row({{"Index", "0x701D"}, {"SubIndex", "0"}, {"NByte", "1"}, {"Address_B1", "0"},
          {"Address_B2", ""}, {"Address_B3", ""}, {"Address_B4", ""}, {"Mnemonic", ""}}) +
     "</SDO_Write></DeviceNet_Master_to_SDO_CANopen>",
     "Error row 1!! [SDO in Write] Index must be different from 0x7000 to 0x701D and from "
     "0x7050 to 0x706D", 1, 1, 1,
     "0x701E", "Index=\"0x701E\""},
};
// clang-format on

class Bad_Hidden_Row : public Access_Editor, public ::testing::WithParamInterface<Hidden_Case> {};

// A fault on a hidden page would otherwise block OK with no way to reach the cell. The cases sit
// on the limits: Poll Time 1 passes in the first row, 0 fails in the second and 100000000 mends
// it; Index 0x701D is the last value of a forbidden range and 0x701E the first after it.
TEST_P(Bad_Hidden_Row, ShowsItsPageAndRowSoItCanBeMended) {
    const Hidden_Case& c = GetParam();
    ASSERT_TRUE(write_file(file_of(c.kind), c.file));
    Access_Table_Editor& e = show(c.kind);
    // Makes sure the page starts out hidden, since the visibility check after OK would prove
    // nothing otherwise.
    ASSERT_FALSE(e.PageControl1->isTabVisible(c.table));

    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Error, QString::fromUtf8(c.message)}}));
    EXPECT_TRUE(e.isVisible());
    // The refused OK has left the file exactly as it was, fault included.
    EXPECT_EQ(read_file(file_of(c.kind)), c.file);
    EXPECT_TRUE(e.PageControl1->isTabVisible(c.table));
    EXPECT_EQ(e.PageControl1->currentIndex(), c.table);
    // Taken after the OK, because the active grid changes with the page that was brought up.
    Data_Grid& g = e.active_grid();
    EXPECT_EQ(&g, c.table == 0 ? e.sga : e.sgb);
    EXPECT_EQ(g.current_row(), c.row);
    EXPECT_EQ(g.current_col(), c.column);

    g.set_cell(c.column, c.row, QString::fromUtf8(c.mended));
    // One corrected cell is enough: the same window now passes the check, writes and closes
    // without a box.
    e.Btn_OK->click();
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(read_file(file_of(c.kind)).contains(c.written));

    // The next show keeps the page out of sight again.
    show(c.kind);
    // The page was brought up for mending that one time and is not left in view.
    EXPECT_FALSE(e.PageControl1->isTabVisible(c.table));
    EXPECT_NE(e.PageControl1->currentIndex(), c.table);
}

INSTANTIATE_TEST_SUITE_P(Access_Editor, Bad_Hidden_Row, ::testing::ValuesIn(hidden_cases),
                         [](const auto& info) { return std::string(kind_name(info.param.kind)); });

// A file the editor cannot take over, once because the XML breaks off and once because a row lacks
// most of its attributes.
struct Unreadable_Case {
    const char* name;
    QByteArray content;
    bool bad_exists; // a file of the name ".bad" is there already
    // The ending added to the file's name for the copy; it depends on which names are already
    // taken.
    const char* kept_as;
};

void PrintTo(const Unreadable_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Unreadable_Case unreadable_cases[] = {
    {"not_xml",           "<DeviceNet_Master_to_PDO><Receive_PDO>", false, ".bad"},
    {"attribute_missing", "<DeviceNet_Master_to_PDO><Receive_PDO><row COB-ID=\"1\"/>"
                          "</Receive_PDO><Transmit_PDO/></DeviceNet_Master_to_PDO>", true, ".bad1"},
};
// clang-format on

class Unreadable_File : public Access_Editor,
                        public ::testing::WithParamInterface<Unreadable_Case> {};

// Follows the whole path: the error on opening, OK answered with No, OK answered with Yes, and a
// normal OK after that. Nothing may be lost on the way, neither the unreadable content nor an
// older .bad file nor the rows typed meanwhile.
TEST_P(Unreadable_File, IsReplacedOnlyAfterAYesAndKept) {
    const Unreadable_Case& c = GetParam();
    ASSERT_TRUE(write_file(state.File_PDO, c.content));
    if (c.bad_exists) {
        // With .bad taken, the copy has to go to .bad1 and this one has to keep its content.
        ASSERT_TRUE(write_file(state.File_PDO + ".bad", "older"));
    }
    Access_Table_Editor& e = show(Kind::PDO);
    const Boxes shown = take_boxes();
    // Fatal, as the checks below read the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, Box_Kind::Error);
    EXPECT_TRUE(shown[0].second.startsWith("File " + state.File_PDO))
        << shown[0].second.toStdString();
    // The reason in the middle differs between the two cases, so the message is compared at its
    // start and its end.
    EXPECT_TRUE(shown[0].second.endsWith(
        "\n\nNone of its rows are shown. OK asks before it replaces the file, and keeps the old "
        "one beside it as a .bad file. To keep the file, make it readable for you or correct "
        "what is named above, and open this window again; Cancel leaves the file as it is."))
        << shown[0].second.toStdString();
    // Holds for the second case too: the COB-ID its row does have is not shown, as nothing is
    // taken over from a file that fails.
    EXPECT_EQ(cells(*e.sga, 1), QStringList(12, QString()));

    const QString question = "The file " + state.File_PDO +
                             " could not be read. Replace it with these tables? The old file is "
                             "kept beside it as a .bad file.";
    // Typed once and used for both clicks; the No below must not clear it.
    fill(*e.sgb, 1, {"0x201", "1", "0", "", "", "", "", "", "", "", "0", "", "new"});
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    boxes.answer(Box_Answer::No);
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Confirm, question}}));
    EXPECT_TRUE(e.isVisible());
    // After a No the unreadable file is untouched and the window is still open for another try.
    EXPECT_EQ(read_file(state.File_PDO), c.content);

    boxes.answer(Box_Answer::Yes);
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Confirm, question}}));
    EXPECT_FALSE(e.isVisible());
    // The old content has moved to the first free name: .bad in the first case, .bad1 in the
    // second.
    EXPECT_EQ(read_file(state.File_PDO + c.kept_as), c.content);
    EXPECT_TRUE(read_file(state.File_PDO).contains("Mnemonic=\"new\""));
    if (c.bad_exists) {
        EXPECT_EQ(read_file(state.File_PDO + ".bad"), QByteArray("older"));
    }

    // The file now reads, so the next OK replaces it without a question.
    show(Kind::PDO);
    // No answer is scripted, and the check for boxes below would report a question.
    e.Btn_OK->click();
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_FALSE(e.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Access_Editor, Unreadable_File, ::testing::ValuesIn(unreadable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Row buttons ----------------------------------------------------------------------

TEST_F(Access_Editor, CopyAndPasteWithinTheShownGrid) {
    Access_Table_Editor& e = show(Kind::PDO);
    // Thirteen texts, one for each data column of the transmit grid.
    const QStringList first{"0x201", "2", "0", "1", "", "", "", "", "", "", "50", "Y", "a"};
    fill(*e.sgb, 1, first);
    fill(*e.sgb, 2, {"0x202", "1", "9", "", "", "", "", "", "", "", "0", "N", "b"});
    // The cursor is in column 4, but copying takes the whole row, as the next check shows.
    e.sgb->set_current_cell(4, 1);
    e.Btn_CopyRow->click();
    // The buffer belongs to the program state, not to the window, so editors of other kinds see it
    // too.
    EXPECT_EQ(state.Copy_Row_Buffer, first);

    // Row 3 holds nothing but a ticked box: pasted without a question.
    e.sgb->set_cell(12, 3, "Y");
    // The column does not matter for pasting either: the row is replaced from column 1 on.
    e.sgb->set_current_cell(1, 3);
    e.Btn_PasteRow->click();
    EXPECT_EQ(cells(*e.sgb, 3), first);

    // Row 2 holds data: asked, and No keeps it.
    e.sgb->set_current_cell(2, 2);
    // The cursor stays on row 2 for both answers, so the second click asks the same question
    // again.
    boxes.answer(Box_Answer::No);
    e.Btn_PasteRow->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Confirm,
                                    "Do you really want to overwrite the data of this Row?"}}));
    EXPECT_EQ(e.sgb->cell(1, 2), "0x202");
    boxes.answer(Box_Answer::Yes);
    e.Btn_PasteRow->click();
    EXPECT_EQ(take_boxes().size(), 1u);
    EXPECT_EQ(cells(*e.sgb, 2), first);
    EXPECT_EQ(cells(*e.sga, 1), QStringList(12, QString())) << "the hidden grid is untouched";
}

// Two checks guard a paste. A flag in the window tells whether a row was copied since it was last
// shown, and the number of cells in the shared buffer has to equal that of the grid.
TEST_F(Access_Editor, PasteIsRefusedAfterEveryShowAndForARowOfOtherColumns) {
    Access_Table_Editor& client = show(Kind::SDO_Client);
    fill(*client.sgb, 1, {"5", "0x6000", "1", "2", "$32", "", "10", "11", "x", "", "Pump"});
    client.sgb->set_current_cell(1, 1);
    client.Btn_CopyRow->click();
    // Eleven cells have to be in the buffer here, or the size check further down would be tested
    // against something else.
    ASSERT_EQ(state.Copy_Row_Buffer.size(), 11);
    client.Btn_Cancel->click();

    auto& pdo = static_cast<project::TFSet_PDO_Access&>(show(Kind::PDO));
    // Partly filled, so that a paste that got through would be seen. No overwrite question appears
    // either: both refusals come before it.
    const QStringList target{"0x201", "", "", "", "", "", "", "", "", "", "", "", ""};
    fill(*pdo.sgb, 2, target);
    pdo.sgb->set_current_cell(1, 2);
    pdo.Btn_PasteRow->click();
    // The buffer still holds the client's row, yet this window has copied nothing since it was
    // shown.
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Error, "Error! Copy a Row before"}}));
    // Even with the flag left on, a row of eleven cells does not fit thirteen columns.
    pdo.Do_Copy_Transmit = true;
    pdo.Btn_PasteRow->click();
    EXPECT_EQ(take_boxes(),
              (Boxes{{Box_Kind::Error, "Error! The copied Row does not fit this table"}}));
    EXPECT_EQ(cells(*pdo.sgb, 2), target);

    // A copy in this window, then the window shown again: refused too.
    pdo.Btn_CopyRow->click();
    // The copy sets the flag again properly, this time with a row that would fit, so the refusal
    // after the next show comes from the flag alone.
    EXPECT_TRUE(pdo.Do_Copy_Transmit);
    pdo.Btn_Cancel->click();
    show(Kind::PDO);
    EXPECT_FALSE(pdo.Do_Copy_Transmit);
    pdo.sgb->set_current_cell(1, 3);
    pdo.Btn_PasteRow->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Error, "Error! Copy a Row before"}}));
    EXPECT_EQ(cells(*pdo.sgb, 3), QStringList(13, QString()));
}

// The PDO tables differ in columns, 12 and 13, and keep a flag each; the two SDO server tables
// share their columns, so one flag serves both and a row can go from one to the other.
TEST_F(Access_Editor, CopyFlagsPerGridOrOneForBoth) {
    // PDO: a copy in one grid clears the other grid's flag.
    auto& pdo = static_cast<project::TFSet_PDO_Access&>(show(Kind::PDO));
    // Show leaves the receive page out of sight, so the test brings it up itself. The row buttons
    // work on the grid of the current page.
    pdo.PageControl1->setTabVisible(0, true);
    pdo.PageControl1->setCurrentIndex(0);
    pdo.sga->set_current_cell(1, 1);
    pdo.Btn_CopyRow->click();
    EXPECT_TRUE(pdo.Do_Copy_Receive);
    pdo.PageControl1->setCurrentIndex(1);
    pdo.sgb->set_current_cell(1, 1);
    pdo.Btn_CopyRow->click();
    EXPECT_TRUE(pdo.Do_Copy_Transmit);
    // There is one buffer, and the second copy has overwritten the receive row in it.
    EXPECT_FALSE(pdo.Do_Copy_Receive);
    // Back on the receive page the paste is refused because its flag was cleared.
    pdo.PageControl1->setCurrentIndex(0);
    pdo.Btn_PasteRow->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Error, "Error! Copy a Row before"}}));

    // SDO server: one flag, and both grids have the same columns.
    auto& server = static_cast<project::TFSet_SDO_Server_Access&>(show(Kind::SDO_Server));
    const QStringList read{"0x2000", "0", "4", "0", "1", "2", "3", "Flow"};
    fill(*server.sga, 4, read);
    server.sga->set_current_cell(1, 4);
    server.Btn_CopyRow->click();
    EXPECT_TRUE(server.Do_Copy);
    // The target page is hidden as well until the test shows it; changing pages must not clear the
    // flag.
    server.PageControl1->setTabVisible(1, true);
    server.PageControl1->setCurrentIndex(1);
    server.sgb->set_current_cell(1, 2);
    server.Btn_PasteRow->click();
    // Row 2 of the write table is empty, so there is no question and no refusal.
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_EQ(cells(*server.sgb, 2), read);
}

struct Last_Row_Case {
    Kind kind;
    // Also the capacity of the table, so there is no row below it.
    int last_row;
    const char* question;
};

void PrintTo(const Last_Row_Case& c, std::ostream* os) {
    *os << kind_name(c.kind);
}

// clang-format off
const Last_Row_Case last_row_cases[] = {
    {Kind::PDO,        30,  "Are you sure to delete the Row number 30"},
    {Kind::SDO_Client, 256, "Are you sure to delete the Row number 256"},
    {Kind::SDO_Server, 500, "Are you sure to delete the Row number 500"},
};
// clang-format on

class Last_Row : public Access_Editor, public ::testing::WithParamInterface<Last_Row_Case> {};

// The last row is the edge case of both moves: an insert has no row below to push the old content
// into, and a delete has none to pull up. Either way the row ends up empty, its neighbour stays
// and the table keeps its size.
TEST_P(Last_Row, InsertAndDeleteThereOnlyEmptyIt) {
    const Last_Row_Case& c = GetParam();
    Access_Table_Editor& e = show(c.kind);
    Data_Grid& g = e.active_grid();
    const int columns = g.ColCount() - 1;
    // Different letters in the two rows show at once if one has been moved into the other. The
    // texts need not be valid, as the row buttons do not check them.
    const QStringList before_last(columns, QStringLiteral("y"));
    const QStringList last(columns, QStringLiteral("z"));
    const QStringList empty(columns, QString());
    // Run before each half, since the insert has emptied the last row and a delete of an empty row
    // would prove nothing.
    const auto fill_ends = [&] {
        fill(g, c.last_row - 1, before_last);
        fill(g, c.last_row, last);
        g.set_current_cell(1, c.last_row);
    };

    fill_ends();
    e.Btn_InsRow->click();
    // The row above the cursor must not move; the old text of the last row is gone.
    EXPECT_EQ(cells(g, c.last_row - 1), before_last);
    EXPECT_EQ(cells(g, c.last_row), empty);

    fill_ends();
    boxes.answer(Box_Answer::No);
    e.Btn_DelRow->click();
    EXPECT_EQ(take_boxes(), (Boxes{{Box_Kind::Confirm, QString::fromUtf8(c.question)}}));
    // After a No the row is untouched, so the Yes below deletes real content.
    EXPECT_EQ(cells(g, c.last_row), last);

    boxes.answer(Box_Answer::Yes);
    e.Btn_DelRow->click();
    EXPECT_EQ(take_boxes().size(), 1u);
    EXPECT_EQ(cells(g, c.last_row - 1), before_last);
    EXPECT_EQ(cells(g, c.last_row), empty);
    // The row number stays in place: just the data cells are emptied, not column 0.
    EXPECT_EQ(g.cell(0, c.last_row), QString::number(c.last_row));
    EXPECT_EQ(g.RowCount(), c.last_row + 1);
}

INSTANTIATE_TEST_SUITE_P(Access_Editor, Last_Row, ::testing::ValuesIn(last_row_cases),
                         [](const auto& info) { return std::string(kind_name(info.param.kind)); });

// Inserting at row 2 turns r1, r2, r3 into r1, empty, r2, r3, and deleting row 2 turns it back
// again.
TEST_F(Access_Editor, InsertAndDeleteMoveTheRowsOfTheShownGridOnly) {
    Access_Table_Editor& e = show(Kind::SDO_Server);
    for (int r = 1; r <= 3; ++r) {
        fill(*e.sga, r, QStringList(8, QStringLiteral("r%1").arg(r)));
        // The second grid gets its own texts, so a move carried out in the wrong grid, or in both,
        // shows at the end.
        fill(*e.sgb, r, QStringList(8, QStringLiteral("w%1").arg(r)));
    }
    e.sga->set_current_cell(3, 2);
    e.Btn_InsRow->click();
    EXPECT_EQ(e.sga->cell(1, 1), "r1");
    EXPECT_EQ(e.sga->cell(1, 2), "");
    EXPECT_EQ(e.sga->cell(1, 3), "r2");
    EXPECT_EQ(e.sga->cell(1, 4), "r3");
    // Deleting asks even though the row just inserted is empty.
    boxes.answer(Box_Answer::Yes);
    e.Btn_DelRow->click();
    EXPECT_EQ(take_boxes(),
              (Boxes{{Box_Kind::Confirm, "Are you sure to delete the Row number 2"}}));
    EXPECT_EQ(e.sga->cell(1, 2), "r2");
    EXPECT_EQ(e.sga->cell(1, 3), "r3");
    EXPECT_EQ(e.sga->cell(1, 4), "");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(cells(*e.sgb, r), QStringList(8, QStringLiteral("w%1").arg(r)));
}

// ---- Keys and double clicks -------------------------------------------------------------

struct Enter_Case {
    const char* name;
    // Copied into the state's Enable_Jump_Field_Tables before the window is shown.
    bool option;
    int col, row;
    // Where the cursor has to be after one Enter; with the option off it is the starting cell.
    int to_col, to_row;
};

void PrintTo(const Enter_Case& c, std::ostream* os) {
    *os << c.name;
}

// The SDO client's write table: 11 data columns, 256 data rows.
// clang-format off
const Enter_Case enter_cases[] = {
    {"next_column",         true,  3,   5,  4,   5},
    {"over_the_check_box",  true,  6,   5,  7,   5},
    {"last_column",         true,  11,  5,  1,   6},
    {"last_cell_of_table",  true,  11, 256, 1,   1},
    {"option_off",          false, 3,   5,  3,   5},
};
// clang-format on

class Enter_Key : public Access_Editor, public ::testing::WithParamInterface<Enter_Case> {};

// Enter goes one column to the right, from the last column to the first of the next row, and from
// the last cell back to the start: 11, 5 leads to 1, 6 and 11, 256 to 1, 1. The check box column
// is a stop like the others.
TEST_P(Enter_Key, MovesToTheNextCellWithTheOptionOn) {
    const Enter_Case& c = GetParam();
    state.Enable_Jump_Field_Tables = c.option;
    Access_Table_Editor& e = show(Kind::SDO_Client);
    e.sgb->set_current_cell(c.col, c.row);
    // The key goes to the inner table, which is where it arrives when a user has a cell selected.
    press_key(e.sgb->table(), Qt::Key_Return);
    EXPECT_EQ(e.sgb->current_col(), c.to_col);
    EXPECT_EQ(e.sgb->current_row(), c.to_row);
    EXPECT_TRUE(e.isVisible()) << "Enter never closes the window";
}

INSTANTIATE_TEST_SUITE_P(Access_Editor, Enter_Key, ::testing::ValuesIn(enter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same jump has to work when Enter first closes an open cell editor: the text is stored, then
// the cursor leaves the last column, 13, for column 1 of row 2.
TEST_F(Access_Editor, EnterEndsAnEditAndMovesOn) {
    state.Enable_Jump_Field_Tables = true;
    Access_Table_Editor& e = show(Kind::PDO);
    // Grid column 13, row 1 is the item at row 0, column 12 of the inner table used below.
    e.sgb->set_current_cell(13, 1);
    QTableWidget* table = e.sgb->table();
    table->editItem(table->item(0, 12));
    // Qt opens the cell's line edit as a child of the table's viewport, so it is looked up there
    // once editing has begun.
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Boiler");
    press_key(editor, Qt::Key_Return);
    EXPECT_EQ(e.sgb->cell(13, 1), "Boiler");
    EXPECT_EQ(e.sgb->current_col(), 1);
    EXPECT_EQ(e.sgb->current_row(), 2);
    EXPECT_TRUE(e.isVisible());
}

TEST_F(Access_Editor, DoubleClickOnAColumnTitleFitsItWithTheOptionOn) {
    Access_Table_Editor& e = show(Kind::SDO_Server);
    // Forty wide letters, placed in the last column, Mnemonic.
    const QString wide(40, u'W');
    e.sga->set_cell(8, 1, wide);
    QHeaderView* titles = e.sga->table()->horizontalHeader();
    const auto double_click_title = [&](int col) {
        // The middle of the title. The header counts its sections from 0, so grid column 8 is
        // section 7.
        const int x = titles->sectionViewportPosition(col - 1) + titles->sectionSize(col - 1) / 2;
        // The mouse events go to the header's viewport, which is the widget that receives them in
        // Qt's scrolling views.
        test_support::double_click_at(titles->viewport(), QPoint(x, titles->height() / 2));
    };
    double_click_title(8);
    // 225 is the width the form gives this column, so nothing has changed yet.
    EXPECT_EQ(e.sga->column_width(8), 225) << "option off";
    // Switched on while the window is open: the option counts at the moment of the double click.
    state.Double_Click_Auto_Size = true;
    double_click_title(8);
    // At least the width of the text, leaving room for whatever margin is added; the exact number
    // depends on the font.
    EXPECT_GE(e.sga->column_width(8), e.sga->table()->fontMetrics().horizontalAdvance(wide));
}

} // namespace
