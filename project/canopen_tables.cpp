/*
 * Holds the fixed description of the three access files and the rules that decide where a table
 * ends. Reading, writing and the editor windows take names, order and capacity from the same
 * layouts, so a change here alters the file format and the grids together. table_extent builds on
 * table_cell and row_holds_values, and the two refusal functions put its findings into words.
 */
#include "canopen_tables.h"

#include "platform/int_parse.h"

namespace project {
namespace {

// clang-format off
constexpr const char* receive_pdo[] = {
    "COB-ID", "Dimension",
    "Address_B1", "Address_B2", "Address_B3", "Address_B4",
    "Address_B5", "Address_B6", "Address_B7", "Address_B8",
    "TimeOut", "Mnemonic"};
// On_Change is the 12th name, which the Transmit_PDO layout repeats as its check-box column;
// moving a name means changing that number too.
constexpr const char* transmit_pdo[] = {
    "COB-ID", "Dimension",
    "Address_B1", "Address_B2", "Address_B3", "Address_B4",
    "Address_B5", "Address_B6", "Address_B7", "Address_B8",
    "Send_Time", "On_Change", "Mnemonic"};
constexpr const char* client_read[] = {
    "Device_ID", "Index", "SubIndex", "NByte", "Poll_Time",
    "Address_B1", "Address_B2", "Address_B3", "Address_B4", "Mnemonic"};
// On_Change is the 6th name here, matching the 6 in the SDO_Write layout of the client file.
constexpr const char* client_write[] = {
    "Device_ID", "Index", "SubIndex", "NByte", "Poll_Time", "On_Change",
    "Address_B1", "Address_B2", "Address_B3", "Address_B4", "Mnemonic"};
constexpr const char* server_table[] = {
    "Index", "SubIndex", "NByte",
    "Address_B1", "Address_B2", "Address_B3", "Address_B4", "Mnemonic"};

// In the order of Access_File.
const std::array<Access_File_Layout, 3> layouts{{
    {"DeviceNet_Master_to_PDO", {{
        //  group          texts       attributes     rows  box  hidden
        {"Receive_PDO",  1808, 1810, receive_pdo,  30,   0,  true},
        {"Transmit_PDO", 1809, 1823, transmit_pdo, 30,  12,  false},
    }}},
    {"DeviceNet_Master_to_SDO_CANopen", {{
        {"SDO_Read",     1708, 1710, client_read,  256,  0,  true},
        {"SDO_Write",    1709, 1721, client_write, 256,  6,  false},
    }}},
    {"DeviceNet_Master_to_SDO_CANopen", {{
        {"SDO_Read",     1606, 1608, server_table, 500,  0,  false},
        {"SDO_Write",    1607, 1617, server_table, 500,  0,  true},
    }}},
}};
// clang-format on

bool is_blank(const QString& text) {
    return platform::trim_blanks(text).isEmpty();
}

} // namespace

// The enum value is the index into the layouts, and at() throws for a value beyond the third
// entry.
const Access_File_Layout& access_file_layout(Access_File file) {
    return layouts.at(static_cast<std::size_t>(file));
}

QString table_cell(const Table_Row& row, int column) {
    if (column < 1 || column > static_cast<int>(row.size()))
        return {};
    return row[static_cast<std::size_t>(column - 1)];
}

bool row_holds_values(const Table_Layout& layout, const Table_Row& row) {
    // A row with nothing but a check-box value counts as empty. Columns start at 1, so a
    // check_box_column of 0 excludes none.
    for (int c = 1; c <= static_cast<int>(row.size()); ++c) {
        if (c != layout.check_box_column && !is_blank(table_cell(row, c)))
            return true;
    }
    return false;
}

Table_Extent table_extent(const Table_Layout& layout, const Table_Rows& rows) {
    Table_Extent extent;
    const int count = static_cast<int>(rows.size());
    while (extent.rows < count && !is_blank(table_cell(rows[extent.rows], 1)))
        ++extent.rows;
    // The scan starts at the ending row itself, so a row with a blank first cell and text further
    // right is already a stray one. For first cells "a", "", "b" and no other text, rows is 1 and
    // stray_row is 2.
    for (int r = extent.rows; r < count; ++r) {
        if (row_holds_values(layout, rows[r])) {
            extent.stray_row = r;
            break;
        }
    }
    return extent;
}

platform::Message capacity_refusal(const Table_Layout& layout) {
    return platform::Message(u"the table holds at most %1 rows", layout.capacity);
}

platform::Message end_refusal(int stray_row) {
    return platform::Message(
        u"the first cell is blank, which ends the table, but row %1 still holds values",
        stray_row + 1);
}

} // namespace project
