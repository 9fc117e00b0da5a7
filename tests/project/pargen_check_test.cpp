/*
 * Tests the check that Controllo_Dati runs over the text fields of a converter, for types 1 to 6.
 * It gives back nothing or the first failure: a text number, the element at fault and, where the
 * number is 0, a message of its own. Three tables drive parameterised suites for field limits,
 * single situations and characters XML cannot hold; plain tests cover the defaults, the station
 * name, the message and unknown types. Cases start from default values, which pass, and change a
 * few fields, so a failure comes from that change. Cases with two faults pin the order of the
 * steps.
 */
#include "pargen_printers.h"
#include "project/pargen_check.h"
#include "support/english_words.h"
#include "support/xml_chars.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using project::Controllo_Dati;
using project::ParGen_Check_Failure;
using project::ParGen_Values;
using E = project::ParGen_Element;
using V = ParGen_Values;
using test_support::shown;
using test_support::words;
using Setup = std::function<void(V&)>;

// A row without a precondition still needs a callable here: the tests call the setup
// unconditionally, and calling an empty std::function throws std::bad_function_call.
const Setup nothing = [](V&) {};
// Switches on the steps of Eth_GAT1 to Eth_GAT4 in types 2, 3, 4 and 6. With the box off even
// "999" passes in Eth_GAT1, so the outer ends of the gateway rows could not fail.
const Setup ethernet_gateway = [](V& v) { v.Eth_EN_GAT = true; };
// PROFINET has a gateway box of its own: with Eth_EN_GAT ticked instead, type 5 still leaves an
// empty PROFINET_GAT2 alone, as the row other_gateway_box shows.
const Setup profinet_gateway = [](V& v) { v.PROFINET_EN_GAT = true; };
// Needed for types 4 and 5 only, where the two Meter fields are checked when this is set. Types 1,
// 2, 3 and 6 check them without it, which is why each field has two rows in the range table.
const Setup mbus_on_wire = [](V& v) { v.Sel_Dev_MBus_Present = 1; };
// Makes type 6 check CAN_DELAY; without it the field may hold "x" or nothing at all and still
// pass.
const Setup network_start = [](V& v) { v.CAN_NET_OPE = true; };
// Makes type 6 check CANopen_Sync_Time, which otherwise passes with any text that XML can carry.
const Setup sync_enabled = [](V& v) { v.CANopen_Enable_Sync = true; };
// Called inside rows of the case table, not given as a setup, because those rows also write the
// count. It changes the failure above the limit: "1440" gives text 1428 when typed, but number 0
// and a message naming 1440 bytes when counted.
const Setup automatic_count = [](V& v) { v.PROFINET_AUTO_CALC_BYTE = true; };

// The other tests lean on this one: they start from the same default values, so if a default
// stopped passing, their failures would no longer point at the field they change.
TEST(ParGen_Check, DefaultsOfEveryTypePass) {
    // The six types accepted by the check; 0 and 7, the neighbours of this range, throw and are
    // tested at the end. EXPECT rather than ASSERT lets the loop go on and report each type that
    // fails.
    for (int type = 1; type <= 6; ++type)
        EXPECT_EQ(Controllo_Dati(V(), type), std::nullopt) << "type " << type;
}

// One step: its field, the texts just inside and just outside both ends, its text.
struct Range_Case {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    // The types that share this field, these limits and this text number. A field whose text
    // differs by type takes a second row: Eth_IP1 fails with 452 in types 2 and 4, but with 490 in
    // types 3 and 6.
    std::vector<int> types;
    // A pointer to member, so that one test body can write whichever field the row names. The
    // fields hold text, not numbers, since the check also has to judge what is no number.
    QString V::*field;
    // The element the failure must name. It has to belong to the same field as the pointer above;
    // nothing ties the two together but the row itself.
    E element;
    // The four texts sit on both sides of each limit, so a limit that is off by one shows. For
    // canopen_id, "0" is refused, "1" and "127" pass and "128" is refused; most rows start at 0
    // and therefore use "-1" here.
    const char* below;
    const char* low;
    const char* high;
    const char* above;
    // The number expected beyond either end. The numbers do not run on without a gap: the Ethernet
    // gateway steps have 498 and 499, then 1400 and 1401, so a new row must take its number from
    // the check and not by counting on.
    int text_number;
    // Runs once for each type on fresh values, before the field is written, so it must not depend
    // on the text under test.
    Setup setup; // what makes the step run
};

