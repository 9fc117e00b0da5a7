#pragma once

// Checks of windows under a language whose texts run longer than the English ones: a
// language file that makes every text 30 % longer, the texts a window cuts (list items
// among them), and the places of its widgets, to compare with those of an English start.

#include "shell/lang_table.h"
#include "support/language_files.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The English text lengthened by 30 %, rounded up, with letters of its own so that the
// added width is that of the language's own letters.
inline QString longer_text(const QString& english) {
    QString letters;
    for (const QChar c : english) {
        if (c.isLetter())
            letters += c;
    }
    if (letters.isEmpty())
        letters = QStringLiteral("x");
    const qsizetype extra = (english.size() * 3 + 9) / 10;
    QString text = english;
    for (qsizetype i = 0; i < extra; ++i)
        text += letters[i % letters.size()];
    return text;
}

// Every text of the built-in table, 30 % longer; pilcrows keep its blanks. UTF-8 with a
// byte-order mark, as a translator's editor writes it.
inline QByteArray longer_language() {
    return every_text_language(QStringLiteral("every text 30 % longer"),
                               [](const QString& english) { return longer_text(english); });
}

// The text as a widget shows it: "&&" is one ampersand, a single "&" marks a mnemonic.
inline QString shown_text(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The widest item of a list the user picks from, and the width the list needs to show it
// whole: its face draws the item one pixel inside the edit field at each side. 0 for a list
// the user types into, one without items, and one whose drop-down opens wider than the
// list (the network editor's Type of Data and VIFE lists), which shows its items there.
inline std::pair<QString, int> widest_item(const QComboBox* list) {
    if (list->isEditable() || list->count() == 0 || list->view()->minimumWidth() > list->width())
        return {};
    QString widest;
    int text = 0;
    for (int i = 0; i < list->count(); ++i) {
        int width = list->fontMetrics().horizontalAdvance(list->itemText(i));
        if (!list->itemIcon(i).isNull())
            width += list->iconSize().width() + 4;
        if (width > text) {
            text = width;
            widest = list->itemText(i);
        }
    }
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    return {widest, text + 2 + list->width() - field.width()};
}

// The width a widget needs to show its whole text (a list: its widest item); 0 when it
// shows none on one line.
inline int needed_width(const QWidget* widget) {
    if (const auto* list = qobject_cast<const QComboBox*>(widget))
        return widest_item(list).second;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        // The text inside the button's frame; the style's least button width is not text.
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->fontMetrics().horizontalAdvance(shown_text(button->text())) + 2 * frame;
    }
    if (const auto* box = qobject_cast<const QAbstractButton*>(widget))
        return box->text().isEmpty() ? 0 : box->sizeHint().width();
    return 0;
}

// Whether the widget's row has room for its text: the shown widgets beside it, side by
// side with the gaps they have now and the widget at the width it needs, fit in the parent
// (inside a plain frame drawn around the widget), and so do the other widgets of the
// columns that the moved ones stand in (the same left edge), moved as far.
inline bool has_room(const QWidget* widget, int needed) {
    const QWidget* parent = widget->parentWidget();
    QRect area = parent->contentsRect();
    const QRect own = widget->geometry();
    std::vector<QRect> row{own};
    std::vector<QRect> rest;
    for (const QObject* child : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == widget || other->isHidden() || other->isWindow())
            continue;
        const QRect g = other->geometry();
        const auto* frame = qobject_cast<const QFrame*>(other);
        if (frame && g.contains(own) && other->children().isEmpty())
            area &= frame->contentsRect().translated(g.topLeft());
        else if (g.top() <= own.bottom() && own.top() <= g.bottom())
            row.push_back(g);
        else
            rest.push_back(g);
    }
    std::sort(row.begin(), row.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    int right = row.front().left();
    if (right < area.left())
        return false;
    const int shift = needed - own.width();
    for (const QRect& g : row) {
        const int gap = std::max(0, g.left() - right);
        right += gap + (g == own ? needed : g.width());
        if (g.left() > own.right()) {
            for (const QRect& other : rest) {
                if (other.left() == g.left() && other.right() + shift > area.right())
                    return false;
            }
        }
    }
    return right <= area.right() + 1;
}

// Where a widget draws its text (a label's text at its alignment), or all of it.
inline QRect text_area(const QWidget* widget) {
    const QRect own = widget->geometry();
    const int needed = needed_width(widget);
    if (needed == 0)
        return qobject_cast<const QLabel*>(widget) ? QRect() : own;
    const int shown = std::min(needed, own.width());
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && (label->alignment() & Qt::AlignRight)
               ? QRect(own.right() + 1 - shown, own.y(), shown, own.height())
               : QRect(own.x(), own.y(), shown, own.height());
}

