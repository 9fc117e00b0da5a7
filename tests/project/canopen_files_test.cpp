/*
 * Writes and reads the PDO, SDO client and SDO server table files through
 * project::write_access_file and project::read_access_file, and compares exact bytes, rows and
 * error fields. Static case tables drive the parameterised suites: a round trip, hand-written XML
 * that is accepted, XML that is refused, and tables that are refused on writing. Each test works
 * in its own temporary folder and passes the path explicitly, so tests share constants but no
 * files. Both functions return an empty result on success. Several read tests put a stale row in
 * the output first, because a read has to replace or clear what was there.
 */
#include "project/canopen_files.h"

#include "platform/paths.h"
#include "shell/project_file_limits.h"
#include "support/files.h"
#include "support/malformed_xml.h"
#include "support/qt_printers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using project::Access_File;
using project::Access_Tables;
using project::Table_Row;
using project::Table_Rows;
using test_support::read_file;

// The rows followed by blank rows up to the editor's table size, as a grid reads back.
Table_Rows grid(Table_Rows rows, std::size_t columns, std::size_t size) {
    // Only grows the table: rows already at or above the size come back unchanged. One receive row
    // with size 30 gains 29 blank rows, each with the given number of empty cells.
    while (rows.size() < size)
        rows.push_back(Table_Row(columns));
    return rows;
}

// Cells stand in the order of the attributes in the expected file: COB-ID, Dimension, eight
// address bytes, TimeOut, Mnemonic, 12 in all. Transmit rows have 13, as Send_Time takes the place
// of TimeOut and On_Change comes before Mnemonic.
const Table_Rows receive_pdo_rows = {
    {"0x181", "8", "0", "1", "2", "3", "4", "5", "6", "5999", "0", "Meter 1 energy"},
};
// Typed forms stay as typed: hex, "$", blanks around values, text where a Dimension of 2
// leaves the higher address bytes unchecked, and the three forms of On_Change.
const Table_Rows transmit_pdo_rows = {
    {" 0x201", "2", "$10", "11 ", "", "", "", "", "", "", "1000", "", "never clicked"},
    {"0x202", "1", "5", "x", "y", "", "", "", "", "", "0", "Y", "a&b <c> \"q\" 'z'"},
    {"515", "8", "0", "1", "2", "3", "4", "5", "6", "7", "$FF", "N", ""},
};
// ">" needs no escape inside an attribute value, so the XML service writes it plain.
const char pdo_file[] =
    "<DeviceNet_Master_to_PDO>"
    "<Receive_PDO>"
    "<row COB-ID=\"0x181\" Dimension=\"8\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\""
    " Address_B4=\"3\" Address_B5=\"4\" Address_B6=\"5\" Address_B7=\"6\" Address_B8=\"5999\""
    " TimeOut=\"0\" Mnemonic=\"Meter 1 energy\"/>"
    "</Receive_PDO>"
    "<Transmit_PDO>"
    "<row COB-ID=\" 0x201\" Dimension=\"2\" Address_B1=\"$10\" Address_B2=\"11 \" Address_B3=\"\""
    " Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\""
    " Send_Time=\"1000\" On_Change=\"\" Mnemonic=\"never clicked\"/>"
    "<row COB-ID=\"0x202\" Dimension=\"1\" Address_B1=\"5\" Address_B2=\"x\" Address_B3=\"y\""
    " Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\""
    " Send_Time=\"0\" On_Change=\"Y\" Mnemonic=\"a&amp;b &lt;c> &quot;q&quot; 'z'\"/>"
    "<row COB-ID=\"515\" Dimension=\"8\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\""
    " Address_B4=\"3\" Address_B5=\"4\" Address_B6=\"5\" Address_B7=\"6\" Address_B8=\"7\""
    " Send_Time=\"$FF\" On_Change=\"N\" Mnemonic=\"\"/>"
    "</Transmit_PDO>"
    "</DeviceNet_Master_to_PDO>"
    "<!--SW_VERSION = 2.002-->";

