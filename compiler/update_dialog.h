#pragma once

#include "compiler/update_command.h"
#include "compiler/update_hold.h"
#include "platform/serial_ports.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/window_services.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace compiler {

// The modal update dialog: over a serial or USB port (Form_Type 0) it starts the
// converter type's updater with the chosen port and options; over Ethernet (Form_Type
// 1) it checks that the converter answers echo requests, writes the job file and starts
// the Ethernet updater. It closes only through Cancel or its close box. The echo check
// runs on a worker thread while the dialog stays responsive with its buttons disabled;
// hiding the dialog, however it is closed, cancels it at once: its answer is dropped and
// the dialog is ready for the next check while the worker ends its last try.
class TFBoot final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    TFBoot(shell::Program_State& state, const shell::Window_Services& services,
           platform::Serial_Port_Lister& ports, QWidget* parent = nullptr);
    // Waits for a running echo check to give up, which takes at most one try.
    ~TFBoot() override;

    void Set_Lang() override;
    // What the update step took for this dialog: held while it is shown, and by the updaters
    // it starts as long as they run.
    void Take_Hold(std::unique_ptr<Update_Hold> hold) { hold_ = std::move(hold); }
    void update_ComPort();
    void Btn_UpdateClick();
    // Hiding the dialog (Cancel, the close box, Escape, or any other way) cancels the echo
    // check it waits for.
    void setVisible(bool visible) override;
    // The dialog waits for an echo check.
    bool echo_pending() const { return echo_id_ != 0; }
    // An echo check is running or, cancelled, has not ended yet.
    bool echo_running() const { return !echo_workers_.empty(); }

    int Form_Type = 0;
    int ping_res = 0;

    QFrame* P_Title = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QFrame* P_Serial = nullptr;
    QLabel* L_COM_Port = nullptr;
    QComboBox* CB_COM_Port = nullptr; // items show the port's name, their data its device path
    QPushButton* Btn_COM_List = nullptr;
    QFrame* P_IP_Address = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{}; // E_IP1 to E_IP4
    QFrame* P_Options = nullptr;
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QFrame* P_Eth_Search = nullptr;
    QLabel* L_List_Device = nullptr;
    QPushButton* Btn_Search = nullptr;
    QTableWidget* ACG_List_Devices = nullptr;
    QCheckBox* CB_Find_All_QXR = nullptr;
    QFrame* P_Button = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Update = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_form();
    void update_serial();
    void update_ethernet();
    void echo_checked(std::uint64_t id, const QString& address, const Echo_Check& check);
    void cancel_echo();
    void set_busy(bool busy);
    bool refuse_second_updater();
    platform::Start_Hold updater_hold();

    shell::Program_State& state_;
    const shell::Window_Services services_;
    platform::Serial_Port_Lister& ports_;
    std::uint64_t echo_id_ = 0; // the check the dialog waits for; 0: none
    std::uint64_t last_echo_id_ = 0;
    // Every check whose worker has not reported yet, cancelled ones included; a stop is
    // a cancel.
    std::map<std::uint64_t, std::jthread> echo_workers_;
    std::unique_ptr<Update_Hold> hold_;
};

} // namespace compiler
