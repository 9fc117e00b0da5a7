/*
 * Checks the validation of the CANopen access tables and the message built from its result.
 * Controllo_dati takes the kind of file and its two tables and returns the first failure, or
 * nothing when the tables pass. A failure holds the table from 0, the row and column from 1, and
 * either a text number, with a limit for byte addresses, or a text of its own; check_message turns
 * that into the line for the user. The range tests put one altered row behind a good one, while
 * the later tests pass whole tables to cover blank rows, short rows, the row limit and characters
 * that XML cannot hold.
 */
#include "project/canopen_check.h"

#include "support/english_words.h"
#include "support/qt_printers.h"
#include "support/xml_chars.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using project::Access_File;
using project::Access_Tables;
using project::Check_Failure;
using project::Table_Row;
using project::Table_Rows;

// A row of each table that passes every check, with every address byte in use.
// clang-format off
const Table_Row good_receive_pdo  {"0x181", "8", "0", "1", "2", "3", "4", "5", "6", "5999", "0", "rx"};
// One cell wider than the receive row: On Change stands at column 12 and moves the Mnemonic to 13.
const Table_Row good_transmit_pdo {"0x201", "8", "0", "1", "2", "3", "4", "5", "6", "5999", "100", "Y", "tx"};
// Device, index, subindex and poll time sit at their lowest accepted values here, while the write
// row below holds the highest device, index and subindex. The unchanged rows thus test those ends
// as well.
const Table_Row good_client_read  {"1", "0x1000", "0", "4", "1", "0", "1", "2", "5999", "rd"};
// A poll time of 0 passes here but fails in the read table, where the lowest is 1. On Change at
// column 6 puts the first address byte at column 7, one further than in the read table.
const Table_Row good_client_write {"127", "0xFFFF", "255", "4", "0", "N", "0", "1", "2", "5999", "wr"};
// The two server rows hold the two ends of the index range, 0x2000 and 0x7FFF. These tables have
// no device and no poll time, so the index is column 1 and the addresses start at column 4.
const Table_Row good_server_read  {"0x2000", "0", "4", "0", "1", "2", "5999", "in"};
const Table_Row good_server_write {"0x7FFF", "255", "4", "0", "1", "2", "5999", "out"};
// clang-format on

const Table_Row& good_row(Access_File file, int table) {
    // The server case leaves the switch and is answered by the return below it, so the function
    // ends in a return whichever kind comes in.
    switch (file) {
    case Access_File::PDO:
        return table == 0 ? good_receive_pdo : good_transmit_pdo;
    case Access_File::SDO_Client:
        return table == 0 ? good_client_read : good_client_write;
    case Access_File::SDO_Server:
        break;
    }
    return table == 0 ? good_server_read : good_server_write;
}

// One or two cells of row 2 of a table changed; every other row passes.
struct Cell {
    // Columns count from 1, as in the failure, which leaves 0 free: an empty pair of braces in a
    // case table means that this cell stays as it is.
    int column = 0; // 0: no change
    const char* text = "";
};

struct Check_Case {
    const char* name;
    int table;
    Cell cell;
    Cell other;
    // Text and column are both 0 in a case that must pass; expect_check then asks for no failure
    // and does not look at the column.
    int text; // the failing check's text number; 0 when the row passes
    int column;
};

std::ostream& operator<<(std::ostream& out, const Check_Case& c) {
    return out << c.name;
}

// The row comes in by value, so the shared good rows stay untouched. Column 1 is index 0; the
// column must lie within the row, because the index is not checked here.
Table_Row changed(Table_Row row, Cell cell) {
    if (cell.column > 0)
        row[static_cast<std::size_t>(cell.column - 1)] = QString::fromUtf8(cell.text);
    return row;
}

// The texts of the byte-address checks, the ones followed by the highest address.
bool is_address_text(int text) {
    // Both ends belong to the range. The PDO tables have eight address bytes, hence eight numbers
    // in a run, and the SDO tables have four: 1871 is byte 1 of the receive table and 1878 its
    // byte 8.
    const auto in = [text](int first, int last) { return text >= first && text <= last; };
    return in(1871, 1878) || in(1882, 1889) || in(1766, 1769) || in(1775, 1778) || in(1653, 1656) ||
           in(1661, 1664);
}

