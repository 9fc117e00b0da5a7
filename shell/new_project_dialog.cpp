#include "new_project_dialog.h"

#include "shell/project_folders.h"
#include "shell/widget_texts.h"

#include <QLineEdit>
#include <QPushButton>

namespace shell {
namespace {

constexpr int client_width = 331;
constexpr int client_height = 162;

} // namespace

TFNew_Project::TFNew_Project(Program_State& state, platform::Message_Boxes& boxes, QWidget* parent)
    : Project_Dialog_Frame("TFNew_Project", client_width, client_height, state.SW_Code, parent),
      state_(state), boxes_(boxes) {
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(Margin, Content_Top, client_width - 2 * Margin, 26);

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    // E_New_ProjKeyPress: Enter acts as OK.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);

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
    Project_Dialog_Frame::showEvent(event);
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
