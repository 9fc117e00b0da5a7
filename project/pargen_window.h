#pragma once

#include "platform/message_boxes.h"
#include "project/pargen_file.h"
#include "project/pargen_layout.h"
#include "project/pargen_model.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace project {

// "Set Communication": the communication parameters of the open project, in the group
// boxes of the converter type stacked from the top. Each group collapses to its caption
// and expands again; a dot typed in an address octet moves to the next octet; the
// PROFINET byte count can follow the saved network. OK checks the fields and rewrites
// ParGen.xml; Cancel, Escape and the close box ask before changes are thrown away.
class TFParGen final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    // Made once at program start; the converter type, the software code and the texts
    // come from `state`.
    TFParGen(shell::Program_State& state, platform::Message_Boxes& boxes,
             QWidget* parent = nullptr);

    void Set_Lang() override;

    // Loads the project's ParGen.xml into the fields and shows the window modally; the
    // automatic byte count reads the network from `File_MBus`.
    void Show_ParGen(const QString& File_ParGen, const QString& File_MBus);

    void Btn_OKClick();
    // Cancel: closes at once while nothing changed, else only after a Yes.
    void reject() override;

    void Btn_GB_Collapse(QObject* sender);
    void Btn_GB_Expande(QObject* sender);
    void Move_GroupBoxs();

    // Something was edited since the window was shown.
    bool Is_Change = false;
    // GB_EtherNetIP_Visible ... GB_CANopen_Visible: true while the group is expanded.
    Per_Group<bool> GB_Visible{};

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    QGroupBox* GB_EtherNetIP;
    QGroupBox* GB_DNET_Slave;
    QGroupBox* GB_MBus;
    QGroupBox* GB_PROFIBUS_Slave;
    QGroupBox* GB_Select_Device;
    QGroupBox* GB_Sel_Dev_Wire_Present;
    QGroupBox* GB_wMBus;
    QGroupBox* GB_PROFINET;
    QGroupBox* GB_CANopen;

    QLabel* L_EtherNetIP_IP;
    QLabel* L_EtherNetIP_SM;
    std::array<QLineEdit*, 4> E_EtherNetIP_IP;
    std::array<QLineEdit*, 4> E_EtherNetIP_SM;
    QCheckBox* CB_EtherNetIP_EN_GAT;
    std::array<QLineEdit*, 4> E_EtherNetIP_GAT;
    QLabel* L_EtherNetIP_Port;
    QLineEdit* E_EtherNetIP_Port;
    QLabel* L_EtherNetIP_NB_Output;
    QLineEdit* E_EtherNetIP_NB_Output;
    QLabel* L_EtherNetIP_Working_Mode;
    QComboBox* CB_EtherNetIP_Working_Mode;

    QLabel* L_DeviceNet_Slave_ID;
    QLineEdit* E_DeviceNet_Slave_ID;
    QLabel* L_DeviceNet_Slave_Baud;
    QComboBox* CB_DeviceNet_Slave_Baud;
    QLabel* L_DeviceNet_Slave_Byte_OUT;
    QLineEdit* E_DeviceNet_Slave_Byte_OUT;
    QLabel* L_DeviceNet_Slave_Working_Mode;
    QComboBox* CB_DeviceNet_Slave_Working_Mode;

    QLabel* L_MBus_Baud;
    QComboBox* CB_MBus_Baud;
    QLabel* L_MBus_Parity;
    QComboBox* CB_MBus_Parity;
    QLabel* L_MBus_Delay;
    QLineEdit* E_MBus_Delay;
    QLabel* L_MBus_NodeState;
    QLabel* L_MBus_NodeState_2;
    QLineEdit* E_MBus_NodeState;

    QLabel* L_PROFIBUS_Slave_ID_Dev;
    QLineEdit* E_PROFIBUS_Slave_ID_DEV;
    QLabel* L_PROFIBUS_Slave_Baud;
    QComboBox* CB_PROFIBUS_Slave_Baud;
    QLabel* L_PROFIBUS_Slave_Byte_IN;
    QLineEdit* E_PROFIBUS_Slave_Byte_IN;
    QCheckBox* CB_PROFIBUS_Slave_Module_Each_Var;
    QCheckBox* CB_PROFIBUS_Slave_Reset_Data;
    QLineEdit* E_PROFIBUS_Slave_Byte_OUT;
    QLabel* L_PROFIBUS_Slave_Work_Mode;
    QComboBox* CB_PROFIBUS_Slave_Work_Mode;

    QComboBox* CB_Select_Device;

    QLabel* L_SD_Wire_Present_MBus;
    QComboBox* CB_SD_Wire_Present_MBus;

    QLabel* L_wMBus_Mode;
    QComboBox* CB_wMBus_Mode;
    QLabel* L_wMBus_Radio_Channel;
    QComboBox* CB_wMBus_Radio_Channel;

    QLabel* L_PROFINET_IP_Add;
    QLabel* L_PROFINET_SM;
    std::array<QLineEdit*, 4> E_IP;
    std::array<QLineEdit*, 4> E_SM;
    QCheckBox* CB_EN_GAT;
    std::array<QLineEdit*, 4> E_GAT;
    QLabel* L_PROFINET_Port;
    QLineEdit* E_PORT;
    QLabel* L_Profinet_Name_Station;
    QLineEdit* E_Profinet_Name_Station;
    QLabel* L_PROFINET_Working_Mode;
    QComboBox* CB_PROFINET_Working_Mode;
    QCheckBox* CB_Auto_Calc_Bytes;
    QLabel* L_NB_OUT_PROFINET;
    QLineEdit* E_NB_OUT_PROFINET;

    QLabel* L_CANopen_IDDev;
    QLineEdit* E_ID_CANopen;
    QLabel* L_Baud_CANopen;
    QComboBox* CB_Baud_CANopen;
    QCheckBox* CB_Set_Ope_CANopen;
    QCheckBox* CB_Net_Ope_CANopen;
    QLineEdit* E_NO_Delay_CANopen;
    QLabel* L_SDO_TO_CANopen;
    QLineEdit* E_SDO_TO_CANopen;
    QCheckBox* CB_CANopen_En_Sync;
    QLineEdit* E_CANopen_Sync_Time;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One group box with its two corner buttons and the controls that place it.
    struct Group {
        QGroupBox* box = nullptr;
        QToolButton* collapse = nullptr;
        QToolButton* expand = nullptr;
        std::vector<QWidget*> first_row; // hidden while collapsed
        QWidget* lowest = nullptr;       // its height follows this control
        QWidget* lowest_short = nullptr; // the same where the type shows fewer rows
    };
    // The field that holds one element of ParGen.xml.
    struct Field {
        QLineEdit* edit = nullptr;
        QComboBox* list = nullptr;
        QCheckBox* box = nullptr;
    };

    void build_form();
    QGroupBox* add_group(ParGen_Group group, const char* name);
    void build_ethernet_ip();
    void build_devicenet();
    void build_mbus();
    void build_profibus();
    void build_device_lists();
    void build_wireless();
    void build_profinet();
    void build_canopen();
    void bind_fields();
    void connect_fields();
    void hide_rows_of_type();
    void Collapse_Expand_Creation();
    void set_expanded(ParGen_Group group, bool expanded);

    void FormShow();
    void show_values(const ParGen_Values& values);
    void report_outside_lists(const std::vector<ParGen_Read::Outside_List>& lists);
    ParGen_Values field_values() const;
    bool replace_unreadable_file();
    void show_failed_field(ParGen_Element element);
    void On_Change(QObject* sender);
    void On_Click(QObject* sender);
    void Auto_Calc_Bytes();
    void KeyPress(QObject* sender);
    void type_station_name(const QString& text);

    shell::Program_State& state_;
    platform::Message_Boxes& boxes_;
    QString File_ParGen_;
    QString File_MBus_;
    // ParGen.xml existed but could not be read when the window was shown.
    bool unreadable_file_ = false;

    Per_Group<Group> groups_{};
    std::array<Field, static_cast<std::size_t>(ParGen_Element::CANopen_Sync_Time) + 1> fields_{};
};

} // namespace project
