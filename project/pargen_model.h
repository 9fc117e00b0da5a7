#pragma once

#include <QString>
#include <span>

namespace project {

// The parameters of ParGen.xml, named as their elements.
enum class ParGen_Element {
    Working_mode,
    Eth_IP1,
    Eth_IP2,
    Eth_IP3,
    Eth_IP4,
    Eth_SM1,
    Eth_SM2,
    Eth_SM3,
    Eth_SM4,
    Eth_GAT1,
    Eth_GAT2,
    Eth_GAT3,
    Eth_GAT4,
    Eth_EN_GAT,
    Meter_Baud,
    Meter_Par,
    Meter_Req_Delay,
    Meter_NS_Error_Code,
    DN_ID,
    DN_BAUD,
    DN_NB_IN,
    Eth_PORT,
    Eth_NumByte_OUT,
    PROFI_ID,
    PROFI_NB_IN,
    PROFI_GSD,
    Enable_TX,
    PROFI_NB_OUT,
    Hardware_Type,
    Sel_Dev_MBus_Present,
    wMBus_Mode,
    wMBus_Radio_Channel,
    PROFINET_IP1,
    PROFINET_IP2,
    PROFINET_IP3,
    PROFINET_IP4,
    PROFINET_SM1,
    PROFINET_SM2,
    PROFINET_SM3,
    PROFINET_SM4,
    PROFINET_GAT1,
    PROFINET_GAT2,
    PROFINET_GAT3,
    PROFINET_GAT4,
    PROFINET_EN_GAT,
    PROFINET_PORT,
    PROFINET_NAME_STA,
    PROFINET_NB_OUT,
    PROFINET_AUTO_CALC_BYTE,
    CAN_ID_DEV,
    CAN_BAUD,
    CAN_SET_OPE,
    CAN_NET_OPE,
    CAN_DELAY,
    CAN_SDO_TIMEOUT,
    CANopen_Enable_Sync,
    CANopen_Sync_Time,
};

// How an element holds its value.
enum class Value_Form {
    Edit,     // the text of an edit field exactly as typed
    Index,    // the selected entry of a drop-down list, from 0
    Flag,     // "1" for a ticked check box, "0" otherwise
    Constant, // a fixed text, written whatever the window shows; not held in the values
};

// The communication parameters as the editor shows them: edit fields as typed, lists
// as indexes, check boxes as flags. One record serves every converter type; the file
// reads and writes only the elements of its type. A new record holds every element's
// value for a missing element.
struct ParGen_Values {
    ParGen_Values();

    int Working_mode;
    QString Eth_IP1, Eth_IP2, Eth_IP3, Eth_IP4;
    QString Eth_SM1, Eth_SM2, Eth_SM3, Eth_SM4;
    QString Eth_GAT1, Eth_GAT2, Eth_GAT3, Eth_GAT4;
    bool Eth_EN_GAT;
    int Meter_Baud;
    int Meter_Par;
    QString Meter_Req_Delay;
    QString Meter_NS_Error_Code;
    QString DN_ID;
    int DN_BAUD;
    QString DN_NB_IN;
    QString Eth_NumByte_OUT;
    QString PROFI_ID;
    QString PROFI_NB_IN;
    bool PROFI_GSD;
    bool Enable_TX;
    QString PROFI_NB_OUT;
    int Hardware_Type;
    int Sel_Dev_MBus_Present;
    int wMBus_Mode;
    int wMBus_Radio_Channel;
    QString PROFINET_IP1, PROFINET_IP2, PROFINET_IP3, PROFINET_IP4;
    QString PROFINET_SM1, PROFINET_SM2, PROFINET_SM3, PROFINET_SM4;
    QString PROFINET_GAT1, PROFINET_GAT2, PROFINET_GAT3, PROFINET_GAT4;
    bool PROFINET_EN_GAT;
    QString PROFINET_NAME_STA;
    QString PROFINET_NB_OUT;
    bool PROFINET_AUTO_CALC_BYTE;
    QString CAN_ID_DEV;
    int CAN_BAUD;
    bool CAN_SET_OPE;
    bool CAN_NET_OPE;
    QString CAN_DELAY;
    QString CAN_SDO_TIMEOUT;
    bool CANopen_Enable_Sync;
    QString CANopen_Sync_Time;

    bool operator==(const ParGen_Values&) const = default;
};

// One row of the element table. Exactly one of edit, index and flag is set, by form;
// a constant has none.
struct ParGen_Element_Info {
    ParGen_Element element;
    const char* name;
    Value_Form form;
    QString ParGen_Values::*edit;
    int ParGen_Values::*index;
    bool ParGen_Values::*flag;
    // Edit: the text for a missing element. Constant: the text always written and shown.
    const char* text;
    int missing_index;      // index: the entry for a missing element or one outside the list
    int not_a_number_index; // index: the entry for a text that is no number
    std::span<const char* const> items; // index: the list's entries as the window shows them
};

const ParGen_Element_Info& element_info(ParGen_Element element);

// The elements of a converter type in the order they are written; throws
// std::out_of_range for a type outside 1 to 6.
std::span<const ParGen_Element> written_order(int converter_type);

} // namespace project
