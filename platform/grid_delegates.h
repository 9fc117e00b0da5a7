#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace platform {

// Edits a cell's text in place. Enter (or the keypad's Enter) ends the edit, keeps the
// text and then goes to the grid's key handler, as a key pressed outside an edit would.
class Grid_Text_Delegate final : public QStyledItemDelegate {
public:
    Grid_Text_Delegate(std::function<void(int key)> after_enter, QObject* parent)
        : QStyledItemDelegate(parent), after_enter_(std::move(after_enter)) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::function<void(int key)> after_enter_;
};

// A check box, centred in its cell. The cell's text is the truth: "Y" shows a ticked
// box, anything else an empty one; a click or the space bar writes "Y" or "N".
class Grid_Check_Box_Delegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString toggled(const QString& text) {
        return text == u"Y" ? QStringLiteral("N") : QStringLiteral("Y");
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static QRect box_rect(const QStyleOptionViewItem& option);
};

} // namespace platform
