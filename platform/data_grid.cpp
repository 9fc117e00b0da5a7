#include "data_grid.h"

#include "platform/grid_delegates.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace platform {

Data_Grid::Data_Grid(int data_columns, int data_rows, QWidget* parent)
    : QWidget(parent),
      table_(new QTableWidget(std::max(data_rows, 0), std::max(data_columns, 0), this)),
      check_box_delegate_(new Grid_Check_Box_Delegate(this)), data_rows_(std::max(data_rows, 0)),
      order_(static_cast<std::size_t>(std::max(data_columns, 0))),
      visible_columns_(std::max(data_columns, 0)) {
    std::iota(order_.begin(), order_.end(), 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    setFocusProxy(table_);

    for (int c = 0; c < table_->columnCount(); ++c)
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem);
    for (int r = 0; r < table_->rowCount(); ++r) {
        table_->setVerticalHeaderItem(r, new QTableWidgetItem);
        for (int c = 0; c < table_->columnCount(); ++c)
            table_->setItem(r, c, new QTableWidgetItem);
    }
    table_->setItemDelegate(new Grid_Text_Delegate([this](int key) { pass_key(key); }, this));
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    if (table_->rowCount() > 0 && table_->columnCount() > 0)
        table_->setCurrentCell(0, 0);

    // A column is sized by double click only through the grid's owner (the view
    // connects its own sizing by signature).
    QHeaderView* titles = table_->horizontalHeader();
    QObject::disconnect(titles, SIGNAL(sectionHandleDoubleClicked(int)), table_,
                        SLOT(resizeColumnToContents(int)));
    connect(titles, &QHeaderView::sectionDoubleClicked, this,
            [this](int c) { emit cell_double_clicked(0, grid_column(c)); });
    connect(titles, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int c) { emit cell_double_clicked(0, grid_column(c)); });
    connect(table_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int r) { emit cell_double_clicked(r + 1, 0); });
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { emit cell_double_clicked(r + 1, grid_column(c)); });

    table_->installEventFilter(this);
    corner_ = table_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner_)
        corner_->installEventFilter(this);
}

Data_Grid::~Data_Grid() = default;

int Data_Grid::table_column(int col) const {
    if (col < 1 || col > static_cast<int>(order_.size()))
        return -1;
    return order_[static_cast<std::size_t>(col - 1)];
}

int Data_Grid::grid_column(int table_col) const {
    const auto it = std::find(order_.begin(), order_.end(), table_col);
    return it == order_.end() ? 0 : static_cast<int>(it - order_.begin()) + 1;
}

QString Data_Grid::cell(int col, int row) const {
    if (row == 0 && col == 0)
        return corner_text_;
    if (col == 0)
        return is_data_row(row) ? table_->verticalHeaderItem(row - 1)->text() : QString();
    const int c = table_column(col);
    if (c < 0)
        return {};
    if (row == 0)
        return table_->horizontalHeaderItem(c)->text();
    return is_data_row(row) ? table_->item(row - 1, c)->text() : QString();
}

void Data_Grid::set_cell(int col, int row, const QString& text) {
    if (row == 0 && col == 0) {
        corner_text_ = text;
        if (corner_)
            corner_->update();
        return;
    }
    if (col == 0) {
        if (is_data_row(row))
            table_->verticalHeaderItem(row - 1)->setText(text);
        return;
    }
    const int c = table_column(col);
    if (c < 0)
        return;
    if (row == 0)
        table_->horizontalHeaderItem(c)->setText(text);
    else if (is_data_row(row))
        table_->item(row - 1, c)->setText(text);
}

int Data_Grid::current_col() const {
    const int c = table_->currentColumn();
    return c < 0 || table_->currentRow() < 0 ? 0 : grid_column(c);
}

int Data_Grid::current_row() const {
    return table_->currentColumn() < 0 ? 0 : table_->currentRow() + 1;
}

void Data_Grid::set_current_cell(int col, int row) {
    if (col >= 1 && col < ColCount() && is_data_row(row))
        table_->setCurrentCell(row - 1, table_column(col));
}

void Data_Grid::hide_column(int col) {
    if (col < 1 || col >= ColCount())
        return;
    const auto at = order_.begin() + (col - 1);
    const int c = *at;
    // Hidden columns keep the table's order among themselves.
    const auto hidden_begin = order_.begin() + visible_columns_;
    const auto place = std::find_if(hidden_begin, order_.end(), [c](int h) { return h > c; });
    std::rotate(at, at + 1, place);
    --visible_columns_;
    table_->setColumnHidden(c, true);
}

void Data_Grid::set_check_box_column(int col) {
    const int c = table_column(col);
    if (c >= 0)
        table_->setItemDelegateForColumn(c, check_box_delegate_);
}

bool Data_Grid::is_check_box_column(int col) const {
    const int c = table_column(col);
    return c >= 0 && table_->itemDelegateForColumn(c) == check_box_delegate_;
}

void Data_Grid::set_column_width(int col, int width) {
    if (col == 0) {
        table_->verticalHeader()->setFixedWidth(width);
        return;
    }
    const int c = table_column(col);
    if (c >= 0)
        table_->setColumnWidth(c, width);
}

int Data_Grid::column_width(int col) const {
    if (col == 0)
        return table_->verticalHeader()->width();
    const int c = table_column(col);
    return c < 0 ? 0 : table_->columnWidth(c);
}

int Data_Grid::title_width(const QString& title) const {
    const QHeaderView* header = table_->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(title) + 2 * margin;
}

void Data_Grid::set_column_color(int col, const QColor& color) {
    const int c = table_column(col);
    if (c < 0)
        return;
    for (int r = 0; r < data_rows_; ++r)
        table_->item(r, c)->setBackground(color);
}

void Data_Grid::set_column_hint(int col, const QString& hint) {
    const int c = table_column(col);
    if (c >= 0)
        table_->horizontalHeaderItem(c)->setToolTip(hint);
}

void Data_Grid::set_default_row_height(int height) {
    table_->verticalHeader()->setDefaultSectionSize(height);
}

void Data_Grid::auto_size_column(int col) {
    if (col >= 1 && col < ColCount())
        table_->resizeColumnToContents(table_column(col));
}

bool Data_Grid::pass_key(int key) {
    if (!key_handler_)
        return true;
    key_handler_(key);
    return key != 0;
}

bool Data_Grid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        if (!pass_key(static_cast<QKeyEvent*>(event)->key()))
            return true;
    } else if (watched == corner_ && event->type() == QEvent::Paint) {
        paint_corner();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Data_Grid::paint_corner() {
    QStyleOptionHeader option;
    option.initFrom(corner_);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = corner_text_;
    option.textAlignment = Qt::AlignCenter;
    QPainter painter(corner_);
    corner_->style()->drawControl(QStyle::CE_Header, &option, &painter, corner_);
}

} // namespace platform
