#pragma once

#include "platform/serial_ports.h"
#include "scan/engine_profile.h"
#include "scan/scan_engine.h"
#include "scan/scan_results_file.h"
#include "scan/scanned_meters.h"
#include "scan/wireless_grid.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/window_services.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace scan {

class TFInsertKeyWireless;
class TFModbusStartAdd_SD;

// How a wired progress line is drawn: blue over the whole row, or red in two columns.
struct Progress_Line_Look {
    QColor color;
    QString first;  // the whole line, or the part before "[" in the first 70 px
    QString second; // empty, or the rest from x 70
    bool two_columns = false;
};
Progress_Line_Look progress_line_look(const QString& line);

// The scan window: the options, the engine's start, stop and abort, the wired progress
// and result tree, the wireless meters heard, the key entry, and the save into the
// project's network file.
class TFScanDecode final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    static constexpr int Poll_Ms = 1000;
    // The grid draws the meters heard at most this often, however fast they send.
    static constexpr int Grid_Refresh_Ms = 250;
    static constexpr int Client_Width = 880;

    TFScanDecode(shell::Program_State& state, const shell::Window_Services& services,
                 platform::Serial_Port_Lister& ports, TFInsertKeyWireless& key_dialog,
                 TFModbusStartAdd_SD& start_dialog, Engine_Profile profile = {},
                 QWidget* parent = nullptr);
    ~TFScanDecode() override;

    void Set_Lang() override;

    // Set by the main window before the window is shown.
    std::int32_t XML_Code_Dev = 10;
    QString FileName_MBus;
    std::int32_t Form_Type = 0;

    TMBusScanDecode& engine() { return *TR_ScanDecode; }
    Scanned_Meters& meters() { return meters_; }
    int phase() const { return phase_; }

    // Controls, for the window's tests.
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QFrame* P_Main = nullptr;
    QFrame* P_TreeView = nullptr;
    QFrame* P_View_Wireless = nullptr;
    QFrame* P_Buttons = nullptr;
    QLabel* L_ScanMethod = nullptr;
    QComboBox* CB_ScanMethod = nullptr;
    QLabel* L_ScanBy = nullptr;
    QComboBox* CB_ScanBy = nullptr;
    QLabel* L_HardwareType = nullptr;
    QComboBox* CB_HardwareType = nullptr;
    QLabel* L_IP = nullptr;
    QLineEdit* E_IP1 = nullptr;
    QLineEdit* E_IP2 = nullptr;
    QLineEdit* E_IP3 = nullptr;
    QLineEdit* E_IP4 = nullptr;
    QLabel* L_Dot[3] = {};
    QLabel* L_ComPort = nullptr;
    QComboBox* CB_ComPort = nullptr;
    QPushButton* Btn_COM_List = nullptr;
    QLabel* L_Port = nullptr;
    QLineEdit* E_Port = nullptr;
    QLabel* L_MBus_Par = nullptr;
    QLabel* L_MBus_Baud = nullptr;
    QComboBox* CB_MBus_Baud = nullptr;
    QLabel* L_MBus_Parity = nullptr;
    QComboBox* CB_MBus_Parity = nullptr;
    QLabel* L_wMBus_Mode = nullptr;
    QComboBox* CB_wMBus_Mode = nullptr;
    QLabel* L_wMBus_Radio_Channel = nullptr;
    QComboBox* CB_wMBus_Radio_Channel = nullptr;
    QLabel* L_Options = nullptr;
    QCheckBox* CB_Opt_App_Reset = nullptr;
    QCheckBox* CB_Opt_SND_NKE = nullptr;
    QLabel* L_Opt_Cut_After = nullptr;
    QLineEdit* E_Opt_Cut_After = nullptr;
    QCheckBox* CB_Opt_Use_Fix_C_Field = nullptr;
    QComboBox* CB_Opt_Use_Fix_C_Field_Value = nullptr;
    QCheckBox* CB_Opt_Check_BCD_to_Int = nullptr;
    QCheckBox* CB_Opt_Enable_Remote_Scan = nullptr;
    QLabel* L_ScanProgress = nullptr;
    QLabel* L_AvailableDevice = nullptr;
    QLabel* L_Num_Slave = nullptr;
    QListWidget* LB_AvailableDevice = nullptr;
    QTreeWidget* VST = nullptr;
    QLabel* L_Wireless_Title = nullptr;
    Wireless_Grid* ASG_Wireless = nullptr;
    QTreeWidget* VST_Wireless = nullptr;
    QTimer* T_InScan = nullptr;
    QTimer* T_Grid = nullptr; // the next drawing of the meters heard
    QPushButton* Btn_StartScan = nullptr;
    QPushButton* Btn_StopScan = nullptr;
    QPushButton* Btn_AbortScan = nullptr;
    QPushButton* Btn_NewScan = nullptr;
    QPushButton* Btn_SaveConf = nullptr;
    QPushButton* Btn_SaveConfManual = nullptr;

    // The two images of the grid's last column.
    QIcon Encrypted_Icon;
    QIcon Clear_Icon;
    // The trees' images by level: meter, record, detail line.
    std::array<QIcon, 3> IL_Tree1;

    // The wireless scan's procedure, called on the listener thread for every telegram:
    // keeps the meter's row for the grid's next drawing.
    void Proc_Wireless_Form(int Index, const TSlave_wMBus& Meter);

signals:
    // The engine's news, queued to the GUI thread as plain values.
    void Wired_News(int Kind, int Value, int Found, int Scan_Type);
    // Rows of meters heard wait in the grid's news.
    void Wireless_News();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_form();
    void Layout_Options();
    void Form_Style(int phase);
    void place_buttons(std::initializer_list<QPushButton*> shown);
    void Fill_ComPorts();
    void Read_ParGen();
    void Btn_StartScanClick();
    void StartScan();
    void StarScanWireless();
    // After a start: its error, or the running phase and the poll.
    void Started(const Start_Result& started, int phase);
    QString Converter_Address() const;
    void T_InScanTimer();
    void Empty_Wired_List();
    void Empty_Wireless_List();
    void Add_Progress_Line(int Kind, int Value, int Found, int Scan_Type);
    void Fill_Grid_Rows();
    void Build_Wired_Tree();
    void Build_Wireless_Tree(int row);
    void Wireless_Check_Changed(QTreeWidgetItem* item);
    void Grid_Double_Click(int row);
    void Save(int mode);
    platform::Message save_failure(const Save_Result& result, int mode) const;
    void Copy_Check_States();
    bool wireless_chosen() const;

    shell::Program_State& state_;
    const shell::Window_Services services_;
    platform::Serial_Port_Lister& ports_;
    TFInsertKeyWireless& key_dialog_;
    TFModbusStartAdd_SD& start_dialog_;
    int phase_ = 1;
    bool building_tree_ = false;
    Scanned_Meters meters_;
    Grid_News grid_news_;
    std::unique_ptr<TMBusScanDecode> TR_ScanDecode; // last: stops before the rest goes
};

} // namespace scan
