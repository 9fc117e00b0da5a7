#include "text_room.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <vector>

namespace shell {
namespace {

// The geometry a widget had before it was widened, and the one it was given.
constexpr char designed_geometry[] = "kombra_designed_geometry";
constexpr char given_geometry[] = "kombra_given_geometry";
// Kept between a widened text and the control beside it when there is room for it, at
// most the gap there was.
constexpr int text_gap = 4;

// The width a list needs to show each of its items whole on its face: the widest item
// one pixel inside the edit field at each side, as the face draws it, and the rest of the
// list's width around the field. 0 for a list the user types into, one without items, and
// one whose drop-down its window has made wider than the list for its items, which shows
// them whole there.
int list_width(const QComboBox* list) {
    if (list->isEditable() || list->count() == 0 || list->view()->minimumWidth() > list->width())
        return 0;
    const QFontMetrics metrics = list->fontMetrics();
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        int width = metrics.horizontalAdvance(list->itemText(i));
        if (!list->itemIcon(i).isNull())
            width += list->iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    return widest + 2 + list->width() - field.width();
}

// The width a widget needs for its whole text on one line (a list: for its widest item);
// 0 when it has no such text.
int text_width(const QWidget* widget) {
    if (const auto* list = qobject_cast<const QComboBox*>(widget))
        return list_width(list);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        // The text and the button's margins; the style's least width is no text.
        const QStyle* style = button->style();
        int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                    style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                    2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return width;
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        const auto* box = static_cast<const QAbstractButton*>(widget);
        return box->text().isEmpty() ? 0 : box->sizeHint().width();
    }
    return 0;
}

bool text_at_right(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && (label->alignment() & Qt::AlignRight);
}

bool same_row(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// A plain frame drawn around the widget: room inside, its border not.
bool frames(const QWidget* other, const QRect& widget) {
    return qobject_cast<const QFrame*>(other) && other->children().isEmpty() &&
           other->geometry().contains(widget);
}

// A layout places the widget: its geometry is the layout's to set.
bool in_layout(const QWidget* widget) {
    const QLayout* layout = widget->parentWidget() ? widget->parentWidget()->layout() : nullptr;
    return layout && layout->indexOf(widget) >= 0;
}

// Moves or widens a widget for its text, noting the geometry the window gave it the first
// time, so that the next run starts again from there.
void place(QWidget* widget, const QRect& geometry) {
    if (!widget->property(designed_geometry).isValid())
        widget->setProperty(designed_geometry, widget->geometry());
    widget->setProperty(given_geometry, geometry);
    widget->setGeometry(geometry);
}

// A frameless panel that no layout places and no other control overlaps (one of a stack
// of pages): only a background, so its controls share rows and columns with the controls
// around it.
bool open_panel(const QWidget* widget) {
    const auto* frame = qobject_cast<const QFrame*>(widget);
    if (!frame || frame->metaObject() != &QFrame::staticMetaObject || widget->isWindow() ||
        !widget->parentWidget() || frame->frameShape() != QFrame::NoFrame || in_layout(widget))
        return false;
    for (const QObject* child : widget->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (other && other != widget && !other->isHidden() && !other->isWindow() &&
            other->geometry().intersects(widget->geometry()))
            return false;
    }
    return true;
}

// The widget whose controls share rows and columns with the widget: its parent, or the one
// around the open panels it stands in.
QWidget* room_of(const QWidget* widget) {
    QWidget* room = widget->parentWidget();
    while (open_panel(room))
        room = room->parentWidget();
    return room;
}

// A shown control of the room, its geometry and its parent's room for it in the room's
// coordinates.
struct Control {
    QWidget* widget;
    QRect geometry;
    QRect area;
};

// The widget among the shown controls of its room.
class Row_Room {
public:
    explicit Row_Room(QWidget* widget) : widget_(widget) {
        QWidget* room = room_of(widget);
        const QPoint origin = widget->parentWidget()->mapTo(room, QPoint(0, 0));
        const QRect own = widget->geometry();
        area_ = widget->parentWidget()->contentsRect();
        for (QObject* child : widget->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(child);
            if (other && other != widget && !other->isHidden() && frames(other, own))
                area_ &= static_cast<QFrame*>(other)->contentsRect().translated(other->pos());
        }
        area_.translate(origin);
        own_ = own.translated(origin);
        collect(room, room, own);
    }

    // Widens by `more` pixels towards `right` (else left), moving the controls on that
    // side along when the free space is not enough. False when there is no room.
    bool widen(int more, bool right) {
        gap_ = text_gap;
        if (widen_keeping_gap(more, right))
            return true;
        // A text may end where the control beside it begins.
        gap_ = 0;
        return widen_keeping_gap(more, right);
    }

private:
    void collect(QWidget* parent, QWidget* room, const QRect& own) {
        const QPoint origin = parent->mapTo(room, QPoint(0, 0));
        const QRect area = parent->contentsRect().translated(origin);
        for (QObject* child : parent->children()) {
            auto* other = qobject_cast<QWidget*>(child);
            if (!other || other == widget_ || other->isWindow() || other->isHidden())
                continue;
            if (parent == widget_->parentWidget() && frames(other, own))
                continue;
            if (open_panel(other))
                collect(other, room, own);
            else
                others_.push_back({other, other->geometry().translated(origin), area});
        }
    }

    bool widen_keeping_gap(int more, bool right) {
        const int free = right ? free_right() : free_left();
        const int shift = std::max(0, more - free);
        // Its row moves along, with the columns that the row's controls stand in, so that
        // columns stay aligned and rows keep their spacing.
        const QRect widened = right ? own_.adjusted(0, 0, more, 0) : own_.adjusted(-more, 0, 0, 0);
        if (shift > 0 && !move_side(widened, right ? shift : -shift))
            return false;
        const QRect own = widget_->geometry();
        place(widget_, right ? own.adjusted(0, 0, more, 0) : own.adjusted(-more, 0, 0, 0));
        return true;
    }

    int free_right() const {
        int limit = area_.right() + 1;
        for (const Control& other : others_) {
            const QRect g = other.geometry;
            if (same_row(g, own_) && g.left() > own_.right())
                limit = std::min(limit, g.left() - std::min(gap_, g.left() - own_.right() - 1));
        }
        return limit - (own_.right() + 1);
    }
    int free_left() const {
        int limit = area_.left();
        for (const Control& other : others_) {
            const QRect g = other.geometry;
            if (same_row(g, own_) && g.right() < own_.left())
                limit =
                    std::max(limit, g.right() + 1 + std::min(gap_, own_.left() - g.right() - 1));
        }
        return own_.left() - limit;
    }

    // Moves the controls wholly on one side of the widget in its row by `shift` (right when
    // positive), and with each moving control the others of its column (the same left edge)
    // and those beyond them in their rows, when each stays inside its parent and clear of
    // the controls that stay.
    bool move_side(const QRect& widened, int shift) {
        const auto beyond = [shift](const QRect& g, const QRect& from) {
            return shift > 0 ? g.left() > from.right() : g.right() < from.left();
        };
        std::vector<std::size_t> moving;
        const auto moves = [&moving](std::size_t i) {
            return std::find(moving.begin(), moving.end(), i) != moving.end();
        };
        for (std::size_t i = 0; i < others_.size(); ++i) {
            if (beyond(others_[i].geometry, own_) && same_row(others_[i].geometry, own_))
                moving.push_back(i);
        }
        for (std::size_t k = 0; k < moving.size(); ++k) {
            const QRect m = others_[moving[k]].geometry;
            for (std::size_t i = 0; i < others_.size(); ++i) {
                const QRect g = others_[i].geometry;
                if (!moves(i) && (g.left() == m.left() || (same_row(g, m) && beyond(g, m))))
                    moving.push_back(i);
            }
        }
        if (moving.empty())
            return false;
        std::vector<QRect> targets;
        for (const std::size_t i : moving) {
            const Control& other = others_[i];
            if (in_layout(other.widget))
                return false;
            QRect moved = other.geometry.translated(shift, 0);
            if (moved.left() < other.area.left() || moved.right() > other.area.right()) {
                // A wide text field keeps its far edge and gives up some of its width.
                if (!qobject_cast<const QLineEdit*>(other.widget))
                    return false;
                if (shift > 0)
                    moved.setRight(other.geometry.right());
                else
                    moved.setLeft(other.geometry.left());
                if (moved.width() < other.geometry.width() / 2)
                    return false;
            }
            if (moved.intersects(widened))
                return false;
            for (std::size_t j = 0; j < others_.size(); ++j) {
                if (!moves(j) && moved.intersects(others_[j].geometry))
                    return false;
            }
            targets.push_back(moved);
        }
        for (std::size_t k = 0; k < moving.size(); ++k) {
            const Control& other = others_[moving[k]];
            place(other.widget,
                  targets[k].translated(other.widget->pos() - other.geometry.topLeft()));
        }
        return true;
    }

    QWidget* widget_;
    int gap_ = text_gap;
    QRect own_;  // the widget, in the room's coordinates
    QRect area_; // its parent's room for it, in the room's coordinates
    std::vector<Control> others_;
};

} // namespace

void take_back_texts_room(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QVariant given = widget->property(given_geometry);
        if (!given.isValid() || widget->window() != window)
            continue;
        // One the window has placed since keeps the place it was given.
        if (widget->geometry() == given.toRect())
            widget->setGeometry(widget->property(designed_geometry).toRect());
        widget->setProperty(given_geometry, QVariant());
        widget->setProperty(designed_geometry, QVariant());
    }
}

