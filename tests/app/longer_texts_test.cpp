// Translations run longer than the English texts. With a language file that makes every
// text of the table 30 % longer, no label, check box, radio button or button of a window
// cuts its text where the window has room for it.

#include "app_fixture.h"
#include "support/screenshots.h"

#include "compiler/update_dialog.h"
#include "descfiles/gsdml_name_dialog.h"
#include "project/canopen_windows.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "project/pargen_window.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
#include "shell/lang_table.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/scan_values.h"
#include "shell/soft_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using app_test::Registry_Test;

// The English text lengthened by 30 %, rounded up, with letters of its own so that the
// added width is that of the language's own letters.
QString longer_text(const QString& english) {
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
QByteArray longer_language() {
    QString file = QStringLiteral("\uFEFF/#/ every text 30 % longer\n");
    for (int number = 0; number < shell::Lang_Size; ++number) {
        const QString english = shell::builtin_english_text(number).toString();
        if (english.trimmed().isEmpty() || english.contains(u'\n') || english.contains(u'\r') ||
            english.contains(QStringLiteral("/#/")) || english.contains(u'\u00B6'))
            continue;
        file += QStringLiteral("STR%1 = \u00B6%2\u00B6\n").arg(number).arg(longer_text(english));
    }
    return file.toUtf8();
}

// The text as a widget shows it: "&&" is one ampersand, a single "&" marks a mnemonic.
QString shown_text(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The width a widget needs to show its whole text; 0 when it shows none on one line.
int needed_width(const QWidget* widget) {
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
// (inside a plain frame drawn around the widget).
bool has_room(const QWidget* widget, int needed) {
    const QWidget* parent = widget->parentWidget();
    QRect area = parent->contentsRect();
    const QRect own = widget->geometry();
    std::vector<QRect> row{own};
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
    }
    std::sort(row.begin(), row.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    int right = row.front().left();
    if (right < area.left())
        return false;
    for (const QRect& g : row) {
        const int gap = std::max(0, g.left() - right);
        right += gap + (g == own ? needed : g.width());
    }
    return right <= area.right() + 1;
}

// Where a widget draws its text (a label's text at its alignment), or all of it.
QRect text_area(const QWidget* widget) {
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
std::string covering(const QWidget* widget) {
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

Cuts cut_texts(QWidget& window) {
    Cuts cuts;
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
        Cut cut{std::string(window.metaObject()->className()) + "." +
                    widget->objectName().toStdString(),
                text, widget->width(), needed};
        (has_room(widget, needed) ? cuts.with_room : cuts.without_room).push_back(cut);
    }
    return cuts;
}

class Longer_Texts : public Registry_Test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        make_project("P");
        write("LANGUAGE/Longer.lng", longer_language());
        write("Kombra.xml", "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                            "<lastlang><language>Longer</language></lastlang></Conf_Settings>");
    }

    // Looks at a shown window; reports what it cuts for want of room, and fails on what it
    // cuts with room to spare.
    void expect_texts_shown(QWidget& window, const QString& tag = QString()) {
        QApplication::processEvents();
        ASSERT_TRUE(window.isVisible()) << window.objectName().toStdString();
        // Every page of every tab in turn.
        Cuts cuts = cut_texts(window);
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            for (int page = tabs->count() - 1; page >= 0; --page) {
                tabs->setCurrentIndex(page);
                const Cuts more = cut_texts(window);
                cuts.with_room.insert(cuts.with_room.end(), more.with_room.begin(),
                                      more.with_room.end());
                cuts.covered.insert(cuts.covered.end(), more.covered.begin(), more.covered.end());
            }
        }
        for (const Cut& cut : cuts.with_room)
            ADD_FAILURE() << cut.name << " \"" << cut.text.toStdString() << "\" is " << cut.width
                          << " wide and needs " << cut.needed << ", and there is room";
        for (const std::string& covered : cuts.covered)
            ADD_FAILURE() << window.metaObject()->className() << ": " << covered;
        for (const Cut& cut : cuts.without_room)
            std::printf("no room: %s \"%s\" is %d wide and needs %d\n", cut.name.c_str(),
                        qPrintable(cut.text), cut.width, cut.needed);
        if (const char* folder = std::getenv("KOMBRA_SCREENSHOTS"))
            test_support::save_screenshot(
                window, QString::fromLocal8Bit(folder),
                QStringLiteral("longer_%1_%2%3")
                    .arg(state->Converter_Type)
                    .arg(QString::fromLatin1(window.metaObject()->className()))
                    .arg(tag));
    }

    void walk(QWidget& window, const std::function<void()>& show, const QString& tag = {}) {
        show();
        expect_texts_shown(window, tag);
        window.hide();
    }
};

TEST_P(Longer_Texts, HaveTheirWidthWhereTheWindowHasRoom) {
    const int type = GetParam();
    start(type);
    ASSERT_TRUE(boxes.shown().empty());
    ASSERT_EQ(state->text(15), longer_text(shell::builtin_english_text(15).toString()));
    expect_texts_shown(main());

    app::Window_Registry& w = *windows;
    walk(*w.FNew_Project, [&] { w.Show_New_Project(); });
    walk(*w.FOpenConf, [&] { w.Show_OpenConf(); });
    walk(*w.FSoftOptions, [&] { w.Show_SoftOptions(); });
    walk(*w.FParGen, [&] { w.Show_ParGen(state->File_ParGen, state->File_MBus); });
    // The network editor's node rows, wired and (types 4 and 5) wireless.
    w.Show_Meter_Bus(state->File_ParGen, state->File_MBus, state->Path_Project);
    for (int kind = w.FMeter_Bus->CB_MBus_Type->count() - 1; kind >= 0; --kind) {
        w.FMeter_Bus->CB_MBus_Type->setCurrentIndex(kind);
        expect_texts_shown(*w.FMeter_Bus, QString::number(kind));
    }
    w.FMeter_Bus->hide();
    walk(*w.FNewIDNode, [&] { w.FNewIDNode->open(); });
    for (int form_type : {0, 1, 2})
        walk(
            *w.FBoot, [&] { w.Show_Boot(form_type); }, QString::number(form_type));
    if (type != 1) {
        // The scan window's option rows for each method and hardware.
        w.Show_ScanDecode(shell::Get_XML_Code_Dev(type), state->File_MBus,
                          shell::Get_Form_Type_Scan(type));
        scan::TFScanDecode& scan = *w.FScanDecode;
        for (int method = 0; method < (scan.CB_ScanMethod->isHidden() ? 1 : 2); ++method) {
            scan.CB_ScanMethod->setCurrentIndex(method);
            for (int hardware : {1, 0}) {
                scan.CB_HardwareType->setCurrentIndex(hardware);
                expect_texts_shown(scan, QStringLiteral("%1%2").arg(method).arg(hardware));
            }
        }
        scan.hide();
        walk(*w.FInsertKeyWireless, [&] { w.FInsertKeyWireless->open(); });
        walk(*w.FModbusStartAdd_SD, [&] { w.FModbusStartAdd_SD->open(); });
        walk(*w.FScanModbusStart, [&] { w.FScanModbusStart->open(); });
    }
    if (type == 5)
        walk(*w.FProfinetFileName, [&] { w.PROFINET_XML(); });
    if (type == 6) {
        walk(*w.FSet_SDO_Server_Access, [&] { w.Show_SDO_Server_Access(state->File_SDO_Server); });
        walk(*w.FSet_SDO_Client_Access, [&] { w.Show_SDO_Client_Access(state->File_SDO_Client); });
        walk(*w.FSet_PDO_Access, [&] { w.Show_PDO_Access(state->File_PDO); });
    }
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Registry, Longer_Texts, ::testing::Range(1, 7));

} // namespace
