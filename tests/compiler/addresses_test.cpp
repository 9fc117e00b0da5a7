// Process-image addresses per image, working mode, transmit enable and node flags.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

// The strings go into the project XML as they stand, so a case can also try values other than 0
// and 1. With a state of "2" the first node is expected at {0, 0, 0}, the same as with no flags at
// all.
struct Node_Flags {
    const char* node_state;
    const char* ident_num;
};

// Expected start addresses in layout order: state byte, then identification number, then first
// variable. A part that is switched off takes no room, so its address equals that of the next
// part. With both flags on, a node at 0 gives {0, 1, 5}: one byte of state, four of
// identification. The 3 variable bytes end at 8, where the second node starts with {8, 9, 13}.
struct Expected_Node {
    int ns;
    int in;
    int var;
};

struct Address_Case {
    const char* name;
    // Held by reference, so the view has to outlive the table of cases.
    const Image_View& view;
    // In mode "0" the nodes follow one another from address 0. In mode "1" each node starts again
    // at the same address, 4, so two nodes with equal flags expect identical addresses.
    const char* working_mode;
    // Moves the start by 2 bytes in the PROFIBUS_Own cases only: {0, 1, 5} becomes {2, 3, 7}, and
    // in mode "1" {4, 5, 9} becomes {6, 7, 11}. The PROFIBUS_First cases set it too and expect no
    // shift.
    const char* enable_tx;
    Node_Flags a;
    Node_Flags b;
    Expected_Node expected_a;
    Expected_Node expected_b;
};

constexpr Node_Flags none{"0", "0"};
constexpr Node_Flags both{"1", "1"};
constexpr Node_Flags state_only{"1", "0"};
constexpr Node_Flags ident_only{"0", "1"};

// Each node maps one 16-bit value and its scale byte: 3 bytes.
// clang-format off
const Address_Case address_cases[] = {
    {"devicenet_mode0",            DeviceNet_Image,     "0", "0", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"devicenet_mode1",            DeviceNet_Image,     "1", "0", both,       both,       {4, 5, 9}, {4, 5, 9}},
    {"devicenet_state_then_none",  DeviceNet_Image,     "0", "0", none,       state_only, {0, 0, 0}, {3, 4, 4}},
    {"devicenet_ident_only",       DeviceNet_Image,     "0", "0", ident_only, none,       {0, 0, 4}, {7, 7, 7}},
    {"devicenet_state_2_is_off",   DeviceNet_Image,     "0", "0", {"2", "0"}, none,       {0, 0, 0}, {3, 3, 3}},
    {"eip_first_mode0",            EtherNetIP_First,    "0", "0", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"eip_first_mode1",            EtherNetIP_First,    "1", "0", both,       none,       {4, 5, 9}, {4, 4, 4}},
    {"eip_second_mode0",           EtherNetIP_Second,   "0", "0", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"eip_second_mode1",           EtherNetIP_Second,   "1", "0", none,       both,       {4, 4, 4}, {4, 5, 9}},
    {"pb_first_ignores_tx",        PROFIBUS_First,      "0", "1", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"pb_first_mode1_ignores_tx",  PROFIBUS_First,      "1", "1", both,       both,       {4, 5, 9}, {4, 5, 9}},
    {"pb_own_mode0",               PROFIBUS_Own,        "0", "0", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"pb_own_tx",                  PROFIBUS_Own,        "0", "1", both,       both,       {2, 3, 7}, {10, 11, 15}},
    {"pb_own_tx_mode1",            PROFIBUS_Own,        "1", "1", both,       both,       {6, 7, 11}, {6, 7, 11}},
    {"pb_own_mode1",               PROFIBUS_Own,        "1", "0", both,       none,       {4, 5, 9}, {4, 4, 4}},
    {"wireless_wired_mode0",       Wireless_EtherNetIP, "0", "0", both,       both,       {0, 1, 5}, {8, 9, 13}},
    {"wireless_wired_mode1",       Wireless_PROFINET,   "1", "0", both,       both,       {4, 5, 9}, {4, 5, 9}},
};
// clang-format on

class Addresses : public ::testing::TestWithParam<Address_Case> {};

// Builds a project of two wired nodes that differ only in ID and flags, compiles it for the case's
// image type and checks the addresses read back from the node table.
TEST_P(Addresses, OfTwoWiredNodes) {
    const Address_Case& c = GetParam();
    const auto wired_node = [](const char* id, Node_Flags f) {
        return node({{"ID_Primary", id}, {"Node_State", f.node_state}, {"Ident_Num", f.ident_num}},
                    {variable({{"Scale", "1"}})});
    };
    // Both project files must be in this folder before compiled() is given its path.
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(
        merged(Required_Items, {{"Working_mode", c.working_mode}, {"Enable_TX", c.enable_tx}}))));
    ASSERT_TRUE(project.write_mbus(mbus_xml({wired_node("1", c.a), wired_node("2", c.b)})));
    const bank_reader::Table t = read_view(compiled(c.view.type, project.path()), c.view);
    // A fatal check, because the loop below indexes nodes 0 and 1.
    ASSERT_EQ(t.nodes.size(), 2u);
    for (const auto& [n, e] : {std::pair{t.nodes[0], c.expected_a}, {t.nodes[1], c.expected_b}}) {
        EXPECT_EQ(n.add_ns, e.ns) << "node " << n.id;
        EXPECT_EQ(n.add_in, e.in) << "node " << n.id;
        EXPECT_EQ(n.variables.at(0).address, e.var) << "node " << n.id;
        // The scale byte follows the 16-bit value, hence 2 bytes further on.
        EXPECT_EQ(n.variables.at(0).scale_address, e.var + 2) << "node " << n.id;
        if (c.view.kind == Table_Kind::Wireless) {
            EXPECT_EQ(n.rssi, 0);
            EXPECT_EQ(n.add_rssi, e.var); // a wired node's signal address is its first variable's
        }
    }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which