void expect_check(Access_File file, const Check_Case& c) {
    // Both tables start with one good row. A failure can then come only from the row added below,
    // and a check that stopped after the first row would be noticed.
    Access_Tables tables{{Table_Rows{good_row(file, 0)}, Table_Rows{good_row(file, 1)}}};
    // The altered row becomes row 2 of the table under test. Two changes can be combined, such as
    // Dimension 3 with "free" in byte 4, which passes because only the first three address bytes
    // are in use.
    tables.tables[static_cast<std::size_t>(c.table)].push_back(
        changed(changed(good_row(file, c.table), c.cell), c.other));
    const std::optional<Check_Failure> failure = project::Controllo_dati(file, tables);
    if (c.text == 0) {
        // The streamed text reads the failure only when the expectation does not hold, which is
        // when there is one to read.
        EXPECT_FALSE(failure) << "text " << failure->text << " at column " << failure->column;
        return;
    }
    // Has to be fatal, since the lines below read through the optional.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->table, c.table);
    EXPECT_EQ(failure->row, 2);
    EXPECT_EQ(failure->column, c.column);
    EXPECT_EQ(failure->text, c.text);
    // Only address texts carry the highest address, because it is a value of the project's address
    // space and not part of the text. Ranges such as 1 to 8 for the Dimension must come without a
    // limit.
    EXPECT_EQ(failure->limit, is_address_text(c.text) ? std::optional(5999) : std::nullopt);
    // A numbered text and an own text exclude each other; this one must be empty when a number is
    // given.
    EXPECT_TRUE(failure->own_text.isEmpty());
}

// clang-format off
const Check_Case pdo_cases[] = {
    //  name                           table  cell             other             text  column
    {"rx_cob_id_lowest",                   0, {1, "0"},        {},               0,    0},
    {"rx_cob_id_highest_hex",              0, {1, "0x7FF"},    {},               0,    0},
    {"rx_cob_id_highest_dollar",           0, {1, "$7FF"},     {},               0,    0},
    {"rx_cob_id_above",                    0, {1, "0x800"},    {},               1869, 1},
    {"rx_cob_id_below",                    0, {1, "-1"},       {},               1869, 1},
    {"rx_cob_id_no_number",                0, {1, "0x"},       {},               1869, 1},
    {"rx_dimension_lowest",                0, {2, "1"},        {},               0,    0},
    {"rx_dimension_below",                 0, {2, "0"},        {},               1870, 2},
    {"rx_dimension_above",                 0, {2, "9"},        {},               1870, 2},
    {"rx_dimension_empty",                 0, {2, ""},         {},               1870, 2},
    {"rx_byte1_lowest",                    0, {3, "0"},        {},               0,    0},
    {"rx_byte1_below",                     0, {3, "-1"},       {},               1871, 3},
    {"rx_byte2_highest",                   0, {4, "5999"},     {},               0,    0},
    {"rx_byte2_above",                     0, {4, "6000"},     {},               1872, 4},
    {"rx_byte3_above",                     0, {5, "0x1770"},   {},               1873, 5},
    {"rx_byte4_text",                      0, {6, "four"},     {},               1874, 6},
    {"rx_byte5_above",                     0, {7, "6000"},     {},               1875, 7},
    {"rx_byte6_above",                     0, {8, "6000"},     {},               1876, 8},
    {"rx_byte7_above",                     0, {9, "6000"},     {},               1877, 9},
    {"rx_byte8_above",                     0, {10, "6000"},    {},               1878, 10},
    {"rx_byte8_highest",                   0, {10, "$176F"},   {},               0,    0},
    {"rx_dimension_3_leaves_byte4_free",   0, {2, "3"},        {6, "free"},      0,    0},
    {"rx_dimension_3_checks_byte3",        0, {2, "3"},        {5, "6000"},      1873, 5},
    {"rx_dimension_7_leaves_byte8_free",   0, {2, "7"},        {10, ""},         0,    0},
    {"rx_dimension_checked_before_bytes",  0, {2, "x"},        {3, "x"},         1870, 2},
    {"rx_timeout_highest",                 0, {11, "100000000"}, {},             0,    0},
    {"rx_timeout_above",                   0, {11, "100000001"}, {},             1879, 11},
    {"rx_timeout_below",                   0, {11, "-1"},      {},               1879, 11},
    {"rx_timeout_too_big_for_any_int",     0, {11, "99999999999"}, {},           1879, 11},
    {"rx_mnemonic_free",                   0, {12, ""},        {},               0,    0},
    {"tx_cob_id_lowest",                   1, {1, "0"},        {},               0,    0},
    {"tx_cob_id_highest",                  1, {1, "2047"},     {},               0,    0},
    {"tx_cob_id_above",                    1, {1, "2048"},     {},               1880, 1},
    {"tx_cob_id_leading_blank",            1, {1, " 0x181"},   {},               0,    0},
    {"tx_cob_id_trailing_text",            1, {1, "0x181h"},   {},               1880, 1},
    {"tx_dimension_highest",               1, {2, "8"},        {},               0,    0},
    {"tx_dimension_above",                 1, {2, "9"},        {},               1881, 2},
    {"tx_dimension_below",                 1, {2, "0"},        {},               1881, 2},
    {"tx_byte1_above",                     1, {3, "6000"},     {},               1882, 3},
    {"tx_byte2_above",                     1, {4, "6000"},     {},               1883, 4},
    {"tx_byte3_above",                     1, {5, "6000"},     {},               1884, 5},
    {"tx_byte4_above",                     1, {6, "6000"},     {},               1885, 6},
    {"tx_byte5_above",                     1, {7, "6000"},     {},               1886, 7},
    {"tx_byte6_above",                     1, {8, "6000"},     {},               1887, 8},
    {"tx_byte7_below",                     1, {9, "-1"},       {},               1888, 9},
    {"tx_byte8_above",                     1, {10, "6000"},    {},               1889, 10},
    {"tx_dimension_1_leaves_byte2_free",   1, {2, "1"},        {4, "6000"},      0,    0},
    {"tx_send_time_lowest",                1, {11, "0"},       {},               0,    0},
    {"tx_send_time_highest",               1, {11, "100000000"}, {},             0,    0},
    {"tx_send_time_above",                 1, {11, "100000001"}, {},             1890, 11},
    {"tx_send_time_below",                 1, {11, "-1"},      {},               1890, 11},
    {"tx_on_change_not_checked",           1, {12, "maybe"},   {},               0,    0},
};

