// The reading and mapping rules of each pass, one table of cases per rule, checked
// through the images read back by the independent reader.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

// Without a value for pargen no ParGen.xml is written, which is a different case from a file with
// few items. The writes use EXPECT because ASSERT cannot be used in a function that returns a
// value.
compiler::Images compile_project(int type, const std::optional<Attributes>& pargen,
                                 const std::vector<Test_Node>& nodes) {
    Project_Folder project;
    if (pargen) {
        EXPECT_TRUE(project.write_pargen(pargen_xml(merged({}, *pargen))));
    }
    EXPECT_TRUE(project.write_mbus(mbus_xml(nodes)));
    return compiled(type, project.path());
}

// The M-Bus line items every trailer requires.
const Attributes Line = Required_Items;

// GoogleTest builds the test's name from this, so each name in a table must be unique and made of
// letters, digits and underscores.
template <typename Case> std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- bytes of a value in the process image, and its DIF code --------------------------

struct Size_Case {
    const char* name;
    Attributes variable;
    int ethernet_size; // the wired image of types 1 to 3 and the wireless image
    int profibus_size; // the PROFIBUS model's own image
    int dif;
    int length; // the record's Length field
};

// clang-format off
const Size_Case size_cases[] = {
    {"dim0_8_bits",          {{"Dim", "0"}},                                   1, 1, 1,  0},
    {"dim1_16_bits",         {{"Dim", "1"}},                                   2, 2, 2,  0},
    {"dim2_32_bits",         {{"Dim", "2"}},                                   4, 4, 4,  0},
    {"dim3_64_bits",         {{"Dim", "3"}},                                   8, 8, 7,  0},
    {"dim4_24_bits",         {{"Dim", "4"}},                                   3, 3, 3,  0},
    {"dim5_48_bits",         {{"Dim", "5"}},                                   6, 6, 6,  0},
    {"dim6_real",            {{"Dim", "6"}},                                   4, 4, 5,  0},
    {"dim7_length_10",       {{"Dim", "7"}, {"Length", "10"}},                 10, 10, 13, 10},
    {"dim7_length_0",        {{"Dim", "7"}, {"Length", "0"}},                  0, 0, 13, 0},
    {"dim7_length_missing",  {{"Dim", "7"}},                                   0, 0, 13, 0},
    {"dim8_outside_list",    {{"Dim", "8"}},                                   2, 2, 2,  0},
    {"length_without_dim7",  {{"Dim", "1"}, {"Length", "10"}},                 2, 2, 2,  0},
    {"time_point_tp_force",  {{"Type", "20"}, {"Dim", "2"}, {"TP_Mod_Regs", "1"}, {"ForceInteger32", "1"}}, 6, 5, 4, 0},
    {"time_point_tp",        {{"Type", "20"}, {"Dim", "0"}, {"TP_Mod_Regs", "1"}},   6, 5, 1,  0},
    {"time_point_force",     {{"Type", "20"}, {"Dim", "3"}, {"ForceInteger32", "1"}}, 4, 8, 7,  0},
    {"time_point_neither",   {{"Type", "20"}, {"Dim", "5"}},                   6, 6, 6,  0},
    {"tp_on_other_type",     {{"Type", "0"}, {"Dim", "1"}, {"TP_Mod_Regs", "1"}},    2, 2, 2,  0},
    {"force_on_64_bits",     {{"Dim", "3"}, {"ForceInteger32", "1"}},          4, 8, 7,  0},
    {"force_on_var_length",  {{"Dim", "7"}, {"Length", "10"}, {"ForceInteger32", "1"}}, 4, 10, 13, 10},
    {"tp_text_01",           {{"Type", "20"}, {"Dim", "1"}, {"TP_Mod_Regs", "01"}},  2, 5, 2,  0},
    {"tp_number_2",          {{"Type", "20"}, {"Dim", "1"}, {"TP_Mod_Regs", "2"}},   2, 2, 2,  0},
};
// clang-format on

class Value_Size : public ::testing::TestWithParam<Size_Case> {};

