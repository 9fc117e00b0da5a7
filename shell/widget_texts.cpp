#include "widget_texts.h"

#include "platform/caption_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

namespace shell {

void set_label_text(QLabel* label, const QString& caption) {
    label->setTextFormat(Qt::PlainText);
    label->setText(platform::shown_caption(caption));
}

void set_button_text(QAbstractButton* button, const QString& caption) {
    // A button already shows "&&" as one ampersand.
    button->setText(caption);
}

void set_window_caption(QWidget* window, const QString& caption) {
    window->setWindowTitle(platform::shown_caption(caption));
}

void set_hint(QWidget* widget, const QString& hint) {
    widget->setToolTip(shown_hint(hint));
}

QString shown_hint(const QString& hint) {
    // Tool tips guess rich text; a hint that looks like markup is shown as written.
    return Qt::mightBeRichText(hint) ? Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal) : hint;
}

QLabel* make_plain_label(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, width, height);
    return label;
}

void make_fixed_dialog_window(QWidget* window, int client_width, int client_height) {
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(client_width, client_height);
}

void center_on_screen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace shell
