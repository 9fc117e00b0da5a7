#pragma once

#include "platform/message_boxes.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/project_dialog_frame.h"

#include <QDate>
#include <QString>

class QLabel;
class QLineEdit;

namespace descfiles {

// "PROFINET XML File Name": the user completes the GSDML file name between its fixed
// prefix and the date suffix of the day the program started. After OK the name is in
// Name_File_XML; the typed part stays for the next showing.
class TFProfinetFileName final : public shell::Project_Dialog_Frame, public shell::Lang_Window {
    Q_OBJECT
public:
    TFProfinetFileName(const shell::Program_State& state, platform::Message_Boxes& boxes,
                       const QDate& start_date, QWidget* parent = nullptr);
    void Set_Lang() override;
    void Btn_OKClick();

    QString Name_File_XML;

    QLabel* L_XML_Fix1;
    QLineEdit* E_XML_User;
    QLabel* L_XML_Fix2;
    QLabel* L_Fixed_Part1; // the captions over the three parts
    QLabel* L_User_Part;
    QLabel* L_Fixed_Part2;

private:
    const shell::Program_State& state_;
    platform::Message_Boxes& boxes_;
};

} // namespace descfiles