// Type 3 yields two images from one compile, the wired one and the PROFIBUS model's own, so two
// compiles are enough for three passes.
TEST_P(Value_Size, PerPass) {
    const Size_Case& c = GetParam();
    // A scale byte follows the value, so its address shows the value's size.
    const std::vector<Test_Node> nodes = {
        node({}, {variable(merged(c.variable, {{"Scale", "1"}})), variable({{"Dim", "0"}})})};
    const compiler::Images profibus = compile_project(3, std::nullopt, nodes);
    const compiler::Images wireless = compile_project(4, std::nullopt, nodes);
    // The rows hold references, so both sets of images have to stay alive until the loop is done.
    const struct {
        const Image_View& view;
        const compiler::Images& images;
        int size;
    } passes[] = {{PROFIBUS_First, profibus, c.ethernet_size},
                  {PROFIBUS_Own, profibus, c.profibus_size},
                  {Wireless_EtherNetIP, wireless, c.ethernet_size}};
    for (const auto& p : passes) {
        const bank_reader::Table t = read_view(p.images, p.view);
        ASSERT_EQ(t.nodes.size(), 1u) << p.view.name;
        ASSERT_EQ(t.nodes[0].variables.size(), 2u) << p.view.name;
        const bank_reader::Variable& v = t.nodes[0].variables[0];
        EXPECT_EQ(v.address, 0) << p.view.name;
        // The second variable starts one byte after the scale address. In the case
        // time_point_tp_force the scale byte lies at 6 in the wired image and at 5 in the PROFIBUS
        // one, so the second variable starts at 7 and at 6.
        EXPECT_EQ(v.scale_address, p.size) << p.view.name;
        EXPECT_EQ(t.nodes[0].variables[1].address, p.size + 1) << p.view.name;
        // The code follows Dim and not the bytes used: a 64-bit value forced to 32 bits takes 4
        // bytes in the wired image and still has code 7.
        EXPECT_EQ(v.dif, c.dif) << p.view.name;
        EXPECT_EQ(v.length, c.length) << p.view.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Value_Size, ::testing::ValuesIn(size_cases), case_name<Size_Case>);

// ---- which nodes and variables each pass takes -----------------------------------------

struct Enable_Case {
    const char* name;
    QString enable_node; // Missing: no attribute
    // The attribute is read as a number that must be 1, and text that is no number counts like a
    // missing attribute. So "0x1", " 1", "yes" and the empty text are taken, while "00" and "-1"
    // are not.
    bool ethernet;       // taken by the wired image of types 1 to 3 and the wireless models
    // Here the text itself is compared and only "0" leaves the node out, which is why "00", "2"
    // and "-1" are taken.
    bool profibus;       // taken by the PROFIBUS model's own image
};

// clang-format off
const Enable_Case node_enable_cases[] = {
    {"one",            "1",     true,  true},
    {"zero",           "0",     false, false},
    {"two",            "2",     false, true},
    {"missing",        Missing, true,  true},
    {"not_a_number",   "yes",   true,  true},
    {"empty",          "",      true,  true},
    {"hex_one",        "0x1",   true,  true},
    {"blank_then_one", " 1",    true,  true},
    {"double_zero",    "00",    false, true},
    {"minus_one",      "-1",    false, true},
};
// clang-format on

class Node_Enable : public ::testing::TestWithParam<Enable_Case> {};

TEST_P(Node_Enable, PerPass) {
    const Enable_Case& c = GetParam();
    // The node under test (address 7) is followed by one that every pass takes.
    const Attributes wired = {{"MBus_Type", "1"}};
    // The address 7 is given for both kinds of meter, as ID_Primary and as wMBus_Add, so the same
    // id is expected whichever kind the node is.
    const Attributes wireless = {{"MBus_Type", "0"}, {"wMBus_Add", "7"}};
    const auto project = [&](const Attributes& kind) {
        return std::vector<Test_Node>{
            node(merged(kind, {{"Enable_Node", c.enable_node}, {"ID_Primary", "7"}}), {variable()}),
            node({{"ID_Primary", "9"}, {"MBus_Type", "1"}}, {variable()})};
    };
    // Compiled once and used for two rows, because both images of type 3 come from the same
    // project.
    const compiler::Images type3 = compile_project(3, std::nullopt, project(wired));
    const struct {
        const Image_View& view;
        compiler::Images images;
        bool taken;
    } passes[] = {
        {PROFIBUS_First, type3, c.ethernet},
        {PROFIBUS_Own, type3, c.profibus},
        {Wireless_EtherNetIP, compile_project(4, std::nullopt, project(wired)), c.ethernet},
        {Wireless_PROFINET, compile_project(5, std::nullopt, project(wireless)), c.ethernet}};
    for (const auto& p : passes) {
        const bank_reader::Table t = read_view(p.images, p.view);
        // The second node must be there in every case, so the count is 1 and not 0 when the node
        // under test is left out.
        ASSERT_EQ(t.nodes.size(), p.taken ? 2u : 1u) << p.view.name;
        std::vector<std::uint32_t> ids;
        for (const auto& n : t.nodes)
            ids.push_back(n.id);
        // The wireless meter follows the wired one in the wireless images.
        const bool wireless_last = p.view.type == 5;
        // With the node taken, the order is that of the file, 7 then 9, except in the type 5
        // image, where 7 is a wireless meter and moves behind the wired 9.
        const std::vector<std::uint32_t> expected = !p.taken ? std::vector<std::uint32_t>{9}
                                                    : wireless_last
                                                        ? std::vector<std::uint32_t>{9, 7}
                                                        : std::vector<std::uint32_t>{7, 9};
        EXPECT_EQ(ids, expected) << p.view.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Node_Enable, ::testing::ValuesIn(node_enable_cases),
                         case_name<Enable_Case>);

struct Variable_Enable_Case {
    const char* name;
    // The text is compared exactly, unlike Enable_Node in the wired and wireless images: "01" and
    // " 1" do not count as 1, and a missing attribute means not taken.
    QString enable;
    bool taken;
};

// clang-format off
const Variable_Enable_Case variable_enable_cases[] = {
    {"one",            "1",     true},
    {"zero",           "0",     false},
    {"missing",        Missing, false},
    {"leading_zero",   "01",    false},
    {"leading_blank",  " 1",    false},
    {"word",           "true",  false},
};
// clang-format on

class Variable_Enable : public ::testing::TestWithParam<Variable_Enable_Case> {};

// The first node has nothing but the variable under test, the second has one more that is always
// enabled. This shows both a node that disappears and a node that only gets shorter.
TEST_P(Variable_Enable, SameInEveryPass) {
    const Variable_Enable_Case& c = GetParam();
    const std::vector<Test_Node> nodes = {
        node({{"Node_State", "1"}}, {variable({{"Enable", c.enable}, {"Position", "3"}})}),
        node({{"ID_Primary", "2"}},
             {variable({{"Enable", c.enable}, {"Position", "4"}}), variable({{"Position", "5"}})})};
    const compiler::Images type3 = compile_project(3, std::nullopt, nodes);
    const compiler::Images type4 = compile_project(4, std::nullopt, nodes);
    for (const auto& [view, images] :
         {std::pair{PROFIBUS_First, type3}, {PROFIBUS_Own, type3}, {Wireless_EtherNetIP, type4}}) {
        const bank_reader::Table t = read_view(images, view);
        // The Position values 3, 4 and 5 serve as labels that tell which variables were kept, and
        // in which order.
        std::vector<int> positions;
        for (const auto& n : t.nodes)
            for (const auto& v : n.variables)
                positions.push_back(v.position);
        // A node without a taken variable has no record and takes no address.
        const std::vector<int> expected = c.taken ? std::vector<int>{3, 4, 5} : std::vector<int>{5};
        EXPECT_EQ(positions, expected) << view.name;
        // With all variables taken, the state byte is at 0 and the 2-byte values at 1, 3 and 5.
        // Otherwise the first node goes together with its state byte, and the last variable moves
        // to 0.
        EXPECT_EQ(t.nodes.back().variables.back().address, c.taken ? 5 : 0) << view.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Variable_Enable, ::testing::ValuesIn(variable_enable_cases),
                         case_name<Variable_Enable_Case>);

// ---- the gateway, the M-Bus line and the radio -----------------------------------------

struct Gateway_Case {
    const char* name;
    QString enable;
    // Expected in the trailer's EN_GAT field.
    int enable_byte;
    // Expected in the blocks: true for the project's own octets, false for 255.255.255.255.
    bool gateway_in_blocks;
};

// clang-format off
const Gateway_Case gateway_cases[] = {
    {"enabled",           "1",     1, true},
    {"disabled",          "0",     0, false},
    {"missing",           Missing, 0, false},
    {"laid_out",          "\n    1\n  ", 1, true},
};
// clang-format on

class Gateway : public ::testing::TestWithParam<Gateway_Case> {};

// The trailer must show the configured gateway together with its switch, while the blocks hold an
// address that already takes the switch into account. Both are checked for each type so that a
// change to one does not slip into the other.
TEST_P(Gateway, DisabledGatewayIsBroadcastInTheBlocksOnly) {
    const Gateway_Case& c = GetParam();
    const std::array<std::uint8_t, 4> read = {10, 0, 0, 1};
    const std::array<std::uint8_t, 4> blocks =
        c.gateway_in_blocks ? read : std::array<std::uint8_t, 4>{255, 255, 255, 255};
    // Type 5 names its items with another prefix than the rest. Only the first entry spells out
    // std::tuple, which gives the others their type.
    for (const auto& [type, prefix, view] : {std::tuple{2, "Eth_", EtherNetIP_First},
                                             {3, "Eth_", PROFIBUS_First},
                                             {4, "Eth_", Wireless_EtherNetIP},
                                             {5, "PROFINET_", Wireless_PROFINET}}) {
        const QString p = QString::fromLatin1(prefix);
        const compiler::Images images = compile_project(type,
                                                        merged(Line, {{p + "GAT1", "10"},
                                                                      {p + "GAT2", "0"},
                                                                      {p + "GAT3", "0"},
                                                                      {p + "GAT4", "1"},
                                                                      {p + "EN_GAT", c.enable}}),
                                                        {});
        const bank_reader::Table t = read_view(images, view);
        EXPECT_EQ(t.trailer.at("EN_GAT"), std::uint32_t(c.enable_byte)) << type;
        EXPECT_EQ(t.trailer.at("GAT1"), 10u) << type;
        EXPECT_EQ(t.trailer.at("GAT4"), 1u) << type;
        EXPECT_EQ(block_of(images, Bank::Bank1, 0).octets(48), blocks) << type;
        // Type 2 has a second block, in the other bank, with the gateway at the same offset.
        if (type == 2) {
            EXPECT_EQ(block_of(images, Bank::Bank, 0).octets(48), blocks);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Gateway, ::testing::ValuesIn(gateway_cases),
                         case_name<Gateway_Case>);

// Each case gives one setting in two forms: the bytes hold the number from the project for the
// trailer, while bit_rate and parity_code are the translated values for the blocks.
struct Line_Case {
    const char* name;
    // Hexadecimal notation is accepted as well, with a leading $ or 0x, as the last case shows:
    // "$7" is read as 7 and gives 38400.
    QString baud;
    QString parity;
    std::uint32_t bit_rate;
    std::uint32_t parity_code;
    std::uint32_t baud_byte;
    std::uint32_t parity_byte;
};

// clang-format off
const Line_Case line_cases[] = {
    {"300_none",         "0",  "0",  300,   0, 0,   0},
    {"600_even",         "1",  "1",  600,   2, 1,   1},
    {"1200_odd",         "2",  "2",  1200,  3, 2,   2},
    {"2400",             "3",  "0",  2400,  0, 3,   0},
    {"4800",             "4",  "0",  4800,  0, 4,   0},
    {"9600",             "5",  "0",  9600,  0, 5,   0},
    {"19200",            "6",  "0",  19200, 0, 6,   0},
    {"38400_hex",        "$7", "0x1",38400, 2, 7,   1},
};
// clang-format on

class MBus_Line : public ::testing::TestWithParam<Line_Case> {};

TEST_P(MBus_Line, BitRateAndParityCodes) {
    const Line_Case& c = GetParam();
    // The case's values are merged with the required items, so the compile does not stop for lack
    // of some other setting.
    const Attributes pargen = merged(Line, {{"Meter_Baud", c.baud}, {"Meter_Par", c.parity}});
    for (const auto& view : {EtherNetIP_First, PROFIBUS_First, Wireless_EtherNetIP}) {
        // The network is empty, since the line settings must reach the trailer and the blocks
        // without any meter.
        const compiler::Images images = compile_project(view.type, pargen, {});
        const bank_reader::Table t = read_view(images, view);
        EXPECT_EQ(t.trailer.at("Meter_Baud"), c.baud_byte) << view.name;
        EXPECT_EQ(t.trailer.at("Meter_Par"), c.parity_byte) << view.name;
        const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
        EXPECT_EQ(app.u32(508), c.bit_rate) << view.name;
        EXPECT_EQ(app.u8(523), c.parity_code) << view.name;
        // Only type 2 has a boot block, which keeps rate and parity in two places; both must
        // follow the project.
        if (view.type == 2) {
            const bank_reader::Block boot = block_of(images, Bank::Bank, 0);
            EXPECT_EQ(boot.u32(12), c.bit_rate);
            EXPECT_EQ(boot.u32(60), c.bit_rate);
            EXPECT_EQ(boot.u16(18), c.parity_code);
            EXPECT_EQ(boot.u16(66), c.parity_code);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, MBus_Line, ::testing::ValuesIn(line_cases), case_name<Line_Case>);

struct Radio_Case {
    const char* name;
    // A missing mode gives the same code as "0", namely 1.
    QString mode;
    std::uint32_t code;
};

// clang-format off
const Radio_Case radio_cases[] = {
    {"S",        "0",     1},
    {"T",        "1",     5},
    {"N1",       "2",     15},
    {"N2",       "3",     17},
    {"C",        "4",     11},
    {"missing",  Missing, 1},
};
// clang-format on

class Radio_Mode : public ::testing::TestWithParam<Radio_Case> {};

TEST_P(Radio_Mode, CodeInTheApplicationBlock) {
    const Radio_Case& c = GetParam();
    // Of the types that have an application block, only 4 and 5 carry the radio settings.
    for (int type : {4, 5}) {
        const compiler::Images images =
            compile_project(type, merged(Line, {{"wMBus_Mode", c.mode}}), {});
        EXPECT_EQ(block_of(images, Bank::Bank1, 0).u8(568), c.code) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Radio_Mode, ::testing::ValuesIn(radio_cases),
                         case_name<Radio_Case>);

} // namespace
