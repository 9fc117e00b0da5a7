#include "platform/data_grid.h"
#include "support/gui_events.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using platform::Data_Grid;

using test_support::click_at;
using test_support::double_click_at;
using test_support::press_key;

// A shown grid of 4 data columns and 3 data rows; cell texts name their place.
class Data_Grid_Test : public ::testing::Test {
protected:
    void SetUp() override {
        for (int c = 1; c <= 4; ++c) {
            grid.set_cell(c, 0, QStringLiteral("T%1").arg(c));
            for (int r = 1; r <= 3; ++r)
                grid.set_cell(c, r, QStringLiteral("%1%2").arg(QChar(u'a' + c - 1)).arg(r));
        }
        grid.resize(600, 300);
        grid.show();
        QApplication::processEvents();
    }
    QTableWidget* table() { return grid.table(); }
    // The centre of a cell given by the table's own row and column.
    QPoint centre_of(int table_row, int table_col) {
        return table()->visualItemRect(table()->item(table_row, table_col)).center();
    }
    QLineEdit* open_editor() { return table()->viewport()->findChild<QLineEdit*>(); }

    Data_Grid grid{4, 3};
};

TEST_F(Data_Grid_Test, AddressesTitlesAndDataCellsAsTheFixedRowAndColumn) {
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.NumHiddenColumns(), 0);
    grid.set_cell(0, 0, "N");
    grid.set_cell(0, 2, "2");
    EXPECT_EQ(grid.cell(0, 0), "N");
    EXPECT_EQ(grid.cell(0, 2), "2");
    EXPECT_EQ(table()->verticalHeaderItem(1)->text(), "2");
    EXPECT_EQ(grid.cell(3, 0), "T3");
    EXPECT_EQ(table()->horizontalHeaderItem(2)->text(), "T3");
    EXPECT_EQ(grid.cell(3, 2), "c2");
    EXPECT_EQ(table()->item(1, 2)->text(), "c2");
}

TEST_F(Data_Grid_Test, CellsOutsideTheGridAreEmptyAndNotSet) {
    grid.set_cell(5, 1, "x");
    grid.set_cell(1, 4, "x");
    grid.set_cell(-1, 1, "x");
    grid.set_cell(0, 4, "x");
    EXPECT_EQ(grid.cell(5, 1), "");
    EXPECT_EQ(grid.cell(1, 4), "");
    EXPECT_EQ(grid.cell(1, -1), "");
    EXPECT_EQ(grid.cell(0, 4), "");
    EXPECT_EQ(grid.cell(4, 3), "d3");
}

TEST_F(Data_Grid_Test, HiddenColumnsLeaveColCountAndFollowTheVisibleOnes) {
    grid.hide_column(3); // "c"
    grid.hide_column(1); // "a"
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.NumHiddenColumns(), 2);
    const std::vector<QString> expected{"b1", "d1", "a1", "c1"};
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(grid.cell(c, 1), expected[c - 1]) << "column " << c;
    EXPECT_TRUE(table()->isColumnHidden(0));
    EXPECT_TRUE(table()->isColumnHidden(2));
    grid.set_cell(4, 2, "hidden c");
    EXPECT_EQ(table()->item(1, 2)->text(), "hidden c");
    grid.hide_column(3); // beyond the visible columns: nothing
    EXPECT_EQ(grid.NumHiddenColumns(), 2);
}

TEST_F(Data_Grid_Test, CurrentCellIsAVisibleDataCell) {
    grid.hide_column(2);
    grid.set_current_cell(2, 3); // "c3"
    EXPECT_EQ(grid.current_col(), 2);
    EXPECT_EQ(grid.current_row(), 3);
    EXPECT_EQ(table()->currentItem()->text(), "c3");
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {4, 1}, {1, 4}})
        grid.set_current_cell(col, row);
    EXPECT_EQ(grid.current_col(), 2);
    EXPECT_EQ(grid.current_row(), 3);
}

TEST_F(Data_Grid_Test, CheckBoxColumnKeepsItsTextUntilTheBoxIsClicked) {
    grid.set_check_box_column(2);
    EXPECT_TRUE(grid.is_check_box_column(2));
    EXPECT_FALSE(grid.is_check_box_column(1));
    grid.set_cell(2, 1, "");
    grid.set_cell(2, 2, "X");
    const QRect cell = table()->visualItemRect(table()->item(0, 1));

    click_at(table()->viewport(), cell.topLeft() + QPoint(2, 2)); // beside the box
    EXPECT_EQ(grid.cell(2, 1), "");
    click_at(table()->viewport(), cell.center());
    EXPECT_EQ(grid.cell(2, 1), "Y");
    click_at(table()->viewport(), cell.center());
    EXPECT_EQ(grid.cell(2, 1), "N");
    EXPECT_EQ(grid.cell(2, 2), "X");
    click_at(table()->viewport(), centre_of(1, 1));
    EXPECT_EQ(grid.cell(2, 2), "Y");
}

