#pragma once

#include "platform/message.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

namespace project {

// The CANopen model's three access files. Each holds two tables, one per group element.
enum class Access_File { PDO, SDO_Client, SDO_Server };

// One table row: the cell texts of the editor grid's columns 1 onward, exactly as typed.
using Table_Row = std::vector<QString>;
using Table_Rows = std::vector<Table_Row>;

// Both tables of one file in file order: [0] is the first group (the editor's grid sga),
// [1] the second (sgb). Row j is grid row j + 1; an editor fills its grids from this
// value and reads them back into it, blank rows included.
struct Access_Tables {
    std::array<Table_Rows, 2> tables;

    bool operator==(const Access_Tables&) const = default;
};

struct Table_Layout {
    const char* group; // group element, for example "Receive_PDO"
    int title_text;    // the label of the table's page ("Receive PDO"), which messages name it by
    int header_text;   // the title of the grid's column 0; column c's is header_text + c
    std::span<const char* const> attributes; // row attributes in grid column order, from 1
    int capacity;                            // data rows of the editor table
    int check_box_column;                    // the On_Change column; 0 when there is none
    bool hidden;                             // the editor keeps this table out of sight

    int columns() const { return static_cast<int>(attributes.size()); }
};

struct Access_File_Layout {
    const char* root; // root element, not checked when reading
    std::array<Table_Layout, 2> tables;
};

const Access_File_Layout& access_file_layout(Access_File file);

// The text of a cell, columns from 1; empty when the row has no such cell.
QString table_cell(const Table_Row& row, int column);

// True when a cell other than the check-box column holds more than blanks.
bool row_holds_values(const Table_Layout& layout, const Table_Row& row);

// Where a table ends: at its first row whose first cell is blank, which ends checking and
// writing alike.
struct Table_Extent {
    int rows = 0;       // rows before the end
    int stray_row = -1; // index of the first row from the end on that still holds values
};
Table_Extent table_extent(const Table_Layout& layout, const Table_Rows& rows);

// The words of the two refusals that keep a table from losing rows, for the file errors
// and the field check alike.
platform::Message capacity_refusal(const Table_Layout& layout); // "the table holds at most 30 rows"
platform::Message end_refusal(int stray_row); // the blank first cell would drop row stray_row + 1

} // namespace project