// The degree sign is one character here but the two bytes C2 B0 in the expected file, so this row
// checks that text is saved as UTF-8.
const Table_Rows client_read_rows = {
    {"1", "0x1000", "0", "4", "1", "0", "1", "2", "3", "Temperatur \u00B0C"},
};
// On_Change is the sixth cell, between Poll_Time and the addresses, and appears empty, "Y" and
// "N". The mnemonics " lead" and "tail " fail the round trip if either direction trims blanks.
const Table_Rows client_write_rows = {
    {"127", "0xFFFF", "$FF", "2", "0", "", "10", "11", "", "", " lead"},
    {"5", "0x6000", "1", "1", "50", "Y", "20", "", "", "", ""},
    {"6", "0x6001", "2", "4", "60", "N", "30", "31", "32", "33", "tail "},
};
// The literal is split after \xB0 because a hex escape takes every hex digit that follows; joined
// to the next piece, the "C" of the unit would become part of the escape.
const char sdo_client_file[] =
    "<DeviceNet_Master_to_SDO_CANopen>"
    "<SDO_Read>"
    "<row Device_ID=\"1\" Index=\"0x1000\" SubIndex=\"0\" NByte=\"4\" Poll_Time=\"1\""
    " Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\" Address_B4=\"3\""
    " Mnemonic=\"Temperatur \xC2\xB0"
    "C\"/>"
    "</SDO_Read>"
    "<SDO_Write>"
    "<row Device_ID=\"127\" Index=\"0xFFFF\" SubIndex=\"$FF\" NByte=\"2\" Poll_Time=\"0\""
    " On_Change=\"\" Address_B1=\"10\" Address_B2=\"11\" Address_B3=\"\" Address_B4=\"\""
    " Mnemonic=\" lead\"/>"
    "<row Device_ID=\"5\" Index=\"0x6000\" SubIndex=\"1\" NByte=\"1\" Poll_Time=\"50\""
    " On_Change=\"Y\" Address_B1=\"20\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\""
    " Mnemonic=\"\"/>"
    "<row Device_ID=\"6\" Index=\"0x6001\" SubIndex=\"2\" NByte=\"4\" Poll_Time=\"60\""
    " On_Change=\"N\" Address_B1=\"30\" Address_B2=\"31\" Address_B3=\"32\" Address_B4=\"33\""
    " Mnemonic=\"tail \"/>"
    "</SDO_Write>"
    "</DeviceNet_Master_to_SDO_CANopen>"
    "<!--SW_VERSION = 2.002-->";

// Server rows have 8 cells: unlike client rows they carry no Device_ID, Poll_Time or On_Change, in
// either group.
const Table_Rows server_read_rows = {
    {"0x2000", "0", "1", "100", "", "", "", "first"},
    {"0x701E", "255", "4", "0", "1", "2", "5999", ""},
};
// NByte is 2, yet the third and fourth address cells hold "?". They must reach the file as they
// are, so the writer may not check or blank addresses beyond the byte count.
const Table_Rows server_write_rows = {
    {"$7FFF", "1", "2", "7", "8", "?", "?", "hidden table"},
};
// The comparison is byte for byte: no XML declaration, no line breaks or indentation, attributes
// in column order, and the version comment after the root element.
const char sdo_server_file[] =
    "<DeviceNet_Master_to_SDO_CANopen>"
    "<SDO_Read>"
    "<row Index=\"0x2000\" SubIndex=\"0\" NByte=\"1\" Address_B1=\"100\" Address_B2=\"\""
    " Address_B3=\"\" Address_B4=\"\" Mnemonic=\"first\"/>"
    "<row Index=\"0x701E\" SubIndex=\"255\" NByte=\"4\" Address_B1=\"0\" Address_B2=\"1\""
    " Address_B3=\"2\" Address_B4=\"5999\" Mnemonic=\"\"/>"
    "</SDO_Read>"
    "<SDO_Write>"
    "<row Index=\"$7FFF\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"7\" Address_B2=\"8\""
    " Address_B3=\"?\" Address_B4=\"?\" Mnemonic=\"hidden table\"/>"
    "</SDO_Write>"
    "</DeviceNet_Master_to_SDO_CANopen>"
    "<!--SW_VERSION = 2.002-->";

