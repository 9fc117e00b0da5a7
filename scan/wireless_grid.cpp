/*
 * Turns the wireless meters heard into table rows and shows them in a grid that redraws and
 * measures only what changed. grid_row() makes a meter's texts, Grid_News holds the latest row per
 * meter under a mutex until the GUI side takes the batch, and the model merges that batch into its
 * rows. The model returns a bit mask of changed cells for each row, which the view uses to widen
 * columns. Column numbers tie it all together: titles, cells and mask bits share one order.
 */
#include "scan/wireless_grid.h"

#include "platform/hex.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace scan {
namespace {

constexpr int Padlock_Column = Grid_Columns - 1;

const QColor Encrypted_Row(0xFF, 0xBB, 0xB9);
const QColor Clear_Row(0xA8, 0xFF, 0xA8);

// clang-format off
struct Grid_Column { const char* title; int width; };
// The order must match the cells built in grid_row(). The width is a minimum, which fit_header()
// raises where the title needs more room.
constexpr Grid_Column grid_columns[Grid_Columns] = {
    {"N", 40},                   {"Date Time", 65},           {"Message Type", 90},
    {"Manufacturer (LLA)", 120}, {"Address (LLA)", 90},       {"Version (LLA)", 85},
    {"Device Type (LLA)", 110},  {"Manufacturer (ALA)", 120}, {"Address (ALA)", 90},
    {"Version (ALA)", 85},       {"Device Type (ALA)", 110},  {"RSSI", 50},
    {"Cripted", 70},
};
// clang-format on

QString hex(std::uint32_t value, int digits) {
    return platform::hex_number_string(value, digits);
}

QString number_and_hex(int value) {
    return QStringLiteral("%1 (%2)").arg(value).arg(hex(static_cast<std::uint32_t>(value), 2));
}

QString manufacturer(const QString& letters, std::uint16_t code) {
    // Both texts go into one arg() call, so a percent sign within the letters cannot be mistaken
    // for a place to fill.
    return QStringLiteral("%1(%2)").arg(letters, hex(code, 4));
}

// Draws a cell's image in the middle of the cell, over the cell's own background.
class Centred_Image_Delegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option comes in as const, so a copy is filled with the cell's text, colours and icon
        // and then altered.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QIcon image = cell.icon;
        // Without the icon the style draws just the background, the selection and any text;
        // otherwise the image would appear twice, once at the style's own place.
        cell.icon = QIcon();
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        // The option may carry no widget, in which case the application's style draws the cell.
        const QWidget* view = cell.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const QRect place =
            QStyle::alignedRect(cell.direction, Qt::AlignCenter, cell.decorationSize, cell.rect);
        image.paint(painter, place, Qt::AlignCenter,
                    (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
    }
};

} // namespace

Grid_Row grid_row(int Index, const TSlave_wMBus& Meter) {
    const TSlave_wMBus& m = Meter;
    // The texts follow the order of grid_columns, and the list index 0 is shown as number 1. The
    // addresses are cast to unsigned so that one with its top bit set is written as its plain hex
    // digits. The last text stays empty because that column shows a padlock.
    return {.cells = {QString::number(Index + 1),
                      QLocale::system().toString(m.DateTime, QLocale::ShortFormat),
                      QStringLiteral("0x") + hex(m.Message_Type, 2),
                      manufacturer(m.LLA_Manu_str, m.LLA_Manufacturer),
                      hex(static_cast<std::uint32_t>(m.LLA_Address), 8),
                      number_and_hex(m.LLA_Version), number_and_hex(m.LLA_DeviceType),
                      manufacturer(m.ALA_Manu_str, m.ALA_Manufacturer),
                      hex(static_cast<std::uint32_t>(m.ALA_Address), 8),
                      number_and_hex(m.ALA_Version), number_and_hex(m.ALA_DeviceType),
                      QString::number(m.RSSI), QString()},
            .cripted = m.Cripted,
            .meter = true};
}

bool Grid_News::post(int Index, Grid_Row Row) {
    std::lock_guard lock(mutex_);
    const bool first = rows_.empty();
    // A newer row replaces the one still waiting for the same meter. Posting for meters 3, 3 and 5
    // returns true, false, false, and take() then yields two rows, 3 and 5.
    rows_.insert_or_assign(Index, std::move(Row));
    return first;
}

Grid_Rows Grid_News::take() {
    std::map<int, Grid_Row> taken;
    {
        // Only the swap happens under the lock, so the posting thread does not wait while the
        // batch is built. The emptied map makes the next post() return true again.
        std::lock_guard lock(mutex_);
        taken.swap(rows_);
    }
    Grid_Rows rows;
    rows.reserve(taken.size());
    for (auto& [index, row] : taken)
        rows.emplace_back(index, std::move(row));
    return rows;
}

void Grid_News::clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
}

Wireless_Grid_Model::Wireless_Grid_Model(QIcon encrypted, QIcon clear, QObject* parent)
    : QAbstractTableModel(parent), encrypted_(std::move(encrypted)), clear_(std::move(clear)) {}

int Wireless_Grid_Model::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, hence 0 for a valid parent. Otherwise the count is at
    // least 1, for the empty row that stands in while no meter is listed.
    return parent.isValid() ? 0 : std::max(1, meter_rows());
}

int Wireless_Grid_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Grid_Columns;
}

