/*
 * Asks for the address of one node and gives it back only once it has passed the check. Ask fills
 * the controls from the offered values and runs the dialog modally; showing it makes FormShow
 * display either the wired or the wireless controls, and OK runs check_new_node_id on what they
 * hold. Form_Type decides which kind is asked, and nodes_ lends the caller's list to the OK
 * handler for the length of one Ask. The controls keep their contents between uses.
 */
#include "new_node_id_dialog.h"

#include "project/network_check.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace project {
namespace {

constexpr int client_width = 265;
constexpr int client_height = 195;
constexpr int title_height = 50;

QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y) {
    auto* edit = new QLineEdit(QStringLiteral("1"), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, 95, 22);
    return edit;
}

QRadioButton* make_radio(QWidget* parent, const char* name, int y) {
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    radio->setGeometry(12, y, 140, 22);
    return radio;
}

} // namespace

TFNewIDNode::TFNewIDNode(shell::Program_State& state, platform::Message_Boxes& boxes,
                         QWidget* parent)
    : QDialog(parent), state_(state), boxes_(boxes) {
    setObjectName(QStringLiteral("TFNewIDNode"));
    shell::make_fixed_dialog_window(this, client_width, client_height);
    const shell::Title_Panel title =
        shell::make_title_panel(this, client_width, title_height, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    Label1 = shell::make_plain_label(this, "Label1", 12, 58, 240, 20);
    RB_ID_Primary = make_radio(this, "RB_ID_Primary", 84);
    RB_ID_Primary->setChecked(true);
    E_New_Node_ID_Pri = make_edit(this, "E_New_Node_ID_Pri", 158, 84);
    RB_ID_Secondary = make_radio(this, "RB_ID_Secondary", 112);
    E_New_Node_ID_Sec = make_edit(this, "E_New_Node_ID_Sec", 158, 112);
    // Shares the place of the primary address row, as its edit does at 158, 84; FormShow shows one
    // set and hides the other, so they do not overlap on screen.
    L_wMBus_Add = shell::make_plain_label(this, "L_wMBus_Add", 12, 86, 140, 20);
    E_wMBus_Add = make_edit(this, "E_wMBus_Add", 158, 84);
    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setGeometry(40, 152, 85, 28);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(140, 152, 85, 28);
    Btn_OK->setDefault(true);
    // OK goes through the check instead of straight to accept, while Cancel closes without one.
    connect(Btn_OK, &QPushButton::clicked, this, &TFNewIDNode::LbButton2Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the labels and buttons made above, so it stays last.
    Set_Lang();
}

void TFNewIDNode::Set_Lang() {
    const auto t = [this](int number) { return state_.text(number); };
    shell::set_window_caption(this, t(1100));
    shell::set_label_text(L_SW_Desc, t(1101));
    shell::set_button_text(Btn_OK, t(1102));
    shell::set_button_text(Btn_Cancel, t(1103));
    shell::set_label_text(Label1, t(1104));
    shell::set_button_text(RB_ID_Primary, t(network_labels::Dialog_ID_Primary));
    shell::set_button_text(RB_ID_Secondary, t(network_labels::Dialog_ID_Secondary));
    shell::set_label_text(L_wMBus_Add, t(1107));
}

New_Node_ID_Form TFNewIDNode::form() const {
    New_Node_ID_Form f;
    f.Form_Type = Form_Type;
    f.ID_Secondary = RB_ID_Secondary->isChecked();
    f.New_Node_ID_Pri = E_New_Node_ID_Pri->text();
    f.New_Node_ID_Sec = E_New_Node_ID_Sec->text();
    f.wMBus_Add = E_wMBus_Add->text();
    return f;
}

void TFNewIDNode::set_form(const New_Node_ID_Form& f) {
    Form_Type = f.Form_Type;
    (f.ID_Secondary ? RB_ID_Secondary : RB_ID_Primary)->setChecked(true);
    E_New_Node_ID_Pri->setText(f.New_Node_ID_Pri);
    E_New_Node_ID_Sec->setText(f.New_Node_ID_Sec);
    E_wMBus_Add->setText(f.wMBus_Add);
}

std::optional<New_Node_ID_Form> TFNewIDNode::Ask(const New_Node_ID_Form& offer,
                                                 const Node_List& nodes) {
    set_form(offer);
    // Set just for the modal run and cleared after it, so no pointer to the caller's list outlives
    // the call.
    nodes_ = &nodes;
    const int result = exec();
    nodes_ = nullptr;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return form();
}

void TFNewIDNode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not move the focus the user has set.
    if (!event->spontaneous())
        FormShow();
}

void TFNewIDNode::FormShow() {
    // A value other than 1 counts as wireless, 2 included.
    const bool wired = Form_Type == 1;
    for (QWidget* w :
         {static_cast<QWidget*>(RB_ID_Primary), static_cast<QWidget*>(RB_ID_Secondary),
          static_cast<QWidget*>(E_New_Node_ID_Pri), static_cast<QWidget*>(E_New_Node_ID_Sec)})
        w->setVisible(wired);
    L_wMBus_Add->setVisible(!wired);
    E_wMBus_Add->setVisible(!wired);
    (wired ? (RB_ID_Secondary->isChecked() ? E_New_Node_ID_Sec : E_New_Node_ID_Pri) : E_wMBus_Add)
        ->setFocus();
}

void TFNewIDNode::LbButton2Click() {
    // Stands in for the list when OK is triggered outside Ask, when nodes_ is null; the address is
    // then checked against an empty network.
    static const Node_List no_nodes;
    const auto failure = check_new_node_id(form(), nodes_ ? *nodes_ : no_nodes);
    if (!failure) {
        accept();
        return;
    }
    // The dialog stays open after the message, with the focus on the field that failed, so the
    // user can correct it and press OK again.
    boxes_.error(check_message(*failure, state_.Lang));
    switch (failure->field) {
    case New_Node_ID_Field::New_Node_ID_Pri:
        E_New_Node_ID_Pri->setFocus();
        break;
    case New_Node_ID_Field::New_Node_ID_Sec:
        E_New_Node_ID_Sec->setFocus();
        break;
    case New_Node_ID_Field::wMBus_Add:
        E_wMBus_Add->setFocus();
        break;
    }
}

} // namespace project
