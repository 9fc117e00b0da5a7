#include "shell/grid_rows.h"

#include "support/scripted_message_boxes.h"

#include <QApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using platform::Box_Answer;
using platform::Data_Grid;
using test_support::Box_Kind;

// Four data columns, the third hidden, so the grid shows a, b, d and keeps c after them:
// grid columns 1, 2, 3 are a, b, d and grid column 4 is the hidden c. Column 2 (b) is a
// check-box column. Four data rows.
class Grid_Rows : public ::testing::Test {
protected:
    Grid_Rows() : state(6) {
        shell::Set_Default_Lang(state.Lang);
        grid.hide_column(3);
        grid.set_check_box_column(2);
        for (int r = 0; r <= 4; ++r)
            grid.set_cell(0, r, QString::number(r));
    }
    void fill(const std::vector<QStringList>& rows) {
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                grid.set_cell(c, r, rows[r - 1][c - 1]);
    }
    std::vector<QStringList> rows() const {
        std::vector<QStringList> out;
        for (int r = 1; r <= 4; ++r) {
            QStringList row;
            for (int c = 1; c <= 4; ++c)
                row << grid.cell(c, r);
            out.push_back(row);
        }
        return out;
    }
    void expect_row_titles_unchanged() const {
        for (int r = 0; r <= 4; ++r)
            EXPECT_EQ(grid.cell(0, r), QString::number(r));
    }

    shell::Program_State state;
    Data_Grid grid{4, 4};
    test_support::Scripted_Message_Boxes boxes;
};

// Rows 1 to 4 as grid columns a, b (check box), d, then the hidden c.
const std::vector<QStringList> four_rows{{"a1", "Y", "d1", "c1"},
                                         {"a2", "N", "d2", "c2"},
                                         {"a3", "", "d3", "c3"},
                                         {"a4", "Y", "d4", "c4"}};
const QStringList empty_row{"", "", "", ""};

enum class Op { Insert, Insert_Flag, Delete };

struct Move_Case {
    const char* name;
    Op op;
    int row;
    std::vector<QStringList> expected;
};

// clang-format off
const Move_Case move_cases[] = {
    {"delete_row_2",          Op::Delete, 2, {four_rows[0], four_rows[2], four_rows[3], empty_row}},
    {"delete_first_row",      Op::Delete, 1, {four_rows[1], four_rows[2], four_rows[3], empty_row}},
    {"delete_last_row",       Op::Delete, 4, {four_rows[0], four_rows[1], four_rows[2], empty_row}},
    {"insert_at_row_2",       Op::Insert, 2, {four_rows[0], empty_row, four_rows[1], four_rows[2]}},
    {"insert_at_last_row",    Op::Insert, 4, {four_rows[0], four_rows[1], four_rows[2], empty_row}},
    {"insert_with_flag",      Op::Insert_Flag, 1, {{"Y", "", "", ""}, four_rows[0], four_rows[1], four_rows[2]}},
    {"delete_title_row",      Op::Delete, 0, four_rows},
    {"insert_past_the_end",   Op::Insert, 5, four_rows},
};
// clang-format on

void PrintTo(const Move_Case& c, std::ostream* os) {
    *os << c.name;
}

class Grid_Row_Moves : public Grid_Rows, public ::testing::WithParamInterface<Move_Case> {};

TEST_P(Grid_Row_Moves, MoveEveryColumnButTheRowTitles) {
    const Move_Case& c = GetParam();
    fill(four_rows);
    if (c.op == Op::Delete)
        shell::Delete_Row(c.row, grid);
    else
        shell::Insert_Row(c.row, grid, c.op == Op::Insert_Flag);
    EXPECT_EQ(rows(), c.expected);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.cell(1, 0), "") << "titles stay";
    expect_row_titles_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Cases, Grid_Row_Moves, ::testing::ValuesIn(move_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grid_Rows, CopyTakesTheVisibleColumnsInOrder) {
    fill(four_rows);
    state.Copy_Row_Buffer = QStringList{"old"};
    shell::Copy_Row(grid, 2, state);
    EXPECT_EQ(state.Copy_Row_Buffer, (QStringList{"a2", "N", "d2"}));
    shell::Copy_Row(grid, 0, state);
    EXPECT_EQ(state.Copy_Row_Buffer, (QStringList{"a2", "N", "d2"})) << "the title row is no row";
}

TEST_F(Grid_Rows, PasteWithoutACopyIsRefused) {
    fill(four_rows);
    state.Copy_Row_Buffer = QStringList{"x", "Y", "z"};
    shell::Paste_Row(grid, 3, false, state, boxes);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, state.text(shell::Text_Paste_Nothing_Copied));
    EXPECT_EQ(rows(), four_rows);
}

TEST_F(Grid_Rows, PasteOfARowFromATableWithOtherColumnsIsRefused) {
    fill(four_rows);
    Data_Grid wider(4, 2);
    wider.set_cell(4, 1, "fourth");
    shell::Copy_Row(wider, 1, state);
    shell::Paste_Row(grid, 3, true, state, boxes);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, state.text(shell::Text_Paste_Columns_Differ));
    EXPECT_EQ(rows(), four_rows);
}

