#include "grid_rows.h"

#include "platform/int_parse.h"

namespace shell {
namespace {

using platform::Data_Grid;

bool is_data_row(const Data_Grid& grid, int row) {
    return row >= 1 && row < grid.RowCount();
}

// The last column that Insert_Row and Delete_Row move: hidden columns included.
int last_column(const Data_Grid& grid) {
    return grid.ColCount() + grid.NumHiddenColumns() - 1;
}

void copy_row_texts(Data_Grid& grid, int from, int to) {
    for (int c = 1; c <= last_column(grid); ++c)
        grid.set_cell(c, to, grid.cell(c, from));
}

// Check-box cells always hold "Y", "N" or nothing, so they do not count as data.
bool holds_data(const Data_Grid& grid, int row) {
    for (int c = 1; c < grid.ColCount(); ++c) {
        if (!grid.is_check_box_column(c) && !platform::trim_blanks(grid.cell(c, row)).isEmpty())
            return true;
    }
    return false;
}

} // namespace

void Copy_Row(const Data_Grid& grid, int row, Program_State& state) {
    if (!is_data_row(grid, row))
        return;
    state.Copy_Row_Buffer.clear();
    for (int c = 1; c < grid.ColCount(); ++c)
        state.Copy_Row_Buffer.append(grid.cell(c, row));
}

void Paste_Row(Data_Grid& grid, int row, bool copied, const Program_State& state,
               platform::Message_Boxes& boxes) {
    if (!is_data_row(grid, row))
        return;
    if (!copied) {
        boxes.error(state.text(Text_Paste_Nothing_Copied));
        return;
    }
    const QStringList& buffer = state.Copy_Row_Buffer;
    if (buffer.size() != grid.ColCount() - 1) {
        boxes.error(state.text(Text_Paste_Columns_Differ));
        return;
    }
    if (holds_data(grid, row) &&
        boxes.confirm(state.text(Text_Paste_Overwrite)) != platform::Box_Answer::Yes)
        return;
    for (int c = 1; c < grid.ColCount(); ++c)
        grid.set_cell(c, row, buffer[c - 1]);
}

void Insert_Row(int row, Data_Grid& grid, bool flag) {
    if (!is_data_row(grid, row))
        return;
    for (int r = grid.RowCount() - 2; r >= row; --r)
        copy_row_texts(grid, r, r + 1);
    for (int c = 1; c <= last_column(grid); ++c)
        grid.set_cell(c, row, c == 1 && flag ? QStringLiteral("Y") : QString());
}

void Delete_Row(int row, Data_Grid& grid) {
    if (!is_data_row(grid, row))
        return;
    for (int r = row; r <= grid.RowCount() - 2; ++r)
        copy_row_texts(grid, r + 1, r);
    for (int c = 1; c <= last_column(grid); ++c)
        grid.set_cell(c, grid.RowCount() - 1, QString());
}

void Grid_Enter_Next_Field(Data_Grid& grid, int& key, const Program_State& state) {
    if (!state.Enable_Jump_Field_Tables || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return;
    const int col = grid.current_col();
    const int row = grid.current_row();
    if (col > 0 && row > 0) {
        if (col < grid.ColCount() - 1)
            grid.set_current_cell(col + 1, row);
        else
            grid.set_current_cell(1, row < grid.RowCount() - 1 ? row + 1 : 1);
    }
    key = 0;
}

void Grid_DblClick_Auto_Size(Data_Grid& grid, int row, int col, const Program_State& state) {
    if (state.Double_Click_Auto_Size && row == 0)
        grid.auto_size_column(col);
}

} // namespace shell