// One file kind with the rows of its two tables and the exact bytes they must produce. The row
// constants are copied in when the case array is initialised, so they have to be defined above it
// in this file.
struct Round_Trip_Case {
    const char* name;
    Access_File file;
    Table_Rows first;
    Table_Rows second;
    // The widths are given separately because a case may have no rows to take them from, as in
    // blank_first_rows_keep_both_groups, where the grid consists of blank rows alone.
    std::size_t first_columns;
    std::size_t second_columns;
    // Rows the grid is padded to. It must not exceed the capacity of that file's tables, or the
    // write is refused.
    std::size_t grid_rows;
    const char* expected;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Round_Trip_Case& c) {
    return out << c.name;
}

// clang-format off
const Round_Trip_Case round_trip_cases[] = {
    {"pdo",        Access_File::PDO,        receive_pdo_rows, transmit_pdo_rows, 12, 13,  30, pdo_file},
    {"sdo_client", Access_File::SDO_Client, client_read_rows, client_write_rows, 10, 11, 256, sdo_client_file},
    {"sdo_server", Access_File::SDO_Server, server_read_rows, server_write_rows,  8,  8, 500, sdo_server_file},
    {"blank_first_rows_keep_both_groups", Access_File::SDO_Server, {}, {}, 8, 8, 500,
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write/></DeviceNet_Master_to_SDO_CANopen>"
     "<!--SW_VERSION = 2.002-->"},
};
// clang-format on

class Access_Round_Trip : public ::testing::TestWithParam<Round_Trip_Case> {};

