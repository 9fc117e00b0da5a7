// The controls of the communication parameters editor, their places and their texts.
#include "pargen_window.h"

#include "platform/text_codec.h"
#include "project/pargen_check.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <initializer_list>

namespace project {
namespace {

using shell::make_plain_label;
using E = ParGen_Element;
using G = ParGen_Group;

// Rows inside a group box: the first under the caption, then one every Row_Pitch.
constexpr int Row_Top = 28;
// The pitch leaves 5 pixels between two rows, since a control is 22 high and the next one starts
// 27 further down.
constexpr int Row_Pitch = 27;
constexpr int Row_Height = 22;
constexpr int Label_Left = 10;
// The white title panel across the top, as on the project dialogs.
constexpr int Title_Height = 56;
// Space kept between the end of a label and the field beside it.
constexpr int Label_Gap = 6;
constexpr int Number_Width = 64;
constexpr int Right_Edge = 286; // fields end here, clear of the group's border
// 286 - 10 = 276, the width of a control that takes a whole row and has no separate field.
constexpr int Full_Width = Right_Edge - Label_Left;
// The four octets of an address, with a dot between two of them.
constexpr int Octet_Label_Width = 112;
// The octets have their own left edge, independent of a group's field column. An address label
// ends at 10 + 112 = 122, so 4 pixels stay free before the first octet.
constexpr int Octet_Left = 126;
constexpr int Octet_Width = 34;
constexpr int Dot_Width = 8;
// The collapse and expand buttons, one over the other in the group's top right corner.
constexpr int Corner_Button_Left = 280;
constexpr int Corner_Button_Top = 10;
// A button spans 280 to 293 across and so overlaps the last pixels of the field area, which ends
// at 286. Only its height keeps it clear of the first row.
constexpr int Corner_Button_Size = 13;
constexpr int Button_Width = 84;
constexpr int Button_Height = 28;

// Top of a row counted from 0, in the coordinates of the group box: row 0 is at 28, row 5 at 28 +
// 27 * 5 = 163.
constexpr int row_top(int row) {
    return Row_Top + Row_Pitch * row;
}
// Four octets and three dots must end exactly at the common right edge: 126 + 136 + 24 = 286.
// Changing one of these widths alone stops the build here.
static_assert(Octet_Left + 4 * Octet_Width + 3 * Dot_Width == Right_Edge);
// The corner buttons end at 10 + 13 = 23, above the first row at 28. Without this gap they would
// cover the right end of a field in row 0.
static_assert(Corner_Button_Top + Corner_Button_Size < Row_Top);

// The rows of one group box: labels from the left, fields from the group's field column
// on, each field as wide as its longest entry needs.
struct Rows {
    // Parent of each control made through this struct, so Qt places the control inside the box and
    // deletes it together with the box.
    QWidget* group;
    int field_left;

