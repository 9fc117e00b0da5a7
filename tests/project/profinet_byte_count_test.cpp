/*
 * Checks how many PROFINET bytes an M-Bus network description takes up, and which error comes back
 * when the description cannot be read. Small XML texts are assembled from macros, written to a
 * temporary file by the shared fixture and handed to profinet_bytes_from_network with a type
 * number. One table pairs networks with expected totals, and a second pairs faulty networks with
 * the element, attribute and message to be reported. Separate tests cover a file that does not
 * exist and one that breaks off in the middle of a tag. A result is checked for its error first,
 * because the byte total matters when there is none.
 */
#include "project/profinet_byte_count.h"
#include "support/files.h"

#include "support/qt_printers.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using project::profinet_bytes_from_network;

// A node and a variable with the attributes every reader needs, and what a case adds.
#define NODE(ATTRIBUTES, VARIABLES) "<Nodo Descrizione=\"n\" " ATTRIBUTES ">" VARIABLES "</Nodo>"
// Supplies Desc and Fun_Field but leaves Type and Dim to the case, since leaving out one of the
// four is an error. Cases about a missing Desc or Fun_Field therefore spell the element out by
// hand. Arguments must be string literals, because the pieces are joined by literal concatenation.
#define VAR(ATTRIBUTES) "<Variabile Desc=\"v\" Fun_Field=\"0\" " ATTRIBUTES "/>"
// The trailing version comment sits outside the root element. The count does not depend on it or
// on the root's name: element_names_are_not_checked has neither and still expects 4 + 2 = 6.
#define NETWORK(NODES) "<M-Bus_Network>" NODES "</M-Bus_Network><!--SW_VERSION = 1.002-->"
// Adds 4 bytes to an enabled node. The space at the end is needed because further attributes are
// appended directly after it, and without it they would run together into malformed XML.
#define IDENT "Ident_Num=\"1\" "

// GoogleTest builds a fresh fixture for each test, so each one gets its own directory and a file
// from one case cannot reach another. The directory is deleted with the fixture.
class Network_Count : public ::testing::Test {
protected:
    // A failed write is recorded with EXPECT_TRUE, as the ASSERT macros return without a value and
    // so cannot be used in a function that returns one. The count still runs, but the test is
    // already marked as failed.
    project::Network_Byte_Count count(const QByteArray& network, int type = 5) {
        EXPECT_TRUE(test_support::write_file(path, network));
        return profinet_bytes_from_network(path, type);
    }
    QTemporaryDir dir;
    // Must stay below dir, because members are initialised in declaration order and this one calls
    // dir. Nothing creates the file until count() writes it.
    const QString path = dir.filePath("M_Bus.xml");
};

// A variable counts when Enable is 1, and its size is picked in order. An active TP_Mod_Regs gives
// 6 bytes if Type is 20 or Var_List_Type is 1, then ForceInteger32 gives 4, and otherwise Dim
// decides. Scale adds 1 on top, so by_position_any_type_is_6 expects 6 + 1 = 7.
struct Count_Case {
    const char* name;
    // Decides whether wireless signal strength counts: the same node expects 4 + 2 = 6 bytes with
    // types 4 and 5, but 4 with type 3.
    int type;
    const char* network;
    // The whole network's total, which is 1 rather than 0 when the network is empty. In
    // nodes_and_variables_add_up the first node gives 1 + 4 + 2 and its variables 5 + 6 + 0, the
    // disabled node gives 0 and the last one 3, which makes 21.
    std::int64_t bytes;
};

