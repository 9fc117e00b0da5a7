#pragma once

#include "app/window_registry.h"
#include "shell/lang_window.h"
#include "shell/main_layout.h"
#include "shell/program_state.h"

#include <QUrl>
#include <QWidget>
#include <array>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace shell {

// The main window: the converter type, the open project and the numbered steps.
class TFKombraeFirmWare final : public QWidget, public Lang_Window {
    Q_OBJECT
public:
    // Builds the window and runs its creation step (FormCreate) on `program_folder`.
    // No other window exists yet: this touches none.
    TFKombraeFirmWare(Program_State& state, Window_Registry& windows, Window_Services services,
                      const QString& program_folder);

    // Called once every window exists.
    void Connect_Windows();

    void Set_Lang() override;
    void Change_Language();

    void Btn_Click(QAbstractButton* sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // After OK in the options window: writes the settings and sets the timer.
    void Options_Accepted();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    void L_KorvexClick();

    // The button of a step; nullptr for a step the layout does not know.
    QPushButton* step_button(Step_Button step) const;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* LL_Update;
    QPushButton* Btn_Info;
    QPushButton* Btn_Opz;
    QPushButton* Btn_Close;
    QFrame* Shape2;
    QLabel* L_Begin;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QPushButton* Btn_ScanDecode;
    std::array<QLabel*, 8> L_Step;
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_MBus;
    QPushButton* Btn_PROFIBUS_GSD;
    QPushButton* Btn_PROFINET_XML;
    QPushButton* Btn_SDO_Server_CANopen;
    QPushButton* Btn_SDO_Client_CANopen;
    QPushButton* Btn_PDO_CANopen;
    QPushButton* Btn_CANopen_EDS;
    QPushButton* Btn_CreateBin;
    QLabel* L_Korvex;
    QFrame* Shape1;
    QTimer* Timer_Update;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build_Controls();
    void Build_Steps();
    void Build_Links_And_Timer();
    void FormCreate(const QString& program_folder);
    void Lay_Out_Steps();
    void Set_Update_Timer();
    void Show_Project_Labels();
    void Scan_Decode();
    void Version_Checked(bool newer);
    void New_Project_Accepted();
    void Open_Project_Accepted();
    void FormClose();

    Program_State& state_;
    Window_Registry& windows_;
    Window_Services services_;
    QUrl update_url_;
    bool version_check_running_ = false;
    bool closed_ = false;
    bool centred_ = false;
};

} // namespace shell