    // Width 0 means "up to the field column": with fields at 150 the label gets 150 - 6 - 10 = 134
    // pixels. A row whose field starts further left has to pass its own width.
    QLabel* label(const char* name, int row, int width = 0) const {
        if (width == 0)
            width = field_left - Label_Gap - Label_Left;
        return make_plain_label(group, name, Label_Left, row_top(row), width, Row_Height);
    }
    // A left of 0 stands for the field column, so a field cannot be placed at 0 itself. The object
    // name is set from the same text as the member that holds the pointer.
    QLineEdit* edit(const char* name, int row, int width = Number_Width, int left = 0) const {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(left == 0 ? field_left : left, row_top(row), width, Row_Height);
        return edit;
    }
    // A drop-down list that takes no typing, with the designed entries.
    QComboBox* list(const char* name, int row, std::span<const char* const> items, int width = 0,
                    int left = 0) const {
        // The default has to be resolved before the geometry is set, because a width of 0 is
        // worked out from the final left edge: 286 - 150 = 136 for a list in the usual column.
        if (left == 0)
            left = field_left;
        auto* list = new QComboBox(group);
        list->setObjectName(QLatin1String(name));
        list->setGeometry(left, row_top(row), width == 0 ? Right_Edge - left : width, Row_Height);
        for (const char* item : items)
            list->addItem(platform::from_utf8(item));
        return list;
    }
    // Takes the entries from the description of the ParGen.xml element, so the list and the
    // element share one set of texts.
    QComboBox* list(const char* name, int row, ParGen_Element element, int width = 0) const {
        return list(name, row, element_info(element).items, width);
    }
    // A check box starts in the label column because it carries its own text. Where a field
    // follows on the same row, the caller must pass a smaller width, or the box would run beneath
    // that field.
    QCheckBox* check(const char* name, int row, int width = Full_Width) const {
        auto* box = new QCheckBox(group);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(Label_Left, row_top(row), width, Row_Height);
        return box;
    }
};

// Four octet fields named <prefix>1 to <prefix>4 on one row.
std::array<QLineEdit*, 4> octet_row(QWidget* group, const char* prefix, int row) {
    std::array<QLineEdit*, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        // Each step is an octet and its dot, 34 + 8 = 42, which puts the octets at 126, 168, 210
        // and 252.
        const int left = Octet_Left + i * (Octet_Width + Dot_Width);
        auto* edit = new QLineEdit(group);
        // Names count from 1 while the array counts from 0: for the prefix E_IP, octets[0] is
        // named E_IP1 and octets[3] is named E_IP4.
        edit->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1));
        edit->setGeometry(left, row_top(row), Octet_Width, Row_Height);
        octets[static_cast<std::size_t>(i)] = edit;
        // A dot follows the first three octets only; the fourth ends at the right edge.
        if (i < 3) {
            // The label is made without a name and gets one built from the prefix, such as
            // L_E_IPDot1. Its text is fixed here, as Set_Lang has no entry for the dots.
            QLabel* dot = make_plain_label(group, "", left + Octet_Width, row_top(row), Dot_Width,
                                           Row_Height);
            dot->setObjectName(QStringLiteral("L_%1Dot%2").arg(QLatin1String(prefix)).arg(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            dot->setText(QStringLiteral("."));
        }
    }
    return octets;
}

// Builds the button's name from that of its box, for example GB_MBus_Collapse, so the box must be
// named before this is called. Both buttons of a group get the same rectangle, so only one of them
// should be visible at a time.
QToolButton* corner_button(QGroupBox* box, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("%1_%2").arg(box->objectName(), QLatin1String(name)));
    button->setArrowType(arrow);
    button->setGeometry(Corner_Button_Left, Corner_Button_Top, Corner_Button_Size,
                        Corner_Button_Size);
    // Keeps the button out of the Tab order, and a click on it leaves the keyboard focus in the
    // field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Replaces a list's entries by texts of the language table; the list is left at its
// first entry.
void set_items(QComboBox* list, std::initializer_list<QString> items) {
    // Clearing and refilling would emit index changes, and slots connected to the list would take
    // a change of language for a choice by the user. The blocker lasts until the function returns,
    // so it covers the final setCurrentIndex too.
    const QSignalBlocker quiet(list);
    // The earlier choice is lost with the old entries. Values have to be put into the list after
    // its texts, not before.
    list->clear();
    for (const QString& item : items)
        list->addItem(item);
    list->setCurrentIndex(0);
}

} // namespace

