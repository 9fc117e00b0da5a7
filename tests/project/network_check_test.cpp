/*
 * Runs the checks that accept or refuse a node form, a pasted node's address dialog, a variable
 * form and the growth of a network, using GoogleTest. Most tests walk a table: a row fills or
 * changes a form, the check runs, and its optional failure is compared with the expected message
 * number, field and, where they apply, key byte and words. std::nullopt stands for acceptance, and
 * a failure with number 0 carries its own words instead of a numbered text. Many rows start from a
 * form that passes and change one thing, so that change alone accounts for the result. Others put
 * two faults in one form to fix which check comes first.
 */
#include "network_printers.h"
#include "project/network_check.h"
#include "project/network_file.h"
#include "support/english_words.h"
#include "support/qt_printers.h"
#include "support/xml_chars.h"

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
using test_support::shown;
using test_support::words;

// A wireless node's panel that passes: the largest identity, no key.
Node_Form wireless_form() {
    Node_Form f;
    // 0 makes the node wireless and 1 makes it wired, but only form types 4 and 5 read this field.
    f.MBus_Type = 0;
    f.wMBus_ManID = "0xFFFF";
    f.wMBus_Add = "0xFFFFFFFF";
    // The top of the range: the tables below expect "256" to be refused with 591, just as
    // "0x10000" is refused for the manufacturer with 589.
    f.wMBus_Ver = "255";
    f.wMBus_DevType = "$0";
    f.wMBus_K.fill("zz"); // not checked while the key is not enabled
    // Neither wired address is a number, so this form passes only while the check leaves them
    // alone for a wireless node. Tests that turn the form into a wired one have to replace the
    // address they choose.
    f.New_Node_ID_Pri = "x";
    f.New_Node_ID_Sec = "y";
    return f;
}

// One row of the wireless table: change edits a form that already passes, and failure is what the
// check must then return. The name also becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits and underscores.
struct Node_Case {
    const char* name;
    std::function<void(Node_Form&)> change;
    std::optional<Node_Check_Failure> failure;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so a
// failing row shows its name instead of a dump of the struct's bytes.
void PrintTo(const Node_Case& c, std::ostream* os) {
    *os << c.name;
}

// Turns the key on and fills its 16 bytes with 0, 17, 34 and so on up to 15 * 17 = 255, which are
// within range. It then overwrites one of them with text. The byte counts from 1, as in the
// failures: key_bytes(f, 8, "x") changes wMBus_K[7]. Byte 0 leaves the whole key valid.
void key_bytes(Node_Form& f, std::size_t byte, const char* text) {
    // The bytes are held to their range only while this is set. The key_not_enabled row calls this
    // helper and then clears the flag, so its "256" in byte 3 passes.
    f.wMBus_EnKey = true;
    for (std::size_t i = 0; i < f.wMBus_K.size(); ++i)
        f.wMBus_K[i] = QString::number(i * 17);
    // The guard matters because byte is unsigned: with 0, byte - 1 would wrap round to a huge
    // index.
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
    // The address as the scan list shows it: hexadecimal digits, with or without a prefix.
    {"address_as_scan_shows",  [](Node_Form& f) { f.wMBus_Add = "87654321"; },      std::nullopt},
    {"address_lower_case",     [](Node_Form& f) { f.wMBus_Add = "ffffffff"; },      std::nullopt},
    {"address_short",          [](Node_Form& f) { f.wMBus_Add = "0"; },             std::nullopt},
    {"address_leading_zeros",  [](Node_Form& f) { f.wMBus_Add = "000087654321"; },  std::nullopt},
    {"address_dollar",         [](Node_Form& f) { f.wMBus_Add = " $87654321"; },    std::nullopt},
    {"address_decimal_top",    [](Node_Form& f) { f.wMBus_Add = "4294967295"; },    Node_Check_Failure{590, F::wMBus_Add}},
    {"address_nine_digits",    [](Node_Form& f) { f.wMBus_Add = "187654321"; },     Node_Check_Failure{590, F::wMBus_Add}},
    {"address_signed",         [](Node_Form& f) { f.wMBus_Add = "-2023406815"; },   Node_Check_Failure{590, F::wMBus_Add}},
    {"address_blank_after",    [](Node_Form& f) { f.wMBus_Add = "87654321 "; },     Node_Check_Failure{590, F::wMBus_Add}},
    {"address_prefix_only",    [](Node_Form& f) { f.wMBus_Add = "0x"; },            Node_Check_Failure{590, F::wMBus_Add}},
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

// The address is read as hexadecimal even without a prefix, which explains the least obvious rows.
// "87654321" fits in 32 bits, but "4294967295" becomes the ten-digit 0x4294967295 and is refused
// with 590, although as a decimal number it would just fit. A leading blank is accepted and a
// trailing one is not. In first_failure_wins both the version and key byte 1 are bad, and 591
// rather than 593 shows that the version is checked before the key.
TEST_P(Wireless_Node_Check, HoldsIdentityAndKeyToTheirRanges) {
    const Node_Case& c = GetParam();
    for (const int type : {4, 5}) {
        // Built anew for each type, so that an edit made for type 4 is not still there for type 5.
        Node_Form form = wireless_form();
        c.change(form);
        // The network is empty, so no address can be taken and only the form's own texts decide
        // the result.
        EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, type)), c.failure)
            << "type " << type;
    }
}