QVariant Wireless_Grid_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= Grid_Columns)
        return {};
    // Stands in for the placeholder row, which has no entry in rows_.
    static const Grid_Row empty;
    const int c = index.column();
    const Grid_Row& row =
        index.row() < meter_rows() ? rows_[static_cast<std::size_t>(index.row())] : empty;
    switch (role) {
    case Qt::DisplayRole:
        return row.cells[static_cast<std::size_t>(c)];
    case Qt::BackgroundRole:
        // The number column gets no colour of its own, so the view's normal background shows
        // there.
        if (c == 0)
            return {};
        return QBrush(!row.meter ? QColor(Qt::white) : row.cripted ? Encrypted_Row : Clear_Row);
    case Qt::DecorationRole:
        if (c == Padlock_Column && row.meter)
            return row.cripted ? encrypted_ : clear_;
        return {};
    case Qt::TextAlignmentRole:
        if (c == Padlock_Column)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    case Qt::UserRole: // the padlock's meaning, for whoever reads the grid
        if (c == Padlock_Column && row.meter)
            return row.cripted;
        return {};
    default:
        return {};
    }
}

QVariant Wireless_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Grid_Columns)
        return QString::fromLatin1(grid_columns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

std::vector<Wireless_Grid_Model::Changed> Wireless_Grid_Model::show_rows(Grid_Rows rows) {
    // A negative index would turn into a huge one in the casts below.
    std::erase_if(rows, [](const auto& r) { return r.first < 0; });
    std::vector<Changed> changed;
    if (rows.empty())
        return changed;
    // The placeholder counts as shown. With no meters yet, a batch for rows 0 and 2 has shown = 1
    // and last = 2: rows 1 and 2 are inserted, row 0 is redrawn in place, and row 1 stays blank
    // until its own news arrives.
    const int shown = rowCount();
    int last = 0;
    for (const auto& r : rows)
        last = std::max(last, r.first);
    const bool grows = last >= shown;
    // Views must be told before rows_ grows, because rowCount() follows its size.
    if (grows)
        beginInsertRows({}, shown, last);
    // Tested apart from grows: the first meter takes over the placeholder, so rows_ goes from 0 to
    // 1 entries while the row count stays 1 and nothing is inserted.
    if (last >= meter_rows())
        rows_.resize(static_cast<std::size_t>(last) + 1);
    std::vector<int> redrawn;
    for (auto& [i, row] : rows) {
        Grid_Row& now = rows_[static_cast<std::size_t>(i)];
        std::uint16_t cells = 0;
        for (std::size_t c = 0; c < Grid_Columns; ++c)
            if (now.cells[c] != row.cells[c])
                cells |= static_cast<std::uint16_t>(1u << c);
        // Colour and padlock come from these two flags and not from a text, so a change is noted
        // under the padlock's bit.
        if (now.meter != row.meter || now.cripted != row.cripted)
            cells |= 1u << Padlock_Column;
        // A repeated telegram with the same look costs neither a redraw nor a measurement.
        if (cells == 0)
            continue;
        now = std::move(row);
        changed.push_back({i, cells});
        // Inserted rows are announced by the insertion itself; only those already on screen need
        // dataChanged.
        if (i < shown)
            redrawn.push_back(i);
    }
    if (grows)
        endInsertRows();
    // Sent after the insertion has ended, when the row count and the rows agree again.
    for (int i : redrawn)
        emit dataChanged(index(i, 0), index(i, Grid_Columns - 1));
    return changed;
}

void Wireless_Grid_Model::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

Wireless_Grid::Wireless_Grid(QIcon encrypted, QIcon clear, QWidget* parent)
    : QTableView(parent),
      rows_(new Wireless_Grid_Model(std::move(encrypted), std::move(clear), this)) {
    setModel(rows_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setWordWrap(false);
    // The view does not take ownership of a delegate, so it is given the grid as its parent and is
    // deleted with it.
    setItemDelegateForColumn(Padlock_Column, new Centred_Image_Delegate(this));
    fit_header();
}

void Wireless_Grid::show_rows(Grid_Rows rows) {
    // The model is updated first, since fit_cells() measures the texts it now holds.
    for (const Wireless_Grid_Model::Changed& changed : rows_->show_rows(std::move(rows)))
        fit_cells(changed);
}

void Wireless_Grid::clear() {
    rows_->clear();
    fit_header();
}

void Wireless_Grid::fit_header() {
    for (int c = 0; c < Grid_Columns; ++c) {
        widest_[static_cast<std::size_t>(c)] =
            std::max(grid_columns[c].width, horizontalHeader()->sectionSizeHint(c));
        // Sets the width outright, so a column widened by a long text or by hand goes back to its
        // first width.
        setColumnWidth(c, widest_[static_cast<std::size_t>(c)]);
    }
}

// Measures only the cells that changed, as the view would size its column to them.
void Wireless_Grid::fit_cells(const Wireless_Grid_Model::Changed& changed) {
    // The view draws its grid line inside the column, so a cell needs one pixel more when the
    // lines are shown.
    const int grid_line = showGrid() ? 1 : 0;
    for (int c = 0; c < Grid_Columns; ++c) {
        if (!(changed.cells & (1u << c)))
            continue;
        const int need = sizeHintForIndex(rows_->index(changed.row, c)).width() + grid_line;
        int& widest = widest_[static_cast<std::size_t>(c)];
        if (need <= widest)
            continue;
        widest = need;
        // The column may have been dragged wider than widest. If widest is 65, a cell needs 112
        // and the column stands at 150, widest becomes 112 and the column stays at 150.
        if (need > columnWidth(c))
            setColumnWidth(c, need);
    }
}

} // namespace scan