// GoogleTest finds this through the namespace of Range_Case and uses it to print the parameter.
// Without it a struct that has no stream operator is printed as raw bytes, which says nothing
// about the row that failed.
void PrintTo(const Range_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Range_Case range_cases[] = {
    {"devicenet_id",          {1},             &V::DN_ID,               E::DN_ID,               "-1", "0", "63",    "64",    450,  nothing},
    {"devicenet_bytes",       {1},             &V::DN_NB_IN,            E::DN_NB_IN,            "-1", "0", "455",   "456",   451,  nothing},
    {"ethernet_ip_ip1",       {2, 4},          &V::Eth_IP1,             E::Eth_IP1,             "-1", "0", "255",   "256",   452,  nothing},
    {"ethernet_ip_ip2",       {2, 4},          &V::Eth_IP2,             E::Eth_IP2,             "-1", "0", "255",   "256",   453,  nothing},
    {"ethernet_ip_ip3",       {2, 4},          &V::Eth_IP3,             E::Eth_IP3,             "-1", "0", "255",   "256",   454,  nothing},
    {"ethernet_ip_ip4",       {2, 4},          &V::Eth_IP4,             E::Eth_IP4,             "-1", "0", "255",   "256",   455,  nothing},
    {"ethernet_ip1",          {3, 6},          &V::Eth_IP1,             E::Eth_IP1,             "-1", "0", "255",   "256",   490,  nothing},
    {"ethernet_ip2",          {3, 6},          &V::Eth_IP2,             E::Eth_IP2,             "-1", "0", "255",   "256",   491,  nothing},
    {"ethernet_ip3",          {3, 6},          &V::Eth_IP3,             E::Eth_IP3,             "-1", "0", "255",   "256",   492,  nothing},
    {"ethernet_ip4",          {3, 6},          &V::Eth_IP4,             E::Eth_IP4,             "-1", "0", "255",   "256",   493,  nothing},
    {"ethernet_ip_sm1",       {2, 4},          &V::Eth_SM1,             E::Eth_SM1,             "-1", "0", "255",   "256",   456,  nothing},
    {"ethernet_ip_sm2",       {2, 4},          &V::Eth_SM2,             E::Eth_SM2,             "-1", "0", "255",   "256",   457,  nothing},
    {"ethernet_ip_sm3",       {2, 4},          &V::Eth_SM3,             E::Eth_SM3,             "-1", "0", "255",   "256",   458,  nothing},
    {"ethernet_ip_sm4",       {2, 4},          &V::Eth_SM4,             E::Eth_SM4,             "-1", "0", "255",   "256",   459,  nothing},
    {"ethernet_sm1",          {3, 6},          &V::Eth_SM1,             E::Eth_SM1,             "-1", "0", "255",   "256",   494,  nothing},
    {"ethernet_sm2",          {3, 6},          &V::Eth_SM2,             E::Eth_SM2,             "-1", "0", "255",   "256",   495,  nothing},
    {"ethernet_sm3",          {3, 6},          &V::Eth_SM3,             E::Eth_SM3,             "-1", "0", "255",   "256",   496,  nothing},
    {"ethernet_sm4",          {3, 6},          &V::Eth_SM4,             E::Eth_SM4,             "-1", "0", "255",   "256",   497,  nothing},
    {"ethernet_ip_gat1",      {2, 4},          &V::Eth_GAT1,            E::Eth_GAT1,            "-1", "0", "255",   "256",   460,  ethernet_gateway},
    {"ethernet_ip_gat2",      {2, 4},          &V::Eth_GAT2,            E::Eth_GAT2,            "-1", "0", "255",   "256",   461,  ethernet_gateway},
    {"ethernet_ip_gat3",      {2, 4},          &V::Eth_GAT3,            E::Eth_GAT3,            "-1", "0", "255",   "256",   462,  ethernet_gateway},
    {"ethernet_ip_gat4",      {2, 4},          &V::Eth_GAT4,            E::Eth_GAT4,            "-1", "0", "255",   "256",   463,  ethernet_gateway},
    {"ethernet_gat1",         {3, 6},          &V::Eth_GAT1,            E::Eth_GAT1,            "-1", "0", "255",   "256",   498,  ethernet_gateway},
    {"ethernet_gat2",         {3, 6},          &V::Eth_GAT2,            E::Eth_GAT2,            "-1", "0", "255",   "256",   499,  ethernet_gateway},
    {"ethernet_gat3",         {3, 6},          &V::Eth_GAT3,            E::Eth_GAT3,            "-1", "0", "255",   "256",   1400, ethernet_gateway},
    {"ethernet_gat4",         {3, 6},          &V::Eth_GAT4,            E::Eth_GAT4,            "-1", "0", "255",   "256",   1401, ethernet_gateway},
    {"ethernet_ip_bytes",     {2, 4},          &V::Eth_NumByte_OUT,     E::Eth_NumByte_OUT,     "-1", "0", "496",   "497",   464,  nothing},
    {"mbus_delay",            {1, 2, 3, 6},    &V::Meter_Req_Delay,     E::Meter_Req_Delay,     "-1", "0", "65535", "65536", 465,  nothing},
    {"mbus_delay_on_wire",    {4, 5},          &V::Meter_Req_Delay,     E::Meter_Req_Delay,     "-1", "0", "65535", "65536", 465,  mbus_on_wire},
    {"mbus_node_state",       {1, 2, 3, 6},    &V::Meter_NS_Error_Code, E::Meter_NS_Error_Code, "-1", "0", "255",   "256",   466,  nothing},
    {"mbus_node_state_wire",  {4, 5},          &V::Meter_NS_Error_Code, E::Meter_NS_Error_Code, "-1", "0", "255",   "256",   466,  mbus_on_wire},
    {"profinet_ip1",          {5},             &V::PROFINET_IP1,        E::PROFINET_IP1,        "-1", "0", "255",   "256",   1416, nothing},
    {"profinet_ip2",          {5},             &V::PROFINET_IP2,        E::PROFINET_IP2,        "-1", "0", "255",   "256",   1417, nothing},
    {"profinet_ip3",          {5},             &V::PROFINET_IP3,        E::PROFINET_IP3,        "-1", "0", "255",   "256",   1418, nothing},
    {"profinet_ip4",          {5},             &V::PROFINET_IP4,        E::PROFINET_IP4,        "-1", "0", "255",   "256",   1419, nothing},
    {"profinet_sm1",          {5},             &V::PROFINET_SM1,        E::PROFINET_SM1,        "-1", "0", "255",   "256",   1420, nothing},
    {"profinet_sm2",          {5},             &V::PROFINET_SM2,        E::PROFINET_SM2,        "-1", "0", "255",   "256",   1421, nothing},
    {"profinet_sm3",          {5},             &V::PROFINET_SM3,        E::PROFINET_SM3,        "-1", "0", "255",   "256",   1422, nothing},
    {"profinet_sm4",          {5},             &V::PROFINET_SM4,        E::PROFINET_SM4,        "-1", "0", "255",   "256",   1423, nothing},
    {"profinet_gat1",         {5},             &V::PROFINET_GAT1,       E::PROFINET_GAT1,       "-1", "0", "255",   "256",   1424, profinet_gateway},
    {"profinet_gat2",         {5},             &V::PROFINET_GAT2,       E::PROFINET_GAT2,       "-1", "0", "255",   "256",   1425, profinet_gateway},
    {"profinet_gat3",         {5},             &V::PROFINET_GAT3,       E::PROFINET_GAT3,       "-1", "0", "255",   "256",   1426, profinet_gateway},
    {"profinet_gat4",         {5},             &V::PROFINET_GAT4,       E::PROFINET_GAT4,       "-1", "0", "255",   "256",   1427, profinet_gateway},
    {"profinet_bytes",        {5},             &V::PROFINET_NB_OUT,     E::PROFINET_NB_OUT,     "0",  "1", "1439",  "1440",  1428, nothing},
    {"canopen_id",            {6},             &V::CAN_ID_DEV,          E::CAN_ID_DEV,          "0",  "1", "127",   "128",   1444, nothing},
    {"canopen_start_delay",   {6},             &V::CAN_DELAY,           E::CAN_DELAY,           "-1", "0", "255",   "256",   1445, network_start},
    {"canopen_sdo_timeout",   {6},             &V::CAN_SDO_TIMEOUT,     E::CAN_SDO_TIMEOUT,     "0",  "1", "100000000", "100000001", 1446, nothing},
    {"canopen_sync_time",     {6},             &V::CANopen_Sync_Time,   E::CANopen_Sync_Time,   "-1", "0", "4000000", "4000001", 1447, sync_enabled},
};
// clang-format on

class ParGen_Check_Range : public ::testing::TestWithParam<Range_Case> {};

// Tries the four texts of a row in each of its types. For ethernet_ip1 that means "0" and "255"
// pass, while "-1" and "256" give 490 with Eth_IP1, first for type 3 and then for type 6.
TEST_P(ParGen_Check_Range, BothEndsPassAndBeyondThemFailsWithTheStepsText) {
    const Range_Case& c = GetParam();
    // One expected value serves both ends, because a step reports too low and too high with the
    // same text and element.
    const ParGen_Check_Failure failure{c.text_number, c.element};
    for (const int type : c.types) {
        // A row can cover several types within one test, so the trace is what tells which of them
        // failed.
        SCOPED_TRACE("type " + std::to_string(type));
        // Made anew for each type, so that nothing set for one type carries over to the next.
        V values;
        c.setup(values);
        // Takes the values by reference and overwrites only the field of the row, so what the
        // setup switched on stays in force through all four calls.
        const auto check = [&](const char* text) {
            // The member access c.field binds tighter than the .* operator, so this reads the
            // pointer from the row first and then applies it to the values; no brackets are
            // needed.
            values.*c.field = QString::fromLatin1(text);
            return Controllo_Dati(values, type);
        };
        // Both limits are inclusive, so the end values themselves must pass. They also prove that
        // no other step fails with this setup; otherwise the failures expected below could be
        // hidden by an earlier step.
        EXPECT_EQ(check(c.low), std::nullopt);
        EXPECT_EQ(check(c.high), std::nullopt);
        // The low side needs a signed reading where the limit is 0: "-1" must be seen as below the
        // range and not as a huge or wrapped number.
        EXPECT_EQ(check(c.below), failure);
        // For the M-Bus delay this is "65536", one more than 16 bits hold, so a value cut to 16
        // bits would become 0 and pass by mistake.
        EXPECT_EQ(check(c.above), failure);
    }
}

// The names come from the rows in place of running numbers, so adding a row in the middle does not
// rename the tests behind it. GoogleTest stops at registration on a duplicate name or on one with
// a blank or a hyphen.
INSTANTIATE_TEST_SUITE_P(Steps, ParGen_Check_Range, ::testing::ValuesIn(range_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A situation the range table cannot express: odd number forms, two faults at once, switched-off
// fields, fields of another type, or a failure with a message of its own.
struct Check_Case {
    // Used as the test's name under the same rules as in the range table: unique here, and without
    // blanks or hyphens.
    const char* name;
    // One type for each row, since the same values can pass in one type and fail in another: "x"
    // in Eth_IP1 gives 490 in type 3, but passes in type 5, which does not check that field.
    int type;
    // Does the whole preparation on default values, switches as well as texts. The order of its
    // assignments has no bearing on the result; several rows set the later field first to show
    // that the order of the steps decides.
    Setup setup;
    // Empty when the values must pass. A failure with a text number leaves its own words out; one
    // with number 0 carries them, as profibus_id_126 does with the range 0 to 125 written out.
    std::optional<ParGen_Check_Failure> expected;
};

// Prints the row's name in place of the bytes of a struct that holds a std::function and an
// optional.
void PrintTo(const Check_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Check_Case check_cases[] = {
    // Number forms of the platform's parser.
    {"hex_with_0x",              3, [](V& v) { v.Eth_IP1 = "0xFF"; },                std::nullopt},
    {"hex_with_dollar",          3, [](V& v) { v.Eth_IP1 = "$ff"; },                 std::nullopt},
    {"hex_with_x",               3, [](V& v) { v.Eth_IP1 = "xFF"; },                 std::nullopt},
    {"hex_with_X",               3, [](V& v) { v.Eth_IP1 = "XfF"; },                 std::nullopt},
    {"hex_with_0X",              3, [](V& v) { v.Eth_IP1 = "0XFF"; },                std::nullopt},
    {"x_hex_above_range",        3, [](V& v) { v.Eth_IP1 = "x100"; },                ParGen_Check_Failure{490, E::Eth_IP1}},
    {"x_without_digits",         3, [](V& v) { v.Eth_IP1 = "x"; },                   ParGen_Check_Failure{490, E::Eth_IP1}},
    {"leading_blanks",           3, [](V& v) { v.Eth_IP1 = " 7"; },                  std::nullopt},
    {"leading_zero_is_decimal",  1, [](V& v) { v.DN_ID = "063"; },                   std::nullopt},
    {"plus_sign",                1, [](V& v) { v.DN_ID = "+5"; },                    std::nullopt},
    {"hex_above_range",          3, [](V& v) { v.Eth_IP1 = "$100"; },                ParGen_Check_Failure{490, E::Eth_IP1}},
    {"empty_field",              3, [](V& v) { v.Eth_IP2 = ""; },                    ParGen_Check_Failure{491, E::Eth_IP2}},
    {"number_then_letter",       3, [](V& v) { v.Eth_IP3 = "12a"; },                 ParGen_Check_Failure{492, E::Eth_IP3}},
    {"trailing_blank",           3, [](V& v) { v.Eth_IP4 = "12 "; },                 ParGen_Check_Failure{493, E::Eth_IP4}},
    {"word",                     6, [](V& v) { v.CAN_ID_DEV = "one"; },              ParGen_Check_Failure{1444, E::CAN_ID_DEV}},
    {"beyond_32_bits",           6, [](V& v) { v.CAN_SDO_TIMEOUT = "4294967297"; },  ParGen_Check_Failure{1446, E::CAN_SDO_TIMEOUT}},
    // The first failing step wins.
    {"devicenet_id_before_bytes", 1, [](V& v) { v.DN_NB_IN = "456"; v.DN_ID = "64"; }, ParGen_Check_Failure{450, E::DN_ID}},
    {"ip_before_mask",           2, [](V& v) { v.Eth_SM1 = "x"; v.Eth_IP2 = "x"; },  ParGen_Check_Failure{453, E::Eth_IP2}},
    {"octets_in_order",          4, [](V& v) { v.Eth_SM4 = "x"; v.Eth_SM2 = "x"; },  ParGen_Check_Failure{457, E::Eth_SM2}},
    {"gateway_before_id",        6, [](V& v) { v.Eth_EN_GAT = true; v.Eth_GAT4 = "x"; v.CAN_ID_DEV = "0"; },
                                                                                     ParGen_Check_Failure{1401, E::Eth_GAT4}},
    {"mbus_before_profinet",     5, [](V& v) { v.Sel_Dev_MBus_Present = 1; v.PROFINET_IP1 = "x"; v.Meter_Req_Delay = "x"; },
                                                                                     ParGen_Check_Failure{465, E::Meter_Req_Delay}},
    {"bytes_before_mbus",        2, [](V& v) { v.Meter_NS_Error_Code = "x"; v.Eth_NumByte_OUT = "x"; },
                                                                                     ParGen_Check_Failure{464, E::Eth_NumByte_OUT}},
    // A field that is switched off is not checked: whatever it holds that is no number
    // within it, every reader takes its default.
    {"ethernet_ip_gateway_off",  2, [](V& v) { v.Eth_GAT1 = "999"; },                std::nullopt},
    {"ethernet_ip_gateway_blank", 2, [](V& v) { v.Eth_GAT1 = ""; v.Eth_GAT4 = " "; }, std::nullopt},
    {"ethernet_gateway_off",     3, [](V& v) { v.Eth_GAT1 = "abc"; v.Eth_GAT3 = "x"; }, std::nullopt},
    {"ethernet_gateway_blank",   3, [](V& v) { v.Eth_GAT3 = "\t"; },                 std::nullopt},
    // The PROFIBUS model shows the Ethernet group only for the device with an Ethernet port.
    {"ethernet_group_off_blank", 3, [](V& v) { v.Hardware_Type = 0; v.Eth_IP1 = ""; v.Eth_SM4 = " "; v.Eth_EN_GAT = true; v.Eth_GAT2 = ""; },
                                                                                     std::nullopt},
    {"ethernet_group_off_word",  3, [](V& v) { v.Hardware_Type = 1; v.Eth_IP1 = "x"; v.Eth_SM2 = "300"; }, std::nullopt},
    {"ethernet_group_on_blank",  3, [](V& v) { v.Hardware_Type = 2; v.Eth_IP1 = ""; }, ParGen_Check_Failure{490, E::Eth_IP1}},
    {"ethernet_gateway_on",      3, [](V& v) { v.Eth_EN_GAT = true; v.Eth_GAT3 = "x"; },
                                                                                     ParGen_Check_Failure{1400, E::Eth_GAT3}},
    {"canopen_gateway_on",       6, [](V& v) { v.Eth_EN_GAT = true; v.Eth_GAT2 = ""; },
                                                                                     ParGen_Check_Failure{499, E::Eth_GAT2}},
    {"profinet_gateway_off",     5, [](V& v) { v.PROFINET_GAT2 = "x"; },             std::nullopt},
    {"other_gateway_box",        5, [](V& v) { v.Eth_EN_GAT = true; v.PROFINET_GAT2 = ""; },
                                                                                     std::nullopt},
    // The M-Bus fields of the wireless models are switched off without the M-Bus on wire.
    {"type4_no_wire_delay",      4, [](V& v) { v.Meter_Req_Delay = "abc"; },         std::nullopt},
    {"type4_no_wire_blank",      4, [](V& v) { v.Meter_Req_Delay = ""; v.Meter_NS_Error_Code = " "; },
                                                                                     std::nullopt},
    {"type4_no_wire_node_state", 4, [](V& v) { v.Meter_NS_Error_Code = "abc"; },     std::nullopt},
    {"type5_no_wire_blank",      5, [](V& v) { v.Meter_Req_Delay = "\n"; v.Meter_NS_Error_Code = ""; },
                                                                                     std::nullopt},
    {"type5_on_wire_blank",      5, [](V& v) { v.Sel_Dev_MBus_Present = 1; v.Meter_NS_Error_Code = ""; },
                                                                                     ParGen_Check_Failure{466, E::Meter_NS_Error_Code}},
    {"type4_on_wire_delay",      4, [](V& v) { v.Sel_Dev_MBus_Present = 1; v.Meter_Req_Delay = "abc"; },
                                                                                     ParGen_Check_Failure{465, E::Meter_Req_Delay}},
    {"type5_no_wire_delay",      5, [](V& v) { v.Meter_Req_Delay = "abc"; },         std::nullopt},
    {"type5_no_wire_node_state", 5, [](V& v) { v.Meter_NS_Error_Code = "256"; },     std::nullopt},
    // Fields checked only when their box is ticked.
    {"network_start_off",        6, [](V& v) { v.CAN_DELAY = "x"; },                 std::nullopt},
    {"network_start_off_blank",  6, [](V& v) { v.CAN_DELAY = ""; },                  std::nullopt},
    {"network_start_on_blank",   6, [](V& v) { v.CAN_NET_OPE = true; v.CAN_DELAY = ""; }, ParGen_Check_Failure{1445, E::CAN_DELAY}},
    {"sync_off",                 6, [](V& v) { v.CANopen_Sync_Time = "x"; },         std::nullopt},
    // An automatic count above the limit says what the network needs: its field takes no
    // typing. What no count gives (a text left by a count that failed) keeps the range text.
    {"counted_bytes_at_limit",   5, [](V& v) { automatic_count(v); v.PROFINET_NB_OUT = "1439"; },
                                                                                     std::nullopt},
    {"counted_bytes_too_many",   5, [](V& v) { automatic_count(v); v.PROFINET_NB_OUT = "1500"; },
                                                                                     ParGen_Check_Failure{0, E::PROFINET_NB_OUT,
        words("Error PROFINET!! The M-Bus network needs 1500 bytes, more than the 1439 the converter takes")}},
    {"counted_bytes_just_over",  5, [](V& v) { automatic_count(v); v.PROFINET_NB_OUT = "1440"; },
                                                                                     ParGen_Check_Failure{0, E::PROFINET_NB_OUT,
        words("Error PROFINET!! The M-Bus network needs 1440 bytes, more than the 1439 the converter takes")}},
    {"counted_bytes_zero",       5, [](V& v) { automatic_count(v); v.PROFINET_NB_OUT = "0"; },
                                                                                     ParGen_Check_Failure{1428, E::PROFINET_NB_OUT}},
    {"counted_bytes_no_number",  5, [](V& v) { automatic_count(v); v.PROFINET_NB_OUT = "x"; },
                                                                                     ParGen_Check_Failure{1428, E::PROFINET_NB_OUT}},
    {"typed_zero_bytes",         5, [](V& v) { v.PROFINET_NB_OUT = "0"; },           ParGen_Check_Failure{1428, E::PROFINET_NB_OUT}},
    // Never checked.
    // The PROFIBUS fields: a DP station address, and at most 244 data bytes each way.
    {"profibus_output_off_blank", 3, [](V& v) { v.PROFI_NB_OUT = ""; },              std::nullopt},
    {"profibus_ends",            3, [](V& v) { v.PROFI_ID = "125"; v.PROFI_NB_IN = "1"; v.Enable_TX = true; v.PROFI_NB_OUT = "244"; },
                                                                                     std::nullopt},
    {"profibus_in_244",          3, [](V& v) { v.PROFI_ID = "0"; v.PROFI_NB_IN = "244"; v.Enable_TX = true; v.PROFI_NB_OUT = "0"; },
                                                                                     std::nullopt},
    // No input byte leaves the GSD file no module to describe the meters with.
    {"profibus_in_0",            3, [](V& v) { v.PROFI_NB_IN = "0"; },
        ParGen_Check_Failure{0, E::PROFI_NB_IN, words("Error PROFIBUS Slave!! Number Byte IN must be between 1 and 244")}},
    {"profibus_id_empty",        3, [](V& v) { v.PROFI_ID = ""; },
        ParGen_Check_Failure{0, E::PROFI_ID, words("Error PROFIBUS Slave!! ID Device must be between 0 and 125")}},
    {"profibus_id_126",          3, [](V& v) { v.PROFI_ID = "126"; },
        ParGen_Check_Failure{0, E::PROFI_ID, words("Error PROFIBUS Slave!! ID Device must be between 0 and 125")}},
    {"profibus_in_245",          3, [](V& v) { v.PROFI_NB_IN = "245"; },
        ParGen_Check_Failure{0, E::PROFI_NB_IN, words("Error PROFIBUS Slave!! Number Byte IN must be between 1 and 244")}},
    {"profibus_in_minus_1",      3, [](V& v) { v.PROFI_NB_IN = "-1"; },
        ParGen_Check_Failure{0, E::PROFI_NB_IN, words("Error PROFIBUS Slave!! Number Byte IN must be between 1 and 244")}},
    {"profibus_out_on_empty",    3, [](V& v) { v.Enable_TX = true; v.PROFI_NB_OUT = ""; },
        ParGen_Check_Failure{0, E::PROFI_NB_OUT, words("Error PROFIBUS Slave!! Tx N Byte must be between 0 and 244")}},
    {"profibus_out_off_245",     3, [](V& v) { v.PROFI_NB_OUT = "245"; },            std::nullopt},
    {"profibus_after_gateway",   3, [](V& v) { v.Eth_EN_GAT = true; v.Eth_GAT4 = "x"; v.PROFI_ID = "x"; },
                                                                                     ParGen_Check_Failure{1401, E::Eth_GAT4}},
    {"station_name",             5, [](V& v) { v.PROFINET_NAME_STA = ""; },          std::nullopt},
    {"lists_and_boxes",          6, [](V& v) { v.CAN_BAUD = -1; v.Meter_Baud = 42; v.CAN_SET_OPE = true; },
                                                                                     std::nullopt},
    // Fields of other types.
    {"type1_ethernet",           1, [](V& v) { v.Eth_IP1 = "999"; v.Eth_EN_GAT = true; v.Eth_GAT1 = "x"; },
                                                                                     std::nullopt},
    {"type2_canopen",            2, [](V& v) { v.CAN_ID_DEV = "0"; v.PROFINET_IP1 = "x"; v.DN_ID = "x"; },
                                                                                     std::nullopt},
    {"type3_ethernet_ip_bytes",  3, [](V& v) { v.Eth_NumByte_OUT = "x"; },           std::nullopt},
    {"type6_ethernet_ip_bytes",  6, [](V& v) { v.Eth_NumByte_OUT = "x"; v.PROFINET_NB_OUT = "0"; },
                                                                                     std::nullopt},
    {"type5_ethernet",           5, [](V& v) { v.Eth_IP1 = "x"; },                   std::nullopt},
};
// clang-format on

class ParGen_Check_Cases : public ::testing::TestWithParam<Check_Case> {};

// Checks one situation and the exact failure it gives. In devicenet_id_before_bytes both "456" and
// "64" are out of range, yet 450 for DN_ID must come back, not 451. In beyond_32_bits the text is
// 2 to the power of 32 plus 1: cut to 32 bits it would be 1 and pass, so the expected 1446 proves
// that overflow is refused.
TEST_P(ParGen_Check_Cases, GivesTheFirstFailingStep) {
    const Check_Case& c = GetParam();
    // Defaults for everything the row does not mention. For type 3 the Ethernet steps then run as
    // they are; rows that set Hardware_Type to 0 or 1 switch the group off, even with its gateway
    // box ticked.
    V values;
    c.setup(values);
    // The result goes through shown because rows with number 0 are built with words, and the
    // message has to be compared as well. The range test compares directly, as its rows expect a
    // text number alone.
    EXPECT_EQ(shown(Controllo_Dati(values, c.type)), c.expected);
}

// The full name reads ParGen_Check/ParGen_Check_Cases.GivesTheFirstFailingStep/ and then the row's
// name. The filter *ParGen_Check* picks these, the other parameterised suites and the plain tests
// together.
INSTANTIATE_TEST_SUITE_P(ParGen_Check, ParGen_Check_Cases, ::testing::ValuesIn(check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every edit field is written as typed, so each refuses what XML 1.0's Char production
// leaves out: controls other than TAB, LF and CR, a lone surrogate, U+FFFE and U+FFFF.
struct Text_Field_Case {
    // The test's name, unique within this table; the same name may stand in the range table,
    // because the suites differ.
    const char* name;
    // All types that write the field, whatever its switches say. The M-Bus rows list all six types
    // with no setup, while the range table needs the M-Bus on wire for types 4 and 5.
    std::vector<int> types;
    // The field that gets the bad character. PROFINET_NAME_STA and the PROFI fields stand here
    // too, though the range table has no row for them.
    QString V::*field;
    // The element the failure must name, so that the user is led to the field holding a character
    // that may not be visible.
    E element;
    // The beginning of the expected message; the test adds the common ending. Since the wording
    // depends on the type, Eth_IP1 has two rows: EtherNet/IP for types 2 and 4, Ethernet for types
    // 3 and 6.
    const char* field_words; // how the message names the field
};

// Gives a failed row a readable name in the test output, as for the other two kinds of case.
void PrintTo(const Text_Field_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Text_Field_Case text_field_cases[] = {
    {"ethernet_ip_ip1",      {2, 4},             &V::Eth_IP1,             E::Eth_IP1,             "Error EtherNet/IP!! IP Address 1"},
    {"ethernet_ip_ip2",      {2, 4},             &V::Eth_IP2,             E::Eth_IP2,             "Error EtherNet/IP!! IP Address 2"},
    {"ethernet_ip_ip3",      {2, 4},             &V::Eth_IP3,             E::Eth_IP3,             "Error EtherNet/IP!! IP Address 3"},
    {"ethernet_ip_ip4",      {2, 4},             &V::Eth_IP4,             E::Eth_IP4,             "Error EtherNet/IP!! IP Address 4"},
    {"ethernet_ip_sm1",      {2, 4},             &V::Eth_SM1,             E::Eth_SM1,             "Error EtherNet/IP!! SubNet Mask 1"},
    {"ethernet_ip_sm2",      {2, 4},             &V::Eth_SM2,             E::Eth_SM2,             "Error EtherNet/IP!! SubNet Mask 2"},
    {"ethernet_ip_sm3",      {2, 4},             &V::Eth_SM3,             E::Eth_SM3,             "Error EtherNet/IP!! SubNet Mask 3"},
    {"ethernet_ip_sm4",      {2, 4},             &V::Eth_SM4,             E::Eth_SM4,             "Error EtherNet/IP!! SubNet Mask 4"},
    {"ethernet_ip_gat1",     {2, 4},             &V::Eth_GAT1,            E::Eth_GAT1,            "Error EtherNet/IP!! Gateway IP 1"},
    {"ethernet_ip_gat2",     {2, 4},             &V::Eth_GAT2,            E::Eth_GAT2,            "Error EtherNet/IP!! Gateway IP 2"},
    {"ethernet_ip_gat3",     {2, 4},             &V::Eth_GAT3,            E::Eth_GAT3,            "Error EtherNet/IP!! Gateway IP 3"},
    {"ethernet_ip_gat4",     {2, 4},             &V::Eth_GAT4,            E::Eth_GAT4,            "Error EtherNet/IP!! Gateway IP 4"},
    {"ethernet_ip1",         {3, 6},             &V::Eth_IP1,             E::Eth_IP1,             "Error Ethernet!! IP Address 1"},
    {"ethernet_ip2",         {3, 6},             &V::Eth_IP2,             E::Eth_IP2,             "Error Ethernet!! IP Address 2"},
    {"ethernet_ip3",         {3, 6},             &V::Eth_IP3,             E::Eth_IP3,             "Error Ethernet!! IP Address 3"},
    {"ethernet_ip4",         {3, 6},             &V::Eth_IP4,             E::Eth_IP4,             "Error Ethernet!! IP Address 4"},
    {"ethernet_sm1",         {3, 6},             &V::Eth_SM1,             E::Eth_SM1,             "Error Ethernet!! SubNet Mask 1"},
    {"ethernet_sm2",         {3, 6},             &V::Eth_SM2,             E::Eth_SM2,             "Error Ethernet!! SubNet Mask 2"},
    {"ethernet_sm3",         {3, 6},             &V::Eth_SM3,             E::Eth_SM3,             "Error Ethernet!! SubNet Mask 3"},
    {"ethernet_sm4",         {3, 6},             &V::Eth_SM4,             E::Eth_SM4,             "Error Ethernet!! SubNet Mask 4"},
    {"ethernet_gat1",        {3, 6},             &V::Eth_GAT1,            E::Eth_GAT1,            "Error Ethernet!! Gateway IP 1"},
    {"ethernet_gat2",        {3, 6},             &V::Eth_GAT2,            E::Eth_GAT2,            "Error Ethernet!! Gateway IP 2"},
    {"ethernet_gat3",        {3, 6},             &V::Eth_GAT3,            E::Eth_GAT3,            "Error Ethernet!! Gateway IP 3"},
    {"ethernet_gat4",        {3, 6},             &V::Eth_GAT4,            E::Eth_GAT4,            "Error Ethernet!! Gateway IP 4"},
    {"ethernet_ip_bytes",    {2, 4},             &V::Eth_NumByte_OUT,     E::Eth_NumByte_OUT,     "Error EtherNet/IP!! Number Byte Out"},
    {"mbus_delay",           {1, 2, 3, 4, 5, 6}, &V::Meter_Req_Delay,     E::Meter_Req_Delay,     "Error M-Bus!! Cyclic Delay"},
    {"mbus_node_state",      {1, 2, 3, 4, 5, 6}, &V::Meter_NS_Error_Code, E::Meter_NS_Error_Code, "Error M-Bus!! Node State value"},
    {"devicenet_id",         {1},                &V::DN_ID,               E::DN_ID,               "Error DeviceNet Slave!! ID Device"},
    {"devicenet_bytes",      {1},                &V::DN_NB_IN,            E::DN_NB_IN,            "Error DeviceNet Slave!! Number Byte Out"},
    {"profibus_id",          {3},                &V::PROFI_ID,            E::PROFI_ID,            "Error PROFIBUS Slave!! ID Device"},
    {"profibus_bytes_in",    {3},                &V::PROFI_NB_IN,         E::PROFI_NB_IN,         "Error PROFIBUS Slave!! Number Byte IN"},
    {"profibus_bytes_out",   {3},                &V::PROFI_NB_OUT,        E::PROFI_NB_OUT,        "Error PROFIBUS Slave!! Tx N Byte"},
    {"profinet_ip1",         {5},                &V::PROFINET_IP1,        E::PROFINET_IP1,        "Error PROFINET!! IP Address 1"},
    {"profinet_ip2",         {5},                &V::PROFINET_IP2,        E::PROFINET_IP2,        "Error PROFINET!! IP Address 2"},
    {"profinet_ip3",         {5},                &V::PROFINET_IP3,        E::PROFINET_IP3,        "Error PROFINET!! IP Address 3"},
    {"profinet_ip4",         {5},                &V::PROFINET_IP4,        E::PROFINET_IP4,        "Error PROFINET!! IP Address 4"},
    {"profinet_sm1",         {5},                &V::PROFINET_SM1,        E::PROFINET_SM1,        "Error PROFINET!! SubNet Mask 1"},
    {"profinet_sm2",         {5},                &V::PROFINET_SM2,        E::PROFINET_SM2,        "Error PROFINET!! SubNet Mask 2"},
    {"profinet_sm3",         {5},                &V::PROFINET_SM3,        E::PROFINET_SM3,        "Error PROFINET!! SubNet Mask 3"},
    {"profinet_sm4",         {5},                &V::PROFINET_SM4,        E::PROFINET_SM4,        "Error PROFINET!! SubNet Mask 4"},
    {"profinet_gat1",        {5},                &V::PROFINET_GAT1,       E::PROFINET_GAT1,       "Error PROFINET!! Gateway 1"},
    {"profinet_gat2",        {5},                &V::PROFINET_GAT2,       E::PROFINET_GAT2,       "Error PROFINET!! Gateway 2"},
    {"profinet_gat3",        {5},                &V::PROFINET_GAT3,       E::PROFINET_GAT3,       "Error PROFINET!! Gateway 3"},
    {"profinet_gat4",        {5},                &V::PROFINET_GAT4,       E::PROFINET_GAT4,       "Error PROFINET!! Gateway 4"},
    {"profinet_station",     {5},                &V::PROFINET_NAME_STA,   E::PROFINET_NAME_STA,   "Error!! PROFINET Name of Station"},
    {"profinet_bytes",       {5},                &V::PROFINET_NB_OUT,     E::PROFINET_NB_OUT,     "Error PROFINET!! Number Byte Out"},
    {"canopen_id",           {6},                &V::CAN_ID_DEV,          E::CAN_ID_DEV,          "Error CANopen!! ID Device"},
    {"canopen_start_delay",  {6},                &V::CAN_DELAY,           E::CAN_DELAY,           "Error CANopen!! Network Start at Start-up Delay"},
    {"canopen_sdo_timeout",  {6},                &V::CAN_SDO_TIMEOUT,     E::CAN_SDO_TIMEOUT,     "Error CANopen!! SDO Client TimeOut"},
    {"canopen_sync_time",    {6},                &V::CANopen_Sync_Time,   E::CANopen_Sync_Time,   "Error CANopen!! Sync Time"},
};
// clang-format on

class ParGen_Check_Text : public ::testing::TestWithParam<Text_Field_Case> {};

// Runs each type of the row against each character of the shared list. No setup is called, so
// gateways, network start, SYNC and the M-Bus on wire stay as the defaults have them, and the
// refusal must come all the same: a switched-off field escapes the range check but not this one.
TEST_P(ParGen_Check_Text, RefusesEveryCharacterXmlCannotCarryAndNamesTheField) {
    const Text_Field_Case& c = GetParam();
    for (const int type : c.types) {
        // Each entry pairs the character with the name by which the message calls it.
        for (const auto& [character, name] : test_support::outside_xml_chars()) {
            // The trace shows the name and not the character, which could be invisible or break
            // the output.
            SCOPED_TRACE("type " + std::to_string(type) + " " + name.toStdString());
            // Fresh values for each character, so that exactly one field is bad and the element in
            // the failure is beyond doubt.
            V values;
            // A number with the character behind it: a gateway or an unchecked field
            // would otherwise be written with it.
            values.*c.field = QStringLiteral("1") + character;
            const auto failure = Controllo_Dati(values, type);
            // ASSERT and not EXPECT, because the lines below read through the optional, which is
            // undefined when it is empty. It leaves the test at once, so the remaining characters
            // and types of this row are not tried.
            ASSERT_TRUE(failure.has_value());
            // Number 0 says that the message is in own_text. A range text such as 490 here would
            // mean that the range step had answered first.
            EXPECT_EQ(failure->text_number, 0);
            // The message and the element are set apart from each other, so both are checked.
            EXPECT_EQ(failure->element, c.element);
            // The whole message is compared, not just its start: the words for the field from the
            // row, then the ending that names the character.
            EXPECT_EQ(failure->own_text.english(),
                      QString::fromLatin1(c.field_words) + test_support::cannot_carry(name));
        }
    }
}

// Adds a suite of one test for each field; the types and characters are loops inside it, told
// apart by the trace.
INSTANTIATE_TEST_SUITE_P(Fields, ParGen_Check_Text, ::testing::ValuesIn(text_field_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the test above: the characters at the very edges of what is allowed must not
// be refused. U+D7FF and U+E000 enclose the surrogates, U+FFFD is the last before the two refused
// code points, and U+10000 and U+10FFFF each take two UTF-16 units, so a check that looks at
// single units would wrongly refuse them.
TEST(ParGen_Check, CharactersOfTheProductionPassInAFieldTheRangeCheckLeavesAlone) {
    // TAB, LF, CR, the edges of both planes and a surrogate pair (U+10000).
    const QString allowed = QString::fromUtf16(u"a\tb\nc\rd\uD7FF\uE000\uFFFD\U00010000\U0010FFFF");
    // The defaults leave SYNC off, which this test needs: with it on, the text would fail as no
    // number and say nothing about its characters.
    V values;
    values.CANopen_Sync_Time = allowed; // SYNC is off, and the compile does not read it
    // Type 6 is the one that has this field. In a type without it the field would not be looked
    // at, and the test would pass without proving anything.
    EXPECT_EQ(Controllo_Dati(values, 6), std::nullopt);
}

// Pins two rules: the characters of all the type's fields are looked at before the first range,
// and fields of other types are left out of it.
TEST(ParGen_Check, CharactersComeBeforeRangesAndOnlyInTheTypesFields) {
    V values;
    values.DN_ID = "64"; // out of range, and checked first among the ranges
    // U+0007 is a control character that XML cannot hold. It sits in a field whose range step
    // comes after that of DN_ID, so only a separate earlier pass over the characters can report it
    // first.
    values.Meter_NS_Error_Code = QStringLiteral("0\u0007");
    // Two faults in type 1. Checking field by field, characters and range together, would give 450
    // for DN_ID.
    const auto failure = Controllo_Dati(values, 1);
    // Stops here when nothing was found, since the next line reads through the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->element, E::Meter_NS_Error_Code);
    // Fields of other types are not written, so they are not looked at.
    V other;
    // A field of type 5, and below it one of type 6; in their own types both would be refused.
    other.PROFINET_NAME_STA = QStringLiteral("\u0001");
    other.CAN_DELAY = QStringLiteral("\u0001");
    // Type 1 must pass although both fields hold U+0001. Refusing them would block the user over a
    // field that this model does not have.
    EXPECT_EQ(Controllo_Dati(other, 1), std::nullopt);
}

// The name of station: a DNS name of lower-case labels, as the converter's PROFINET name and
// the GSDML file's DNS_CompatibleName need it. Each refused name with words of its fault.
struct Station_Case {
    // A QString rather than a plain literal, because some rows are built by repetition or from
    // UTF-8 bytes.
    QString name;
    // Only the beginning of the message, up to the words that tell this fault from the others.
    const char* fault; // nullptr: the name passes
};

// Builds names of an exact length for the limit of 15: 15 letters pass, 16 are refused. The
// character goes through Latin-1, so it stands for one UTF-16 unit and the length equals the
// count.
QString repeated(char c, int count) {
    return QString(count, QLatin1Char(c));
}

TEST(ParGen_Check, StationNameKeepsTheNameOfStationRule) {
    // clang-format off
    const Station_Case cases[] = {
        {"",                                  nullptr}, // no name: the controller gives one
        {"devicename1",                       nullptr},
        {"plant-gw1",                         nullptr},
        {"a",                                 nullptr},
        {"7",                                 nullptr},
        {"hall3.line-1.gw",                   nullptr},
        {"a--b",                              nullptr},
        {repeated('a', 15),                   nullptr}, // as many as the converter holds
        {"plant-1.hall-02",                   nullptr},
        {"1.2.3",                             nullptr},
        {"1.2.3.4.5",                         nullptr},
        {"1.2.3.4a",                          nullptr},
        {"1234.2.3.4",                        nullptr},
        {"port-12",                           nullptr},
        {"port-1234",                         nullptr},
        {"xport-123",                         nullptr},
        {"gw.port-123",                       nullptr},
        {"mbus_gw1",                          "holds \"_\""},
        {"gateway 1",                         "holds a blank"},
        {" gw",                               "holds a blank"},
        {" ",                                 "holds a blank"}, // not the empty name
        {"gw\t1",                             "holds U+0009"},
        {"caf\u00e9",                         "holds \"\u00e9\""},
        {"stra\u00dfe",                       "holds \"\u00df\""},
        {"Plant",                             "holds the upper-case letter \"P\""},
        {"gw1.",                              "has an empty label"},
        {".gw1",                              "has an empty label"},
        {"a..b",                              "has an empty label"},
        {".",                                 "has an empty label"},
        {"-gw",                               "has the label \"-gw\", which begins or ends with a hyphen"},
        {"gw-",                               "has the label \"gw-\", which begins or ends with a hyphen"},
        {"a.-b.c",                            "has the label \"-b\", which begins or ends with a hyphen"},
        {repeated('a', 16),                   "has 16 characters"},
        {"plant-1.hall-023",                  "has 16 characters"},
        {"plant-one.hall-two.x",              "has 20 characters"},
        {repeated('a', 64),                   "has 64 characters"},
        // Characters are counted, not UTF-16 units: eight U+1F600 are eight characters.
        {QString::fromUtf8(QByteArray(8 * 4, 'x').replace("xxxx", "\xF0\x9F\x98\x80")),
                                              "holds \"\xF0\x9F\x98\x80\""},
        {QString::fromUtf8(QByteArray(16 * 4, 'x').replace("xxxx", "\xF0\x9F\x98\x80")),
                                              "has 16 characters"},
        {QString::fromUtf8("abcdefghijklmn\xF0\x9F\x98\x80"), "holds \"\xF0\x9F\x98\x80\""},
        {"192.168.0.1",                       "reads as an IP address"},
        {"999.0.0.0",                         "reads as an IP address"},
        {"port-123",                          "begins with \"port-123\", which names a port"},
        {"port-123-45678",                    "begins with \"port-123-45678\", which names a port"},
        {"port-001.plant",                    "begins with \"port-001\", which names a port"},
    };
    // clang-format on
    for (const Station_Case& c : cases) {
        // The rows share one test and have no names of their own, so the trace gives the station
        // name that failed.
        SCOPED_TRACE(c.name.toStdString());
        // Calls the rule on its own, so the message starts with the fault. Through Controllo_Dati
        // the label of the field and the quoted name come first, as the next test shows.
        const std::optional<platform::Message> fault = project::station_name_fault(c.name);
        // A null pointer marks a name that must pass; the row ends here, since there is no message
        // to compare.
        if (!c.fault) {
            EXPECT_EQ(fault, std::nullopt);
            continue;
        }
        // Guards the reads below. When it fails it ends the whole test, so the rows after this one
        // are not tried.
        ASSERT_TRUE(fault.has_value());
        // Comparing the start lets a row leave out what may follow the fault. The expected words
        // are decoded as UTF-8 because some hold characters beyond ASCII, such as the emoji.
        EXPECT_TRUE(fault->english().startsWith(QString::fromUtf8(c.fault)))
            << fault->english().toStdString();
    }
}

// Places the name step in the order of type 5 by setting three faults and mending them one by one:
// gateway 256 gives 1427, then the name is reported, then byte count 0 gives 1428.
TEST(ParGen_Check, StationNameIsCheckedBetweenTheGatewayAndTheByteCount) {
    V values;
    // The underscore is a character XML can carry, so this name gets past the first pass over the
    // characters and is refused by the station name rule.
    values.PROFINET_NAME_STA = QStringLiteral("mbus_gw1");
    // The field is named by the label the window shows beside it.
    EXPECT_EQ(
        shown(Controllo_Dati(values, 5)),
        (ParGen_Check_Failure{
            0, E::PROFINET_NAME_STA,
            words("Error!! PROFINET Name of Station \"mbus_gw1\" holds \"_\". A name of station "
                  "has 15 characters at most: one or more labels joined by single dots, each of "
                  "lower-case letters a-z, digits and hyphens, neither beginning nor ending with "
                  "a hyphen; it must not read as an IP address nor begin with a label port-nnn "
                  "or port-nnn-nnnnn.")}));
    // Without this box the gateway value set next would be skipped, and the name would be reported
    // at once.
    values.PROFINET_EN_GAT = true;
    // One above the highest octet, 255, and in the last of the four gateway fields, so the name
    // step is shown to come after the whole gateway and not just after its first octet.
    values.PROFINET_GAT4 = QStringLiteral("256");
    // Below the lowest count, 1. The automatic count is off, so this is judged as a typed number.
    values.PROFINET_NB_OUT = QStringLiteral("0");
    // All three faults are present now, and the gateway wins.
    EXPECT_EQ(Controllo_Dati(values, 5), (ParGen_Check_Failure{1427, E::PROFINET_GAT4}));
    // Mends the gateway alone, so the name and the byte count still compete.
    values.PROFINET_GAT4 = QStringLiteral("1");
    // The element is enough here, as the full message for the same name was compared above.
    EXPECT_EQ(Controllo_Dati(values, 5)->element, E::PROFINET_NAME_STA);
    // A hyphen in place of the underscore makes the name valid: eight characters, one label, the
    // hyphen neither first nor last.
    values.PROFINET_NAME_STA = QStringLiteral("mbus-gw1");
    // With the name mended the last fault comes out, which shows that the byte count is checked
    // after the name.
    EXPECT_EQ(Controllo_Dati(values, 5), (ParGen_Check_Failure{1428, E::PROFINET_NB_OUT}));
    // Only the PROFINET model has a name of station.
    V other;
    // The same name that type 5 refuses, on otherwise default values, so a failure below could
    // only come from the name.
    other.PROFINET_NAME_STA = QStringLiteral("mbus_gw1");
    // Every accepted type but 5.
    for (const int type : {1, 2, 3, 4, 6})
        EXPECT_EQ(Controllo_Dati(other, type), std::nullopt) << type;
}

// Covers both ways to a message: a nonzero number is looked up in the language table, and number 0
// gives the failure's own words.
TEST(ParGen_Check, MessageIsTheTextOrTheOwnWords) {
    shell::Lang_Table lang;
    // Has to come before the lookup: the numbered text is read from this table, and the expected
    // English sentence is its default entry.
    shell::Set_Default_Lang(lang);
    // The element plays no part in the wording asked for here; number 1428 alone selects the
    // sentence.
    EXPECT_EQ(project::check_message(ParGen_Check_Failure{1428, E::PROFINET_NB_OUT}, lang),
              QStringLiteral("Error PROFINET!! Number Byte IN must be between 1 and 1439"));
    // The same element with number 0 gives the own words unchanged, with nothing from the table
    // put before or after them.
    EXPECT_EQ(
        project::check_message(ParGen_Check_Failure{0, E::PROFINET_NB_OUT, words("own")}, lang),
        QStringLiteral("own"));
}

// An unknown type must end in an exception. An empty result would read as a pass, and the values
// would go on unchecked.
TEST(ParGen_Check, ConverterTypeOutsideTheTableIsRefused) {
    // 0 and 7 lie directly beside the accepted range 1 to 6, and -1 covers a negative type. The
    // exception must be std::out_of_range or derive from it; any other kind fails the test too.
    for (const int type : {0, 7, -1, 31, 32})
        EXPECT_THROW(Controllo_Dati(V(), type), std::out_of_range) << type;
}

} // namespace
