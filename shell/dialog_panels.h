#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace shell {

// The title panel at the top of the dialogs: the software code in large grey type and
// the dialog's description under it.
struct Title_Panel {
    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};
constexpr int Title_Panel_Height = 56;
Title_Panel make_title_panel(QWidget* dialog, int width);

// The button panel at the bottom of the dialogs: OK and Cancel at its right end.
struct Button_Panel {
    QFrame* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};
constexpr int Button_Panel_Height = 46;
Button_Panel make_button_panel(QWidget* dialog, int top, int width);

} // namespace shell
