#pragma once

#include "platform/message_boxes.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/project_dialog_frame.h"

class QLineEdit;

namespace shell {

// "Create New Configuration": makes a project folder and the open project. Accepted
// only once the project exists; the state then names it.
class TFNew_Project final : public Project_Dialog_Frame, public Lang_Window {
    Q_OBJECT
public:
    TFNew_Project(Program_State& state, platform::Message_Boxes& boxes, QWidget* parent = nullptr);
    void Set_Lang() override;
    void Btn_OKClick();

    QLineEdit* E_New_Proj;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Program_State& state_;
    platform::Message_Boxes& boxes_;
};

} // namespace shell