// The name of a shown widget beside a text widget that lies over its text, or empty.
inline std::string covering(const QWidget* widget) {
    const QRect text = text_area(widget);
    for (const QObject* child : widget->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == widget || other->isHidden() || other->isWindow() ||
            other->geometry().contains(widget->geometry()))
            continue;
        if (text_area(other).intersects(text))
            return other->objectName().toStdString();
    }
    return {};
}

// A widget's path of names from its window; a widget without a name by its class and
// place among its parent's children.
inline std::string widget_path(const QWidget* widget, const QWidget* window) {
    std::string path;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        std::string part = w->objectName().toStdString();
        if (part.empty() && w->parent()) {
            part = std::string(w->metaObject()->className()) + "#" +
                   std::to_string(w->parent()->children().indexOf(const_cast<QWidget*>(w)));
        }
        path = path.empty() ? part : part + "/" + path;
    }
    return path;
}

struct Cut {
    std::string name;
    QString text;
    int width;
    int needed;
};

// The text widgets of a shown window that cut their texts: those with room for them, and
// those without.
struct Cuts {
    std::vector<Cut> with_room;
    std::vector<Cut> without_room;
    std::vector<std::string> covered; // "text widget under other widget"
};

inline Cuts cut_texts(QWidget& window) {
    Cuts cuts;
    // The column titles of a table, which scrolls: there is always room for them.
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (header->window() != &window || !header->isVisibleTo(&window) ||
            header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            const QString title =
                header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            const int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (!header->isSectionHidden(i) && header->sectionSize(i) < needed)
                cuts.with_room.push_back({std::string(window.metaObject()->className()) + "." +
                                              widget_path(header, &window) + " column " +
                                              std::to_string(i),
                                          title, header->sectionSize(i), needed});
        }
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window))
            continue;
        const int needed = needed_width(widget);
        if (needed == 0)
            continue;
        if (const std::string other = covering(widget); !other.empty())
            cuts.covered.push_back(widget->objectName().toStdString() + " under " + other);
        if (needed <= widget->width())
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        else if (const auto* list = qobject_cast<const QComboBox*>(widget))
            text = widest_item(list).first;
        Cut cut{std::string(window.metaObject()->className()) + "." +
                    widget->objectName().toStdString(),
                text, widget->width(), needed};
        (has_room(widget, needed) ? cuts.with_room : cuts.without_room).push_back(cut);
    }
    return cuts;
}

// Where each widget of a window is: its path of names (a widget without one by its class
// and place among its parent's children), its geometry and whether it is shown.
struct Widget_Place {
    std::string parent;
    QRect geometry;
    bool shown = false;
    bool text = false;
    // The widget whose controls stand in rows and columns with this one's: the parent, or
    // the one around the frameless panels the widget stands in; and the geometry there.
    std::string room;
    QRect in_room;
    QString words; // what it says: its text, title or list items
};

inline QString widget_words(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    QStringList items;
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
    }
    return items.join(u'|');
}
using Window_Places = std::map<std::string, Widget_Place>;

// A frameless panel that no layout places and no other widget overlaps: its widgets stand
// in rows and columns with those around it.
inline bool open_panel(const QWidget* panel, const QWidget& window) {
    if (panel == &window || panel->metaObject() != &QFrame::staticMetaObject ||
        static_cast<const QFrame*>(panel)->frameShape() != QFrame::NoFrame)
        return false;
    const QWidget* parent = panel->parentWidget();
    if (parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(panel)) >= 0)
        return false;
    for (const QObject* child : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (other && other != panel && !other->isHidden() && !other->isWindow() &&
            other->geometry().intersects(panel->geometry()))
            return false;
    }
    return true;
}

inline Window_Places places(QWidget& window) {
    Window_Places out;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window)
            continue;
        const std::string path = widget_path(widget, &window);
        const bool shown = widget->isVisibleTo(&window);
        const QWidget* room = widget->parentWidget();
        while (open_panel(room, window))
            room = room->parentWidget();
        out[path] = {widget_path(widget->parentWidget(), &window), widget->geometry(), shown,
                     // A list is a field: it keeps its column, and widens only to the right.
                     needed_width(widget) > 0 && !qobject_cast<const QComboBox*>(widget),
                     widget_path(room, &window),
                     QRect(widget->mapTo(room, QPoint(0, 0)), widget->size()),
                     widget_words(widget)};
        // The columns of a table: each section of its header, as a place of its own.
        if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            for (int i = 0; i < header->count(); ++i) {
                const QRect section(header->sectionPosition(i), 0, header->sectionSize(i), 1);
                out[path + "#section" + std::to_string(i)] = {
                    path,    section,  shown && !header->isSectionHidden(i), false, path,
                    section, QString()};
            }
        }
    }
    return out;
}

