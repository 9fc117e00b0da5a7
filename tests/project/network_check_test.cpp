#include "network_printers.h"
#include "project/network_check.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using project::New_Node_ID_Failure;
using project::New_Node_ID_Field;
using project::New_Node_ID_Form;
using project::Node_Check_Failure;
using project::Node_Field;
using project::Node_Form;
using project::Node_List;
using project::TNodo;
using project::Var_Check_Failure;
using project::Var_Field;
using project::Var_Form;

// A wireless node's panel that passes: the largest identity, no key.
Node_Form wireless_form() {
    Node_Form f;
    f.MBus_Type = 0;
    f.wMBus_ManID = "0xFFFF";
    f.wMBus_Add = "0xFFFFFFFF";
    f.wMBus_Ver = "255";
    f.wMBus_DevType = "$0";
    f.wMBus_K.fill("zz"); // not checked while the key is not enabled
    f.New_Node_ID_Pri = "x";
    f.New_Node_ID_Sec = "y";
    return f;
}

struct Node_Case {
    const char* name;
    std::function<void(Node_Form&)> change;
    std::optional<Node_Check_Failure> failure;
};

void PrintTo(const Node_Case& c, std::ostream* os) {
    *os << c.name;
}

void key_bytes(Node_Form& f, std::size_t byte, const char* text) {
    f.wMBus_EnKey = true;
    for (std::size_t i = 0; i < f.wMBus_K.size(); ++i)
        f.wMBus_K[i] = QString::number(i * 17);
    if (byte > 0)
        f.wMBus_K[byte - 1] = text;
}

using F = Node_Field;
// clang-format off
const Node_Case wireless_cases[] = {
    {"passes",                 [](Node_Form&) {},                                   std::nullopt},
    {"manufacturer_0",         [](Node_Form& f) { f.wMBus_ManID = "0"; },           std::nullopt},
    {"manufacturer_above",     [](Node_Form& f) { f.wMBus_ManID = "0x10000"; },     Node_Check_Failure{589, F::wMBus_ManID}},
    {"manufacturer_negative",  [](Node_Form& f) { f.wMBus_ManID = "-1"; },          Node_Check_Failure{589, F::wMBus_ManID}},
    {"manufacturer_text",      [](Node_Form& f) { f.wMBus_ManID = "KAM"; },         Node_Check_Failure{589, F::wMBus_ManID}},
    {"address_decimal_top",    [](Node_Form& f) { f.wMBus_Add = "4294967295"; },    std::nullopt},
    {"address_above",          [](Node_Form& f) { f.wMBus_Add = "0x100000000"; },   Node_Check_Failure{590, F::wMBus_Add}},
    {"address_text",           [](Node_Form& f) { f.wMBus_Add = "meter"; },         Node_Check_Failure{590, F::wMBus_Add}},
    {"address_empty",          [](Node_Form& f) { f.wMBus_Add = ""; },              Node_Check_Failure{590, F::wMBus_Add}},
    {"version_above",          [](Node_Form& f) { f.wMBus_Ver = "256"; },           Node_Check_Failure{591, F::wMBus_Ver}},
    {"device_type_above",      [](Node_Form& f) { f.wMBus_DevType = "$100"; },      Node_Check_Failure{592, F::wMBus_DevType}},
    {"first_failure_wins",     [](Node_Form& f) { f.wMBus_Ver = "x"; key_bytes(f, 1, "x"); },
                                                                                    Node_Check_Failure{591, F::wMBus_Ver}},
    {"key_bytes_pass",         [](Node_Form& f) { key_bytes(f, 0, ""); },           std::nullopt},
    {"key_byte_1_above",       [](Node_Form& f) { key_bytes(f, 1, "256"); },        Node_Check_Failure{593, F::wMBus_K, 1}},
    {"key_byte_7_negative",    [](Node_Form& f) { key_bytes(f, 7, "-1"); },         Node_Check_Failure{599, F::wMBus_K, 7}},
    {"key_byte_8_text",        [](Node_Form& f) { key_bytes(f, 8, "x"); },          Node_Check_Failure{1200, F::wMBus_K, 8}},
    {"key_byte_16_above",      [](Node_Form& f) { key_bytes(f, 16, "0x100"); },     Node_Check_Failure{1208, F::wMBus_K, 16}},
    {"key_not_enabled",        [](Node_Form& f) { key_bytes(f, 3, "256"); f.wMBus_EnKey = false; },
                                                                                    std::nullopt},
};
// clang-format on

class Wireless_Node_Check : public ::testing::TestWithParam<Node_Case> {};

