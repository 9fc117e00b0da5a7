#pragma once

#include "app/main_steps.h"
#include "shell/lang_window.h"
#include "shell/main_layout.h"
#include "shell/maker_links.h"
#include "shell/program_state.h"
#include "shell/window_services.h"

#include <QUrl>
#include <QWidget>
#include <array>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace app {

// The main window: the converter type, the open project and the numbered steps.
class TFKombraeFirmWare final : public QWidget, public shell::Lang_Window {
    Q_OBJECT
public:
    // Builds the window and runs its creation step (FormCreate) on `program_folder`.
    // No other window exists yet: this touches none, and asks `steps` for nothing.
    TFKombraeFirmWare(shell::Program_State& state, Main_Steps& steps,
                      const shell::Window_Services& services, shell::Maker_Site maker,
                      const QString& program_folder);

    void Set_Lang() override;
    void Change_Language();

    void Btn_Click(QAbstractButton* sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // After OK in the new-project dialog, which has made the project the open one.
    void New_Project_Accepted();
    // After OK in the open dialog, with the name chosen there (empty: none).
    void Open_Project_Accepted(const QString& Name_Conf);
    // After OK in the options window: writes the settings and sets the timer.
    void Options_Accepted();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick();
    void L_KorvexClick();

    // The button of a step; nullptr for a step the layout does not know.
    QPushButton* step_button(shell::Step_Button step) const;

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
    void FormClose();

    shell::Program_State& state_;
    Main_Steps& steps_;
    const shell::Window_Services services_;
    const shell::Maker_Site maker_;
    QUrl update_url_;
    bool version_check_running_ = false;
    bool closed_ = false;
    bool centred_ = false;
};

} // namespace app