// The generator names each instance after its row, so one case can be picked out with a test
// filter. Two rows with the same name would make GoogleTest reject the suite.
INSTANTIATE_TEST_SUITE_P(Cases, Wireless_Node_Check, ::testing::ValuesIn(wireless_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message numbers have a gap: bytes 1 to 7 give 593 to 599, and bytes 8 to 16 give 1200 to
// 1208. Adding the byte to a fixed base would be wrong from byte 8 on, which would come out as
// 600. This plain test can share its suite name with the parameterized one because those instances
// are registered under the prefix Cases.
TEST(Wireless_Node_Check, EachKeyByteHasItsOwnText) {
    const int texts[16] = {593,  594,  595,  596,  597,  598,  599,  1200,
                           1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208};
    for (int byte = 1; byte <= 16; ++byte) {
        Node_Form form = wireless_form();
        // The other 15 bytes stay valid, so the failure can only come from this one. 0x100 is 256,
        // one above the largest value a byte holds.
        key_bytes(form, static_cast<std::size_t>(byte), "0x100");
        EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, 4)),
                  (Node_Check_Failure{texts[byte - 1], F::wMBus_K, byte}))
            << "key byte " << byte;
    }
}

// Only the address picked by ID_Secondary is held to its range here: 0 to 255 for a primary one
// (546) and 0 to 99999999 for a secondary one (547). The other edit may hold anything, so the row
// with primary "abc" and secondary "99999999" passes. Whether both edits convert to numbers is a
// separate question, put to unconverted_address further down.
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
        // Types 4 and 5 are wired here because of MBus_Type, the other four whatever it says, and
        // the six must give the same result.
        for (int type = 1; type <= 6; ++type) {
            Node_Form form = wireless_form();
            form.MBus_Type = 1; // only types 4 and 5 look at it
            // The other types get the wireless value on purpose. If the check read it for them, it
            // would skip the wired address, and rows such as primary "256" would pass instead of
            // failing with 546.
            if (type != 4 && type != 5)
                form.MBus_Type = 0;
            form.ID_Secondary = c.secondary;
            form.New_Node_ID_Pri = c.primary;
            form.New_Node_ID_Sec = c.secondary_text;
            EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, type)), c.failure)
                << "type " << type << " " << c.primary << " " << c.secondary_text;
        }
    }
}