// N Byte accepts 1, 2 and 4 but not the 3 between them, so testing the ends alone would not do. It
// also decides how many addresses are looked at: with 2, "6000" in byte 2 fails with 1767, while
// the same value in byte 3 passes.
const Check_Case sdo_client_cases[] = {
    {"rd_device_lowest",                   0, {1, "1"},        {},               0,    0},
    {"rd_device_below",                    0, {1, "0"},        {},               1761, 1},
    {"rd_device_highest",                  0, {1, "127"},      {},               0,    0},
    {"rd_device_above",                    0, {1, "128"},      {},               1761, 1},
    {"rd_index_lowest",                    0, {2, "4096"},     {},               0,    0},
    {"rd_index_below",                     0, {2, "0xFFF"},    {},               1762, 2},
    {"rd_index_highest",                   0, {2, "$FFFF"},    {},               0,    0},
    {"rd_index_above",                     0, {2, "0x10000"},  {},               1762, 2},
    {"rd_subindex_lowest",                 0, {3, "0"},        {},               0,    0},
    {"rd_subindex_below",                  0, {3, "-1"},       {},               1763, 3},
    {"rd_subindex_highest",                0, {3, "0xFF"},     {},               0,    0},
    {"rd_subindex_above",                  0, {3, "256"},      {},               1763, 3},
    {"rd_n_byte_1",                        0, {4, "1"},        {},               0,    0},
    {"rd_n_byte_2",                        0, {4, "2"},        {},               0,    0},
    {"rd_n_byte_0",                        0, {4, "0"},        {},               1764, 4},
    {"rd_n_byte_3",                        0, {4, "3"},        {},               1764, 4},
    {"rd_n_byte_5",                        0, {4, "5"},        {},               1764, 4},
    {"rd_poll_lowest",                     0, {5, "1"},        {},               0,    0},
    {"rd_poll_below",                      0, {5, "0"},        {},               1765, 5},
    {"rd_poll_highest",                    0, {5, "100000000"}, {},              0,    0},
    {"rd_poll_above",                      0, {5, "100000001"}, {},              1765, 5},
    {"rd_byte1_lowest",                    0, {6, "0"},        {},               0,    0},
    {"rd_byte1_below",                     0, {6, "-1"},       {},               1766, 6},
    {"rd_byte2_above",                     0, {7, "6000"},     {},               1767, 7},
    {"rd_byte3_above",                     0, {8, "6000"},     {},               1768, 8},
    {"rd_byte4_highest",                   0, {9, "5999"},     {},               0,    0},
    {"rd_byte4_above",                     0, {9, "6000"},     {},               1769, 9},
    {"rd_n_byte_1_leaves_byte2_free",      0, {4, "1"},        {7, "6000"},      0,    0},
    {"rd_n_byte_2_checks_byte2",           0, {4, "2"},        {7, "6000"},      1767, 7},
    {"rd_n_byte_2_leaves_byte3_free",      0, {4, "2"},        {8, "6000"},      0,    0},
    {"rd_n_byte_2_leaves_byte4_free",      0, {4, "2"},        {9, ""},          0,    0},
    {"wr_device_below",                    1, {1, "0"},        {},               1770, 1},
    {"wr_device_above",                    1, {1, "128"},      {},               1770, 1},
    {"wr_index_below",                     1, {2, "0x0FFF"},   {},               1771, 2},
    {"wr_index_above",                     1, {2, "65536"},    {},               1771, 2},
    {"wr_subindex_above",                  1, {3, "0x100"},    {},               1772, 3},
    {"wr_n_byte_4",                        1, {4, "4"},        {},               0,    0},
    {"wr_n_byte_3",                        1, {4, "3"},        {},               1773, 4},
    {"wr_poll_lowest",                     1, {5, "0"},        {},               0,    0},
    {"wr_poll_below",                      1, {5, "-1"},       {},               1774, 5},
    {"wr_poll_above",                      1, {5, "100000001"}, {},              1774, 5},
    {"wr_on_change_not_checked",           1, {6, "x"},        {},               0,    0},
    {"wr_byte1_above",                     1, {7, "6000"},     {},               1775, 7},
    {"wr_byte2_above",                     1, {8, "6000"},     {},               1776, 8},
    {"wr_byte3_above",                     1, {9, "6000"},     {},               1777, 9},
    {"wr_byte4_above",                     1, {10, "6000"},    {},               1778, 10},
    {"wr_byte4_below",                     1, {10, "-1"},      {},               1778, 10},
    {"wr_n_byte_1_checks_byte1",           1, {4, "1"},        {7, "-1"},        1775, 7},
};

