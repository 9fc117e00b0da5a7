#pragma once

#include "platform/message_boxes.h"
#include "project/network_forms.h"
#include "project/network_model.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace project {

// "New Node ID": asks the address of a pasted node, a wired address (primary or
// secondary, which must be free in the network) or a wireless one. Made once; it keeps
// what its controls hold from one use to the next.
class TFNewIDNode final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    TFNewIDNode(shell::Program_State& state, platform::Message_Boxes& boxes,
                QWidget* parent = nullptr);

    void Set_Lang() override;

    // Shows the dialog modally for the values of `offer` (whose Form_Type says which
    // address it asks), checked against `nodes`; the accepted values, or nullopt when the
    // user cancelled.
    std::optional<New_Node_ID_Form> Ask(const New_Node_ID_Form& offer, const Node_List& nodes);

    // The controls as values, and back.
    New_Node_ID_Form form() const;
    void set_form(const New_Node_ID_Form& form);

    // OK: checks the address; closes only when it may be used.
    void LbButton2Click();

    // 1 asks a wired address, 2 a wireless one.
    int Form_Type = 1;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QRadioButton* RB_ID_Primary;
    QLineEdit* E_New_Node_ID_Pri;
    QRadioButton* RB_ID_Secondary;
    QLineEdit* E_New_Node_ID_Sec;
    QLabel* L_wMBus_Add;
    QLineEdit* E_wMBus_Add;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    shell::Program_State& state_;
    platform::Message_Boxes& boxes_;
    const Node_List* nodes_ = nullptr;
};

} // namespace project