struct Paste_Case {
    const char* name;
    QStringList target; // a, b (check box), d, hidden c
    bool asks;
    Box_Answer answer;
    bool pasted;
};

// clang-format off
const Paste_Case paste_cases[] = {
    {"empty_row",               {"", "", "", ""},        false, Box_Answer::No,  true},
    {"only_check_box_ticked",   {"", "Y", "", "c"},      false, Box_Answer::No,  true},
    {"only_blanks",             {"  ", "N", "\t", ""},   false, Box_Answer::No,  true},
    {"data_answer_yes",         {"", "", "d", ""},       true,  Box_Answer::Yes, true},
    {"data_answer_no",          {"a", "Y", "", ""},      true,  Box_Answer::No,  false},
};
// clang-format on

void PrintTo(const Paste_Case& c, std::ostream* os) {
    *os << c.name;
}

class Grid_Paste : public Grid_Rows, public ::testing::WithParamInterface<Paste_Case> {};

TEST_P(Grid_Paste, AsksOnlyBeforeOverwritingData) {
    const Paste_Case& c = GetParam();
    fill({four_rows[0], c.target, four_rows[2], four_rows[3]});
    shell::Copy_Row(grid, 1, state);
    if (c.asks)
        boxes.answer(c.answer);
    shell::Paste_Row(grid, 2, true, state, boxes);

    ASSERT_EQ(boxes.shown().size(), c.asks ? 1u : 0u);
    if (c.asks) {
        EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Confirm);
        EXPECT_EQ(boxes.shown()[0].text, state.text(shell::Text_Paste_Overwrite));
    }
    // The hidden column is no part of the copied row and keeps its text.
    const QStringList expected = c.pasted ? QStringList{"a1", "Y", "d1", c.target[3]} : c.target;
    EXPECT_EQ(rows()[1], expected);
    EXPECT_EQ(rows()[0], four_rows[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, Grid_Paste, ::testing::ValuesIn(paste_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Enter_Case {
    const char* name;
    bool option;
    int key;
    int col, row;           // current cell before
    int next_col, next_row; // after
    bool consumed;
};

// clang-format off
const Enter_Case enter_cases[] = {
    {"next_column",              true,  Qt::Key_Return, 1, 2, 2, 2, true},
    {"keypad_enter",             true,  Qt::Key_Enter,  2, 2, 3, 2, true},
    {"last_column_to_next_row",  true,  Qt::Key_Return, 3, 2, 1, 3, true},
    {"last_cell_to_first_row",   true,  Qt::Key_Return, 3, 4, 1, 1, true},
    {"option_off",               false, Qt::Key_Return, 1, 2, 1, 2, false},
    {"other_key",                true,  Qt::Key_Tab,    1, 2, 1, 2, false},
};
// clang-format on

void PrintTo(const Enter_Case& c, std::ostream* os) {
    *os << c.name;
}

class Grid_Enter : public Grid_Rows, public ::testing::WithParamInterface<Enter_Case> {};

TEST_P(Grid_Enter, MovesToTheNextVisibleCell) {
    const Enter_Case& c = GetParam();
    state.Enable_Jump_Field_Tables = c.option;
    grid.set_current_cell(c.col, c.row);
    int key = c.key;
    shell::Grid_Enter_Next_Field(grid, key, state);
    EXPECT_EQ(key, c.consumed ? 0 : c.key);
    EXPECT_EQ(grid.current_col(), c.next_col);
    EXPECT_EQ(grid.current_row(), c.next_row);
}

INSTANTIATE_TEST_SUITE_P(Cases, Grid_Enter, ::testing::ValuesIn(enter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grid_Rows, EnterWithoutACurrentCellIsConsumedAndMovesNothing) {
    state.Enable_Jump_Field_Tables = true;
    grid.table()->setCurrentCell(-1, -1);
    int key = Qt::Key_Return;
    shell::Grid_Enter_Next_Field(grid, key, state);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid.current_col(), 0);
    EXPECT_EQ(grid.current_row(), 0);
}

TEST_F(Grid_Rows, DoubleClickOnATitleSizesTheColumnWhenTheOptionIsOn) {
    grid.set_cell(3, 2, QString(50, u'W'));
    grid.set_column_width(3, 40);
    shell::Grid_DblClick_Auto_Size(grid, 0, 3, state);
    EXPECT_EQ(grid.column_width(3), 40) << "option off";
    state.Double_Click_Auto_Size = true;
    shell::Grid_DblClick_Auto_Size(grid, 2, 3, state);
    EXPECT_EQ(grid.column_width(3), 40) << "a data row";
    shell::Grid_DblClick_Auto_Size(grid, 0, 3, state);
    EXPECT_GT(grid.column_width(3), 40);
}

} // namespace
