#pragma once

#include "project/network_forms.h"
#include "project/network_model.h"
#include "shell/lang_table.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace project {

// The texts of the labels beside the fields whose refusals name them: the windows place
// these labels and the checks name the fields by them.
namespace network_labels {
inline constexpr int Node_Description = 509;
inline constexpr int Editor_ID_Primary = 510; // the editor's address choices
inline constexpr int Editor_ID_Secondary = 511;
inline constexpr int Variable_Description = 524;          // the first of the variable labels
inline constexpr int VIF_Text = Variable_Description + 2; // the third of them, 526
inline constexpr int Wireless_First = 561;     // manufacturer, address, version, device type
inline constexpr int Dialog_ID_Primary = 1105; // the new node ID dialog's address choices
inline constexpr int Dialog_ID_Secondary = 1106;
} // namespace network_labels

// The editor's selection: the node (or the selected variable's node) and the variable,
// -1 where there is none.
struct Network_Selection {
    int IND_NODO = -1;
    int IND_VAR = -1;
};

// The fields of the node check, each the edit that takes the focus when it fails.
enum class Node_Field {
    New_Node_Desc,
    wMBus_ManID,
    wMBus_Add,
    wMBus_Ver,
    wMBus_DevType,
    wMBus_K, // the key byte edit numbered by key_byte
    New_Node_ID_Pri,
    New_Node_ID_Sec,
};

// A refusal: the number of its text in the language table or, with number 0, its own
// words (for the refusals that have no text there).
struct Node_Check_Failure {
    int text_number;
    Node_Field field;
    int key_byte = 0; // 1 to 16 for wMBus_K
    platform::Message own_text;

    bool operator==(const Node_Check_Failure&) const = default;
};

// The check before a node is added or modified (Controllo_Dati_New_Nodo). First every
// text the node keeps as typed (its description and, in types 4 and 5, the wireless
// identity and key bytes, hidden or not) must hold only characters an XML file can
// carry. Numbers are read by the platform's rule, a text that is no number counting as
// -1. A wireless node (types 4 and 5) is held to the ranges of its identity and, with
// Key Enable, of its 16 key bytes, in order; a wired node to the range of its chosen
// address, which must then be free (Check_Node_ID). The first failure, or nullopt when
// the node may be stored. Throws std::out_of_range for a type outside 1 to 6.
std::optional<Node_Check_Failure> Controllo_Dati_New_Nodo(const Node_Form& form,
                                                          const Node_List& nodes,
                                                          Network_Selection selection,
                                                          int converter_type);

// The node takes both its addresses from their edits, whatever the check covered: the
// refusal of the first edit that holds no number (primary, then secondary), or nullopt.
std::optional<Node_Check_Failure> unconverted_address(const Node_Form& form);

// True when no compared node has this address of this kind (0 primary, 1 secondary).
// Compared are the nodes of the network except the node being modified (selected
// without a variable) and, in types 4 and 5, the wireless nodes other than the selected
// one, whose wired addresses are hidden; the node of a selected variable is compared
// whatever its M-Bus type.
bool Check_Node_ID(const Node_List& nodes, Network_Selection selection, std::int32_t address,
                   int kind, int converter_type);

// The same for a pasted node: every node is compared, wireless nodes by the wired address
// they carry.
bool Check_Node_ID2(const Node_List& nodes, std::int32_t address, int kind);

enum class Var_Field { Sto_Num, Tariff, Length, Position, New_Var_Desc, VIF_ASCII };

struct Var_Check_Failure {
    int text_number;
    Var_Field field;
    platform::Message own_text; // the words of a refusal with text number 0

    bool operator==(const Var_Check_Failure&) const = default;
};

// The check before a variable is added or modified (Controllo_Dati_New_Var): first the
// description and the VIF text, kept as typed, must hold only characters an XML file can
// carry; then the VIF text of a variable whose type of data is "VIF is in ASCII" must fit
// the converter's image (vif_text_reason); then storage number, tariff, the length of a
// variable-length value, position, in that order.
std::optional<Var_Check_Failure> Controllo_Dati_New_Var(const Var_Form& form);

// The converter's image keeps a VIF text in at most 255 bytes, one per character, so the
// compile takes only texts of at most 255 characters from U+0000 to U+00FF. Why a text is
// not one, in words that follow the field's name ("has 300 characters; ..."), or nullopt.
std::optional<platform::Message> vif_text_reason(QStringView text);

enum class New_Node_ID_Field { New_Node_ID_Pri, New_Node_ID_Sec, wMBus_Add };

struct New_Node_ID_Failure {
    int text_number;
    New_Node_ID_Field field;
    platform::Message own_text; // the words of a refusal with text number 0

    bool operator==(const New_Node_ID_Failure&) const = default;
};

// OK of the new node ID dialog: a wired address in its range and free (Check_Node_ID2),
// or a wireless address in 0 to 0xFFFFFFFF, which may be shared. nullopt closes the dialog.
std::optional<New_Node_ID_Failure> check_new_node_id(const New_Node_ID_Form& dialog,
                                                     const Node_List& nodes);

// The pasted node takes both addresses of the dialog, whatever it asked: the refusal of
// the first of the two edits that holds no number, or nullopt.
std::optional<New_Node_ID_Failure> unconverted_address(const New_Node_ID_Form& dialog);

// The error box's text of a refusal.
QString check_message(const Node_Check_Failure& failure, const shell::Lang_Table& lang);
QString check_message(const Var_Check_Failure& failure, const shell::Lang_Table& lang);
QString check_message(const New_Node_ID_Failure& failure, const shell::Lang_Table& lang);

// The editor holds a network to the limits every network file is read with
// (max_network_nodes, max_network_variables): the refusal of adding `nodes` nodes with
// `variables` variables in all, or nullopt when they fit.
std::optional<platform::Message> network_limit_refusal(const Node_List& network, std::size_t nodes,
                                                       std::size_t variables);

// Whether OK compares the byte count with the budget: always for types 1, 2, 4 and 6;
// for type 3 in working mode 0; for type 5 in working mode 1, or in working mode 0 when
// the PROFINET byte count is not automatic.
bool budget_is_checked(const Byte_Budget& budget, int converter_type);

// Refusal of OK: the network needs more bytes than the budget offers.
struct Budget_Failure {
    int text_number;
    std::int32_t budget;

    bool operator==(const Budget_Failure&) const = default;
};

std::optional<Budget_Failure> check_byte_budget(const Node_List& nodes, const Byte_Budget& budget,
                                                int converter_type);

// The warning box's text: the failure's text and the budget in brackets.
QString budget_warning(const shell::Lang_Table& lang, const Budget_Failure& failure);

} // namespace project
