#include "shell/text_room.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using shell::give_texts_room;

constexpr int Row_Height = 20;

// A form of two rows, a label and a field each, the fields in one column; the first label
// holds a long text that its designed width cuts.
class Two_Rows : public ::testing::Test {
protected:
    void SetUp() override {
        label1 = add_label("label1", 10, 10, 60, QStringLiteral("A rather long label text"));
        label2 = add_label("label2", 10, 40, 60, QStringLiteral("Short"));
        need = label1->sizeHint().width();
        ASSERT_GT(need, 60 + 20);
        field1 = add_field("field1", 80, 10, 100);
        field2 = add_field("field2", 80, 40, 100);
    }

    QLabel* add_label(const char* name, int x, int y, int width, const QString& text) {
        auto* label = new QLabel(text, &window);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(x, y, width, Row_Height);
        return label;
    }
    // A list: a field that keeps its width.
    QComboBox* add_field(const char* name, int x, int y, int width) {
        auto* field = new QComboBox(&window);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(x, y, width, Row_Height);
        return field;
    }

    QWidget window;
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QComboBox* field1 = nullptr;
    QComboBox* field2 = nullptr;
    int need = 0;
};

TEST_F(Two_Rows, ALabelWithFreeSpaceBesideItWidensIntoIt) {
    window.resize(400, 80);
    field1->hide();
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, need, Row_Height));
    EXPECT_EQ(field2->pos(), QPoint(80, 40));
}

TEST_F(Two_Rows, TheColumnBesideALabelMovesAlongAndStaysAligned) {
    window.resize(80 + 100 + need + 20, 80);
    give_texts_room(&window);
    EXPECT_GE(label1->width(), need);
    EXPECT_EQ(label1->pos(), QPoint(10, 10));
    EXPECT_GT(field1->x(), label1->geometry().right());
    EXPECT_EQ(field2->x(), field1->x());
    EXPECT_EQ(field1->width(), 100);
    EXPECT_EQ(label2->geometry(), QRect(10, 40, 60, Row_Height));
}

// The fields stay in one column: with the second reaching the window's edge, neither
// moves, and the label keeps its width.
TEST_F(Two_Rows, ARowMovesOnlyWithItsColumn) {
    window.resize(80 + 100 + need + 20, 80);
    field2->setGeometry(80, 40, window.width() - 80, Row_Height);
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, 60, Row_Height));
    EXPECT_EQ(field1->geometry(), QRect(80, 10, 100, Row_Height));
    EXPECT_EQ(field2->geometry(), QRect(80, 40, window.width() - 80, Row_Height));
}

// A control beyond the second field in its row moves along with the column; a control in
// a row of its own on the far side, below the column's reach, stays.
TEST_F(Two_Rows, TheColumnMovesWithWhatStandsBesideItsFields) {
    window.resize(80 + 100 + need + 20 + 60, 110);
    auto* beyond = add_field("beyond", 190, 40, 40);
    auto* other_row = add_field("other_row", 10, 70, 60);
    // Everything on the right cannot move: a wide field at the window's edge below.
    auto* wide = add_field("wide", 120, 70, window.width() - 120);
    give_texts_room(&window);
    EXPECT_GE(label1->width(), need);
    EXPECT_GT(field1->x(), label1->geometry().right());
    EXPECT_EQ(field2->x(), field1->x());
    EXPECT_EQ(beyond->x() - field2->x(), 190 - 80);
    EXPECT_EQ(other_row->pos(), QPoint(10, 70));
    EXPECT_EQ(wide->pos(), QPoint(120, 70));
}

// What a run moved goes back where the window put it: the next run, and a window that
// places its controls relative to others, start from there.
TEST_F(Two_Rows, TakingBackPutsEveryMovedWidgetWhereTheWindowPutIt) {
    window.resize(80 + 100 + need + 20, 80);
    give_texts_room(&window);
    ASSERT_NE(field1->x(), 80);
    shell::take_back_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, 60, Row_Height));
    EXPECT_EQ(field1->geometry(), QRect(80, 10, 100, Row_Height));
    EXPECT_EQ(field2->geometry(), QRect(80, 40, 100, Row_Height));
    // Texts that fit: nothing moves, however often it runs.
    label1->setText(QStringLiteral("Kurz"));
    give_texts_room(&window);
    give_texts_room(&window);
    EXPECT_EQ(field1->geometry(), QRect(80, 10, 100, Row_Height));
    EXPECT_EQ(field2->geometry(), QRect(80, 40, 100, Row_Height));
}