// The index has two checks with separate texts. Outside 0x2000 to 0x7FFF the first one fails (1649
// or 1657); inside, the blocks 0x7000 to 0x701D and 0x7050 to 0x706D are refused by the second
// (1650 or 1658). The cases step over both ends of both blocks, so 0x701D fails and 0x701E passes.
// The decimal 28781 is 0x706D and shows that the way a number is written makes no difference.
const Check_Case sdo_server_cases[] = {
    {"in_rd_index_below",                  0, {1, "0x1FFF"},   {},               1649, 1},
    {"in_rd_index_lowest",                 0, {1, "0x2000"},   {},               0,    0},
    {"in_rd_index_highest",                0, {1, "0x7FFF"},   {},               0,    0},
    {"in_rd_index_above",                  0, {1, "0x8000"},   {},               1649, 1},
    {"in_rd_index_before_rx_objects",      0, {1, "0x6FFF"},   {},               0,    0},
    {"in_rd_index_first_rx_object",        0, {1, "0x7000"},   {},               1650, 1},
    {"in_rd_index_last_rx_object",         0, {1, "0x701D"},   {},               1650, 1},
    {"in_rd_index_after_rx_objects",       0, {1, "0x701E"},   {},               0,    0},
    {"in_rd_index_before_tx_objects",      0, {1, "0x704F"},   {},               0,    0},
    {"in_rd_index_first_tx_object",        0, {1, "0x7050"},   {},               1650, 1},
    {"in_rd_index_last_tx_object",         0, {1, "28781"},    {},               1650, 1},
    {"in_rd_index_after_tx_objects",       0, {1, "0x706E"},   {},               0,    0},
    {"in_rd_subindex_below",               0, {2, "-1"},       {},               1651, 2},
    {"in_rd_subindex_highest",             0, {2, "255"},      {},               0,    0},
    {"in_rd_subindex_above",               0, {2, "256"},      {},               1651, 2},
    {"in_rd_n_byte_0",                     0, {3, "0"},        {},               1652, 3},
    {"in_rd_n_byte_8",                     0, {3, "8"},        {},               1652, 3},
    {"in_rd_byte1_above",                  0, {4, "6000"},     {},               1653, 4},
    {"in_rd_byte2_above",                  0, {5, "6000"},     {},               1654, 5},
    {"in_rd_byte3_above",                  0, {6, "6000"},     {},               1655, 6},
    {"in_rd_byte4_above",                  0, {7, "6000"},     {},               1656, 7},
    {"in_rd_byte4_lowest",                 0, {7, "0"},        {},               0,    0},
    {"in_rd_n_byte_2_leaves_bytes_3_4",    0, {3, "2"},        {6, "x"},         0,    0},
    {"in_rd_n_byte_2_checks_byte2",        0, {3, "2"},        {5, "x"},         1654, 5},
    {"in_wr_index_below",                  1, {1, "8191"},     {},               1657, 1},
    {"in_wr_index_above",                  1, {1, "32768"},    {},               1657, 1},
    {"in_wr_index_first_rx_object",        1, {1, "$7000"},    {},               1658, 1},
    {"in_wr_index_last_rx_object",         1, {1, "0x701D"},   {},               1658, 1},
    {"in_wr_index_after_rx_objects",       1, {1, "0x701E"},   {},               0,    0},
    {"in_wr_index_before_tx_objects",      1, {1, "0x704F"},   {},               0,    0},
    {"in_wr_index_first_tx_object",        1, {1, "0x7050"},   {},               1658, 1},
    {"in_wr_index_last_tx_object",         1, {1, "0x706D"},   {},               1658, 1},
    {"in_wr_index_after_tx_objects",       1, {1, "0x706E"},   {},               0,    0},
    {"in_wr_subindex_above",               1, {2, "0x100"},    {},               1659, 2},
    {"in_wr_n_byte_3",                     1, {3, "3"},        {},               1660, 3},
    {"in_wr_n_byte_1",                     1, {3, "1"},        {7, "free"},      0,    0},
    {"in_wr_byte1_below",                  1, {4, "-1"},       {},               1661, 4},
    {"in_wr_byte2_above",                  1, {5, "6000"},     {},               1662, 5},
    {"in_wr_byte3_above",                  1, {6, "6000"},     {},               1663, 6},
    {"in_wr_byte4_above",                  1, {7, "6000"},     {},               1664, 7},
};
// clang-format on

