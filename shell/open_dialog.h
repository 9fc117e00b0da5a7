#pragma once

#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/project_dialog_frame.h"

#include <QStringList>

class QListWidget;

namespace shell {

// "Open Configuration": lists the project folders; after OK the caller opens Name_Conf.
class TFOpenConf final : public Project_Dialog_Frame, public Lang_Window {
    Q_OBJECT
public:
    explicit TFOpenConf(Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;

    // Fills the list and preselects the open project, or the first one.
    void Load_Existing_Configuration();
    void ListBox1Click();

    QStringList SL;    // folder names of the last showing
    QString Name_Conf; // the chosen name; empty when none

    QListWidget* ListBox1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Program_State& state_;
};

} // namespace shell
