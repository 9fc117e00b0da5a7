#include "project_dialog_frame.h"

#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace shell {
namespace {

constexpr int button_width = 84;
constexpr int button_height = 30;

QPushButton* make_button(QWidget* parent, const char* name, int x, int y) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, button_width, button_height);
    // Enter is handled by the dialogs themselves, never by a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

Project_Dialog_Frame::Project_Dialog_Frame(const char* object_name, int client_width,
                                           int client_height, const QString& SW_Code,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(object_name));
    make_fixed_dialog_window(this, client_width, client_height);

    const Title_Panel title = make_title_panel(this, client_width, Margin, SW_Code);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    const int inner_width = client_width - 2 * Margin;
    Label1 = make_plain_label(this, "Label1", Margin, 62, inner_width, 20);

    P_Button = new QFrame(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setGeometry(0, client_height - Button_Panel_Height, client_width,
                          Button_Panel_Height);
    P_Button->setFrameShape(QFrame::StyledPanel);
    const int y = (Button_Panel_Height - button_height) / 2;
    Btn_OK = make_button(P_Button, "Btn_OK", client_width - 2 * (button_width + Margin), y);
    Btn_Cancel = make_button(P_Button, "Btn_Cancel", client_width - button_width - Margin, y);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Project_Dialog_Frame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    center_on_screen(this);
}

} // namespace shell