// The tables are written padded but expected back unpadded: the PDO case passes 30 rows per table,
// yet its file holds one receive row and three transmit rows. Blank rows at the end therefore must
// not be saved.
TEST_P(Access_Round_Trip, WritesTheFormatAndReadsBackWhatWasTyped) {
    const Round_Trip_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "table.xml"});
    const Access_Tables typed{{grid(c.first, c.first_columns, c.grid_rows),
                               grid(c.second, c.second_columns, c.grid_rows)}};

    // A returned error stops the test here, since the steps below need the file. Its text is
    // streamed to show the cause.
    const auto written = project::write_access_file(c.file, typed, path);
    ASSERT_FALSE(written) << written->english_text().toStdString();
    EXPECT_EQ(read_file(path), QByteArray(c.expected));

    // The stale row has one cell and belongs to no case, so a reader that appends instead of
    // replacing fails the comparison.
    Access_Tables read{{Table_Rows{{"stale"}}, {}}};
    const auto error = project::read_access_file(c.file, path, read);
    ASSERT_FALSE(error) << error->english_text().toStdString();
    EXPECT_EQ(read, (Access_Tables{{c.first, c.second}}));

    // What was read saves to the same bytes.
    const QString again = platform::join_path({dir.path(), "again.xml"});
    // This time the rows have no blank padding, so the writer must accept tables shorter than
    // their capacity and end them at the last row.
    ASSERT_FALSE(project::write_access_file(c.file, read, again));
    EXPECT_EQ(read_file(again), QByteArray(c.expected));
}

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Access_Files, Access_Round_Trip, ::testing::ValuesIn(round_trip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that does not exist counts as a file without rows. Both tables start with a stale row, so
// returning without an error is not enough: the reader also has to clear them.
TEST(Access_Files, MissingFileGivesEmptyTablesAndNoError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Access_Tables tables{{Table_Rows{{"stale"}}, Table_Rows{{"stale"}}}};
    EXPECT_FALSE(project::read_access_file(
        Access_File::PDO, platform::join_path({dir.path(), "PDO_CANopen.xml"}), tables));
    EXPECT_EQ(tables, Access_Tables{});
}

// Files written elsewhere that the editor still reads, and how.
struct Read_Case {
    // Ends up in the test name as well as in the failure output.
    const char* name;
    Access_File file;
    const char* text;
    // Rows expected from the first group of the file kind, SDO_Read or Receive_PDO, wherever that
    // group stands in the text; the second member belongs to SDO_Write or Transmit_PDO.
    Table_Rows first;
    Table_Rows second;
};

std::ostream& operator<<(std::ostream& out, const Read_Case& c) {
    return out << c.name;
}

// A macro, because INDEX must be a string literal that the compiler joins with its neighbours into
// one constant text. SERVER_ROW("w") reads back as the eight cells w, 1, 1, 2, three empty ones
// and m.
#define SERVER_ROW(INDEX)                                                                          \
    "<row Index=\"" INDEX "\" SubIndex=\"1\" NByte=\"1\" Address_B1=\"2\" "                        \
    "Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"m\"/>"

// clang-format off
const Read_Case read_cases[] = {
    {"root_name_not_checked", Access_File::SDO_Server,
     "<Other><SDO_Read>" SERVER_ROW("1") "</SDO_Read><SDO_Write/></Other>",
     {{"1", "1", "1", "2", "", "", "", "m"}}, {}},
    {"server_file_without_rows_in_place_of_client_file", Access_File::SDO_Client,
     "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write/></DeviceNet_Master_to_SDO_CANopen>"
     "<!--SW_VERSION = 2.002-->", {}, {}},
    {"any_element_is_a_row", Access_File::SDO_Server,
     "<R><SDO_Read/><SDO_Write>"
     "<item Index=\"1\" SubIndex=\"\" NByte=\"\" Address_B1=\"\" Address_B2=\"\" Address_B3=\"\""
     " Address_B4=\"\" Mnemonic=\"\"/>" SERVER_ROW("2") "</SDO_Write></R>",
     {}, {{"1", "", "", "", "", "", "", ""}, {"2", "1", "1", "2", "", "", "", "m"}}},
    {"attributes_by_name_in_any_order_extra_ignored", Access_File::SDO_Server,
     "<R><SDO_Read><row Mnemonic=\"m\" Extra=\"e\" Address_B4=\"4\" Address_B3=\"3\""
     " Address_B2=\"2\" Address_B1=\"1\" NByte=\"4\" SubIndex=\"0\" Index=\"0x2001\"/></SDO_Read>"
     "<SDO_Write/></R>",
     {{"0x2001", "0", "4", "1", "2", "3", "4", "m"}}, {}},
    {"groups_in_any_order_and_other_children", Access_File::SDO_Server,
     "<R><Note/><SDO_Write>" SERVER_ROW("w") "</SDO_Write><SDO_Read>" SERVER_ROW("r")
     "</SDO_Read></R>",
     {{"r", "1", "1", "2", "", "", "", "m"}}, {{"w", "1", "1", "2", "", "", "", "m"}}},
    {"comments_and_text_in_a_group_are_no_rows", Access_File::SDO_Server,
     "<R><SDO_Read><!-- by hand -->" SERVER_ROW("1") "text</SDO_Read><SDO_Write/></R>",
     {{"1", "1", "1", "2", "", "", "", "m"}}, {}},
    {"declaration_and_comment_before_root", Access_File::SDO_Server,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--SW_VERSION = 2.002-->"
     "<R><SDO_Read/><SDO_Write>" SERVER_ROW("1") "</SDO_Write></R>",
     {}, {{"1", "1", "1", "2", "", "", "", "m"}}},
    {"escapes_and_line_ends_in_values", Access_File::SDO_Server,
     "<R><SDO_Read/><SDO_Write><row Index=\"&#x20;1\" SubIndex=\"&lt;&amp;&gt;\" NByte=\"\""
     " Address_B1=\"\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"a&#10;b\"/>"
     "</SDO_Write></R>",
     {}, {{" 1", "<&>", "", "", "", "", "", "a\nb"}}},
};
// clang-format on

class Access_Read : public ::testing::TestWithParam<Read_Case> {};

// The XML goes to disk directly and not through the project's writer, so it can have forms the
// writer does not produce, such as other row element names or a different attribute order.
TEST_P(Access_Read, TakesTheRowsTheEditorTakes) {
    const Read_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "table.xml"});
    ASSERT_TRUE(test_support::write_file(path, c.text));
    Access_Tables tables;
    const auto error = project::read_access_file(c.file, path, tables);
    ASSERT_FALSE(error) << error->english_text().toStdString();
    // Both tables are compared, so a row that lands in the wrong group fails even when its cells
    // are right.
    EXPECT_EQ(tables, (Access_Tables{{c.first, c.second}}));
}

