#include "new_project_dialog.h"

#include "shell/dialog_panels.h"
#include "shell/project_folders.h"
#include "shell/widget_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {
namespace {

constexpr int client_width = 331;
constexpr int client_height = 162;

} // namespace

TFNew_Project::TFNew_Project(Program_State& state, platform::Message_Boxes& boxes, QWidget* parent)
    : QDialog(parent), state_(state), boxes_(boxes) {
    setObjectName(QStringLiteral("TFNew_Project"));
    make_fixed_dialog_window(this, client_width, client_height);
    const Title_Panel title = make_title_panel(this, client_width);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 62, client_width - 20, 20);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(10, 84, client_width - 20, 26);

    const Button_Panel buttons =
        make_button_panel(this, client_height - Button_Panel_Height, client_width);
    P_Button = buttons.P_Button;
    Btn_OK = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // E_New_ProjKeyPress: Enter acts as OK.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);

    set_label_text(L_SW_Code, state_.SW_Code);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    set_window_caption(this, state_.text(100));
    set_label_text(L_SW_Desc, state_.text(101));
    set_label_text(Label1, state_.text(102));
    set_button_text(Btn_OK, state_.text(103));
    set_button_text(Btn_Cancel, state_.text(104));
    set_hint(E_New_Proj, state_.text(108));
    set_hint(Btn_OK, state_.text(109));
    set_hint(Btn_Cancel, state_.text(110));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    center_on_screen(this);
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    const New_Project_Result result = Create_Project_Folder(state_, E_New_Proj->text());
    if (result != New_Project_Result::Created) {
        boxes_.error(state_.text(static_cast<int>(result)));
        return;
    }
    accept();
}

} // namespace shell
