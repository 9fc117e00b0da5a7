#include "grid_delegates.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace platform {
namespace {

bool is_enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QStyle* style_of(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

bool Grid_Text_Delegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (is_enter(key)) {
            // Close the edit first, so that the handler may move to another cell.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (after_enter_)
                after_enter_(key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QRect Grid_Check_Box_Delegate::box_rect(const QStyleOptionViewItem& option) {
    const QStyle* style = style_of(option);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    QRect rect(QPoint(), size);
    rect.moveCenter(option.rect.center());
    return rect;
}

void Grid_Check_Box_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.text.clear(); // the box alone, whatever text the cell holds
    QStyle* style = style_of(option);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionViewItem box(cell);
    box.rect = box_rect(option);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= index.data(Qt::EditRole).toString() == u"Y" ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

QSize Grid_Check_Box_Delegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    const int margin = 2 * style_of(option)->pixelMetric(QStyle::PM_FocusFrameHMargin);
    return box_rect(option).size() + QSize(margin, margin);
}

bool Grid_Check_Box_Delegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !box_rect(option).contains(mouse->position().toPoint()))
            return false;
        // The second click of a double click already toggles through its release.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    return model->setData(index, toggled(index.data(Qt::EditRole).toString()), Qt::EditRole);
}

} // namespace platform