INSTANTIATE_TEST_SUITE_P(Access_Files, Access_Read, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files the editor refuses. Whatever was read before the fault, the tables stay empty.
struct Refused_Read_Case {
    const char* name;
    Access_File file;
    // Owns its bytes, since some cases build the text at run time with repeated() or
    // server_rows(); a plain pointer into such a temporary would dangle.
    QByteArray text;
    const char* element;
    // The missing attribute, or empty when the fault is not about one. For server rows in a client
    // file it is Device_ID, the first client column.
    const char* attribute;
    const char* message; // nullptr: the XML parser's own message
    // Counted from 1 for parser errors: not_xml breaks after its one line feed, so it expects 2.
    // Faults found in well-formed XML expect 0.
    int line;
};

std::ostream& operator<<(std::ostream& out, const Refused_Read_Case& c) {
    return out << c.name;
}

// Identical rows are enough, because the reader does not refuse duplicates. A count of 501 goes
// one past the server table's capacity, and 500 fills it exactly.
QByteArray server_rows(int count) {
    QByteArray rows;
    for (int i = 0; i < count; ++i)
        rows += SERVER_ROW("1");
    return rows;
}

// clang-format off
const Refused_Read_Case refused_read_cases[] = {
    {"not_xml", Access_File::SDO_Server,
     "<R><SDO_Read>\n<row Index=\"1\"></R>", "", "", nullptr, 2},
    {"empty_file", Access_File::PDO, "", "", "", nullptr, 1},
    {"second_group_missing", Access_File::SDO_Server,
     "<R><SDO_Read>" SERVER_ROW("1") "</SDO_Read></R>",
     "SDO_Write", "", "the group is missing", 0},
    {"group_name_in_other_case", Access_File::PDO,
     "<R><receive_pdo/><Transmit_PDO/></R>", "Receive_PDO", "", "the group is missing", 0},
    {"group_below_a_wrapper", Access_File::SDO_Server,
     "<R><X><SDO_Read/><SDO_Write/></X></R>", "SDO_Read", "", "the group is missing", 0},
    {"attribute_missing_in_second_row", Access_File::SDO_Server,
     "<R><SDO_Read>" SERVER_ROW("1") "<row Index=\"1\" SubIndex=\"1\" NByte=\"1\""
     " Address_B1=\"1\" Address_B2=\"\" Address_B3=\"\" Mnemonic=\"\"/></SDO_Read><SDO_Write/></R>",
     "row 2 in SDO_Read", "Address_B4", "the attribute is missing", 0},
    {"attribute_name_in_other_case", Access_File::PDO,
     "<R><Receive_PDO/><Transmit_PDO><line Cob-ID=\"1\"/></Transmit_PDO></R>",
     "line 1 in Transmit_PDO", "COB-ID", "the attribute is missing", 0},
    {"server_rows_in_place_of_client_rows", Access_File::SDO_Client,
     "<R><SDO_Read>" SERVER_ROW("0x2000") "</SDO_Read><SDO_Write/></R>",
     "row 1 in SDO_Read", "Device_ID", "the attribute is missing", 0},
    {"more_rows_than_the_pdo_table", Access_File::PDO,
     "<R><Receive_PDO>" + QByteArray("<row/>").repeated(31) + "</Receive_PDO><Transmit_PDO/></R>",
     "Receive_PDO", "", "31 rows, but the table holds at most 30 rows", 0},
    {"more_rows_than_the_server_table", Access_File::SDO_Server,
     "<R><SDO_Read/><SDO_Write>" + server_rows(501) + "</SDO_Write></R>",
     "SDO_Write", "", "501 rows, but the table holds at most 500 rows", 0},
};
// clang-format on

class Access_Read_Refused : public ::testing::TestWithParam<Refused_Read_Case> {};

// The case with 31 bare row elements expects the row-count message and not a missing attribute, so
// the count has to be checked before the cells are read. In attribute_missing_in_second_row the
// first row is good, yet it must not be left in the tables.
TEST_P(Access_Read_Refused, NamesTheFaultAndKeepsNoHalfTable) {
    const Refused_Read_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "table.xml"});
    ASSERT_TRUE(test_support::write_file(path, c.text));
    // Starts with a row so that the final check proves the reader cleared the tables on failure,
    // and not merely that it added nothing.
    Access_Tables tables{{Table_Rows{{"stale"}}, {}}};
    const auto error = project::read_access_file(c.file, path, tables);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->element.english(), c.element);
    EXPECT_EQ(error->attribute, c.attribute);
    // A file that is not XML is refused in the parser's words.
    if (c.message)
        EXPECT_EQ(error->message.english(), c.message);
    else
        EXPECT_FALSE(error->message.english().isEmpty());
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(tables, Access_Tables{});
}

