/*
 * Checks the fixed description of each access table against a list of expected values, one test
 * per table. Every case names a file and a table index in it, looks the layout up through
 * access_file_layout, and compares the names, the row and column counts, the On Change column and
 * the hidden flag. A change to a table's shape has to be made in the layout and in this list.
 */
#include "project/canopen_tables.h"
#include "shell/lang_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using project::Access_File;

// What the editors need of each table: its name in messages, its rows, its columns,
// its On Change box and whether it is kept out of sight.
struct Layout_Case {
    const char* name;
    Access_File file;
    int table;
    const char* group;
    const char* title;
    int capacity;
    int columns;
    // Counted from 1, as grid column 0 holds the row number; 0 means the table has no such box.
    int check_box_column;
    bool hidden;
};

// Lets GoogleTest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Layout_Case& c) {
    return out << c.name;
}

// clang-format off
const Layout_Case layout_cases[] = {
    //  name             file                     table group           title           rows cols box hidden
    {"receive_pdo",      Access_File::PDO,        0, "Receive_PDO",  "Receive PDO",   30, 12,  0, true},
    {"transmit_pdo",     Access_File::PDO,        1, "Transmit_PDO", "Transmit PDO",  30, 13, 12, false},
    {"client_read",      Access_File::SDO_Client, 0, "SDO_Read",     "SDO Read",     256, 10,  0, true},
    {"client_write",     Access_File::SDO_Client, 1, "SDO_Write",    "SDO Write",    256, 11,  6, false},
    {"server_read",      Access_File::SDO_Server, 0, "SDO_Read",     "SDO in Read",  500,  8,  0, false},
    {"server_write",     Access_File::SDO_Server, 1, "SDO_Write",    "SDO in Write", 500,  8,  0, true},
};
// clang-format on

class Access_Layout : public ::testing::TestWithParam<Layout_Case> {};

TEST_P(Access_Layout, GivesTheEditorsTheirTable) {
    const Layout_Case& c = GetParam();
    const project::Table_Layout& table =
        project::access_file_layout(c.file).tables[static_cast<std::size_t>(c.table)];
    EXPECT_EQ(std::string(table.group), c.group);
    EXPECT_EQ(shell::builtin_english_text(table.title_text).toString().toStdString(), c.title);
    EXPECT_EQ(table.capacity, c.capacity);
    EXPECT_EQ(table.columns(), c.columns);
    EXPECT_EQ(table.check_box_column, c.check_box_column);
    // The attribute list counts from 0 and the grid columns from 1: for transmit_pdo, box column
    // 12 is attributes[11]. The guard keeps a 0 from becoming index -1.
    if (c.check_box_column > 0) {
        EXPECT_EQ(std::string(table.attributes[static_cast<std::size_t>(c.check_box_column - 1)]),
                  "On_Change");
    }
    EXPECT_EQ(table.hidden, c.hidden);
}

INSTANTIATE_TEST_SUITE_P(Access_Tables, Access_Layout, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
