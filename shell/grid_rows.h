#pragma once

#include "platform/data_grid.h"
#include "platform/message_boxes.h"
#include "shell/program_state.h"

namespace shell {

// Language-table numbers of the boxes of Paste_Row.
constexpr int Text_Paste_Nothing_Copied = 95;
constexpr int Text_Paste_Columns_Differ = 96;
constexpr int Text_Paste_Overwrite = 97;

// Row operations of the editors' grids. They move cell texts only: the row count stays
// and column 0 is never touched. A row outside the data rows changes nothing.

// Puts the texts of the visible data columns of the row into Copy_Row_Buffer.
void Copy_Row(const platform::Data_Grid& grid, int row, Program_State& state);

// Writes Copy_Row_Buffer into the visible data columns of the row. Refuses with an error
// box when nothing was copied from this grid (`copied` false) or when the buffer does
// not fit the grid's columns; asks before it overwrites a row whose cells, check-box
// columns aside, hold any text.
void Paste_Row(platform::Data_Grid& grid, int row, bool copied, const Program_State& state,
               platform::Message_Boxes& boxes);

// Moves the rows from `row` on one row down, hidden columns included; the last row's
// texts are dropped and `row` is emptied, its column 1 set to "Y" when `flag` is true.
void Insert_Row(int row, platform::Data_Grid& grid, bool flag);

// Moves the rows after `row` one row up, hidden columns included, and empties the last
// row.
void Delete_Row(int row, platform::Data_Grid& grid);

// With Enable_Jump_Field_Tables on, Enter (key Qt::Key_Return or Qt::Key_Enter) moves
// to the next data cell, from the last column to column 1 of the next row and from the
// last row to row 1, and is consumed (key set to 0).
void Grid_Enter_Next_Field(platform::Data_Grid& grid, int& key, const Program_State& state);

// With Double_Click_Auto_Size on, a double click on a column title sizes that column
// to its content.
void Grid_DblClick_Auto_Size(platform::Data_Grid& grid, int row, int col,
                             const Program_State& state);

} // namespace shell
