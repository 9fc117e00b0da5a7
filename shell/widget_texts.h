#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace shell {

// Texts from the language table are shown as plain text: Qt must never take one for
// rich text, and a doubled ampersand shows once.
void set_label_text(QLabel* label, const QString& caption);
void set_button_text(QAbstractButton* button, const QString& caption);
void set_window_caption(QWidget* window, const QString& caption);
void set_hint(QWidget* widget, const QString& hint);
// The tool-tip text that shows a hint as written, also when it looks like markup.
QString shown_hint(const QString& hint);

// A label for plain text, named and placed.
QLabel* make_plain_label(QWidget* parent, const char* name, int x, int y, int width, int height);

// A window of fixed client size with the system menu and close box only.
void make_fixed_dialog_window(QWidget* window, int client_width, int client_height);
// Moves a top-level window to the middle of its screen.
void center_on_screen(QWidget* window);

} // namespace shell
