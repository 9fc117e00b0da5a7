#pragma once

#include "scan/scanned_meters.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QTableView>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace scan {

inline constexpr int Grid_Columns = 13;

// What one row of the wireless grid shows: its cells' texts and whether the meter was
// heard encrypted (row colour and padlock). A row without a meter is empty and white.
struct Grid_Row {
    std::array<QString, Grid_Columns> cells;
    bool cripted = false;
    bool meter = false;

    bool operator==(const Grid_Row&) const = default;
};

// The row of the meter at Index of List_Slave_Wireless.
Grid_Row grid_row(int Index, const TSlave_wMBus& Meter);

// A batch of rows for the grid, by the meter's index, each meter once.
using Grid_Rows = std::vector<std::pair<int, Grid_Row>>;

// The meters heard since the grid last looked, each with its latest row: however many
// telegrams a meter sends in between, the grid draws it once. The listener thread
// posts, the GUI thread takes.
class Grid_News {
public:
    // True for the first news after a take, so that the GUI thread is woken once a batch.
    bool post(int Index, Grid_Row Row);
    // Everything posted since the last take, by index.
    Grid_Rows take();
    void clear();

private:
    std::mutex mutex_;
    std::map<int, Grid_Row> rows_;
};

// The wireless meters heard, one row each in the order of List_Slave_Wireless. While no
// meter is listed the grid shows one empty row, which the first meter takes over.
class Wireless_Grid_Model final : public QAbstractTableModel {
    Q_OBJECT
public:
    Wireless_Grid_Model(QIcon encrypted, QIcon clear, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A row whose look changed, and which of its cells did (bit c for column c).
    struct Changed {
        int row;
        std::uint16_t cells;
    };
    // Shows a batch: a row already shown whose look changed gets one dataChanged, rows
    // past the last come in through one insertion.
    std::vector<Changed> show_rows(Grid_Rows rows);
    // Back to the one empty row.
    void clear();
    int meter_rows() const { return static_cast<int>(rows_.size()); }

private:
    QIcon encrypted_;
    QIcon clear_;
    std::vector<Grid_Row> rows_;
};

// The grid ASG_Wireless: row selection, no editing, the padlocks centred. A column is
// at least its own width and as wide as its header; it widens when a text wider than
// any before first appears and does not narrow until the grid is emptied, so that a
// telegram costs the same however many meters are listed.
class Wireless_Grid final : public QTableView {
    Q_OBJECT
public:
    Wireless_Grid(QIcon encrypted, QIcon clear, QWidget* parent = nullptr);

    Wireless_Grid_Model& rows() { return *rows_; }
    void show_rows(Grid_Rows rows);
    // The empty row, and the columns at their first widths.
    void clear();

private:
    void fit_header();
    void fit_cells(const Wireless_Grid_Model::Changed& changed);

    Wireless_Grid_Model* rows_;
    std::array<int, Grid_Columns> widest_{}; // the widest each column has needed
};

} // namespace scan