// Every widget shown as the other start shows it, where, and with its words; a widget
// hidden in both may stand anywhere (Qt's own parts of a control keep hidden ones where
// they fell).
inline void expect_same_places(const Window_Places& expected, const Window_Places& now,
                               const std::string& tag) {
    EXPECT_EQ(expected.size(), now.size()) << tag;
    for (const auto& [path, place] : expected) {
        const auto found = now.find(path);
        if (found == now.end()) {
            ADD_FAILURE() << tag << ": " << path << " is missing";
            continue;
        }
        const QRect a = place.geometry;
        const QRect b = found->second.geometry;
        if (!place.shown && !found->second.shown)
            continue;
        EXPECT_EQ(found->second.words, place.words) << tag << ": " << path << " says other words";
        EXPECT_TRUE(a == b && place.shown == found->second.shown)
            << tag << ": " << path << " is at " << b.x() << "," << b.y() << " " << b.width() << "x"
            << b.height() << (found->second.shown ? " shown" : " hidden") << ", not at " << a.x()
            << "," << a.y() << " " << a.width() << "x" << a.height()
            << (place.shown ? " shown" : " hidden");
    }
}

// The fields (widgets without a text of their own) that stand in one column in `english`
// (one left edge in their room), shown in both, have one left edge in `now` as well.
inline void expect_columns_kept(const Window_Places& english, const Window_Places& now,
                                const std::string& tag) {
    std::map<std::pair<std::string, int>, std::vector<std::string>> columns;
    for (const auto& [path, place] : english) {
        const auto found = now.find(path);
        if (place.shown && !place.text && found != now.end() && found->second.shown)
            columns[{place.room, place.in_room.left()}].push_back(path);
    }
    for (const auto& [column, paths] : columns) {
        for (const std::string& path : paths) {
            const int left = now.at(path).in_room.left();
            const int first = now.at(paths.front()).in_room.left();
            EXPECT_EQ(left, first) << tag << ": " << path << " leaves the column of "
                                   << paths.front() << " (at " << column.second << " in English)";
        }
    }
}

// Fields (widgets without a text of their own) side by side in one row in `english`, with
// no text between them, keep the gap between them in `now`: a row of fields moves whole.
inline void expect_rows_kept(const Window_Places& english, const Window_Places& now,
                             const std::string& tag) {
    std::map<std::pair<std::string, int>, std::vector<std::string>> rows;
    for (const auto& [path, place] : english) {
        const auto found = now.find(path);
        if (place.shown && !place.text && found != now.end() && found->second.shown &&
            path.find("#section") == std::string::npos)
            rows[{place.parent, place.geometry.top()}].push_back(path);
    }
    for (auto& [row, paths] : rows) {
        std::sort(paths.begin(), paths.end(), [&english](const auto& a, const auto& b) {
            return english.at(a).geometry.left() < english.at(b).geometry.left();
        });
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const QRect a = english.at(paths[i - 1]).geometry;
            const QRect b = english.at(paths[i]).geometry;
            if (a.right() >= b.left())
                continue; // not side by side
            const bool text_between =
                std::any_of(english.begin(), english.end(), [&](const auto& p) {
                    const Widget_Place& t = p.second;
                    return t.shown && t.text && t.parent == row.first &&
                           t.geometry.top() <= a.bottom() && a.top() <= t.geometry.bottom() &&
                           t.geometry.left() > a.right() && t.geometry.right() < b.left();
                });
            if (text_between)
                continue;
            EXPECT_EQ(now.at(paths[i]).geometry.left() - now.at(paths[i - 1]).geometry.right(),
                      b.left() - a.right())
                << tag << ": the gap between " << paths[i - 1] << " and " << paths[i] << " changed";
        }
    }
}

// Appends the places of every window state to a text file, a line per widget.
inline void append_places(const QString& file_name, const QString& run,
                          const std::map<QString, Window_Places>& states) {
    QFile file(file_name);
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text)) << file_name.toStdString();
    QTextStream out(&file);
    for (const auto& [tag, window] : states) {
        for (const auto& [path, place] : window) {
            const QRect g = place.geometry;
            out << run << ' ' << tag << ' ' << QString::fromStdString(path) << ' ' << g.x() << ','
                << g.y() << ' ' << g.width() << 'x' << g.height()
                << (place.shown ? " shown" : " hidden") << '\n';
        }
    }
}

} // namespace test_support