// Node 0 wired at primary 5, node 1 wired at secondary 5 (primary 7), node 2 wireless
// with the hidden primary address 9.
Node_List addressed_network() {
    TNodo primary;
    primary.MBus_Type = 1;
    // Node_ID_Type stays at its default, which makes the primary address the one in use. The
    // secondary address 1 is only carried along.
    primary.Node_ID_Primary = 5;
    primary.Node_ID_Secondary = 1;
    // Gives the node a variable 0, so that the selection {0, 0} in the next test points at one
    // that exists.
    primary.Var_List.resize(1);
    TNodo secondary;
    secondary.MBus_Type = 1;
    // From here the secondary address is the one in use. Primary 7 is stored but does not count as
    // taken, which is why rows asking for primary 7 expect it to be free.
    secondary.Node_ID_Type = 1;
    secondary.Node_ID_Primary = 7;
    secondary.Node_ID_Secondary = 5;
    TNodo wireless;
    wireless.MBus_Type = 0;
    // Stored in the same field as a wired address. Whether it counts as taken depends on the
    // check: Controllo_Dati_New_Nodo passes over it in types 4 and 5 unless a variable of this
    // node is selected, while Check_Node_ID2 counts it.
    wireless.Node_ID_Primary = 9;
    wireless.Node_ID_Secondary = 1;
    wireless.Var_List.resize(1);
    return {primary, secondary, wireless};
}

// A selection is a node index and a variable index, with -1 for none. A node selected alone is
// being modified and is left out of the comparison: with {0, -1}, primary 5 meets only nodes 1 and
// 2 and passes, while with {1, -1} it meets node 0 and is refused. With a variable selected too,
// as in {0, 0}, a node is being added, so the selected node is compared as well and 5 is refused.
// Primary and secondary addresses are separate number spaces, so 5 can be in use once in each.
TEST(Wired_Node_Check, AddressMustBeFreeAmongTheComparedNodes) {
    const Node_List network = addressed_network();
    const std::optional<Node_Check_Failure> ok;
    // Both kinds of address share the number 1209; the field tells which edit is at fault.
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
        // The node of a selected variable is compared whatever its M-Bus type.
        {"wireless_nodes_variable_selected", 4, {2, 0},   false, "9",   used_primary},
        {"wireless_node_selected_other_kind",4, {2, 0},   true,  "9",   ok},
        {"modifying_the_wireless_node",      5, {2, -1},  false, "9",   ok},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The rows of types 4 and 5 depend on a new form being wired. For a wireless one the wired
        // address would not be compared, and the refusals expected here would not come.
        Node_Form form;
        // The conditional on the next line yields a reference to one of the two edits, so the
        // address goes into the edit this flag makes the check read. The other edit keeps its
        // default.
        form.ID_Secondary = c.secondary;
        (c.secondary ? form.New_Node_ID_Sec : form.New_Node_ID_Pri) = c.address;
        EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, network, c.selection, c.type)),
                  c.failure)
            << c.name;
    }
}