// Creates the controls once, and must run before anything reads the public control pointers, which
// have no initial value in the class. Set_Lang in particular uses nearly all of them. Nothing here
// stacks the groups or sets the final height of the window.
void TFParGen::build_form() {
    shell::make_fixed_dialog_window(this, ParGen_Client_Width, First_Group_Top);

    const shell::Title_Panel title =
        shell::make_title_panel(this, ParGen_Client_Width, Title_Height, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Qt's default Tab order is the order of creation, so the order of these calls, and of the
    // controls inside each, decides how Tab moves through the window. The two buttons are made
    // afterwards and come last.
    build_ethernet_ip();
    build_devicenet();
    build_mbus();
    build_profibus();
    build_device_lists();
    build_wireless();
    build_profinet();
    build_canopen();

    // Centres the two buttons as a pair 84 + 8 + 84 = 176 pixels wide; the 8 between them appears
    // again in the place of Btn_Cancel.
    const int buttons_left = (ParGen_Client_Width - 2 * Button_Width - 8) / 2;
    Btn_OK = new QPushButton(QStringLiteral("OK"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    // The top of 0 is a starting value for both buttons, since their place depends on the heights
    // of the groups above them.
    Btn_OK->setGeometry(buttons_left, 0, Button_Width, Button_Height);
    Btn_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(buttons_left + Button_Width + 8, 0, Button_Width, Button_Height);
    // Push buttons in a QDialog are auto-default unless told otherwise, so both flags are cleared
    // on both buttons.
    for (QPushButton* button : {Btn_OK, Btn_Cancel}) {
        // Enter in a field does not press OK.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// Makes an empty group box and enters it with its corner buttons in groups_. The calling build
// method must then fill in first_row, lowest and lowest_short, which it can do only after making
// its controls.
QGroupBox* TFParGen::add_group(ParGen_Group group, const char* name) {
    auto* box = new QGroupBox(this);
    box->setObjectName(QLatin1String(name));
    // Each group starts at the same place and at the collapsed height; position and expanded
    // height are set later.
    box->setGeometry(Group_Left, First_Group_Top, Group_Width, Collapsed_Group_Height);
    Group& g = groups_[group_index(group)];
    g.box = box;
    // The box already has its object name at this point, which corner_button needs for naming the
    // buttons.
    g.collapse = corner_button(box, "Collapse", Qt::UpArrow);
    g.expand = corner_button(box, "Expand", Qt::DownArrow);
    return box;
}

void TFParGen::build_ethernet_ip() {
    QGroupBox* box = GB_EtherNetIP = add_group(G::EtherNetIP, "GB_EtherNetIP");
    const Rows rows{box, 150};
    // The address labels are cut to 112 because the octets start at 126. The default width of 134
    // would end at 144, beneath the first octet.
    L_EtherNetIP_IP = rows.label("L_EtherNetIP_IP", 0, Octet_Label_Width);
    E_EtherNetIP_IP = octet_row(box, "E_EtherNetIP_IP", 0);
    L_EtherNetIP_SM = rows.label("L_EtherNetIP_SM", 1, Octet_Label_Width);
    E_EtherNetIP_SM = octet_row(box, "E_EtherNetIP_SM", 1);
    // The check box stands where the other address rows have their label, so it is held to the
    // same 112 pixels.
    CB_EtherNetIP_EN_GAT = rows.check("CB_EtherNetIP_EN_GAT", 2, Octet_Label_Width);
    E_EtherNetIP_GAT = octet_row(box, "E_EtherNetIP_GAT", 2);
    L_EtherNetIP_Port = rows.label("L_EtherNetIP_Port", 3);
    E_EtherNetIP_Port = rows.edit("E_EtherNetIP_Port", 3);
    // The port is shown but cannot be edited by the user.
    E_EtherNetIP_Port->setEnabled(false);
    L_EtherNetIP_NB_Output = rows.label("L_EtherNetIP_NB_Output", 4);
    E_EtherNetIP_NB_Output = rows.edit("E_EtherNetIP_NB_Output", 4);
    L_EtherNetIP_Working_Mode = rows.label("L_EtherNetIP_Working_Mode", 5);
    CB_EtherNetIP_Working_Mode = rows.list("CB_EtherNetIP_Working_Mode", 5, E::Working_mode);
    Group& g = groups_[group_index(G::EtherNetIP)];
    g.first_row = {L_EtherNetIP_IP};
    // The full form ends with row 5, whose bottom is 163 + 22 = 185. The short form ends with the
    // gateway in row 2, at 82 + 22 = 104; all four octets share that bottom edge, so any of them
    // would give the same height.
    g.lowest = CB_EtherNetIP_Working_Mode;
    g.lowest_short = E_EtherNetIP_GAT[3];
}

void TFParGen::build_devicenet() {
    QGroupBox* box = GB_DNET_Slave = add_group(G::DNET_Slave, "GB_DNET_Slave");
    const Rows rows{box, 150};
    L_DeviceNet_Slave_ID = rows.label("L_DeviceNet_Slave_ID", 0);
    E_DeviceNet_Slave_ID = rows.edit("E_DeviceNet_Slave_ID", 0);
    L_DeviceNet_Slave_Baud = rows.label("L_DeviceNet_Slave_Baud", 1);
    // The list is held to 80 pixels instead of running to the right edge, which would make it 136
    // wide.
    CB_DeviceNet_Slave_Baud = rows.list("CB_DeviceNet_Slave_Baud", 1, E::DN_BAUD, 80);
    L_DeviceNet_Slave_Byte_OUT = rows.label("L_DeviceNet_Slave_Byte_OUT", 2);
    E_DeviceNet_Slave_Byte_OUT = rows.edit("E_DeviceNet_Slave_Byte_OUT", 2);
    L_DeviceNet_Slave_Working_Mode = rows.label("L_DeviceNet_Slave_Working_Mode", 3);
    CB_DeviceNet_Slave_Working_Mode =
        rows.list("CB_DeviceNet_Slave_Working_Mode", 3, E::Working_mode);
    Group& g = groups_[group_index(G::DNET_Slave)];
    g.first_row = {L_DeviceNet_Slave_ID, E_DeviceNet_Slave_ID};
    // This group has no shorter form, so both pointers name the same control and the height is the
    // same for each converter type.
    g.lowest = g.lowest_short = CB_DeviceNet_Slave_Working_Mode;
}

void TFParGen::build_mbus() {
    QGroupBox* box = GB_MBus = add_group(G::MBus, "GB_MBus");
    const Rows rows{box, 150};
    L_MBus_Baud = rows.label("L_MBus_Baud", 0);
    // Set_Lang does not refill the baud rate and parity lists, so the entries given here stay in
    // each language.
    CB_MBus_Baud = rows.list("CB_MBus_Baud", 0, E::Meter_Baud, 80);
    L_MBus_Parity = rows.label("L_MBus_Parity", 1);
    CB_MBus_Parity = rows.list("CB_MBus_Parity", 1, E::Meter_Par, 80);
    L_MBus_Delay = rows.label("L_MBus_Delay", 2);
    E_MBus_Delay = rows.edit("E_MBus_Delay", 2);
    // The node-state label takes two lines, the field sits beside the second.
    L_MBus_NodeState = rows.label("L_MBus_NodeState", 3, Full_Width);
    L_MBus_NodeState_2 = rows.label("L_MBus_NodeState_2", 4);
    E_MBus_NodeState = rows.edit("E_MBus_NodeState", 4);
    Group& g = groups_[group_index(G::MBus)];
    g.first_row = {L_MBus_Baud, CB_MBus_Baud};
    g.lowest = g.lowest_short = E_MBus_NodeState;
}

void TFParGen::build_profibus() {
    QGroupBox* box = GB_PROFIBUS_Slave = add_group(G::PROFIBUS_Slave, "GB_PROFIBUS_Slave");
    const Rows rows{box, 150};
    L_PROFIBUS_Slave_ID_Dev = rows.label("L_PROFIBUS_Slave_ID_Dev", 0);
    E_PROFIBUS_Slave_ID_DEV = rows.edit("E_PROFIBUS_Slave_ID_DEV", 0);
    L_PROFIBUS_Slave_Baud = rows.label("L_PROFIBUS_Slave_Baud", 1);
    // A single entry that fills the list until Set_Lang replaces it with a text of the language
    // table. The list offers no choice and is disabled below.
    constexpr const char* auto_baudrate[] = {"Auto Baudrate"};
    CB_PROFIBUS_Slave_Baud = rows.list("CB_PROFIBUS_Slave_Baud", 1, auto_baudrate);
    CB_PROFIBUS_Slave_Baud->setEnabled(false);
    L_PROFIBUS_Slave_Byte_IN = rows.label("L_PROFIBUS_Slave_Byte_IN", 2);
    E_PROFIBUS_Slave_Byte_IN = rows.edit("E_PROFIBUS_Slave_Byte_IN", 2);
    CB_PROFIBUS_Slave_Module_Each_Var = rows.check("CB_PROFIBUS_Slave_Module_Each_Var", 3);
    // This field is aligned to the right edge, 286 - 64 = 222, instead of the column at 150. The
    // check box before it thereby gets 222 - 6 - 10 = 206 pixels for its text instead of 134.
    constexpr int byte_out_left = Right_Edge - Number_Width;
    CB_PROFIBUS_Slave_Reset_Data =
        rows.check("CB_PROFIBUS_Slave_Reset_Data", 4, byte_out_left - Label_Gap - Label_Left);
    E_PROFIBUS_Slave_Byte_OUT =
        rows.edit("E_PROFIBUS_Slave_Byte_OUT", 4, Number_Width, byte_out_left);
    L_PROFIBUS_Slave_Work_Mode = rows.label("L_PROFIBUS_Slave_Work_Mode", 5);
    CB_PROFIBUS_Slave_Work_Mode = rows.list("CB_PROFIBUS_Slave_Work_Mode", 5, E::Working_mode);
    Group& g = groups_[group_index(G::PROFIBUS_Slave)];
    g.first_row = {L_PROFIBUS_Slave_ID_Dev, E_PROFIBUS_Slave_ID_DEV};
    g.lowest = g.lowest_short = CB_PROFIBUS_Slave_Work_Mode;
}

// Builds two groups. The first has no label, so its Rows gets the label column as field column;
// calling label() on it without a width would give 10 - 6 - 10 = -6. The list is 264 wide and ends
// at 274, left of the corner buttons.
void TFParGen::build_device_lists() {
    QGroupBox* box = GB_Select_Device = add_group(G::Select_Device, "GB_Select_Device");
    // The device list alone, as wide as the corner buttons leave room for.
    CB_Select_Device = Rows{box, Label_Left}.list("CB_Select_Device", 0, E::Hardware_Type,
                                                  Corner_Button_Left - Label_Gap - Label_Left);
    Group& device = groups_[group_index(G::Select_Device)];
    device.first_row = {CB_Select_Device};
    device.lowest = device.lowest_short = CB_Select_Device;

    // The variable now points to the second group. Rows keeps a copy of the pointer, so the one
    // below has to be made after this line, or its controls would land in the device group.
    box = GB_Sel_Dev_Wire_Present = add_group(G::Sel_Dev_Wire_Present, "GB_Sel_Dev_Wire_Present");
    const Rows rows{box, 150};
    L_SD_Wire_Present_MBus = rows.label("L_SD_Wire_Present_MBus", 0);
    CB_SD_Wire_Present_MBus = rows.list("CB_SD_Wire_Present_MBus", 0, E::Sel_Dev_MBus_Present);
    Group& wire = groups_[group_index(G::Sel_Dev_Wire_Present)];
    wire.first_row = {CB_SD_Wire_Present_MBus};
    wire.lowest = wire.lowest_short = CB_SD_Wire_Present_MBus;
}

void TFParGen::build_wireless() {
    QGroupBox* box = GB_wMBus = add_group(G::wMBus, "GB_wMBus");
    const Rows rows{box, 150};
    L_wMBus_Mode = rows.label("L_wMBus_Mode", 0);
    CB_wMBus_Mode = rows.list("CB_wMBus_Mode", 0, E::wMBus_Mode, Number_Width);
    L_wMBus_Radio_Channel = rows.label("L_wMBus_Radio_Channel", 1);
    CB_wMBus_Radio_Channel = rows.list("CB_wMBus_Radio_Channel", 1, E::wMBus_Radio_Channel);
    Group& g = groups_[group_index(G::wMBus)];
    g.first_row = {L_wMBus_Mode, CB_wMBus_Mode};
    // Two rows only, so the group ends at 55 + 22 = 77 when expanded.
    g.lowest = g.lowest_short = CB_wMBus_Radio_Channel;
}

void TFParGen::build_profinet() {
    QGroupBox* box = GB_PROFINET = add_group(G::PROFINET, "GB_PROFINET");
    // The wider column gives the labels 178 - 6 - 10 = 162 pixels. The octet rows do not follow
    // it, as octet_row works from Octet_Left.
    const Rows rows{box, 178};
    L_PROFINET_IP_Add = rows.label("L_PROFINET_IP_Add", 0, Octet_Label_Width);
    E_IP = octet_row(box, "E_IP", 0);
    L_PROFINET_SM = rows.label("L_PROFINET_SM", 1, Octet_Label_Width);
    E_SM = octet_row(box, "E_SM", 1);
    CB_EN_GAT = rows.check("CB_EN_GAT", 2, Octet_Label_Width);
    E_GAT = octet_row(box, "E_GAT", 2);
    L_PROFINET_Port = rows.label("L_PROFINET_Port", 3);
    E_PORT = rows.edit("E_PORT", 3);
    E_PORT->setEnabled(false);
    L_Profinet_Name_Station = rows.label("L_Profinet_Name_Station", 4);
    // 286 - 178 = 108, the full space up to the right edge. The 178 repeats the field column given
    // to Rows above, and the two must be changed together.
    E_Profinet_Name_Station = rows.edit("E_Profinet_Name_Station", 4, Right_Edge - 178);
    L_PROFINET_Working_Mode = rows.label("L_PROFINET_Working_Mode", 5);
    CB_PROFINET_Working_Mode = rows.list("CB_PROFINET_Working_Mode", 5, E::Working_mode);
    CB_Auto_Calc_Bytes = rows.check("CB_Auto_Calc_Bytes", 6);
    L_NB_OUT_PROFINET = rows.label("L_NB_OUT_PROFINET", 7);
    E_NB_OUT_PROFINET = rows.edit("E_NB_OUT_PROFINET", 7);
    Group& g = groups_[group_index(G::PROFINET)];
    g.first_row = {L_PROFINET_IP_Add};
    // The byte count in row 7 is the lowest control, with its bottom at 217 + 22 = 239.
    g.lowest = g.lowest_short = E_NB_OUT_PROFINET;
}

void TFParGen::build_canopen() {
    QGroupBox* box = GB_CANopen = add_group(G::CANopen, "GB_CANopen");
    constexpr int canopen_fields = 200; // right of "SDO Client TimeOut (1/10 ms)"
    const Rows rows{box, canopen_fields};
    L_CANopen_IDDev = rows.label("L_CANopen_IDDev", 0);
    E_ID_CANopen = rows.edit("E_ID_CANopen", 0);
    L_Baud_CANopen = rows.label("L_Baud_CANopen", 1);
    CB_Baud_CANopen = rows.list("CB_Baud_CANopen", 1, E::CAN_BAUD, 80);
    CB_Set_Ope_CANopen = rows.check("CB_Set_Ope_CANopen", 2);
    // The delay field sits at 286 - 32 = 254, outside the column at 200. Only half the usual gap
    // is left before it, which gives the check box 254 - 3 - 10 = 241 pixels for its text.
    constexpr int delay_width = 32;
    constexpr int delay_left = Right_Edge - delay_width;
    CB_Net_Ope_CANopen =
        rows.check("CB_Net_Ope_CANopen", 3, delay_left - Label_Gap / 2 - Label_Left);
    E_NO_Delay_CANopen = rows.edit("E_NO_Delay_CANopen", 3, delay_width, delay_left);
    L_SDO_TO_CANopen = rows.label("L_SDO_TO_CANopen", 4);
    E_SDO_TO_CANopen = rows.edit("E_SDO_TO_CANopen", 4, 80);
    // This check box also serves as the label of the time field beside it, so it stops where a
    // label would: 200 - 6 - 10 = 184 wide.
    CB_CANopen_En_Sync =
        rows.check("CB_CANopen_En_Sync", 5, canopen_fields - Label_Gap - Label_Left);
    E_CANopen_Sync_Time = rows.edit("E_CANopen_Sync_Time", 5, 80);
    Group& g = groups_[group_index(G::CANopen)];
    g.first_row = {L_CANopen_IDDev, E_ID_CANopen};
    // The check box and the time field share row 5, so either could mark the bottom at 185. The
    // short form stops at row 4, at 136 + 22 = 158, and leaves out the whole sync row.
    g.lowest = CB_CANopen_En_Sync;
    g.lowest_short = E_SDO_TO_CANopen;
}

// Puts the texts of the current language on the controls of all groups, whether or not the
// converter type uses them. It can run again after a change of language, but it returns seven of
// the lists to their first entry.
void TFParGen::Set_Lang() {
    using shell::set_button_text;
    using shell::set_hint;
    using shell::set_label_text;
    const auto t = [this](int number) { return state_.text(number); };
    const int type = state_.Converter_Type;

    shell::set_window_caption(this, t(400));
    set_label_text(L_SW_Desc, t(401));

    struct Title {
        QGroupBox* box;
        int text;
    };
    // The converter type changes one title only: types 3 and 6 show text 489 on the EtherNet/IP
    // group, the other types show 402.
    const bool plain_ethernet = type == 3 || type == 6;
    for (const Title& title : {
             Title{GB_EtherNetIP, plain_ethernet ? 489 : 402},
             Title{GB_DNET_Slave, 411},
             Title{GB_MBus, 418},
             Title{GB_PROFIBUS_Slave, 468},
             Title{GB_Select_Device, 478},
             Title{GB_Sel_Dev_Wire_Present, 482},
             Title{GB_wMBus, 486},
             Title{GB_PROFINET, 1402},
             Title{GB_CANopen, 1429},
         })
        title.box->setTitle(t(title.text)); // a group box shows "&&" as one ampersand

    // Holds a plain QWidget so that one struct serves labels, check boxes and hints. The loops
    // below cast without a check, so label_texts may hold only labels and check_texts only check
    // boxes; a wrong kind would compile and then be undefined behaviour.
    struct Caption {
        QWidget* widget;
        int text;
    };
    // clang-format off
    const Caption label_texts[] = {
        {L_EtherNetIP_IP, 403},          {L_EtherNetIP_SM, 404},
        {L_EtherNetIP_Port, 406},        {L_EtherNetIP_NB_Output, 407},
        {L_EtherNetIP_Working_Mode, 408},
        {L_DeviceNet_Slave_ID, 412},     {L_DeviceNet_Slave_Baud, 413},
        {L_DeviceNet_Slave_Byte_OUT, 414}, {L_DeviceNet_Slave_Working_Mode, 415},
        {L_MBus_Baud, 419},              {L_MBus_Parity, 420},
        {L_MBus_Delay, 421},             {L_MBus_NodeState, 422},
        {L_MBus_NodeState_2, 423},
        {L_PROFIBUS_Slave_ID_Dev, 469},  {L_PROFIBUS_Slave_Baud, 470},
        {L_PROFIBUS_Slave_Byte_IN, 471}, {L_PROFIBUS_Slave_Work_Mode, 474},
        {L_SD_Wire_Present_MBus, 483},
        {L_wMBus_Mode, 487},             {L_wMBus_Radio_Channel, 488},
        {L_PROFINET_IP_Add, 1403},       {L_PROFINET_SM, 1404},
        {L_PROFINET_Port, 1406},         {L_Profinet_Name_Station, Station_Name_Label},
        {L_PROFINET_Working_Mode, 1408}, {L_NB_OUT_PROFINET, 1410},
        {L_CANopen_IDDev, 1430},         {L_Baud_CANopen, 1432},
        {L_SDO_TO_CANopen, 1439},
    };
    const Caption check_texts[] = {
        {CB_EtherNetIP_EN_GAT, 405},
        {CB_PROFIBUS_Slave_Module_Each_Var, 472}, {CB_PROFIBUS_Slave_Reset_Data, 473},
        {CB_EN_GAT, 1405},                        {CB_Auto_Calc_Bytes, 1409},
        {CB_Set_Ope_CANopen, 1434},               {CB_Net_Ope_CANopen, 1436},
        {CB_CANopen_En_Sync, 1441},
    };
    // Hints work on any widget and need no cast, so fields, lists and check boxes are mixed here.
    // Both gateway check boxes share text 434, which is why the gateway octets start at 435.
    const Caption hint_texts[] = {
        {CB_EtherNetIP_EN_GAT, 434},       {CB_EN_GAT, 434},
        {E_EtherNetIP_Port, 439},          {E_EtherNetIP_NB_Output, 440},
        {CB_EtherNetIP_Working_Mode, 441},
        {E_DeviceNet_Slave_ID, 442},       {CB_DeviceNet_Slave_Baud, 443},
        {E_DeviceNet_Slave_Byte_OUT, 444}, {CB_DeviceNet_Slave_Working_Mode, 445},
        {CB_MBus_Baud, 446},               {CB_MBus_Parity, 447},
        {E_MBus_Delay, 448},               {E_MBus_NodeState, 449},
        {E_PORT, 1411},                    {E_Profinet_Name_Station, 1412},
        {CB_PROFINET_Working_Mode, 1413},  {CB_Auto_Calc_Bytes, 1414},
        {E_NB_OUT_PROFINET, 1415},
        {E_ID_CANopen, 1431},              {CB_Baud_CANopen, 1433},
        {CB_Set_Ope_CANopen, 1435},        {CB_Net_Ope_CANopen, 1437},
        {E_NO_Delay_CANopen, 1438},        {E_SDO_TO_CANopen, 1440},
        {CB_CANopen_En_Sync, 1442},        {E_CANopen_Sync_Time, 1443},
    };
    // clang-format on
    for (const Caption& c : label_texts)
        set_label_text(static_cast<QLabel*>(c.widget), t(c.text));
    for (const Caption& c : check_texts)
        set_button_text(static_cast<QCheckBox*>(c.widget), t(c.text));
    for (const Caption& c : hint_texts)
        set_hint(c.widget, t(c.text));
    // The octets of both address groups: IP address 426 to 429, mask 430 to 433,
    // gateway 435 to 438.
    for (std::size_t i = 0; i < 4; ++i) {
        // For the third octet n is 2, giving text 428 for the address, 432 for the mask and 437
        // for the gateway.
        const int n = static_cast<int>(i);
        for (QLineEdit* edit : {E_EtherNetIP_IP[i], E_IP[i]})
            set_hint(edit, t(426 + n));
        for (QLineEdit* edit : {E_EtherNetIP_SM[i], E_SM[i]})
            set_hint(edit, t(430 + n));
        for (QLineEdit* edit : {E_EtherNetIP_GAT[i], E_GAT[i]})
            set_hint(edit, t(435 + n));
    }
    // The CANopen group is recognised by its box pointer and passed over, so its corner buttons
    // get no hint here.
    for (const Group& g : groups_) {
        if (g.box == GB_CANopen)
            continue;
        set_hint(g.collapse, t(424));
        set_hint(g.expand, t(425));
    }

    // Replaces the entries given at build time. The lists not named below, such as the baud rates
    // that can be chosen, the parity and the wireless lists, keep their first entries in each
    // language.
    set_items(CB_EtherNetIP_Working_Mode, {t(409), t(410)});
    set_items(CB_DeviceNet_Slave_Working_Mode, {t(416), t(417)});
    // Refilling does not enable the list again; it stays a display of this one text.
    set_items(CB_PROFIBUS_Slave_Baud, {t(475)});
    set_items(CB_PROFIBUS_Slave_Work_Mode, {t(476), t(477)});
    // The PROFINET block has no items of its own: the same words as the EtherNet/IP list.
    set_items(CB_PROFINET_Working_Mode, {t(409), t(410)});
    set_items(CB_Select_Device, {t(479), t(480), t(481)});
    set_items(CB_SD_Wire_Present_MBus, {t(484), t(485)});
}

} // namespace project
