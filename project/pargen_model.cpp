/*
 * A constant table gives each ParGen_Element its name in the file, the form of its value, the
 * ParGen_Values member that holds it and its defaults. The table is indexed directly by the
 * enumerator, so compile-time checks refuse to build when rows and enumeration drift apart. A new
 * ParGen_Values takes its defaults from the same rows, and code that reads or shows values reaches
 * the members through the row's member pointers. Separately, blocks of elements are joined into
 * one written order for each converter type, which written_order hands out as a view.
 */
#include "pargen_model.h"

#include "shell/converter_types.h"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace project {
namespace {

using E = ParGen_Element;
using V = ParGen_Values;

// In all these lists an entry's position is the value that is kept, so entries must not be
// reordered or removed from the middle: a saved 1 would then mean another entry. In this list 1 is
// the entry that the window tests as Single_Slave.
constexpr const char* working_mode_items[] = {"Normal", "Single Slave"};
constexpr const char* mbus_baud_items[] = {"300",  "600",  "1200",  "2400",
                                           "4800", "9600", "19200", "38400"};
constexpr const char* mbus_parity_items[] = {"NONE", "EVEN", "ODD"};
constexpr const char* devicenet_baud_items[] = {"125K", "250K", "500K"};
// The layout also depends on these positions: the PROFIBUS model shows its Ethernet group at index
// 2, the last entry.
constexpr const char* device_items[] = {"VO58118M", "VO58118-B2 (Without Ethernet Port)",
                                        "VO58118-B2 (With Ethernet Port)"};
// Index 0 hides the M-Bus group of the wireless models and index 1 shows it, so the order of the
// two entries matters.
constexpr const char* wire_present_items[] = {"Not Present", "Present"};
constexpr const char* wmbus_mode_items[] = {"S", "T", "N1", "N2", "C"};
constexpr const char* radio_channel_items[] = {"1a @ 4800 bps", "1b @ 4800 bps", "2a @ 2400 bps",
                                               "2b @ 2400 bps", "3a @ 4800 bps", "3b @ 4800 bps",
                                               "0 @ 19200 bps", "2a @ 4800 bps", "2b @ 4800 bps"};
constexpr const char* canopen_baud_items[] = {"10K",  "20K",  "50K",  "100K", "125K",
                                              "250K", "500K", "800K", "1000K"};

// The element's enumerator, its name in the file and its member share one spelling.
#define EDIT(NAME, MISSING)                                                                        \
    {                                                                                              \
        E::NAME, #NAME, Value_Form::Edit, &V::NAME, nullptr, nullptr, MISSING, 0, 0, {}            \
    }
// MISSING and NOT_A_NUMBER are separate because they can differ. Hardware_Type has 2 and 0: a file
// without the element, or with a number outside the list, gives entry 2, while a text that is no
// number gives entry 0.
#define INDEX(NAME, MISSING, NOT_A_NUMBER, ITEMS)                                                  \
    {                                                                                              \
        E::NAME, #NAME, Value_Form::Index, nullptr, &V::NAME, nullptr, nullptr, MISSING,           \
            NOT_A_NUMBER, ITEMS                                                                    \
    }
#define FLAG(NAME)                                                                                 \
    {                                                                                              \
        E::NAME, #NAME, Value_Form::Flag, nullptr, nullptr, &V::NAME, nullptr, 0, 0, {}            \
    }
// All three member pointers stay null, so code that goes through a row must look at its form
// before it dereferences one.
#define CONSTANT(NAME, TEXT)                                                                       \
    {                                                                                              \
        E::NAME, #NAME, Value_Form::Constant, nullptr, nullptr, nullptr, TEXT, 0, 0, {}            \
    }

// In the order of the enumeration.
// clang-format off
constexpr ParGen_Element_Info element_table[] = {
    INDEX(Working_mode,            0, 0, working_mode_items),
    EDIT(Eth_IP1,                  "192"),
    EDIT(Eth_IP2,                  "168"),
    EDIT(Eth_IP3,                  "0"),
    EDIT(Eth_IP4,                  "5"),
    EDIT(Eth_SM1,                  "255"),
    EDIT(Eth_SM2,                  "255"),
    EDIT(Eth_SM3,                  "255"),
    EDIT(Eth_SM4,                  "0"),
    EDIT(Eth_GAT1,                 "192"),
    EDIT(Eth_GAT2,                 "168"),
    EDIT(Eth_GAT3,                 "0"),
    EDIT(Eth_GAT4,                 "1"),
    FLAG(Eth_EN_GAT),
    INDEX(Meter_Baud,              0, 0, mbus_baud_items),
    INDEX(Meter_Par,               1, 1, mbus_parity_items),
    EDIT(Meter_Req_Delay,          "100"),
    EDIT(Meter_NS_Error_Code,      "0"),
    EDIT(DN_ID,                    "10"),
    INDEX(DN_BAUD,                 1, 1, devicenet_baud_items),
    EDIT(DN_NB_IN,                 "455"),
    CONSTANT(Eth_PORT,             "44818"),
    EDIT(Eth_NumByte_OUT,          "496"),
    EDIT(PROFI_ID,                 "10"),
    EDIT(PROFI_NB_IN,              "244"),
    FLAG(PROFI_GSD),
    FLAG(Enable_TX),
    EDIT(PROFI_NB_OUT,             "244"),
    INDEX(Hardware_Type,           2, 0, device_items),
    INDEX(Sel_Dev_MBus_Present,    0, 0, wire_present_items),
    INDEX(wMBus_Mode,              0, 0, wmbus_mode_items),
    INDEX(wMBus_Radio_Channel,     0, 0, radio_channel_items),
    EDIT(PROFINET_IP1,             "192"),
    EDIT(PROFINET_IP2,             "168"),
    EDIT(PROFINET_IP3,             "0"),
    EDIT(PROFINET_IP4,             "5"),
    EDIT(PROFINET_SM1,             "255"),
    EDIT(PROFINET_SM2,             "255"),
    EDIT(PROFINET_SM3,             "255"),
    EDIT(PROFINET_SM4,             "0"),
    EDIT(PROFINET_GAT1,            "192"),
    EDIT(PROFINET_GAT2,            "168"),
    EDIT(PROFINET_GAT3,            "0"),
    EDIT(PROFINET_GAT4,            "1"),
    FLAG(PROFINET_EN_GAT),
    CONSTANT(PROFINET_PORT,        "34964"),
    EDIT(PROFINET_NAME_STA,        "devicename1"),
    EDIT(PROFINET_NB_OUT,          "1439"),
    FLAG(PROFINET_AUTO_CALC_BYTE),
    EDIT(CAN_ID_DEV,               "1"),
    INDEX(CAN_BAUD,                8, 8, canopen_baud_items),
    FLAG(CAN_SET_OPE),
    FLAG(CAN_NET_OPE),
    EDIT(CAN_DELAY,                "10"),
    EDIT(CAN_SDO_TIMEOUT,          "10000"),
    FLAG(CANopen_Enable_Sync),
    EDIT(CANopen_Sync_Time,        "1000"),
};
// clang-format on

#undef EDIT
#undef INDEX
#undef FLAG
#undef CONSTANT

// element_info uses the enumerator as the row number, so a swapped or skipped row would silently
// give one element the name and member of another. The loop finds the first row out of place: with
// Eth_IP2 before Eth_IP1, row 1 would hold enumerator 2 and the build stops.
constexpr bool table_follows_enumeration() {
    for (std::size_t i = 0; i < std::size(element_table); ++i) {
        if (static_cast<std::size_t>(element_table[i].element) != i)
            return false;
    }
    // Rows missing at the end pass the loop, so the size is compared too: the last enumerator is
    // 56 and the table has 57 rows. An element appended after CANopen_Sync_Time must be named here
    // instead.
    return static_cast<std::size_t>(E::CANopen_Sync_Time) + 1 == std::size(element_table);
}
static_assert(table_follows_enumeration());

// Both defaults of a list are used as positions in it without a further test, so they must lie
// from 0 to the count less one. CAN_BAUD has nine entries, which makes its default 8 the highest
// that passes.
constexpr bool list_defaults_inside_lists() {
    for (const ParGen_Element_Info& info : element_table) {
        if (info.form != Value_Form::Index)
            continue;
        const auto count = static_cast<int>(info.items.size());
        if (info.missing_index < 0 || info.missing_index >= count || info.not_a_number_index < 0 ||
            info.not_a_number_index >= count)
            return false;
    }
    return true;
}
static_assert(list_defaults_inside_lists());

// The order inside these blocks is the order in which the elements are written, so moving an entry
// changes the file.
constexpr ParGen_Element ethernet_block[] = {
    E::Eth_IP1, E::Eth_IP2,  E::Eth_IP3,  E::Eth_IP4,  E::Eth_SM1,  E::Eth_SM2,   E::Eth_SM3,
    E::Eth_SM4, E::Eth_GAT1, E::Eth_GAT2, E::Eth_GAT3, E::Eth_GAT4, E::Eth_EN_GAT};
constexpr ParGen_Element mbus_block[] = {E::Meter_Baud, E::Meter_Par, E::Meter_Req_Delay,
                                         E::Meter_NS_Error_Code};
// Working_mode stands in four parts, but no converter type joins two of them, so it is written at
// most once. Type 6 uses none of these parts and has no working mode in its file.
constexpr ParGen_Element devicenet_part[] = {E::DN_ID, E::DN_BAUD, E::DN_NB_IN, E::Working_mode};
constexpr ParGen_Element ethernet_ip_part[] = {E::Eth_PORT, E::Eth_NumByte_OUT, E::Working_mode};
constexpr ParGen_Element profibus_part[] = {E::PROFI_ID,     E::PROFI_NB_IN,  E::PROFI_GSD,
                                            E::Enable_TX,    E::PROFI_NB_OUT, E::Working_mode,
                                            E::Hardware_Type};
constexpr ParGen_Element wireless_part[] = {E::Sel_Dev_MBus_Present, E::wMBus_Mode,
                                            E::wMBus_Radio_Channel};
constexpr ParGen_Element profinet_part[] = {
    E::PROFINET_IP1,    E::PROFINET_IP2,           E::PROFINET_IP3,      E::PROFINET_IP4,
    E::PROFINET_SM1,    E::PROFINET_SM2,           E::PROFINET_SM3,      E::PROFINET_SM4,
    E::PROFINET_GAT1,   E::PROFINET_GAT2,          E::PROFINET_GAT3,     E::PROFINET_GAT4,
    E::PROFINET_EN_GAT, E::PROFINET_PORT,          E::PROFINET_NAME_STA, E::Working_mode,
    E::PROFINET_NB_OUT, E::PROFINET_AUTO_CALC_BYTE};
constexpr ParGen_Element canopen_part[] = {
    E::CAN_ID_DEV, E::CAN_BAUD,        E::CAN_SET_OPE,         E::CAN_NET_OPE,
    E::CAN_DELAY,  E::CAN_SDO_TIMEOUT, E::CANopen_Enable_Sync, E::CANopen_Sync_Time};

using Part = std::span<const ParGen_Element>;

// The parts are views of the constant arrays above; their elements are copied one part after the
// other into a vector of its own, without a test for duplicates.
std::vector<ParGen_Element> joined(std::initializer_list<Part> parts) {
    std::vector<ParGen_Element> out;
    for (const Part part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One row per converter type, 1 to 6.
const std::array<std::vector<ParGen_Element>, 6>& orders() {
    // Built on the first call and kept until the program ends, which is what keeps the spans from
    // written_order valid. The row is the converter type less one: type 2 is row 1, with 13 + 3 +
    // 4 = 20 elements.
    static const std::array<std::vector<ParGen_Element>, 6> table = {
        joined({devicenet_part, mbus_block}),
        joined({ethernet_block, ethernet_ip_part, mbus_block}),
        joined({ethernet_block, profibus_part, mbus_block}),
        joined({ethernet_block, ethernet_ip_part, wireless_part, mbus_block}),
        joined({wireless_part, mbus_block, profinet_part}),
        joined({ethernet_block, mbus_block, canopen_part}),
    };
    return table;
}

} // namespace

// The int and bool members have no initializers of their own, so this loop is what gives them a
// value. A member added to ParGen_Values therefore needs a row in the table, or it stays
// indeterminate and the defaulted comparison reads it.
ParGen_Values::ParGen_Values() {
    for (const ParGen_Element_Info& info : element_table) {
        switch (info.form) {
        case Value_Form::Edit:
            this->*info.edit = QString::fromLatin1(info.text);
            break;
        case Value_Form::Index:
            this->*info.index = info.missing_index;
            break;
        case Value_Form::Flag:
            this->*info.flag = false;
            break;
        // There is no member to fill; the row's text is the value.
        case Value_Form::Constant:
            break;
        }
    }
}

// There is no range check: the argument must be one of the enumerators. The reference is to a
// constant row and stays valid for the whole run.
const ParGen_Element_Info& element_info(ParGen_Element element) {
    return element_table[static_cast<std::size_t>(element)];
}

std::span<const ParGen_Element> written_order(int converter_type) {
    // The test comes before the subtraction below, since type 0 would become a huge index when
    // cast to size_t. The array has six rows, so a wider range of types needs more rows in
    // orders().
    if (converter_type < shell::Converter_Type_Min || converter_type > shell::Converter_Type_Max)
        throw std::out_of_range("converter type must be 1 to 6");
    return orders()[static_cast<std::size_t>(converter_type - 1)];
}

} // namespace project