// GoogleTest finds this overload through the argument's namespace and shows the case name in
// failures, instead of a dump of the struct's raw bytes.
void PrintTo(const Count_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Count_Case count_cases[] = {
    {"empty_network_counts_one",        5, NETWORK(""),                                          1},
    {"node_state_and_identification",   5, NETWORK(NODE("Node_State=\"1\" " IDENT, "")),         5},
    {"node_state_as_hex",               5, NETWORK(NODE("Node_State=\"0x01\" " IDENT, "")),       5},
    {"node_state_other_than_one",       5, NETWORK(NODE("Node_State=\"2\" " IDENT, "")),         4},
    {"node_with_disabled_variable",     5, NETWORK(NODE("Node_State=\"1\"",
                                                       VAR("Enable=\"0\" Type=\"0\" Dim=\"3\""))), 1},
    {"disabled_node_counts_nothing",    5, NETWORK(NODE("Enable_Node=\"0\" Node_State=\"1\" " IDENT,
                                                       VAR("Enable=\"1\" Type=\"0\" Dim=\"3\""))
                                               NODE(IDENT, "")),                                  4},
    {"only_a_plain_0_disables_a_node",  5, NETWORK(NODE("Enable_Node=\"00\" " IDENT, "")),       4},
    {"variable_enable_missing_is_off",  5, NETWORK(NODE(IDENT, VAR("Type=\"0\" Dim=\"3\""))),   4},
    {"variable_enable_must_be_1",       5, NETWORK(NODE(IDENT, VAR("Enable=\"yes\" Type=\"0\" Dim=\"3\""))), 4},
    {"dim_0_is_1_byte",                 5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"0\""))),  5},
    {"dim_1_is_2_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"1\""))),  6},
    {"dim_2_is_4_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"2\""))),  8},
    {"dim_3_is_8_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"3\""))), 12},
    {"dim_3_as_hex",                    5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"0x3\""))), 12},
    {"dim_4_is_3_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"4\""))),  7},
    {"dim_5_is_6_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"5\""))), 10},
    {"dim_6_is_4_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"6\""))),  8},
    {"dim_7_is_its_length",             5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"7\" Length=\"9\""))), 13},
    {"dim_7_length_in_hex",             5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"7\" Length=\"0x10\""))), 20},
    {"dim_7_without_length_is_0",       5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"7\""))),  4},
    {"dim_7_negative_length_is_0",      5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"7\" Length=\"-5\""))), 4},
    {"dim_8_is_2_bytes",                5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"8\""))),  6},
    {"dim_negative_is_2_bytes",         5, NETWORK(NODE(IDENT, VAR("Enable=\"1\" Type=\"0\" Dim=\"-1\""))), 6},
    {"scale_adds_1",                    5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"1\" Scale=\"1\""))), 3},
    {"scale_must_be_1",                 5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"1\" Scale=\"true\""))), 2},
    {"disabled_variable_has_no_scale",  5, NETWORK(NODE(IDENT, VAR("Enable=\"0\" Type=\"0\" Dim=\"1\" Scale=\"1\""))), 4},
    {"time_point_is_6_bytes",           5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"20\" Dim=\"2\" TP_Mod_Regs=\"1\""))), 6},
    {"time_point_off_counts_its_dim",   5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"20\" Dim=\"2\" TP_Mod_Regs=\"0\""))), 4},
    {"six_bytes_need_type_20_by_type",  5, NETWORK(NODE("Var_List_Type=\"0\"",
                                                       VAR("Enable=\"1\" Type=\"0\" Dim=\"2\" TP_Mod_Regs=\"1\""))), 4},
    {"by_position_any_type_is_6",       5, NETWORK(NODE("Var_List_Type=\"1\"",
                                                       VAR("Enable=\"1\" Type=\"0\" Dim=\"2\" TP_Mod_Regs=\"1\" Scale=\"1\""))), 7},
    {"integer32_is_4_bytes",            5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"3\" ForceInteger32=\"1\""))), 4},
    {"integer32_on_one_byte",           5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"0\" ForceInteger32=\"1\""))), 4},
    {"time_point_wins_over_integer32",  5, NETWORK(NODE("", VAR("Enable=\"1\" Type=\"20\" Dim=\"0\" TP_Mod_Regs=\"1\" ForceInteger32=\"1\""))), 6},
    {"wireless_signal_strength",        5, NETWORK(NODE(IDENT "MBus_Type=\"0\" wMBus_RSSI=\"1\"", "")), 6},
    {"wireless_signal_strength_type_4", 4, NETWORK(NODE(IDENT "MBus_Type=\"0\" wMBus_RSSI=\"1\"", "")), 6},
    {"signal_strength_off",             5, NETWORK(NODE(IDENT "MBus_Type=\"0\" wMBus_RSSI=\"0\"", "")), 4},
    {"wired_node_has_no_strength",      5, NETWORK(NODE(IDENT "MBus_Type=\"1\" wMBus_RSSI=\"1\"", "")), 4},
    {"missing_bus_type_is_wired",       5, NETWORK(NODE(IDENT "wMBus_RSSI=\"1\"", "")),               4},
    {"no_wireless_nodes_in_type_3",     3, NETWORK(NODE(IDENT "MBus_Type=\"0\" wMBus_RSSI=\"1\"", "")), 4},
    {"element_names_are_not_checked",   5, "<Root><Meter Descrizione=\"m\" Ident_Num=\"1\"><Value Desc=\"v\" "
                                           "Fun_Field=\"0\" Enable=\"1\" Type=\"0\" Dim=\"1\"/></Meter></Root>", 6},
    {"nodes_and_variables_add_up",      5, NETWORK(NODE("Node_State=\"1\" " IDENT "MBus_Type=\"0\" wMBus_RSSI=\"1\"",
                                                       VAR("Enable=\"1\" Type=\"0\" Dim=\"2\" Scale=\"1\"")
                                                       VAR("Enable=\"1\" Type=\"20\" Dim=\"3\" TP_Mod_Regs=\"1\"")
                                                       VAR("Enable=\"0\" Type=\"0\" Dim=\"3\""))
                                               NODE("Enable_Node=\"0\" Node_State=\"1\"", "")
                                               NODE("Enable_Node=\"1\"",
                                                       VAR("Enable=\"1\" Type=\"0\" Dim=\"4\""))), 21},
};
// clang-format on

