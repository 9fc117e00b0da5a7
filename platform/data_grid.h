#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QTableWidget;

namespace platform {

class Grid_Check_Box_Delegate;

// A table of texts that behaves as the editors' grids do. Row 0 holds the column
// titles and column 0 the row titles; both stay in place. Data cells are the columns 1
// to ColCount() - 1 and the rows 1 to RowCount() - 1. A hidden column leaves ColCount()
// and is counted by NumHiddenColumns(); hidden columns follow the visible ones, as the
// columns ColCount() to ColCount() + NumHiddenColumns() - 1. Row and column counts are
// fixed when the grid is made. Every data cell is edited in place, except in check-box
// columns: they show a box whose cell text is "Y" when ticked and "N" when not, and a
// text set by the program (also "") stays until the user clicks the box.
class Data_Grid final : public QWidget {
    Q_OBJECT
public:
    Data_Grid(int data_columns, int data_rows, QWidget* parent = nullptr);
    ~Data_Grid() override;

    int ColCount() const { return 1 + visible_columns_; }
    int RowCount() const { return 1 + data_rows_; }
    int NumHiddenColumns() const { return static_cast<int>(order_.size()) - visible_columns_; }

    // Texts of any cell, titles included; a cell outside the grid is empty and is
    // not set.
    QString cell(int col, int row) const;
    void set_cell(int col, int row, const QString& text);

    // The current data cell; 0 and 0 when there is none.
    int current_col() const;
    int current_row() const;
    // Makes a visible data cell current; any other cell is ignored.
    void set_current_cell(int col, int row);

    // Hides a visible data column; the columns after it move one place to the left.
    void hide_column(int col);
    void set_check_box_column(int col);
    bool is_check_box_column(int col) const;
    // Column 0 is the row-title column.
    void set_column_width(int col, int width);
    int column_width(int col) const;
    // The width a column title needs to show the whole of `title`.
    int title_width(const QString& title) const;
    void set_column_color(int col, const QColor& color);
    // The hint shown on the column's title.
    void set_column_hint(int col, const QString& hint);
    void set_default_row_height(int height);
    // Sizes a visible column to its widest content, title included, with the grid's
    // own measure and no extra margin.
    void auto_size_column(int col);

    // Sees every key pressed in the grid, Enter also while a cell is being edited,
    // before the grid acts on it; a handler that sets the key to 0 consumes it.
    void set_key_press_handler(std::function<void(int& key)> handler) {
        key_handler_ = std::move(handler);
    }

    QTableWidget* table() const { return table_; }

signals:
    // A double click on a cell; row 0 is the title row, column 0 the row titles.
    void cell_double_clicked(int row, int col);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table's own column of a grid column; -1 for column 0 and outside the grid.
    int table_column(int col) const;
    int grid_column(int table_col) const;
    bool is_data_row(int row) const { return row >= 1 && row <= data_rows_; }
    bool pass_key(int key); // false when the handler consumed it
    void paint_corner();

    QTableWidget* table_;
    QAbstractButton* corner_ = nullptr;
    Grid_Check_Box_Delegate* check_box_delegate_;
    QString corner_text_;
    const int data_rows_;
    // Table columns in grid order: the visible ones first, then the hidden ones.
    std::vector<int> order_;
    int visible_columns_;
    std::function<void(int& key)> key_handler_;
};

} // namespace platform