// Returns true when the address is free. Kind 0 asks about primary addresses and kind 1 about
// secondary ones. The function takes neither a form type nor a selection, so it has no ground for
// leaving a node out as Controllo_Dati_New_Nodo does. 5 is taken in both kinds, by node 0 as
// primary and by node 1 as secondary, while 7 is free because node 1 goes by its secondary
// address.
TEST(Check_Node_ID2, EveryNodeIsComparedWirelessOnesByTheirWiredAddress) {
    const Node_List network = addressed_network();
    // clang-format off
    const struct { std::int32_t address; int kind; bool free; } cases[] = {
        {5, 0, false},
        {5, 1, false},
        {7, 0, true},
        {9, 0, false}, // the wired address the wireless node carries
        {9, 1, true},
        {1, 1, true},  // the wireless node's secondary address, not of its kind
        {6, 0, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(project::Check_Node_ID2(network, c.address, c.kind), c.free)
            << "address " << c.address << " kind " << c.kind;
    }
}

// form_type decides what is read. Type 1 holds the chosen wired address to its range (1108 for
// primary, 1109 for secondary) and then requires it to be free (548). Type 2 looks only at the
// wireless address (1110), so wired addresses already in use do no harm there. Type 3 accepts even
// three texts that are not numbers. Primary 9 is refused although only the wireless node carries
// it, which is stricter than the node form in types 4 and 5.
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
        {1, false, "9",     "1",         "1",           New_Node_ID_Failure{548, NF::New_Node_ID_Pri}},
        {2, false, "5",     "5",         "0xFFFFFFFF",  std::nullopt},
        {2, false, "5",     "5",         "87654321",    std::nullopt},
        {2, false, "5",     "5",         "x",           New_Node_ID_Failure{1110, NF::wMBus_Add}},
        {2, false, "5",     "5",         "4294967295",  New_Node_ID_Failure{1110, NF::wMBus_Add}},
        {2, false, "5",     "5",         "0x100000000", New_Node_ID_Failure{1110, NF::wMBus_Add}},
        {3, false, "x",     "x",         "x",           std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The initializers follow the order of the members. The last three are texts, so swapping
        // two of them would still compile and would test the wrong edit.
        const New_Node_ID_Form dialog{c.form_type, c.secondary, c.primary, c.secondary_text,
                                      c.wireless};
        EXPECT_EQ(shown(project::check_new_node_id(dialog, network)), c.failure)
            << c.form_type << " " << c.primary << " " << c.secondary_text << " " << c.wireless;
    }
}

// Storage goes up to 4294967295, the largest unsigned 32-bit value, so a signed 32-bit conversion
// would not do. Tariff goes up to 0xFFFFF. Position runs from 1 to 100, and "$64" is 100 in
// hexadecimal. Length is limited to 191 only when Var_Dim is 7; with Var_Dim 3 even "192" passes.
// In first_failure_wins both tariff and position are bad, and 543 shows that the tariff is checked
// first.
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
        // An untouched form passes, as the new_variable row confirms, so a refusal comes from the
        // row's own change.
        Var_Form form;
        c.change(form);
        EXPECT_EQ(shown(project::Controllo_Dati_New_Var(form)), c.failure) << c.name;
    }
}

// Every text a node keeps as typed refuses what XML 1.0's Char production leaves out,
// hidden or not: in types 4 and 5 a wired node keeps the wireless panel's texts too.
struct Node_Text_Case {
    const char* name;
    // The form types in which the node keeps this text and the check must therefore look at it:
    // the description in all six, the wireless texts only in 4 and 5.
    std::vector<int> types;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*put)(Node_Form&, const QString&);
    Node_Field field;
    // Counts from 1, so wMBus_K[0] is byte 1. It is 0 for fields that are not part of the key.
    int key_byte;
    // Only the start of the expected message. The test appends the part that names the character.
    const char* words;
};

