#pragma once

#include "project/canopen_tables.h"
#include "shell/lang_table.h"

#include <QString>
#include <optional>

namespace project {

// Byte addresses index the converter's data area of 6000 bytes (the editors' NByte_IN and
// NByte_OUT), so they run from 0 to 5999.
constexpr int data_area_bytes = 6000;

// The first failing check of an editor's tables: what its error box says and which cell
// the editor selects (showing the table's page when it is hidden).
struct Check_Failure {
    int table = 0;  // 0: the first table (sga), 1: the second (sgb)
    int row = 0;    // grid row, from 1
    int column = 0; // grid column, from 1
    // Number of the check's text in the language table; 0 for the refusals that have no
    // number, whose words are in own_text.
    int text = 0;
    std::optional<int> limit; // written after the text: the highest byte address
    platform::Message own_text;

    bool operator==(const Check_Failure&) const = default;
};

// The editor's field check (Controllo_dati): the first table, then the second; in each,
// the rows from the first until the first row whose first cell is blank, each checked
// cell read as an integer (-1 when it is no number) and its checks applied in column
// order, a byte address only up to the row's size. Before its checks, every cell of a row
// must hold only characters an XML file can carry. A table is also refused when the
// blank first cell would drop a row below that holds values, or when it has more rows
// than the editor's table. nullopt when everything passed.
std::optional<Check_Failure> Controllo_dati(Access_File file, const Access_Tables& tables);

// The error box text, all run together: the editor's "Error row " text, the row number,
// the check's text (or own text) and the limit.
QString check_message(Access_File file, const Check_Failure& failure,
                      const shell::Lang_Table& lang);

} // namespace project