class Pdo_Check : public ::testing::TestWithParam<Check_Case> {};
// Numbers may be decimal or hexadecimal with "0x" or "$", so "0x1770" is 6000 and fails while
// "$176F" is 5999 and passes. A leading blank is accepted, but text behind the number is not. When
// two cells are bad, the one checked first is reported: a Dimension of "x" hides the bad byte 1.
TEST_P(Pdo_Check, AtBothEndsOfEachRange) {
    expect_check(Access_File::PDO, GetParam());
}
// The case name becomes part of the test name. GoogleTest wants these names unique within the
// suite and without blanks or dashes, so a new case needs its own name made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Access_Check, Pdo_Check, ::testing::ValuesIn(pdo_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Sdo_Client_Check : public ::testing::TestWithParam<Check_Case> {};
// The expected text numbers differ between the read and the write table even where the range is
// the same, so a mix-up of the two tables is caught: device 128 gives 1761 in one and 1770 in the
// other.
TEST_P(Sdo_Client_Check, AtBothEndsOfEachRange) {
    expect_check(Access_File::SDO_Client, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Access_Check, Sdo_Client_Check, ::testing::ValuesIn(sdo_client_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Sdo_Server_Check : public ::testing::TestWithParam<Check_Case> {};
// The address cells beyond N Byte may hold anything that is not a number, as in "free" at byte 4
// with N Byte 1. Inside the count, the same kind of text fails like a number out of range.
TEST_P(Sdo_Server_Check, AtBothEndsOfEachRange) {
    expect_check(Access_File::SDO_Server, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Access_Check, Sdo_Server_Check, ::testing::ValuesIn(sdo_server_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The box texts with the built-in English language table.
struct Message_Case {
    const char* name;
    Access_File file;
    // The two tables are in checking order. In the case with a bad row in both, the failure of
    // this one is expected although the other also has an index above its range.
    Table_Rows first;
    Table_Rows second;
    // Compared as a whole. Members that a case leaves out keep their defaults, so it also states
    // that no limit, no own text or no text number was set.
    Check_Failure failure;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const Message_Case& c) {
    return out << c.name;
}

// Takes and returns the row by value, so calls can be nested to change several cells:
// with(with(blank_pdo, 1, " \t"), 2, "  ") gives a row whose first two cells hold only blanks.
Table_Row with(Table_Row row, int column, const char* text) {
    return changed(std::move(row), Cell{column, text});
}

// Rows in one list may differ in length. An empty pair of braces stands for a row without cells,
// which the short-row case uses next to a full row and a row of one empty cell.
Table_Rows rows(std::initializer_list<Table_Row> list) {
    return Table_Rows(list);
}

// As wide as a transmit row, so column 13 exists and can be given a Mnemonic. A blank first cell
// ends the table, and this row serves as that end.
const Table_Row blank_pdo(13);
// The same for the write table of the SDO client, which has 11 columns; its column 6 is the On
// Change box.
const Table_Row blank_client_write(11);

// clang-format off
const Message_Case message_cases[] = {
    {"bad_address_byte2_in_row_3", Access_File::PDO,
     {}, rows({good_transmit_pdo, good_transmit_pdo, with(good_transmit_pdo, 4, "6000")}),
     {.table = 1, .row = 3, .column = 4, .text = 1883, .limit = 5999},
     "Error row 3!! [Transmit PDO] Address Byte2 must be between 0 and 5999"},
    {"hidden_table_before_the_shown_one", Access_File::PDO,
     rows({with(good_receive_pdo, 2, "")}), rows({with(good_transmit_pdo, 1, "0x800")}),
     {.table = 0, .row = 1, .column = 2, .text = 1870},
     "Error row 1!! [Receive PDO] Dimension must be between 1 and 8"},
    {"client_poll_time", Access_File::SDO_Client,
     rows({with(good_client_read, 5, "0")}), {},
     {.table = 0, .row = 1, .column = 5, .text = 1765},
     "Error row 1!! [SDO Read] Poll Time must be between 1 and 100000000"},
    {"server_write_excluded_index", Access_File::SDO_Server,
     {}, rows({with(good_server_write, 1, "0x7001")}),
     {.table = 1, .row = 1, .column = 1, .text = 1658},
     "Error row 1!! [SDO in Write] Index must be different from 0x7000 to 0x701D and from "
     "0x7050 to 0x706D"},
    {"server_read_byte4", Access_File::SDO_Server,
     rows({good_server_read, with(good_server_read, 7, "-5")}), {},
     {.table = 0, .row = 2, .column = 7, .text = 1656, .limit = 5999},
     "Error row 2!! [SDO in Read] Address Byte4 must be between 0 and 5999"},
    {"blank_first_cell_above_filled_rows", Access_File::SDO_Client,
     {}, rows({good_client_write, blank_client_write, blank_client_write, good_client_write}),
     {.table = 1, .row = 2, .column = 1,
      .own_text = test_support::words("!! [SDO Write] the first cell is blank, which ends the table, but row 4 "
                  "still holds values")},
     "Error row 2!! [SDO Write] the first cell is blank, which ends the table, but row 4 still "
     "holds values"},
    {"blank_first_cell_of_a_row_with_a_mnemonic", Access_File::PDO,
     {}, rows({good_transmit_pdo, with(blank_pdo, 13, "note")}),
     {.table = 1, .row = 2, .column = 1,
      .own_text = test_support::words("!! [Transmit PDO] the first cell is blank, which ends the table, but row 2 "
                  "still holds values")},
     "Error row 2!! [Transmit PDO] the first cell is blank, which ends the table, but row 2 "
     "still holds values"},
    {"bad_row_above_the_blank_one_comes_first", Access_File::PDO,
     {}, rows({with(good_transmit_pdo, 11, "-1"), blank_pdo, good_transmit_pdo}),
     {.table = 1, .row = 1, .column = 11, .text = 1890},
     "Error row 1!! [Transmit PDO] Send Time must be between 0 and 100000000"},
    {"mnemonic_with_a_control_character", Access_File::PDO,
     {}, rows({good_transmit_pdo, with(good_transmit_pdo, 13, "tx\x1B[0m")}),
     {.table = 1, .row = 2, .column = 13,
      .own_text = test_support::words("!! [Transmit PDO] Mnemonic holds U+001B, a character that an XML file cannot "
                  "carry")},
     "Error row 2!! [Transmit PDO] Mnemonic holds U+001B, a character that an XML file cannot "
     "carry"},
    {"more_rows_than_the_table", Access_File::PDO,
     {}, Table_Rows(31, good_transmit_pdo),
     {.table = 1, .row = 31, .column = 1,
      .own_text = test_support::words("!! [Transmit PDO] the table holds at most 30 rows")},
     "Error row 31!! [Transmit PDO] the table holds at most 30 rows"},
};
// clang-format on

class Check_Message : public ::testing::TestWithParam<Message_Case> {};

// The message is "Error row", the row number and then the text. An own text therefore begins with
// "!!" just as the numbered ones do, and an address text gets the limit at its end: text 1883 with
// limit 5999 reads "must be between 0 and 5999". Rows are judged from the top, so a bad Send Time
// in row 1 is reported before the blank row 2 that would cut off row 3.
TEST_P(Check_Message, NamesTheRowAndTheCheck) {
    const Message_Case& c = GetParam();
    shell::Lang_Table lang;
    // Fills the table with the built-in texts. It must come before check_message, which looks up
    // the numbered texts in it.
    shell::Set_Default_Lang(lang);
    const auto failure = project::Controllo_dati(c.file, Access_Tables{{c.first, c.second}});
    ASSERT_TRUE(failure);
    // Checked apart from the message, since two different failures could lead to the same line of
    // text, which holds neither the column nor the text number.
    EXPECT_EQ(*test_support::shown(failure), c.failure);
    EXPECT_EQ(project::check_message(c.file, *failure, lang), c.message);
}

INSTANTIATE_TEST_SUITE_P(Access_Check, Check_Message, ::testing::ValuesIn(message_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tables the check lets pass: what ends a table, and what lies beyond its end.
struct Pass_Case {
    // Names the test, so it follows the same rule as the other case names: unique and without
    // blanks.
    const char* name;
    Access_File file;
    // Either table may be empty; one without rows passes.
    Table_Rows first;
    Table_Rows second;
};

std::ostream& operator<<(std::ostream& out, const Pass_Case& c) {
    return out << c.name;
}

// clang-format off
const Pass_Case pass_cases[] = {
    {"empty_tables", Access_File::SDO_Server, {}, {}},
    {"blank_editor_tables", Access_File::SDO_Server, Table_Rows(500, Table_Row(8)),
     Table_Rows(500, Table_Row(8))},
    {"full_tables", Access_File::PDO, Table_Rows(30, good_receive_pdo),
     Table_Rows(30, good_transmit_pdo)},
    {"blanks_only_end_a_table", Access_File::PDO, {},
     rows({good_transmit_pdo, with(with(blank_pdo, 1, " \t"), 2, "  "), blank_pdo})},
    {"ticked_box_below_the_end", Access_File::SDO_Client, {},
     rows({good_client_write, blank_client_write, with(blank_client_write, 6, "Y")})},
    {"short_rows_below_the_end", Access_File::SDO_Client, rows({good_client_read, {}, {""}}),
     {}},
};
// clang-format on

class Check_Passes : public ::testing::TestWithParam<Pass_Case> {};

// A table ends at the first row whose first cell is blank, and blanks or tabs count as nothing
// there. Rows below that end pass as long as they hold no value. A "Y" left in the On Change
// column is not taken for one, so a ticked box below the end does no harm, whereas a Mnemonic
// there is refused in the message cases. Thirty full PDO rows are the most that pass; the message
// cases show the refusal at row 31.
TEST_P(Check_Passes, ReturnsNoFailure) {
    const Pass_Case& c = GetParam();
    const auto failure = project::Controllo_dati(c.file, Access_Tables{{c.first, c.second}});
    EXPECT_FALSE(failure) << "table " << failure->table << " row " << failure->row;
}

INSTANTIATE_TEST_SUITE_P(Access_Check, Check_Passes, ::testing::ValuesIn(pass_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Access_Check, ShortRowCountsItsMissingCellsAsEmpty) {
    // A row without a Dimension cell fails the Dimension check rather than crashing.
    const Access_Tables tables{{Table_Rows{{"0x181"}}, {}}};
    // The only row has a CobID and nothing else. The CobID passes, and the missing second cell
    // must be read as empty, not past the end of the row.
    const auto failure = project::Controllo_dati(Access_File::PDO, tables);
    ASSERT_TRUE(failure);
    // The number the receive table gives for an empty Dimension cell, so missing and empty cells
    // end in the same message.
    EXPECT_EQ(failure->text, 1870);
}

// Every cell of a written row is stored as typed: each refuses what XML 1.0's Char
// production leaves out, named by the title of its column and its table by the page's.
struct Table_Columns {
    Access_File file;
    int table;
    // Stands in square brackets in the expected text, so it has to match the page title to the
    // letter.
    const char* title;
    // The position in this list is the column less one, and the test visits as many cells as there
    // are headers. A column added to a table needs its header here, or its cell goes untested.
    std::vector<const char*> headers; // in grid column order, from 1
};

// clang-format off
const Table_Columns table_columns[] = {
    {Access_File::PDO, 0, "Receive PDO", {"CobID", "Dimension", "Add B1", "Add B2", "Add B3",
        "Add B4", "Add B5", "Add B6", "Add B7", "Add B8", "TimeOut", "Mnemonic"}},
    {Access_File::PDO, 1, "Transmit PDO", {"CobID", "Dimension", "Add B1", "Add B2", "Add B3",
        "Add B4", "Add B5", "Add B6", "Add B7", "Add B8", "Send Time", "On Change", "Mnemonic"}},
    {Access_File::SDO_Client, 0, "SDO Read", {"ID Device", "Index", "SubIndex", "N Byte", "Poll Time",
        "Add Byte1", "Add Byte2", "Add Byte3", "Add Byte4", "Mnemonic"}},
    {Access_File::SDO_Client, 1, "SDO Write", {"ID Device", "Index", "SubIndex", "N Byte", "Poll Time",
        "On Change", "Add Byte1", "Add Byte2", "Add Byte3", "Add Byte4", "Mnemonic"}},
    {Access_File::SDO_Server, 0, "SDO in Read", {"Index", "SubIndex", "N Byte", "Add Byte1", "Add Byte2",
        "Add Byte3", "Add Byte4", "Mnemonic"}},
    {Access_File::SDO_Server, 1, "SDO in Write", {"Index", "SubIndex", "N Byte", "Add Byte1", "Add Byte2",
        "Add Byte3", "Add Byte4", "Mnemonic"}},
};
// clang-format on

TEST(Access_Check, EveryCellRefusesEveryCharacterXmlCannotCarry) {
    // Goes through the six tables, their columns and the refused characters, one altered cell at a
    // time. Address columns are included: the good rows use the full count of bytes, so no cell
    // lies outside the checked part.
    for (const Table_Columns& t : table_columns) {
        for (std::size_t c = 0; c < t.headers.size(); ++c) {
            for (const auto& [character, name] : test_support::outside_xml_chars()) {
                // The three nested loops share the assertions below; without this line a failure
                // would not tell which table, column and character it belongs to.
                SCOPED_TRACE(std::string(t.title) + " " + t.headers[c] + " " + name.toStdString());
                Table_Row bad = good_row(t.file, t.table);
                // Appending keeps the cell from being blank, which in column 1 would end the table
                // before the character is looked at.
                bad[c] += character; // behind a value that passes its range check
                Access_Tables tables{
                    {Table_Rows{good_row(t.file, 0)}, Table_Rows{good_row(t.file, 1)}}};
                // Added below a good row, so row 2 is expected for each combination.
                tables.tables[static_cast<std::size_t>(t.table)].push_back(bad);
                const auto failure = project::Controllo_dati(t.file, tables);
                ASSERT_TRUE(failure);
                // Text number and limit stay at their defaults. For number cells this also fixes
                // which complaint wins: "8" with a control character behind it must be reported
                // for the character and not as a Dimension out of range.
                const Check_Failure expected{
                    .table = t.table,
                    .row = 2,
                    .column = static_cast<int>(c) + 1,
                    .own_text = test_support::words(
                        QStringLiteral("!! [%1] %2").arg(t.title, t.headers[c]) +
                        test_support::cannot_carry(name))};
                // Dereferencing is allowed because of the assertion above, which ends the whole
                // test at the first combination that passes by mistake.
                EXPECT_EQ(*test_support::shown(failure), expected);
            }
        }
    }
}

TEST(Access_Check, RowsBelowTheEndAreNotWrittenSoTheirTextIsNotLookedAt) {
    // Controls count as blanks where a table ends: a row holding one is neither checked nor
    // written.
    Table_Row stray(13);
    // Index 12 is column 13, the Mnemonic; the other cells of the row stay empty.
    stray[12] = QStringLiteral("\u0001");
    // Row 1 is good, row 2 is blank and ends the table, row 3 is the stray one. The list holds a
    // copy, so the later change to the stray row does not reach this table.
    const Table_Rows quiet{good_transmit_pdo, Table_Row(13), stray};
    // Passes although the same character would be refused in row 1, because the row lies below the
    // end and holds nothing but a control.
    EXPECT_FALSE(project::Controllo_dati(Access_File::PDO, Access_Tables{{Table_Rows{}, quiet}}));
    // A stray row with a value is refused for the rows the end would lose.
    stray[12] = QStringLiteral("note\u0001");
    // The same layout, but "note" now makes row 3 a row with a value, which would be lost if the
    // table ended at row 2.
    const Table_Rows lost{good_transmit_pdo, Table_Row(13), stray};
    const auto failure =
        project::Controllo_dati(Access_File::PDO, Access_Tables{{Table_Rows{}, lost}});
    // The complaint must be about the blank first cell and not about the character, since row 3
    // lies beyond the rows whose characters are checked. Part of the text is enough here; the full
    // wording is compared in the message cases.
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->own_text.english().contains("the first cell is blank"))
        << failure->own_text.english().toStdString();
}

} // namespace