TEST_P(Wireless_Node_Check, HoldsIdentityAndKeyToTheirRanges) {
    const Node_Case& c = GetParam();
    for (const int type : {4, 5}) {
        Node_Form form = wireless_form();
        c.change(form);
        EXPECT_EQ(project::Controllo_Dati_New_Nodo(form, {}, {}, type), c.failure)
            << "type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Wireless_Node_Check, ::testing::ValuesIn(wireless_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Wireless_Node_Check, EachKeyByteHasItsOwnText) {
    const int texts[16] = {593,  594,  595,  596,  597,  598,  599,  1200,
                           1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208};
    for (int byte = 1; byte <= 16; ++byte) {
        Node_Form form = wireless_form();
        key_bytes(form, static_cast<std::size_t>(byte), "0x100");
        EXPECT_EQ(project::Controllo_Dati_New_Nodo(form, {}, {}, 4),
                  (Node_Check_Failure{texts[byte - 1], F::wMBus_K, byte}))
            << "key byte " << byte;
    }
}

TEST(Wired_Node_Check, HoldsTheChosenAddressToItsRange) {
    // clang-format off
    const struct { bool secondary; const char* primary; const char* secondary_text;
                   std::optional<Node_Check_Failure> failure; } cases[] = {
        {false, "0",         "x",           std::nullopt},
        {false, "255",       "",            std::nullopt},
        {false, "0xFF",      "1",           std::nullopt},
        {false, "256",       "1",           Node_Check_Failure{546, F::New_Node_ID_Pri}},
        {false, "-1",        "1",           Node_Check_Failure{546, F::New_Node_ID_Pri}},
        {false, "abc",       "1",           Node_Check_Failure{546, F::New_Node_ID_Pri}},
        {true,  "abc",       "99999999",    std::nullopt},
        {true,  "1",         "0",           std::nullopt},
        {true,  "1",         "100000000",   Node_Check_Failure{547, F::New_Node_ID_Sec}},
        {true,  "1",         "",            Node_Check_Failure{547, F::New_Node_ID_Sec}},
    };
    // clang-format on
    for (const auto& c : cases) {
        for (int type = 1; type <= 6; ++type) {
            Node_Form form = wireless_form();
            form.MBus_Type = 1; // only types 4 and 5 look at it
            if (type != 4 && type != 5)
                form.MBus_Type = 0;
            form.ID_Secondary = c.secondary;
            form.New_Node_ID_Pri = c.primary;
            form.New_Node_ID_Sec = c.secondary_text;
            EXPECT_EQ(project::Controllo_Dati_New_Nodo(form, {}, {}, type), c.failure)
                << "type " << type << " " << c.primary << " " << c.secondary_text;
        }
    }
}

// Node 0 wired at primary 5, node 1 wired at secondary 5 (primary 7), node 2 wireless
// with the hidden primary address 9.
Node_List addressed_network() {
    TNodo primary;
    primary.MBus_Type = 1;
    primary.Node_ID_Primary = 5;
    primary.Node_ID_Secondary = 1;
    primary.Var_List.resize(1);
    TNodo secondary;
    secondary.MBus_Type = 1;
    secondary.Node_ID_Type = 1;
    secondary.Node_ID_Primary = 7;
    secondary.Node_ID_Secondary = 5;
    TNodo wireless;
    wireless.MBus_Type = 0;
    wireless.Node_ID_Primary = 9;
    wireless.Node_ID_Secondary = 1;
    wireless.Var_List.resize(1);
    return {primary, secondary, wireless};
}

TEST(Wired_Node_Check, AddressMustBeFreeAmongTheOtherWiredNodes) {
    const Node_List network = addressed_network();
    const std::optional<Node_Check_Failure> ok;
    const Node_Check_Failure used_primary{1209, F::New_Node_ID_Pri};
    const Node_Check_Failure used_secondary{1209, F::New_Node_ID_Sec};
    // clang-format off
    const struct { const char* name; int type; project::Network_Selection selection; bool secondary;
                   const char* address; std::optional<Node_Check_Failure> failure; } cases[] = {
        {"adding_a_used_primary",            4, {-1, -1}, false, "5",   used_primary},
        {"same_number_other_kind",           4, {-1, -1}, false, "7",   ok},
        {"adding_a_used_secondary",          4, {-1, -1}, true,  "0x5", used_secondary},
        {"primary_5_is_no_secondary_5",      4, {-1, -1}, true,  "7",   ok},
        {"hidden_address_of_wireless_node",  4, {-1, -1}, false, "9",   ok},
        {"wireless_nodes_only_in_4_and_5",   3, {-1, -1}, false, "9",   used_primary},
        {"modifying_keeps_its_own_address",  4, {0, -1},  false, "5",   ok},
        {"modifying_takes_anothers_address", 4, {1, -1},  false, "5",   used_primary},
        {"variable_selected_adds_a_node",    4, {0, 0},   false, "5",   used_primary},
        {"wireless_nodes_variable_selected", 4, {2, 0},   false, "9",   ok},
        {"modifying_the_wireless_node",      5, {2, -1},  false, "9",   ok},
    };
    // clang-format on
    for (const auto& c : cases) {
        Node_Form form;
        form.ID_Secondary = c.secondary;
        (c.secondary ? form.New_Node_ID_Sec : form.New_Node_ID_Pri) = c.address;
        EXPECT_EQ(project::Controllo_Dati_New_Nodo(form, network, c.selection, c.type), c.failure)
            << c.name;
    }
}

TEST(Check_Node_ID2, EveryWiredNodeIsCompared) {
    const Node_List network = addressed_network();
    // clang-format off
    const struct { int type; std::int32_t address; int kind; bool free; } cases[] = {
        {4, 5, 0, false},
        {4, 5, 1, false},
        {4, 7, 0, true},
        {4, 9, 0, true},  // the wireless node's hidden address
        {3, 9, 0, false}, // a wired node outside types 4 and 5
        {4, 6, 0, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(project::Check_Node_ID2(network, c.address, c.kind, c.type), c.free)
            << "type " << c.type << " address " << c.address << " kind " << c.kind;
    }
}

TEST(New_Node_ID_Check, HoldsTheAddressToItsRangeAndWiredAddressesFree) {
    const Node_List network = addressed_network();
    using NF = New_Node_ID_Field;
    // clang-format off
    const struct { int form_type; bool secondary; const char* primary; const char* secondary_text;
                   const char* wireless; std::optional<New_Node_ID_Failure> failure; } cases[] = {
        {1, false, "5",     "x",         "x",           New_Node_ID_Failure{548, NF::New_Node_ID_Pri}},
        {1, false, "6",     "x",         "x",           std::nullopt},
        {1, false, "256",   "1",         "1",           New_Node_ID_Failure{1108, NF::New_Node_ID_Pri}},
        {1, false, "",      "1",         "1",           New_Node_ID_Failure{1108, NF::New_Node_ID_Pri}},
        {1, true,  "5",     "5",         "1",           New_Node_ID_Failure{548, NF::New_Node_ID_Sec}},
        {1, true,  "x",     "99999999",  "1",           std::nullopt},
        {1, true,  "1",     "100000000", "1",           New_Node_ID_Failure{1109, NF::New_Node_ID_Sec}},
        {2, false, "5",     "5",         "0xFFFFFFFF",  std::nullopt},
        {2, false, "5",     "5",         "x",           New_Node_ID_Failure{1110, NF::wMBus_Add}},
        {2, false, "5",     "5",         "0x100000000", New_Node_ID_Failure{1110, NF::wMBus_Add}},
        {3, false, "x",     "x",         "x",           std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        const New_Node_ID_Form dialog{c.form_type, c.secondary, c.primary, c.secondary_text,
                                      c.wireless};
        EXPECT_EQ(project::check_new_node_id(dialog, network, 4), c.failure)
            << c.form_type << " " << c.primary << " " << c.secondary_text << " " << c.wireless;
    }
}

TEST(Variable_Check, HoldsEachFieldToItsRangeInOrder) {
    using VF = Var_Field;
    // clang-format off
    const struct { const char* name; std::function<void(Var_Form&)> change;
                   std::optional<Var_Check_Failure> failure; } cases[] = {
        {"new_variable",         [](Var_Form&) {},                                          std::nullopt},
        {"storage_top_hex",      [](Var_Form& f) { f.Sto_Num = "0xFFFFFFFF"; },             std::nullopt},
        {"storage_top",          [](Var_Form& f) { f.Sto_Num = "4294967295"; },             std::nullopt},
        {"storage_above",        [](Var_Form& f) { f.Sto_Num = "4294967296"; },             Var_Check_Failure{542, VF::Sto_Num}},
        {"storage_negative",     [](Var_Form& f) { f.Sto_Num = "-1"; },                     Var_Check_Failure{542, VF::Sto_Num}},
        {"storage_text",         [](Var_Form& f) { f.Sto_Num = "s"; },                      Var_Check_Failure{542, VF::Sto_Num}},
        {"tariff_top",           [](Var_Form& f) { f.Tariff = "0xFFFFF"; },                 std::nullopt},
        {"tariff_above",         [](Var_Form& f) { f.Tariff = "0x100000"; },                Var_Check_Failure{543, VF::Tariff}},
        {"length_192",           [](Var_Form& f) { f.Var_Dim = 7; f.Length = "192"; },      Var_Check_Failure{544, VF::Length}},
        {"length_text",          [](Var_Form& f) { f.Var_Dim = 7; f.Length = "l"; },        Var_Check_Failure{544, VF::Length}},
        {"length_191",           [](Var_Form& f) { f.Var_Dim = 7; f.Length = "191"; },      std::nullopt},
        {"length_other_dim",     [](Var_Form& f) { f.Var_Dim = 3; f.Length = "192"; },      std::nullopt},
        {"position_0",           [](Var_Form& f) { f.Position = "0"; },                     Var_Check_Failure{545, VF::Position}},
        {"position_101",         [](Var_Form& f) { f.Position = "101"; },                   Var_Check_Failure{545, VF::Position}},
        {"position_100",         [](Var_Form& f) { f.Position = "$64"; },                   std::nullopt},
        {"first_failure_wins",   [](Var_Form& f) { f.Position = "0"; f.Tariff = "-2"; },    Var_Check_Failure{543, VF::Tariff}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Var_Form form;
        c.change(form);
        EXPECT_EQ(project::Controllo_Dati_New_Var(form), c.failure) << c.name;
    }
}

} // namespace