namespace {

void widen_to_text(QWidget* widget) {
    const int more = text_width(widget) - widget->width();
    if (more <= 0)
        return;
    Row_Room room(widget);
    const bool right_first = !text_at_right(widget);
    // A list is a field: it keeps the column it stands in and widens to the right alone.
    if (!room.widen(more, right_first) && !qobject_cast<const QComboBox*>(widget))
        room.widen(more, !right_first);
}

// Shown with the window, also on a page of a tab or stack that is not the current one.
bool shown_with(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    }
    return true;
}

} // namespace

int texts_overflow(const QWidget* container) {
    const int right_edge = container->contentsRect().right();
    int overflow = 0;
    for (const QObject* child : container->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isHidden() || widget->isWindow() || in_layout(widget))
            continue;
        const int more = text_width(widget) - widget->width();
        if (more <= 0)
            continue;
        // The widget and whatever stands beyond it move along, and a text or list beyond it
        // that needs more room widens as well.
        int right = widget->geometry().right();
        for (const QObject* other_child : container->children()) {
            const auto* other = qobject_cast<const QWidget*>(other_child);
            if (other && !other->isHidden() && !other->isWindow() &&
                other->x() > widget->geometry().right())
                right = std::max(right, other->geometry().right() +
                                            std::max(0, text_width(other) - other->width()));
        }
        overflow = std::max(overflow, right + more - right_edge);
    }
    return overflow;
}

void give_texts_room(QWidget* window) {
    take_back_texts_room(window);
    std::vector<QWidget*> texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && text_width(widget) > 0)
            texts.push_back(widget);
    }
    // From left to right, so that a column moved along makes room for the next.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (QWidget* widget : texts) {
        if (shown_with(widget, window) && !in_layout(widget))
            widen_to_text(widget);
    }
}

namespace {

class Text_Room_Keeper final : public QObject {
public:
    explicit Text_Room_Keeper(QWidget* window) : QObject(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // After the window's own show handling, which may set texts and lay it out.
            QPointer<QWidget> window(static_cast<QWidget*>(watched));
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (window)
                        give_texts_room(window);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void keep_texts_in_room(QWidget* window) {
    window->installEventFilter(new Text_Room_Keeper(window));
}

} // namespace shell