INSTANTIATE_TEST_SUITE_P(Access_Files, Access_Read_Refused, ::testing::ValuesIn(refused_read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the refused 501 rows: exactly 500 must pass, which fixes the limit as inclusive.
TEST(Access_Files, TablesAsFullAsTheEditorsAreReadWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "SDO_Server_CANopen.xml"});
    ASSERT_TRUE(test_support::write_file(path, "<R><SDO_Read>" + server_rows(500) +
                                                   "</SDO_Read><SDO_Write/></R>"));
    Access_Tables tables;
    ASSERT_FALSE(project::read_access_file(Access_File::SDO_Server, path, tables));
    // Must stop the test on a mismatch, as the next line indexes element 499 and would run past
    // the end of a shorter table.
    ASSERT_EQ(tables.tables[0].size(), 500u);
    EXPECT_EQ(tables.tables[0][499], (Table_Row{"1", "1", "1", "2", "", "", "", "m"}));
}

// Tables that would lose values are not written, and the file keeps what it held.
struct Refused_Write_Case {
    // Also used as the test name, so the same naming rules hold.
    const char* name;
    Access_File file;
    Table_Rows first;
    Table_Rows second;
    // The group whose table is at fault for wrong shapes and gaps; for a character that XML cannot
    // carry, the element being written, "row".
    const char* element;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const Refused_Write_Case& c) {
    return out << c.name;
}

// Fits the receive table, with 12 cells. It would be one cell short for the transmit table, so the
// case that overfills that one spells out its own row.
const Table_Row pdo_row{"1", "1", "0", "", "", "", "", "", "", "", "0", "m"};
// As wide as the receive table, so the gap case is refused for its blank first cell and not for a
// wrong cell count.
const Table_Row blank_pdo_row(12);

// Parentheses select the constructor that makes count copies of the row. With 31 copies the PDO
// table is one row over its capacity of 30.
Table_Rows filled_rows(const Table_Row& row, std::size_t count) {
    return Table_Rows(count, row);
}

