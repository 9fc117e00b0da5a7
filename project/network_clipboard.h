#pragma once

#include "project/network_check.h"
#include "project/network_model.h"

#include <optional>

namespace project {

// The network editor's two clipboards. Each holds a snapshot: later changes to the copied
// node or variable do not reach it, and pasting does not empty it. They live as long as
// the editor, across showings and projects.
struct Network_Clipboard {
    std::optional<TVariabile> Copy_Var;
    std::optional<TNodo> Copy_Node; // with copies of all its variables

    bool operator==(const Network_Clipboard&) const = default;
};

// Each operation returns the number of the text of its error box, or nullopt when it was
// done; on an error nothing changes.

// Copies the selected variable: text 553 without a node, 552 without a variable.
std::optional<int> copy_variable(Network_Clipboard& clipboard, const Node_List& nodes,
                                 Network_Selection selection);

// Appends a copy of the copied variable to the selected node (or the selected variable's
// node): text 555 when nothing was copied, 556 when no node is selected.
std::optional<int> paste_variable(const Network_Clipboard& clipboard, Node_List& nodes,
                                  Network_Selection selection);

// Copies the selected node (or the selected variable's node) with all its variables:
// text 554 when no node is selected.
std::optional<int> copy_node(Network_Clipboard& clipboard, const Node_List& nodes,
                             Network_Selection selection);

} // namespace project