// limits what a case may be called.
INSTANTIATE_TEST_SUITE_P(Addresses, Addresses, ::testing::ValuesIn(address_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Wireless_Flags {
    const char* node_state;
    const char* ident_num;
    const char* rssi;
};

// As for wired nodes, with a 2-byte signal value between identification and variable. All flags on
// from 0 gives {0, 1, 5, 7}; with identification off, signal and state end coincide, as in {0, 1,
// 1, 3}.
struct Expected_Wireless {
    int ns;
    int in;
    int rssi;
    int var;
};

struct Wireless_Case {
    const char* name;
    const char* working_mode;
    // With "0" the wired node stays in the project file but is expected to be left out of the
    // image, so the wireless one starts at 0 again.
    const char* wired_present;
    std::optional<Node_Flags> wired; // a wired node before the wireless one
    Wireless_Flags wireless;
    // Left empty where no wired node reaches the image; the test doesn't read it then.
    Expected_Wireless expected_wired;
    Expected_Wireless expected_wireless;
};

// clang-format off
const Wireless_Case wireless_cases[] = {
    {"alone_no_flags",     "0", "1", std::nullopt, {"0", "0", "0"}, {},            {0, 0, 0, 0}},
    {"rssi_and_state",     "0", "1", std::nullopt, {"1", "0", "1"}, {},            {0, 1, 1, 3}},
    {"all_flags",          "0", "1", std::nullopt, {"1", "1", "1"}, {},            {0, 1, 5, 7}},
    {"after_a_wired_node", "0", "1", both,         {"0", "1", "1"}, {0, 1, 5, 5},  {8, 8, 12, 14}},
    {"single_slave",       "1", "1", both,         {"1", "1", "1"}, {4, 5, 9, 9},  {4, 5, 9, 11}},
    {"wired_line_absent",  "0", "0", both,         {"1", "0", "0"}, {},            {0, 1, 1, 1}},
};
// clang-format on

class Wireless_Addresses : public ::testing::TestWithParam<Wireless_Case> {};

// Runs each case against both wireless images, which must agree on every address. After a wired
// node with both flags, which fills bytes 0 to 7, a wireless node without state starts at 8 and
// expects {8, 8, 12, 14}.
TEST_P(Wireless_Addresses, RunOnFromTheWiredNodes) {
    const Wireless_Case& c = GetParam();
    std::vector<Test_Node> nodes;
    // The wireless meter comes first in the file; the image puts it after the wired ones.
    nodes.push_back(node({{"MBus_Type", "0"},
                          {"wMBus_Add", "77"},
                          {"Node_State", c.wireless.node_state},
                          {"Ident_Num", c.wireless.ident_num},
                          {"wMBus_RSSI", c.wireless.rssi}},
                         {variable({{"Scale", "1"}})}));
    if (c.wired)
        nodes.push_back(node({{"MBus_Type", "1"},
                              {"ID_Primary", "3"},
                              {"Node_State", c.wired->node_state},
                              {"Ident_Num", c.wired->ident_num}},
                             {variable({{"Scale", "1"}})}));
    for (const Image_View& view : {Wireless_EtherNetIP, Wireless_PROFINET}) {
        Project_Folder project;
        ASSERT_TRUE(project.write_pargen(
            pargen_xml(merged(Required_Items, {{"Working_mode", c.working_mode},
                                               {"Sel_Dev_MBus_Present", c.wired_present}}))));
        ASSERT_TRUE(project.write_mbus(mbus_xml(nodes)));
        const compiler::Images images = compiled(view.type, project.path());
        const bank_reader::Table t = read_view(images, view);
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        const bool wired_in = c.wired && QByteArray(c.wired_present) == "1";
        ASSERT_EQ(t.nodes.size(), wired_in ? 2u : 1u) << view.name;
        EXPECT_EQ(t.wired_count, wired_in ? 1u : 0u) << view.name;
        // The trailer's count covers wired nodes only, so it is 0 when the wireless meter is
        // alone.
        EXPECT_EQ(t.trailer.at("Node_Count"), wired_in ? 1u : 0u) << view.name;
        EXPECT_EQ(block_of(images, Bank::Bank1, 0).u8(564), 1u) << view.name; // keys in use
        // The pairs refer to nodes inside t, which must stay alive and unchanged until the loop is
        // done.
        std::vector<std::pair<const bank_reader::Node&, Expected_Wireless>> checks;
        if (wired_in)
            checks.push_back({t.nodes[0], c.expected_wired});
        // The wireless node is the last entry whether or not a wired one precedes it.
        checks.push_back({t.nodes.back(), c.expected_wireless});
        for (const auto& [n, e] : checks) {
            EXPECT_EQ(n.add_ns, e.ns) << view.name << " node " << n.id;
            EXPECT_EQ(n.add_in, e.in) << view.name << " node " << n.id;
            EXPECT_EQ(n.add_rssi, e.rssi) << view.name << " node " << n.id;
            EXPECT_EQ(n.variables.at(0).address, e.var) << view.name << " node " << n.id;
        }
        // Confirms the reordering: the meter with address 77 was written first but must be last in
        // the table.
        EXPECT_EQ(t.nodes.back().id, 77u);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, Wireless_Addresses, ::testing::ValuesIn(wireless_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