void PrintTo(const Node_Text_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Node_Text_Case node_text_cases[] = {
    {"description",        {1, 2, 3, 4, 5, 6}, [](Node_Form& f, const QString& t) { f.New_Node_Desc = t; }, F::New_Node_Desc, 0, "Error!! Description"},
    {"manufacturer",       {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_ManID = t; },   F::wMBus_ManID,   0, "Error!! Manufacturer ID"},
    {"address",            {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_Add = t; },     F::wMBus_Add,     0, "Error!! Address"},
    {"version",            {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_Ver = t; },     F::wMBus_Ver,     0, "Error!! Version"},
    {"device_type",        {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_DevType = t; }, F::wMBus_DevType, 0, "Error!! Device Type"},
    {"key_byte_1",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[0] = t; },  F::wMBus_K,         1,  "Error!! Key (Byte 1)"},
    {"key_byte_2",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[1] = t; },  F::wMBus_K,         2,  "Error!! Key (Byte 2)"},
    {"key_byte_3",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[2] = t; },  F::wMBus_K,         3,  "Error!! Key (Byte 3)"},
    {"key_byte_4",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[3] = t; },  F::wMBus_K,         4,  "Error!! Key (Byte 4)"},
    {"key_byte_5",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[4] = t; },  F::wMBus_K,         5,  "Error!! Key (Byte 5)"},
    {"key_byte_6",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[5] = t; },  F::wMBus_K,         6,  "Error!! Key (Byte 6)"},
    {"key_byte_7",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[6] = t; },  F::wMBus_K,         7,  "Error!! Key (Byte 7)"},
    {"key_byte_8",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[7] = t; },  F::wMBus_K,         8,  "Error!! Key (Byte 8)"},
    {"key_byte_9",                {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[8] = t; },  F::wMBus_K,         9,  "Error!! Key (Byte 9)"},
    {"key_byte_10",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[9] = t; },  F::wMBus_K,         10, "Error!! Key (Byte 10)"},
    {"key_byte_11",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[10] = t; }, F::wMBus_K,         11, "Error!! Key (Byte 11)"},
    {"key_byte_12",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[11] = t; }, F::wMBus_K,         12, "Error!! Key (Byte 12)"},
    {"key_byte_13",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[12] = t; }, F::wMBus_K,         13, "Error!! Key (Byte 13)"},
    {"key_byte_14",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[13] = t; }, F::wMBus_K,         14, "Error!! Key (Byte 14)"},
    {"key_byte_15",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[14] = t; }, F::wMBus_K,         15, "Error!! Key (Byte 15)"},
    {"key_byte_16",               {4, 5},             [](Node_Form& f, const QString& t) { f.wMBus_K[15] = t; }, F::wMBus_K,         16, "Error!! Key (Byte 16)"},
};
// clang-format on

class Node_Text_Check : public ::testing::TestWithParam<Node_Text_Case> {};

// Tries each forbidden character in one field for each type that keeps it, and in types 4 and 5
// for both a wireless and a wired node. The rest of the form is valid either way, so the character
// is the only thing left to refuse.
TEST_P(Node_Text_Check, RefusesEveryCharacterXmlCannotCarryAndNamesTheField) {
    const Node_Text_Case& c = GetParam();
    for (const int type : c.types) {
        const bool wireless_type = type == 4 || type == 5;
        for (const int mbus_type : {0, 1}) {
            // Types other than 4 and 5 do not read MBus_Type, so a second pass with 0 would only
            // repeat the first.
            if (mbus_type == 0 && !wireless_type)
                continue;
            for (const auto& [character, name] : test_support::outside_xml_chars()) {
                // Three loops share the one expectation below, so this adds the current
                // combination to a failure's output. The trace ends with each pass of the inner
                // loop.
                SCOPED_TRACE("type " + std::to_string(type) + " M-Bus type " +
                             std::to_string(mbus_type) + " " + name.toStdString());
                Node_Form form = wireless_form(); // passes as a wireless node
                form.MBus_Type = mbus_type;
                form.New_Node_ID_Pri = "1"; // and as a wired one
                // The key is kept as typed whether it is enabled or not.
                c.put(form, QStringLiteral("1") + character);
                // The forbidden character stands after a valid "1", so a check that looked only at
                // the first character would miss it. Number 0 marks a failure whose message is
                // given in full by its words.
                const Node_Check_Failure expected{
                    0, c.field, c.key_byte, words(c.words + test_support::cannot_carry(name))};
                EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, type)), expected);
            }
        }
    }
}