TEST_F(Data_Grid_Test, CheckBoxColumnTakesTheSpaceBarButNoTypedText) {
    grid.set_check_box_column(2);
    grid.set_current_cell(2, 3);
    grid.set_cell(2, 3, "N");
    press_key(table(), Qt::Key_Space, " ");
    EXPECT_EQ(grid.cell(2, 3), "Y");
    press_key(table(), Qt::Key_A, "a");
    QApplication::processEvents();
    EXPECT_EQ(open_editor(), nullptr);
    EXPECT_EQ(grid.cell(2, 3), "Y");
}

TEST_F(Data_Grid_Test, KeyHandlerSeesKeysFirstAndMayConsumeThem) {
    std::vector<int> seen;
    bool consume = true;
    grid.set_key_press_handler([&](int& key) {
        seen.push_back(key);
        if (consume)
            key = 0;
    });
    grid.set_current_cell(1, 1);
    press_key(table(), Qt::Key_A, "a");
    EXPECT_EQ(open_editor(), nullptr) << "a consumed key starts no edit";
    consume = false;
    press_key(table(), Qt::Key_B, "b");
    ASSERT_NE(open_editor(), nullptr) << "any other key starts the edit in place";
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_B}));
}

TEST_F(Data_Grid_Test, EnterInAnEditKeepsTheTextAndThenGoesToTheKeyHandler) {
    int entered = 0;
    grid.set_key_press_handler([&](int& key) {
        if (key == Qt::Key_Return) {
            ++entered;
            grid.set_current_cell(grid.current_col() + 1, grid.current_row());
            key = 0;
        }
    });
    grid.set_current_cell(1, 2);
    table()->editItem(table()->item(1, 0));
    QLineEdit* editor = open_editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    press_key(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.cell(1, 2), "typed");
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(grid.current_col(), 2);
    EXPECT_EQ(grid.current_row(), 2);
}

TEST_F(Data_Grid_Test, DoubleClicksReportGridRowAndColumn) {
    grid.hide_column(1);
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&grid, &Data_Grid::cell_double_clicked,
                     [&](int row, int col) { clicks.emplace_back(row, col); });
    QHeaderView* titles = table()->horizontalHeader();
    const int title_x = titles->sectionViewportPosition(2) + titles->sectionSize(2) / 2;
    double_click_at(titles->viewport(), QPoint(title_x, titles->height() / 2));
    double_click_at(table()->viewport(), centre_of(2, 3));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(0, 2)); // table column 2 is grid column 2 ("c")
    EXPECT_EQ(clicks[1], std::make_pair(3, 3)); // table column 3 is grid column 3 ("d")
}

TEST_F(Data_Grid_Test, DoubleClickOnAColumnBorderSizesNothingByItself) {
    grid.set_cell(1, 1, QString(60, u'W'));
    grid.set_column_width(1, 40);
    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&grid, &Data_Grid::cell_double_clicked,
                     [&](int row, int col) { clicks.emplace_back(row, col); });
    QHeaderView* titles = table()->horizontalHeader();
    const int border_x = titles->sectionViewportPosition(0) + titles->sectionSize(0) - 1;
    double_click_at(titles->viewport(), QPoint(border_x, titles->height() / 2));
    EXPECT_EQ(grid.column_width(1), 40);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(0, 1));
}

TEST_F(Data_Grid_Test, AutoSizeFitsTheWidestText) {
    const QString wide(60, u'W');
    grid.set_cell(3, 2, wide);
    grid.set_column_width(3, 40);
    grid.auto_size_column(3);
    EXPECT_GE(grid.column_width(3), table()->fontMetrics().horizontalAdvance(wide));
    grid.set_column_width(0, 40);
    EXPECT_EQ(grid.column_width(0), 40);
}

TEST_F(Data_Grid_Test, ColumnColourAndTitleHintReachTheCells) {
    grid.set_column_color(2, QColor(224, 250, 254));
    grid.set_column_hint(2, "Insert the CobID");
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(table()->item(r, 1)->background().color(), QColor(224, 250, 254));
    EXPECT_EQ(table()->horizontalHeaderItem(1)->toolTip(), "Insert the CobID");
}

} // namespace
