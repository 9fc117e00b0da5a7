#pragma once

#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "updater/boot_link.h"
#include "updater/command_line.h"
#include "updater/progress_window.h"
#include "updater/status_lines.h"
#include "updater/update_sequence.h"
#include "updater/updater_profile.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace updater {

// The updater's window: the status panel of the automatic update, or the service panel
// when the program is started without arguments. It owns everything the program shows
// and runs: the progress window of the service panel, the update sequence and the link.
class TFUpdate : public QWidget {
    Q_OBJECT
public:
    TFUpdate(Build_Kind build, Command_Line command, Updater_Profile profile,
             platform::Message_Boxes& boxes, platform::File_Dialogs& dialogs,
             QWidget* parent = nullptr);
    ~TFUpdate() override;

    // Chooses the panel from the command line and starts the update; false (after the
    // error box) when there is nothing to do and the program should end.
    bool FormCreate();

    Tarm_SER* link() const { return Arm_Ser.get(); }
    const Update_Sequence& sequence() const { return *sequence_; }
    TFprogress& progress_window() const { return *FProgress; }

    const Command_Line Args; // Com_Port, Do_FW_Write, ..., Firmware_File, Project_Path
    const QString Exe_Folder;
    bool Prot_OK = false;

    void Button2Click();  // Init
    void Button12Click(); // protection check

signals:
    void sequence_finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build_status_panel();
    QWidget* build_service_panel();
    void Show_Status(Line_Status init, Line_Status firmware, Line_Status project);
    void Timer1Timer();
    bool service_protection_ok();
    void service_transfer(bool save, const std::function<int(Tarm_SER&)>& start);
    // A read that came whole but could not be stored says so, naming the file and cause.
    void service_transfer_ended();
    void service_command(const std::function<int(Tarm_SER&)>& start);

    const Build_Kind build_;
    const Updater_Profile profile_;
    platform::Message_Boxes& boxes_;
    platform::File_Dialogs& dialogs_;
    // Gone in the reverse order: the progress window and the sequence both look at the
    // link, so they go before it.
    std::unique_ptr<Tarm_SER> Arm_Ser;
    std::unique_ptr<Update_Sequence> sequence_;
    std::unique_ptr<TFprogress> FProgress;

    QWidget* Panel_Auto;
    QWidget* Panel_Button;
    QLabel* LInit;
    QLabel* LFirm;
    QLabel* LProj;
    QProgressBar* GPB;
    QComboBox* CB_ComPort;
    QLabel* L_Init_Result;
    QLabel* L_Protection;
    QLabel* L_Diagnostic;
    QTimer Timer1;
};

} // namespace updater