// The prefix Fields keeps these instances apart from the plain tests below that use the same suite
// name.
INSTANTIATE_TEST_SUITE_P(Fields, Node_Text_Check, ::testing::ValuesIn(node_text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the two ways a text must not be refused: it sits in a field the node's type does not
// keep, or its characters are all allowed.
TEST(Node_Text_Check, WirelessTextsAreNotKeptOutsideTypes4And5AndGoodCharactersPass) {
    Node_Form form;
    // U+0001 here and U+FFFF below lie outside XML's Char production, so in types 4 and 5 either
    // would be refused. The four types tried here must ignore them.
    form.wMBus_ManID = QStringLiteral("\u0001");
    form.wMBus_K[3] = QStringLiteral("\uFFFF");
    for (const int type : {1, 2, 3, 6})
        EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, type)), std::nullopt)
            << type;
    Node_Form good = wireless_form();
    // Takes the permitted control characters and the edges of the permitted ranges: U+D7FF and
    // U+E000 on either side of the surrogates, then U+FFFD and U+10000. The last is stored in
    // UTF-16 as two surrogates, neither of which is allowed alone, so the check has to go by whole
    // code points.
    good.New_Node_Desc = QString::fromUtf16(u"a\tb\nc\rd\uD7FF\uE000\uFFFD\U00010000");
    // A tab is an allowed character but not a number. It passes because the key is not enabled, so
    // its bytes are not held to their range.
    good.wMBus_K.fill(QStringLiteral("\t"));
    EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(good, {}, {}, 5)), std::nullopt);
}

// The form has two faults. The manufacturer would give 589 and comes before the key in the range
// checks, yet the last key byte is the one reported. So the characters of all the kept texts are
// examined before the first range.
TEST(Node_Text_Check, CharactersComeBeforeTheRanges) {
    Node_Form form = wireless_form();
    form.wMBus_ManID = "0x10000"; // out of range
    form.wMBus_K[15] = QStringLiteral("\u0002");
    EXPECT_EQ(shown(project::Controllo_Dati_New_Nodo(form, {}, {}, 4)),
              (Node_Check_Failure{
                  0, F::wMBus_K, 16,
                  words("Error!! Key (Byte 16)" + test_support::cannot_carry("U+0002"))}));
}

// Position "0" alone would give 545. Getting the text failure instead shows that both texts are
// examined before the ranges.
TEST(Variable_Check, RefusesEveryCharacterXmlCannotCarryInItsTexts) {
    using VF = Var_Field;
    // clang-format off
    const struct { void (*put)(Var_Form&, const QString&); VF field; const char* words; } fields[] = {
        {[](Var_Form& f, const QString& t) { f.New_Var_Desc = t; }, VF::New_Var_Desc, "Error!! Description"},
        // Kept as typed whatever the type of data.
        {[](Var_Form& f, const QString& t) { f.VIF_ASCII = t; },    VF::VIF_ASCII,    "Error!! VIF ASCII String"},
    };
    // clang-format on
    for (const auto& field : fields) {
        for (const auto& [character, name] : test_support::outside_xml_chars()) {
            Var_Form form;
            // The forbidden character comes first here, with good text behind it, whereas the node
            // test puts it last.
            field.put(form, character + QStringLiteral("m3"));
            form.Position = "0"; // out of range, checked after the texts
            EXPECT_EQ(shown(project::Controllo_Dati_New_Var(form)),
                      (Var_Check_Failure{0, field.field,
                                         words(field.words + test_support::cannot_carry(name))}))
                << field.words << " " << name.toStdString();
        }
    }
    // The counterpart that must pass: a degree sign, a tab and U+1F321, which takes two UTF-16
    // units and has to be judged as one character.
    Var_Form good;
    good.New_Var_Desc = QString::fromUtf16(u"T \u00B0C\t\U0001F321");
    good.VIF_ASCII = "m3/h";
    EXPECT_EQ(shown(project::Controllo_Dati_New_Var(good)), std::nullopt);
}

