#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace shell {

// The white panel across the top of the project windows: the software code in large
// grey type and, under it, the window's description in bold.
struct Title_Panel {
    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

// Places the panel at the top of `parent`, `width` by `height`, its two labels centred
// in its height; the code label shows `SW_Code`, the description label stays empty.
Title_Panel make_title_panel(QWidget* parent, int width, int height, const QString& SW_Code);

} // namespace shell
