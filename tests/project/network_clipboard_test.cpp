/*
 * Exercises copying a variable or a node out of a network into a Network_Clipboard and pasting the
 * variable into a node. The functions take a selection of a node index and a variable index, with
 * -1 for none, and return nullopt on success or a number telling the refusal. The clipboard
 * carries the state between calls: a paste needs an earlier copy_variable, and the copies must not
 * follow later edits of the nodes.
 */
#include "project/network_clipboard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using project::Network_Clipboard;
using project::Network_Selection;
using project::Node_List;
using project::TNodo;
using project::TVariabile;

// Two nodes: "A" with variables "a1" and "a2", "B" with none.
Node_List network() {
    TNodo a;
    a.Description = "A";
    a.MBus_Type = 1;
    a.Var_List.resize(2);
    a.Var_List[0].Description = "a1";
    a.Var_List[1].Description = "a2";
    // Differs from the default of 0, so the paste test can tell this variable's copy from a fresh
    // one.
    a.Var_List[1].Storage_Number = 7;
    TNodo b;
    b.Description = "B";
    b.MBus_Type = 1;
    return {a, b};
}

struct Copy_Case {
    const char* name;
    Network_Selection selection;
    std::optional<int> variable_error; // copy_variable
    std::optional<int> node_error;     // copy_node
};

// clang-format off
const Copy_Case copy_cases[] = {
    {"nothing",         {-1, -1}, 553,          554},
    {"node",            { 1, -1}, 552,          std::nullopt},
    {"variable",        { 0,  1}, std::nullopt, std::nullopt},
    {"beyond nodes",    { 2, -1}, 553,          554},
    {"beyond variables",{ 0,  2}, 552,          std::nullopt},
};
// clang-format on

TEST(Network_Clipboard, CopyNeedsTheRightSelection) {
    const Node_List nodes = network();
    for (const Copy_Case& c : copy_cases) {
        SCOPED_TRACE(c.name);
        Network_Clipboard clipboard;
        EXPECT_EQ(project::copy_variable(clipboard, nodes, c.selection), c.variable_error);
        // A refused copy leaves its slot empty.
        EXPECT_EQ(clipboard.Copy_Var.has_value(), !c.variable_error);
        EXPECT_EQ(project::copy_node(clipboard, nodes, c.selection), c.node_error);
        EXPECT_EQ(clipboard.Copy_Node.has_value(), !c.node_error);
    }
}

TEST(Network_Clipboard, PasteAppendsASnapshotToTheSelectedNode) {
    Node_List nodes = network();
    Network_Clipboard clipboard;
    // Nothing is copied yet, so 555 comes although node 0 is selected.
    EXPECT_EQ(project::paste_variable(clipboard, nodes, {0, -1}), 555);
    ASSERT_EQ(project::copy_variable(clipboard, nodes, {0, 1}), std::nullopt);
    ASSERT_EQ(project::copy_node(clipboard, nodes, {0, 0}), std::nullopt);
    nodes[0].Var_List[1].Description = "changed";
    nodes[0].Description = "changed";
    EXPECT_EQ(clipboard.Copy_Var->Description, QStringLiteral("a2"));
    EXPECT_EQ(clipboard.Copy_Node->Description, QStringLiteral("A"));
    EXPECT_EQ(clipboard.Copy_Node->Var_List[1].Description, QStringLiteral("a2"));

    // The clipboard is filled now; 556 is for the missing node.
    EXPECT_EQ(project::paste_variable(clipboard, nodes, {-1, -1}), 556);
    EXPECT_EQ(project::paste_variable(clipboard, nodes, {1, -1}), std::nullopt);
    // Pasting does not use up the copy, so a second paste appends another.
    EXPECT_EQ(project::paste_variable(clipboard, nodes, {1, -1}), std::nullopt);
    ASSERT_EQ(nodes[1].Var_List.size(), 2u);
    EXPECT_EQ(nodes[1].Var_List[0].Description, QStringLiteral("a2"));
    EXPECT_EQ(nodes[1].Var_List[1].Storage_Number, 7u);
    EXPECT_TRUE(clipboard.Copy_Var.has_value());
}

} // namespace
