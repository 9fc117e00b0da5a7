#pragma once

#include "shell/title_panel.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace shell {

// The frame of the project dialogs: a title panel with the software code in large grey
// type and the dialog's description under it, one label under the title, and a button
// panel with OK and Cancel at the bottom. Cancel closes with Cancel; what OK does is
// the dialog's own. The client size is fixed.
class Project_Dialog_Frame : public QDialog {
    Q_OBJECT
public:
    static constexpr int Title_Panel_Height = Title_Panel::Height;
    static constexpr int Button_Panel_Height = 46;
    static constexpr int Margin = 10;

    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QFrame* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

protected:
    Project_Dialog_Frame(const char* object_name, int client_width, int client_height,
                         const QString& SW_Code, QWidget* parent);
    // The top of the room between Label1 and the button panel.
    static constexpr int Content_Top = 84;
    // The dialogs open centred on the screen.
    void showEvent(QShowEvent* event) override;
};

} // namespace shell