// A text field of the column that reaches the window's edge keeps that edge and gives up
// some of its width, so that the column moves along; not more than half of it.
TEST_F(Two_Rows, AWideTextFieldAtTheEdgeNarrowsForItsColumn) {
    window.resize(80 + 100 + need + 20, 110);
    auto* text = new QLineEdit(&window);
    text->setGeometry(80, 70, window.width() - 80 - 4, Row_Height);
    give_texts_room(&window);
    EXPECT_GE(label1->width(), need);
    EXPECT_EQ(field2->x(), field1->x());
    EXPECT_EQ(text->x(), field1->x());
    EXPECT_EQ(text->geometry().right(), window.width() - 1 - 4);

    // Too narrow a field to give up so much: nothing moves.
    shell::take_back_texts_room(&window);
    text->setGeometry(80, 70, need - 60, Row_Height);
    window.resize(text->geometry().right() + 1, 110);
    field1->resize(40, Row_Height);
    field2->resize(40, Row_Height);
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, 60, Row_Height));
    EXPECT_EQ(text->geometry(), QRect(80, 70, need - 60, Row_Height));
}

TEST_F(Two_Rows, WithoutRoomNothingMoves) {
    window.resize(80 + 100 + 10, 80);
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, 60, Row_Height));
    EXPECT_EQ(field1->geometry(), QRect(80, 10, 100, Row_Height));
    EXPECT_EQ(field2->geometry(), QRect(80, 40, 100, Row_Height));
}

// A window that places its fields again (as a layout step that moves them back to their
// column) gets its room again, and the label does not stay over the field.
TEST_F(Two_Rows, ARunAfterTheWindowPlacedItsFieldsAgainGivesTheRoomAgain) {
    window.resize(80 + 100 + need + 20, 80);
    give_texts_room(&window);
    const QPoint moved = field1->pos();
    field1->move(80, 10);
    field2->move(80, 40);
    give_texts_room(&window);
    EXPECT_EQ(field1->pos(), moved);
    EXPECT_FALSE(label1->geometry().intersects(field1->geometry()));
    // Shorter text in another language: the label goes back to its own width, and the
    // fields to where the window put them last.
    label1->setText(QStringLiteral("Kurz"));
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry(), QRect(10, 10, 60, Row_Height));
    EXPECT_EQ(field1->pos(), QPoint(80, 10));
    EXPECT_EQ(field2->pos(), QPoint(80, 40));
}

TEST_F(Two_Rows, ARightAlignedLabelWidensToItsLeft) {
    window.resize(400, 80);
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1->setGeometry(250, 10, 60, Row_Height);
    field1->hide();
    give_texts_room(&window);
    EXPECT_EQ(label1->geometry().right(), 250 + 60 - 1);
    EXPECT_GE(label1->width(), need);
}

TEST(Text_Room, ButtonsAndCheckBoxesTakeTheWidthOfTheirTexts) {
    QWidget window;
    window.resize(500, 100);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setGeometry(290, 60, 100, 28);
    auto* execute = new QPushButton(QStringLiteral("Execute &Update Firmware Now"), &window);
    execute->setGeometry(400, 60, 90, 28);
    auto* box =
        new QCheckBox(QStringLiteral("Enable the remote scan with a longer time-out"), &window);
    box->setGeometry(10, 10, 100, 20);
    give_texts_room(&window);
    EXPECT_GE(box->width(), box->sizeHint().width());
    // The button at the window's edge widens to its left, its neighbour moving along.
    EXPECT_EQ(execute->geometry().right(), 400 + 90 - 1);
    EXPECT_GE(execute->width(), execute->fontMetrics().horizontalAdvance(
                                    QStringLiteral("Execute Update Firmware Now")));
    EXPECT_LT(cancel->geometry().right(), execute->x());
    EXPECT_EQ(cancel->width(), 100);
}

// Whether the list's face shows the item whole: the item fits one pixel inside the edit
// field at each side, where the face draws it.
bool face_shows(const QComboBox* list, const QString& item) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    return list->fontMetrics().horizontalAdvance(item) + 2 <= field.width();
}

const QString long_item = QStringLiteral("Auto Baudrate of the longer language");

QComboBox* add_list(QWidget* window, int x, int y, int width, const QStringList& items) {
    auto* list = new QComboBox(window);
    list->addItems(items);
    list->setGeometry(x, y, width, Row_Height);
    return list;
}