class Network_Count_Cases : public Network_Count,
                            public ::testing::WithParamInterface<Count_Case> {};

TEST_P(Network_Count_Cases, CountsTheBytesOfTheEnabledNetwork) {
    const Count_Case& c = GetParam();
    const project::Network_Byte_Count result = count(c.network, c.type);
    // Stops here on an error, since the total would say nothing. The streamed text is evaluated
    // only on failure, so the empty optional is not dereferenced when the check passes.
    ASSERT_FALSE(result.error.has_value()) << result.error->english_text().toStdString();
    EXPECT_EQ(result.bytes, c.bytes);
}

// No name generator is given, so tests are numbered by table position, and a row inserted in the
// middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Network_Count, Network_Count_Cases, ::testing::ValuesIn(count_cases));

// Calls the function directly instead of through count(), which would create the file. The
// expected 1 matches the empty network in the table.
TEST_F(Network_Count, AMissingFileIsAnEmptyNetwork) {
    const project::Network_Byte_Count result = profinet_bytes_from_network(path, 5);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.bytes, 1);
}

// Disabled parts must be well formed too: a disabled variable without Dim counts nothing but is
// still reported. The value 257 is rejected rather than cut to one byte, where it would turn into
// 1, the state that adds a byte.
struct Error_Case {
    const char* name;
    const char* network;
    // Positions start at 1, and a variable is numbered within its node, as in "Variabile 2 of Nodo
    // 1".
    const char* element;
    const char* attribute;
    const char* message;
};

void PrintTo(const Error_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Error_Case error_cases[] = {
    {"node_without_description",
     NETWORK(NODE("", "") "<Nodo Ident_Num=\"1\"/>"),
     "Nodo 2", "Descrizione", "the attribute is missing"},
    {"variable_without_description",
     NETWORK(NODE("", "<Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\"/>")),
     "Variabile 1 of Nodo 1", "Desc", "the attribute is missing"},
    {"variable_without_type",
     NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"1\"") VAR("Enable=\"1\" Dim=\"1\""))),
     "Variabile 2 of Nodo 1", "Type", "the attribute is missing"},
    {"type_that_is_no_number",
     NETWORK(NODE("", VAR("Enable=\"1\" Type=\"twenty\" Dim=\"1\""))),
     "Variabile 1 of Nodo 1", "Type", "\"twenty\" is not a number"},
    {"variable_without_function",
     NETWORK(NODE("", "<Variabile Desc=\"v\" Enable=\"1\" Type=\"0\" Dim=\"1\"/>")),
     "Variabile 1 of Nodo 1", "Fun_Field", "the attribute is missing"},
    {"dim_that_is_no_number",
     NETWORK(NODE("", VAR("Enable=\"1\" Type=\"0\" Dim=\"2x\""))),
     "Variabile 1 of Nodo 1", "Dim", "\"2x\" is not a number"},
    {"node_state_outside_one_byte",
     NETWORK(NODE("Node_State=\"257\" " IDENT, "")),
     "Nodo 1", "Node_State", "\"257\" is outside 0 to 255"},
    {"disabled_parts_are_read_too",
     NETWORK(NODE("", "") NODE("Enable_Node=\"0\"", VAR("Enable=\"0\" Type=\"0\""))),
     "Variabile 1 of Nodo 2", "Dim", "the attribute is missing"},
};
// clang-format on

class Network_Count_Errors : public Network_Count,
                             public ::testing::WithParamInterface<Error_Case> {};

TEST_P(Network_Count_Errors, NameTheFileTheElementAndTheAttribute) {
    const Error_Case& c = GetParam();
    const project::Network_Byte_Count result = count(c.network);
    // Has to be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->file, path);
    EXPECT_EQ(result.error->element.english(), QString::fromUtf8(c.element));
    EXPECT_EQ(result.error->attribute, QString::fromUtf8(c.attribute));
    // Compares the English text, which quotes the attribute as written in the file, so changing
    // the wording means changing the table.
    EXPECT_EQ(result.error->message.english(), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Network_Count, Network_Count_Errors, ::testing::ValuesIn(error_cases));

TEST_F(Network_Count, AFileThatIsNotXmlSaysWhere) {
    const project::Network_Byte_Count result =
        count("<M-Bus_Network>\n<Nodo Descrizione=\"n\">\n<Variabile Desc=\"v\"\n");
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->file, path);
    EXPECT_GE(result.error->line, 3);
    EXPECT_FALSE(result.error->message.english().isEmpty());
}

} // namespace