// clang-format off
const Refused_Write_Case refused_write_cases[] = {
    {"blank_first_cell_above_a_filled_row", Access_File::PDO,
     {pdo_row, blank_pdo_row, blank_pdo_row, pdo_row}, {},
     "Receive_PDO",
     "row 2: the first cell is blank, which ends the table, but row 4 still holds values; "
     "nothing written"},
    {"blank_first_cell_in_a_row_with_values", Access_File::SDO_Server,
     {}, {{"0x2000", "0", "1", "0", "", "", "", ""}, {" ", "", "", "", "", "", "", "kept?"}},
     "SDO_Write",
     "row 2: the first cell is blank, which ends the table, but row 2 still holds values; "
     "nothing written"},
    {"more_rows_than_the_table", Access_File::PDO,
     {}, filled_rows({"1", "1", "0", "", "", "", "", "", "", "", "0", "", "m"}, 31),
     "Transmit_PDO", "the table holds at most 30 rows; nothing written"},
    {"row_with_too_few_cells", Access_File::SDO_Client,
     {{"1", "0x1000", "0", "1", "1", "0", "", "", ""}}, {},
     "SDO_Read", "row 1 has 9 cells, but the table has 10 columns; nothing written"},
    {"blank_row_with_too_many_cells", Access_File::SDO_Client,
     {}, {Table_Row(12)},
     "SDO_Write", "row 1 has 12 cells, but the table has 11 columns; nothing written"},
    // pugixml would write U+0001 as "&#01;", which no XML reader takes.
    {"cell_xml_cannot_carry", Access_File::PDO,
     {}, {{"1", "1", "0", "", "", "", "", "", "", "", "0", "", "m\x01"}},
     "row", "the text holds U+0001, a character that an XML file cannot carry"},
};
// clang-format on

class Access_Write_Refused : public ::testing::TestWithParam<Refused_Write_Case> {};

// The first blank first cell ends a table, and any value from there on is refused rather than
// lost. With filled, blank, blank, filled rows the message names row 2 as the end and row 4 as the
// one still holding values. A single space counts as blank too, and when that same row has a
// mnemonic, row 2 is named twice. Cell counts are checked even for blank rows.
TEST_P(Access_Write_Refused, NamesTheTableAndLeavesTheFile) {
    const Refused_Write_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "table.xml"});
    // Puts known bytes in place, so the last check catches a writer that truncates or replaces the
    // target before it has accepted the tables.
    ASSERT_TRUE(test_support::write_file(path, "earlier content"));
    const auto error = project::write_access_file(c.file, Access_Tables{{c.first, c.second}}, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->element.english(), c.element);
    EXPECT_EQ(error->message.english(), c.message);
    EXPECT_EQ(read_file(path), QByteArray("earlier content"));
}

