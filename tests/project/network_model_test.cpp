/*
 * Checks the byte count of a network, the budget comparison that depends on it, the captions of
 * nodes and variables, and the lists behind the stored indices. Small helpers build nodes and
 * variables and can be nested, each changing one field of a copy, so a table row reads as the case
 * it tests. Calcola_Byte_Usati gives the total, budget_is_checked tells from type, working mode
 * and automatic count whether it matters, and check_byte_budget must agree with both, returning a
 * failure or nothing.
 */
#include "network_printers.h"
#include "project/network_check.h"
#include "project/network_model.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>

namespace {

using project::Node_List;
using project::TNodo;
using project::TVariabile;

// An enabled wired node with the given flags and variables.
TNodo node(std::vector<TVariabile> variables, std::uint8_t node_state = 0,
           std::uint8_t ident_num = 0, std::uint8_t list_type = 0) {
    // The flags default to 0, so a row adds only the bytes it names. They count when they are 1;
    // the row that sets both to 2 gets nothing for them.
    TNodo n;
    n.Enable = true;
    n.MBus_Type = 1;
    n.Node_State = node_state;
    n.Ident_Num = ident_num;
    n.Var_List_Type = list_type;
    n.Var_List = std::move(variables);
    return n;
}

// An enabled variable of the dimension.
TVariabile var(std::int32_t dimension, std::int32_t length = 0) {
    // Dimension is an index, not a size: 0 to 6 count 1, 2, 4, 8, 3, 6 and 4 bytes. Index 7 counts
    // the given length, or nothing when that is zero or negative, and values off the list, such as
    // 8, 255 or -1, count 2.
    TVariabile v;
    v.Enable = true;
    v.Dimension = dimension;
    v.Length = length;
    return v;
}

TVariabile with_type(TVariabile v, std::int32_t type) {
    v.Type_Of_Data = type;
    return v;
}
// A time point counts 6 bytes in place of the dimension. With Var_List_Type 0 it also needs data
// type 20; with 1 or 2 the flag is enough, so time_point_by_position gives 4 + 6 + 1 for the scale
// = 11.
TVariabile time_point(TVariabile v) {
    v.TP_Mod_Regs = true;
    return v;
}
// Forcing replaces the size by 4 bytes, be it 8 or a length of 100. A time point takes precedence:
// with both set, the row counts 4 + 6 = 10.
TVariabile forced(TVariabile v) {
    v.ForceInteger32 = true;
    return v;
}
// The scale adds one byte to the value: 4 + 4 + 1 = 9 for a 32-bit variable.
TVariabile scaled(TVariabile v) {
    v.Scale = true;
    return v;
}
// A disabled variable adds nothing, not even its scale byte, while its node's state and
// identification still count 1 + 4 = 5.
TVariabile disabled(TVariabile v) {
    v.Enable = false;
    return v;
}
// A disabled node drops out together with its variables and flags, leaving just the 4 bytes of the
// other node in its row.
TNodo disabled(TNodo n) {
    n.Enable = false;
    return n;
}

// One total serves all six types, because the nodes in the table are wired and RSSI plays no part.
struct Count_Case {
    const char* name;
    Node_List nodes;
    std::int32_t bytes;
};

// GoogleTest finds this overload through the argument's type, so it must stay in the namespace of
// Count_Case. Without it a failure would print the raw bytes of the struct.
void PrintTo(const Count_Case& c, std::ostream* os) {
    *os << c.name;
}

// Two variables of this length exceed 32 bits together; the count must stay at this maximum
// instead of wrapping round.
constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();

// Each identification number adds 4, so a value of 0 bytes still shows.
// clang-format off
const Count_Case count_cases[] = {
    {"empty_network_counts_one",     {},                                                  1},
    {"node_without_bytes_counts_one", {node({})},                                         1},
    {"dimension_8",                  {node({var(0)}, 0, 1)},                              5},
    {"dimension_16",                 {node({var(1)}, 0, 1)},                              6},
    {"dimension_32",                 {node({var(2)}, 0, 1)},                              8},
    {"dimension_64",                 {node({var(3)}, 0, 1)},                              12},
    {"dimension_24",                 {node({var(4)}, 0, 1)},                              7},
    {"dimension_48",                 {node({var(5)}, 0, 1)},                              10},
    {"dimension_32_real",            {node({var(6)}, 0, 1)},                              8},
    {"variable_length",              {node({var(7, 191)}, 0, 1)},                         195},
    {"variable_length_0",            {node({var(7, 0)}, 0, 1)},                           4},
    {"variable_length_negative",     {node({var(7, -5)}, 0, 1)},                          4},
    {"dimension_8_unknown",          {node({var(8)}, 0, 1)},                              6},
    {"dimension_255_of_a_scan",      {node({var(255)}, 0, 1)},                            6},
    {"dimension_negative",           {node({var(-1)}, 0, 1)},                             6},
    {"length_ignored_elsewhere",     {node({var(2, 100)}, 0, 1)},                         8},
    {"node_state_and_ident",         {node({}, 1, 1)},                                    5},
    {"node_state_other_than_1",      {node({}, 2, 2)},                                    1},
    {"only_disabled_variables",      {node({disabled(scaled(var(3)))}, 1, 1)},            5},
    {"disabled_node",                {disabled(node({var(3)}, 1, 1)), node({}, 0, 1)},    4},
    {"scale_byte",                   {node({scaled(var(2))}, 0, 1)},                      9},
    {"force_int32_on_64",            {node({forced(var(3))}, 0, 1)},                      8},
    {"force_int32_on_variable_length", {node({forced(var(7, 100))}, 0, 1)},               8},
    {"time_point_by_type",           {node({time_point(with_type(var(2), 20))}, 0, 1)},   10},
    {"time_point_other_type_by_type", {node({time_point(with_type(var(0), 0))}, 0, 1)},   5},
    {"time_point_box_off",           {node({with_type(var(2), 20)}, 0, 1)},               8},
    {"time_point_by_position",       {node({scaled(time_point(var(0)))}, 0, 1, 1)},       11},
    {"time_point_list_type_2",       {node({time_point(var(0))}, 0, 1, 2)},               10},
    {"time_point_wins_over_force",   {node({forced(time_point(with_type(var(3), 20)))}, 0, 1)}, 10},
    {"nodes_add_up",                 {node({var(1), scaled(var(0))}, 1, 0), node({var(3)}, 0, 1)}, 17},
    {"count_stops_at_32_bits",       {node({var(7, most), var(7, most)})},                most},
};
// clang-format on

class Byte_Count : public ::testing::TestWithParam<Count_Case> {};

// In nodes_add_up the first node counts 1 for its state, 2 for the 16-bit value and 1 + 1 for the
// scaled 8-bit one, which is 5. The second counts 4 + 8 = 12, and together they make 17. A total
// of 0 is reported as 1.
TEST_P(Byte_Count, CountsTheEnabledPartOfTheNetwork) {
    const Count_Case& c = GetParam();
    for (int type = 1; type <= 6; ++type)
        EXPECT_EQ(project::Calcola_Byte_Usati(c.nodes, type), c.bytes) << "type " << type;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Byte_Count, ::testing::ValuesIn(count_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Byte_Count, RssiCountsForWirelessNodesOfTheWirelessTypesOnly) {
    // Identification and value make 4 + 2 = 6. RSSI adds 2 more when the type is 4 or 5 and
    // MBus_Type is 0.
    TNodo wireless = node({var(1)}, 0, 1);
    wireless.MBus_Type = 0;
    wireless.RSSI = 1;
    TNodo wired = wireless;
    wired.MBus_Type = 1;
    // clang-format off
    const struct { int type; std::int32_t wireless; std::int32_t wired; } cases[] = {
        {1, 6, 6}, {2, 6, 6}, {3, 6, 6}, {4, 8, 6}, {5, 8, 6}, {6, 6, 6},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(project::Calcola_Byte_Usati({wireless}, c.type), c.wireless) << c.type;
        EXPECT_EQ(project::Calcola_Byte_Usati({wired}, c.type), c.wired) << c.type;
    }
    // The type is checked even when there is no node to count.
    EXPECT_THROW(project::Calcola_Byte_Usati({}, 7), std::out_of_range);
}

// Whether OK compares, by working mode 0, 1, 2 and automatic count off or on:
// m0 off, m0 on, m1 off, m1 on, m2 off, m2 on.
// clang-format off
const struct { int type; const char* checked; } budget_matrix[] = {
    {1, "YYYYYY"},
    {2, "YYYYYY"},
    {3, "YYNNNN"},
    {4, "YYYYYY"},
    {5, "YNYYNN"},
    {6, "YYYYYY"},
};
// clang-format on

TEST(Byte_Budget, MatrixOfTypeWorkingModeAndAutomaticCount) {
    // 10 bytes: one over a budget of 9, exactly a budget of 10.
    const Node_List network = {node({var(2), scaled(var(0))}, 0, 1)};
    for (const auto& row : budget_matrix) {
        for (int column = 0; column < 6; ++column) {
            // Columns come in pairs, one pair for each mode. Column 3 is mode 1 with the automatic
            // count on: checked for type 5, not for type 3.
            const int mode = column / 2;
            const bool automatic = column % 2 == 1;
            const bool checked = row.checked[column] == 'Y';
            const auto what = testing::Message()
                              << "type " << row.type << " mode " << mode << " auto " << automatic;
            EXPECT_EQ(project::budget_is_checked({mode, 9, automatic}, row.type), checked) << what;

            const auto over = project::check_byte_budget(network, {mode, 9, automatic}, row.type);
            if (checked) {
                // The second value is the budget that was exceeded, not the count of 10.
                EXPECT_EQ(over, (project::Budget_Failure{560, 9})) << what;
            } else {
                EXPECT_FALSE(over.has_value()) << what;
            }
            // Reaching the budget exactly is allowed, so no failure is expected whether or not the
            // comparison applies.
            EXPECT_FALSE(project::check_byte_budget(network, {mode, 10, automatic}, row.type))
                << what;
            // An empty network counts one byte, so a budget of 0 refuses it.
            EXPECT_EQ(project::check_byte_budget({}, {mode, 0, automatic}, row.type).has_value(),
                      checked)
                << what;
        }
    }
}

TEST(Byte_Budget, WarningShowsTheBudgetInBrackets) {
    shell::Lang_Table lang;
    shell::Set_Default_Lang(lang);
    EXPECT_EQ(project::budget_warning(lang, {560, 244}),
              "Warning!! Bytes Used for the configuration are major of the Bytes set in the Set "
              "Communication Section (244)");
}

TEST(Network_Captions, NodesAndVariables) {
    TNodo n;
    n.Description = "Heat";
    n.Node_ID_Primary = 5;
    n.Node_ID_Secondary = 12345678;
    n.MBus_Type = 0;
    n.wMBus_Add = "0x1234";
    // clang-format off
    const struct { int type; std::uint8_t id_type; const char* caption; } cases[] = {
        {3, 0, "ID 5 - Heat"},
        {3, 1, "ID 12345678 - Heat"},
        {3, 2, "ID 5 - Heat"},
        {4, 0, "wM-Bus Node - Address 00001234 - Heat"},
        {5, 1, "wM-Bus Node - Address 00001234 - Heat"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Value 1 selects the secondary address, while 0 and 2 both show the primary. A wireless
        // caption ignores this field.
        n.Node_ID_Type = c.id_type;
        EXPECT_EQ(project::node_caption(n, c.type), QString(c.caption));
    }
    // Type 4 permits wireless nodes, but the node's own MBus_Type decides, so the wireless address
    // it still holds must not show.
    n.MBus_Type = 1;
    n.Node_ID_Type = 0;
    EXPECT_EQ(project::node_caption(n, 4), "ID 5 - Heat");
    EXPECT_EQ(project::variable_caption("Energy"), "VAR - Energy");
}

TEST(Network_Lists, HoldTheEntriesAtTheirStoredIndices) {
    // Records hold indices into these lists, so inserting or moving an entry would change what
    // saved values mean. Index 20, for example, is the data type that the time point count looks
    // for.
    const auto types = project::Type_Of_Data_Items();
    // ASSERT ends the test on a wrong size, before the indexing below could run past the end of a
    // shorter list.
    ASSERT_EQ(types.size(), 26u);
    EXPECT_STREQ(types[0], "Energy (Wh)");
    EXPECT_STREQ(types[2], "Volume (m\u00B3)");
    EXPECT_STREQ(types[19], "Type of  Data in VIFE");
    EXPECT_STREQ(types[20], "Time Point");
    EXPECT_STREQ(types[21], "VIF is in ASCII");
    EXPECT_STREQ(types[25], "Bus Address");
    const auto vife = project::VIFE_Items();
    ASSERT_EQ(vife.size(), 152u);
    EXPECT_STREQ(vife[0], "Not Selected");
    EXPECT_STREQ(vife[68], "Cold/Worm Temperature Limit \u00B0C");
    EXPECT_STREQ(vife[108], "None");
    EXPECT_STREQ(vife[151], "Overflow values");
    ASSERT_EQ(project::Dimension_Items().size(), 8u);
    // This is the index whose byte count is taken from the variable's Length.
    EXPECT_STREQ(project::Dimension_Items()[7], "Variable Length");
    EXPECT_STREQ(project::Function_Field_Items()[1], "Minimun Value");
    EXPECT_STREQ(project::MBus_Type_Items()[0], "wM-Bus");
}

} // namespace
