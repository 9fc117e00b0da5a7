#pragma once

#include "project/network_forms.h"
#include "project/network_model.h"
#include "shell/lang_table.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace project {

// The editor's selection: the node (or the selected variable's node) and the variable,
// -1 where there is none.
struct Network_Selection {
    int IND_NODO = -1;
    int IND_VAR = -1;
};

// The fields of the node check, each the edit that takes the focus when it fails.
enum class Node_Field {
    wMBus_ManID,
    wMBus_Add,
    wMBus_Ver,
    wMBus_DevType,
    wMBus_K, // the key byte edit numbered by key_byte
    New_Node_ID_Pri,
    New_Node_ID_Sec,
};

struct Node_Check_Failure {
    int text_number;
    Node_Field field;
    int key_byte = 0; // 1 to 16 for wMBus_K

    bool operator==(const Node_Check_Failure&) const = default;
};

// The check before a node is added or modified (Controllo_Dati_New_Nodo). Numbers are read
// by the platform's rule, a text that is no number counting as -1. A wireless node (types
// 4 and 5) is held to the ranges of its identity and, with Key Enable, of its 16 key
// bytes, in order; a wired node to the range of its chosen address, which must then be
// free (Check_Node_ID). The first failure, or nullopt when the node may be stored. Throws
// std::out_of_range for a type outside 1 to 6.
std::optional<Node_Check_Failure> Controllo_Dati_New_Nodo(const Node_Form& form,
                                                          const Node_List& nodes,
                                                          Network_Selection selection,
                                                          int converter_type);

// True when no other wired node has this address of this kind (0 primary, 1 secondary).
// The node being modified (selected without a variable) is not compared, nor is any
// wireless node of types 4 and 5: its wired address is hidden and never used.
bool Check_Node_ID(const Node_List& nodes, Network_Selection selection, std::int32_t address,
                   int kind, int converter_type);

// The same for a pasted node: every wired node is compared, the selected one included.
bool Check_Node_ID2(const Node_List& nodes, std::int32_t address, int kind, int converter_type);

enum class Var_Field { Sto_Num, Tariff, Length, Position };

struct Var_Check_Failure {
    int text_number;
    Var_Field field;

    bool operator==(const Var_Check_Failure&) const = default;
};

// The check before a variable is added or modified (Controllo_Dati_New_Var): storage
// number, tariff, the length of a variable-length value, position, in that order.
std::optional<Var_Check_Failure> Controllo_Dati_New_Var(const Var_Form& form);

enum class New_Node_ID_Field { New_Node_ID_Pri, New_Node_ID_Sec, wMBus_Add };

struct New_Node_ID_Failure {
    int text_number;
    New_Node_ID_Field field;

    bool operator==(const New_Node_ID_Failure&) const = default;
};

// OK of the new node ID dialog: a wired address in its range and free (Check_Node_ID2),
// or a wireless address in 0 to 0xFFFFFFFF, which may be shared. nullopt closes the dialog.
std::optional<New_Node_ID_Failure> check_new_node_id(const New_Node_ID_Form& dialog,
                                                     const Node_List& nodes, int converter_type);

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
