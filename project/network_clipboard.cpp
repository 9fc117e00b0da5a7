/*
 * Copies a variable or a node out of the network into the clipboard, and appends the copied
 * variable to a node. Each function tests its preconditions before its single change and reports a
 * failed one by message number, so a refusal leaves both network and clipboard untouched.
 */
#include "network_clipboard.h"

namespace project {
namespace {

constexpr int select_variable = 552;
constexpr int select_node_of_variable = 553;
constexpr int select_node = 554;
constexpr int copy_variable_first = 555;
constexpr int select_node_for_variable = 556;

// Must hold before an index is cast to std::size_t, where -1 would become a huge position.
bool is_node(const Node_List& nodes, int index) {
    return index >= 0 && index < static_cast<int>(nodes.size());
}

} // namespace

std::optional<int> copy_variable(Network_Clipboard& clipboard, const Node_List& nodes,
                                 Network_Selection selection) {
    // The node is tested first, since the variable index has meaning only within that node's list.
    if (!is_node(nodes, selection.IND_NODO))
        return select_node_of_variable;
    const auto& variables = nodes[static_cast<std::size_t>(selection.IND_NODO)].Var_List;
    if (selection.IND_VAR < 0 || selection.IND_VAR >= static_cast<int>(variables.size()))
        return select_variable;
    clipboard.Copy_Var = variables[static_cast<std::size_t>(selection.IND_VAR)];
    return std::nullopt;
}

std::optional<int> paste_variable(const Network_Clipboard& clipboard, Node_List& nodes,
                                  Network_Selection selection) {
    if (!clipboard.Copy_Var)
        return copy_variable_first;
    if (!is_node(nodes, selection.IND_NODO))
        return select_node_for_variable;
    // Growing the list can move its elements, so references to this node's variables may not
    // survive a paste.
    nodes[static_cast<std::size_t>(selection.IND_NODO)].Var_List.push_back(*clipboard.Copy_Var);
    return std::nullopt;
}

std::optional<int> copy_node(Network_Clipboard& clipboard, const Node_List& nodes,
                             Network_Selection selection) {
    if (!is_node(nodes, selection.IND_NODO))
        return select_node;
    clipboard.Copy_Node = nodes[static_cast<std::size_t>(selection.IND_NODO)];
    return std::nullopt;
}

} // namespace project
