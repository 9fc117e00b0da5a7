#pragma once

#include "project/network_model.h"

#include <QString>
#include <array>

namespace project {

// The network editor's "Nodes" tab as values: edits as typed, lists as item indices, check
// boxes and radio buttons as flags. Each field is named after its control without the
// control's prefix; the initial values are those of a new window.
struct Node_Form {
    bool Enable_Node = true;
    QString New_Node_Desc;
    int MBus_Type = MBus_Wired; // types 4 and 5 only
    bool ID_Secondary = false;  // RB_ID_Secondary checked, else RB_ID_Primary
    QString New_Node_ID_Pri = QStringLiteral("1");
    QString New_Node_ID_Sec = QStringLiteral("1");
    bool Node_State = false;
    bool Ident_Num = false;
    int Swap_IN = 0;
    bool BCDtoINT_IN = false;
    bool SND_NKE = false;
    bool Reset_App = false;
    int Var_Type = Var_List_By_Type;
    int Cut_After = 0;
    // The panel of a wireless node (P_wMBus_Node), types 4 and 5.
    QString wMBus_ManID;
    QString wMBus_Add;
    QString wMBus_Ver;
    QString wMBus_DevType;
    bool wMBus_EnKey = false;
    std::array<QString, wMBus_Key_Bytes> wMBus_K; // E_wMBus_K1 to E_wMBus_K16
    bool wMBus_Conv_BCD = false;
    int wMBus_Swap_Ident = 0;
    int wMBus_VarList = Var_List_By_Type;
    bool wMBus_NodeState = false;
    bool wMBus_IdentNum = false;
    bool wMBus_RSSI = false;

    bool operator==(const Node_Form&) const = default;
};

// The "Variables" tab as values; the initial values are a new variable's defaults.
struct Var_Form {
    bool Var_En = true;
    QString New_Var_Desc;
    int Var_ToD = 0;
    QString VIF_ASCII;
    int Var_FF = 0;
    int Var_Dim = 0;
    QString Length = QStringLiteral("0");
    int Var_Unit = 0;
    bool Scale = false;
    QString Sto_Num = QStringLiteral("0");
    QString Tariff = QStringLiteral("0");
    int VIFE = 0;
    bool BCDtoINT = false;
    bool SWAP = false;
    bool TP_MR = false;
    bool ForceInt32 = false;
    QString Position = QStringLiteral("1");

    bool operator==(const Var_Form&) const = default;
};

// With nothing selected: the SND_NKE, Reset App., Node State, Identification Number and
// Convert BCD boxes cleared and Enable Node checked; every other field keeps its content.
void clear_node_form(Node_Form& form);

// Loads the node into the form, addresses in decimal, the wireless address as the scan list
// shows it (shown_wireless_address); the wireless panel and the M-Bus type only in types 4
// and 5, whose wireless panel shows node state, identification
// number, BCD conversion, swap and list type from the same node fields.
void load_node_form(Node_Form& form, const TNodo& node, int converter_type);

// The node that adding or modifying stores, without variables. Types 4 and 5 take the
// wireless identity, Key Enable, the key bytes and RSSI from the wireless panel for every
// node, so a wired node keeps what its hidden fields held; a wireless node also takes its
// node state, identification number, BCD conversion, swap and list type from the panel.
// Other types make a wired node without wireless fields. Both address edits must hold
// numbers (unconverted_address); one that does not gives 1. The wireless address goes into
// the file's text (stored_wireless_address).
TNodo node_from_form(const Node_Form& form, int converter_type);

// The tree caption of a node added or modified from the form: a wired address as typed, a
// wireless one as the scan list shows it.
QString node_caption_from_form(const Node_Form& form, int converter_type);

// The variable in the form: storage number unsigned, tariff, length and position decimal.
Var_Form var_form(const TVariabile& variable);

// The variable that adding or modifying stores; hidden fields give their values too. A
// length that is no number gives 0.
TVariabile variable_from_form(const Var_Form& form);

// The new node ID dialog (TFNewIDNode) as values.
struct New_Node_ID_Form {
    int Form_Type = 1;         // 1 asks a wired address, 2 a wireless one
    bool ID_Secondary = false; // RB_ID_Secondary checked, else RB_ID_Primary
    QString New_Node_ID_Pri = QStringLiteral("1");
    QString New_Node_ID_Sec = QStringLiteral("1");
    QString wMBus_Add = QStringLiteral("1");

    bool operator==(const New_Node_ID_Form&) const = default;
};

// Prepares the dialog for pasting the copied node: a wired copy offers its address kind
// and both addresses in decimal, a wireless one (types 4 and 5) its wireless address as the
// scan list shows it.
// Fields the paste does not set keep what the dialog held.
void offer_node_id(New_Node_ID_Form& dialog, const TNodo& copy, int converter_type);

// The node that pasting the copy creates after the dialog's OK: every field and variable
// of the copy, with the addresses and address kind from the dialog (both edits must hold
// numbers, unconverted_address; one that does not gives 1) and, for a wireless copy, the
// dialog's wireless address in the file's text. Other types than 4 and 5 make a wired node without
// wireless fields.
TNodo pasted_node(const TNodo& copy, const New_Node_ID_Form& dialog, int converter_type);

// The tree caption of the pasted node: a wired address as typed in the dialog, a wireless
// one as the scan list shows it.
QString pasted_node_caption(const TNodo& copy, const New_Node_ID_Form& dialog, int converter_type);

} // namespace project