// The compile keeps a VIF text in the image in at most 255 bytes, one per character, and
// reads it only for the type of data "VIF is in ASCII" (21).
TEST(Variable_Check, TheVifTextOfAnAsciiVifMustFitTheImage) {
    // Exactly at the limit, so one more "a" makes the 256 that is refused. The type 0 row appends
    // a euro sign to it, which breaks both the length and the one-byte rule, and still passes
    // because the text is not read for that type.
    const QString longest(255, u'a');
    const QString limit_words = QStringLiteral("; the converter keeps at most 255");
    // The edge lies between U+00FF, value 255 and the last to fit one byte, and U+0100, the first
    // that does not. For a character outside the basic plane the message must name the whole code
    // point, U+1F321, and not one of its surrogates.
    const QString byte_words = QStringLiteral(
        ", a character the converter cannot keep: it keeps one byte per character, U+0000 to "
        "U+00FF");
    // clang-format off
    const struct { const char* name; int type; QString text; QString refusal; } cases[] = {
        {"255_characters",        21, longest,                                 {}},
        {"256_characters",        21, longest + u'a',                          "Error!! VIF ASCII String has 256 characters" + limit_words},
        {"latin1_top",            21, QString::fromUtf16(u"m³ ÿ"),   {}},
        {"euro_sign",             21, QString::fromUtf16(u"5 €"),         "Error!! VIF ASCII String holds U+20AC" + byte_words},
        {"first_past_one_byte",   21, QString::fromUtf16(u"Ā"),           "Error!! VIF ASCII String holds U+0100" + byte_words},
        {"outside_the_bmp",       21, QString::fromUtf16(u"T🌡"),      "Error!! VIF ASCII String holds U+1F321" + byte_words},
        {"long_text_of_type_0",   0,  longest + QString::fromUtf16(u"€"), {}},
        {"euro_of_type_20",       20, QString::fromUtf16(u"€"),           {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Var_Form form;
        form.Var_ToD = c.type;
        form.VIF_ASCII = c.text;
        // An empty refusal marks a row that must be accepted. Such a row leaves here before
        // Position is spoilt, as it would otherwise fail with 545.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(shown(project::Controllo_Dati_New_Var(form)), std::nullopt);
            continue;
        }
        form.Position = "0"; // out of range, checked after the text
        EXPECT_EQ(shown(project::Controllo_Dati_New_Var(form)),
                  (Var_Check_Failure{0, Var_Field::VIF_ASCII, words(c.refusal)}));
    }
}

// Both address edits give the node its addresses, whatever the check covered.
TEST(Address_Conversion, AnEditHoldingNoNumberOrOneBeyond32BitsIsRefusedByName) {
    using NF = New_Node_ID_Field;
    // Longer than the message will quote: of these 60 letters the first 40 are shown, followed by
    // "...".
    const QString long_text(60, u'z');
    // clang-format off
    const struct { const char* primary; QString secondary; std::optional<Node_Check_Failure> node;
                   std::optional<New_Node_ID_Failure> pasted; } cases[] = {
        {"5",   "0x10",  std::nullopt, std::nullopt},
        {" 7",  "$FF",   std::nullopt, std::nullopt},
        {"abc", "1",     Node_Check_Failure{0, F::New_Node_ID_Pri, 0, words("Error!! Primary ID Node \"abc\" is not a number")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Pri, words("Error!! Primary ID Node \"abc\" is not a number")}},
        {"1",   "",      Node_Check_Failure{0, F::New_Node_ID_Sec, 0, words("Error!! Secondary ID Node \"\" is not a number")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Sec, words("Error!! Secondary ID Node \"\" is not a number")}},
        {"x",   "y",     Node_Check_Failure{0, F::New_Node_ID_Pri, 0, words("Error!! Primary ID Node \"x\" is not a number")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Pri, words("Error!! Primary ID Node \"x\" is not a number")}},
        // A number beyond the 32 bits an address holds is refused with that range; a long
        // text is cut short in the box.
        {"1",   "4294967296", Node_Check_Failure{0, F::New_Node_ID_Sec, 0, words("Error!! Secondary ID Node \"4294967296\" is outside -2147483648 to 2147483647")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Sec, words("Error!! Secondary ID Node \"4294967296\" is outside -2147483648 to 2147483647")}},
        {"-2147483649", "1", Node_Check_Failure{0, F::New_Node_ID_Pri, 0, words("Error!! Primary ID Node \"-2147483649\" is outside -2147483648 to 2147483647")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Pri, words("Error!! Primary ID Node \"-2147483649\" is outside -2147483648 to 2147483647")}},
        {"-2147483648", "2147483647", std::nullopt, std::nullopt},
        {"1",   long_text, Node_Check_Failure{0, F::New_Node_ID_Sec, 0, words("Error!! Secondary ID Node \"" + QString(40, u'z') + "...\" is not a number")},
                         New_Node_ID_Failure{0, NF::New_Node_ID_Sec, words("Error!! Secondary ID Node \"" + QString(40, u'z') + "...\" is not a number")}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Both edits are converted whichever address is chosen, and the primary one comes first:
        // with "x" and "y" the message names the primary. The limits are those of a signed 32-bit
        // number and not the address ranges, so -2147483648 converts here although the range check
        // refuses negative addresses.
        Node_Form form;
        form.New_Node_ID_Pri = c.primary;
        form.New_Node_ID_Sec = c.secondary;
        EXPECT_EQ(shown(project::unconverted_address(form)), c.node) << c.primary;
        // Form type 2 is the wireless case, in which check_new_node_id ignores the wired edits.
        // unconverted_address must still refuse them, with the same words as for the node form.
        const New_Node_ID_Form dialog{2, false, c.primary, c.secondary, "0x10"};
        EXPECT_EQ(shown(project::unconverted_address(dialog)), c.pasted) << c.primary;
    }
}

// A network of `nodes` nodes holding `variables` variables in all, spread over them.
Node_List network_of(std::size_t nodes, std::size_t variables) {
    // Variables are dealt out in turn: 19999 over 20 nodes gives the first 19 nodes 1000 each and
    // the last one 999. With variables to place, nodes must not be 0, since i % nodes would then
    // divide by zero.
    Node_List network(nodes);
    for (std::size_t i = 0; i < variables; ++i)
        network[i % nodes].Var_List.emplace_back();
    return network;
}

TEST(Network_Limits, AreTheFileReadersLimits) {
    // The rows and their messages are written for these two values. ASSERT stops the test at once
    // if a limit changes, instead of letting row after row fail for the same reason.
    ASSERT_EQ(project::max_network_nodes, 1000);
    ASSERT_EQ(project::max_network_variables, 20000);
    // clang-format off
    const struct { std::size_t nodes; std::size_t variables; std::size_t added_nodes;
                   // What counts is the total after the addition. 999 nodes plus 2 is refused
                   // although one would still fit, and 19990 variables plus 10 just reaches 20000
                   // while plus 11 does not fit. A limit matters only when something of its kind
                   // is added: 1000 nodes still take a variable, and a network with 20000
                   // variables passes when nothing is added.
                   std::size_t added_variables; std::optional<QString> refusal; } cases[] = {
        {999,  0,     1, 0,  std::nullopt},
        {1000, 0,     1, 0,  "Error!! A network holds at most 1000 nodes, and this one has 1000"},
        {1000, 0,     0, 1,  std::nullopt},
        {999,  0,     2, 0,  "Error!! A network holds at most 1000 nodes, and this one has 999"},
        {20,   19999, 0, 1,  std::nullopt},
        {20,   20000, 0, 1,  "Error!! A network holds at most 20000 variables; this one has 20000, and 1 more would not fit"},
        {20,   20000, 0, 0,  std::nullopt},
        // A pasted node brings its variables along.
        {20,   19990, 1, 10, std::nullopt},
        {20,   19990, 1, 11, "Error!! A network holds at most 20000 variables; this one has 19990, and 11 more would not fit"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Built anew for each row with default nodes and variables, since only their numbers
        // matter to the limits.
        const Node_List network = network_of(c.nodes, c.variables);
        EXPECT_EQ(test_support::english(
                      project::network_limit_refusal(network, c.added_nodes, c.added_variables)),
                  c.refusal)
            << c.nodes << " nodes, " << c.variables << " variables, adding " << c.added_nodes
            << " and " << c.added_variables;
    }
}

} // namespace