INSTANTIATE_TEST_SUITE_P(Access_Files, Access_Write_Refused,
                         ::testing::ValuesIn(refused_write_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Access_Files, RowsAfterTheEndThatHoldOnlyAnOnChangeBoxAreDropped) {
    // A ticked box in a row without values is no row of the table; the editors treat the
    // check-box column the same when they ask before pasting over a row.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = platform::join_path({dir.path(), "PDO_CANopen.xml"});
    // The "Y" is the twelfth of 13 cells, the On_Change column of the transmit table. A value in
    // the Mnemonic cell instead would make the write fail, as it does for the "kept?" row among
    // the refused writes.
    const Table_Row ticked_only{"", "", "", "", "", "", "", "", "", "", "", "Y", ""};
    ASSERT_FALSE(project::write_access_file(
        Access_File::PDO, Access_Tables{{Table_Rows{}, Table_Rows{ticked_only}}}, path));
    // Both groups are still written, as empty elements, because the reader refuses a file in which
    // a group is missing.
    EXPECT_EQ(read_file(path), QByteArray("<DeviceNet_Master_to_PDO><Receive_PDO/><Transmit_PDO/>"
                                          "</DeviceNet_Master_to_PDO><!--SW_VERSION = 2.002-->"));
}

TEST(Access_Files, UnwritableFolderIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" is never created, so the file cannot be opened; the writer must report
    // that and not create the folder.
    const QString path = platform::join_path({dir.path(), "missing", "PDO_CANopen.xml"});
    const auto error = project::write_access_file(Access_File::PDO, Access_Tables{}, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, path);
    // The wording is left open and only has to be present.
    EXPECT_FALSE(error->message.english().isEmpty());
}

// Runs one malformed sample from the shared test support against all three file kinds, so each
// sample gives one test with three reads.
class Access_File_Malformed : public ::testing::TestWithParam<test_support::Malformed_Xml> {};

// Each of the three files is refused with the place and cause of the fault; no row is
// taken and the file stays as it was.
TEST_P(Access_File_Malformed, IsRefusedWhole) {
    const test_support::Malformed_Xml& m = GetParam();
    QTemporaryDir dir;
    const QByteArray bytes = test_support::malformed_bytes(m);
    for (const Access_File file :
         {Access_File::PDO, Access_File::SDO_Client, Access_File::SDO_Server}) {
        // The number of the file kind goes into the name, so each pass of the loop has its own
        // file.
        const QString path = dir.filePath(QStringLiteral("access%1.xml").arg(int(file)));
        ASSERT_TRUE(test_support::write_file(path, bytes));
        Access_Tables tables;
        // Only the first table gets a leftover row; the second is checked to have gained none.
        tables.tables[0].push_back(Table_Row{QStringLiteral("left from before")});
        test_support::expect_refusal(m, project::read_access_file(file, path, tables), path);
        EXPECT_TRUE(tables.tables[0].empty());
        EXPECT_TRUE(tables.tables[1].empty());
        // Reading must not repair, rewrite or remove a file that it refuses.
        EXPECT_EQ(read_file(path), bytes);
    }
}

// The samples are fetched and copied when the tests are registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Access_Files, Access_File_Malformed,
                         ::testing::ValuesIn(test_support::reader_malformed_xml()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every table of the three files full, every cell at 16 characters and every mnemonic at
// 255 characters of two UTF-8 bytes each: the largest files the editors write are read
// whole, well within the limit.
TEST(Access_Files, FullTablesWithLongTextsAreWithinTheLimit) {
    QTemporaryDir dir;
    const QString cell(16, u'9');
    // U+00E8 takes two bytes in UTF-8, so each mnemonic adds 510 bytes to the file although it has
    // 255 characters.
    const QString mnemonic(255, QChar(0x00E8));
    for (const Access_File file :
         {Access_File::PDO, Access_File::SDO_Client, Access_File::SDO_Server}) {
        // Widths and capacities come from the project's own layout, so the test follows if a table
        // gains columns or rows.
        const project::Access_File_Layout& layout = project::access_file_layout(file);
        Access_Tables full;
        // The layout and the data use the same index: entry t of one describes table t of the
        // other.
        for (std::size_t t = 0; t < full.tables.size(); ++t) {
            const project::Table_Layout& table = layout.tables[t];
            Table_Row row(static_cast<std::size_t>(table.columns()), cell);
            // Mnemonic is the last column in every table of the three files, so the long text
            // replaces the 16-character cell there. The On_Change cells keep their sixteen nines,
            // which must also survive unchanged.
            row.back() = mnemonic;
            full.tables[t].assign(static_cast<std::size_t>(table.capacity), row);
        }
        const QString path = dir.filePath(QStringLiteral("access%1.xml").arg(int(file)));
        ASSERT_FALSE(project::write_access_file(file, full, path).has_value());
        // Asks for less than a quarter of the byte limit, not just for a file below it, so that a
        // reasonable growth of the tables or texts does not make the reader refuse the editor's
        // own files.
        EXPECT_LT(QFileInfo(path).size(), shell::Access_File_Limits.bytes / 4);
        Access_Tables back;
        const auto error = project::read_access_file(file, path, back);
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        // Compares every cell of both tables, so a text cut short anywhere fails even when the row
        // counts agree.
        EXPECT_EQ(back.tables, full.tables);
    }
}

} // namespace