TEST(Text_Room, AListWidensToItsWidestItemToTheRightKeepingItsColumn) {
    QWidget window;
    window.resize(600, 80);
    auto* label = new QLabel(QStringLiteral("Baud"), &window);
    label->setGeometry(10, 10, 60, Row_Height);
    QComboBox* list = add_list(&window, 80, 10, 100, {QStringLiteral("9600"), long_item});
    auto* beyond = new QLineEdit(&window);
    beyond->setGeometry(184, 10, 60, Row_Height);
    QComboBox* below = add_list(&window, 80, 40, 100, {QStringLiteral("NONE")});
    ASSERT_FALSE(face_shows(list, long_item));
    give_texts_room(&window);
    EXPECT_EQ(list->x(), 80);
    EXPECT_TRUE(face_shows(list, long_item));
    // Shown whatever the item picked: the current one is the short one.
    EXPECT_EQ(list->currentText(), QStringLiteral("9600"));
    // The field beside it moves along, the list below keeps its place and the label its own.
    EXPECT_GT(beyond->x(), list->geometry().right());
    EXPECT_EQ(beyond->width(), 60);
    EXPECT_EQ(below->geometry(), QRect(80, 40, 100, Row_Height));
    EXPECT_EQ(label->geometry(), QRect(10, 10, 60, Row_Height));

    shell::take_back_texts_room(&window);
    EXPECT_EQ(list->geometry(), QRect(80, 10, 100, Row_Height));
    EXPECT_EQ(beyond->geometry(), QRect(184, 10, 60, Row_Height));
}

// A window 200 wide with one row: a label at 10, 60 wide, and a list at 80 to the window's
// right edge, holding the long item.
struct Label_And_List {
    explicit Label_And_List(const QString& text) {
        window.resize(200, 40);
        label = new QLabel(text, &window);
        label->setGeometry(10, 10, 60, Row_Height);
        list = add_list(&window, 80, 10, 110, {long_item});
    }

    QWidget window;
    QLabel* label = nullptr;
    QComboBox* list = nullptr;
};

TEST(Text_Room, AListWithoutRoomOnItsRightKeepsItsPlace) {
    Label_And_List row(QStringLiteral("Baud"));
    give_texts_room(&row.window);
    // It does not widen to its left over the label's column.
    EXPECT_EQ(row.list->geometry(), QRect(80, 10, 110, Row_Height));
    EXPECT_EQ(row.label->geometry(), QRect(10, 10, 60, Row_Height));
}

TEST(Text_Room, ListsThatShowTheirItemsElsewhereKeepTheirWidth) {
    QWidget window;
    window.resize(600, 100);
    QComboBox* typed = add_list(&window, 10, 10, 100, {long_item});
    typed->setEditable(true);
    QComboBox* wide_drop_down = add_list(&window, 10, 40, 100, {long_item});
    wide_drop_down->view()->setMinimumWidth(400);
    QComboBox* empty = add_list(&window, 10, 70, 10, {});
    give_texts_room(&window);
    EXPECT_EQ(typed->geometry(), QRect(10, 10, 100, Row_Height));
    EXPECT_EQ(wide_drop_down->geometry(), QRect(10, 40, 100, Row_Height));
    EXPECT_EQ(empty->geometry(), QRect(10, 70, 10, Row_Height));
}

// A container grows by what a label and the list it pushes along need together.
TEST(Text_Room, OverflowCountsAListMovedAlongByALabel) {
    Label_And_List row(QStringLiteral("A rather long label text"));
    ASSERT_GT(row.label->sizeHint().width(), 60);
    const int overflow = shell::texts_overflow(&row.window);
    row.window.resize(row.window.width() + overflow, row.window.height());
    give_texts_room(&row.window);
    EXPECT_GE(row.label->width(), row.label->sizeHint().width());
    EXPECT_TRUE(face_shows(row.list, long_item));
    EXPECT_LE(row.list->geometry().right(), row.window.contentsRect().right());
}

TEST(Text_Room, AWidgetThatALayoutPlacesIsLeftToIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("A rather long label text in a layout"));
    layout->addWidget(label);
    window.resize(400, 60);
    layout->activate();
    label->setGeometry(10, 10, 20, Row_Height); // as a layout might leave it
    give_texts_room(&window);
    EXPECT_EQ(label->geometry(), QRect(10, 10, 20, Row_Height));
}

} // namespace
