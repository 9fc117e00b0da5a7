#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace shell {

// The white panel at the top of a dialog: the software code in large grey type and the
// dialog's description (set by its Set_Lang) under it.
struct Title_Panel {
    static constexpr int Height = 56;

    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

// Places the panel across the top of `window`, `width` wide, its texts `margin` in.
Title_Panel make_title_panel(QWidget* window, int width, int margin, const QString& SW_Code);

} // namespace shell
