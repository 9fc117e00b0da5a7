/*
 * Holds the fixed lists of the editor and the rules that give a network its size, its captions and
 * its wireless address texts. The model keeps list indices, so the order of the tables is part of
 * the data, and field_size must agree with the dimension table. Calcola_Byte_Usati adds up the
 * enabled nodes, each node its status fields and enabled variables, and each variable the bytes of
 * its value. The address functions form a pair: one turns the stored decimal into hexadecimal, the
 * other turns typed hexadecimal into the stored decimal. Everything depends on the arguments and
 * constant tables only.
 */
#include "network_model.h"

#include "platform/hex.h"
#include "platform/int_parse.h"
#include "shell/converter_types.h"

#include <limits>
#include <stdexcept>

namespace project {
namespace {

// clang-format off
constexpr const char* type_of_data_items[] = {
    "Energy (Wh)",
    "Energy (J)",
    "Volume (m³)",
    "Mass (Kg)",
    "On Time",
    "Operating Time",
    "Power (W)",
    "Power (J/h)",
    "Volume Flow (m³/h)",
    "Volume Flow Ext. (m³/min)",
    "Volume Flow Ext. (m³/s)",
    "Mass Flow (Kg/h)",
    "Flow Temperature (°C)",
    "Return Temperature (°C)",
    "Temperature Difference (K)",
    "External Temperature (°C)",
    "Pressure (bar)",
    "Averaging Duration ",
    "Actuality Duration",
    "Type of  Data in VIFE",
    "Time Point",
    "VIF is in ASCII",
    "Unit for H.C.A.",
    "Fabrication No",
    "(Enhanced) Identification",
    "Bus Address",
};

// A variable stores the position in this list as its VIFE, in 8 bits. A new entry anywhere but at
// the end would give existing networks another meaning, and the list cannot grow beyond 256
// entries.
constexpr const char* vife_items[] = {
    "Not Selected",
    "Credit of the nominal local legal currency units",
    "Debit of the nominal local legal currency units",
    "Access Number (transmission count)",
    "Medium (as in fixed header)",
    "Manufacturer (as in fixed header)",
    "Parameter set identification",
    "Model/Version",
    "Hardware Version #",
    "Firmware Version #",
    "Software Version #",
    "Customer Location",
    "Customer",
    "Access Code User",
    "Access Code Operator",
    "Access Code System Operator",
    "Access Code Developer",
    "Password",
    "Error flags (binary)",
    "Error mask",
    "Digital Output (binary)",
    "Digital Input (binary)",
    "Baudrate [Baud]",
    "response delay time [bittimes]",
    "Retry",
    "First storage # for cyclic storage",
    "Last storage # for cyclic storage",
    "Size of storage block",
    "Storage interval [sec(s)..day(s)]",
    "Storage interval month(s)",
    "Storage interval year(s)",
    "Duration since last readout[sec(s)..day(s)]",
    "Start (date/time) of tariff",
    "Duration of tariff (nn=01..11:min to day)",
    "Period of tariff [sec(s) to day(s)]",
    "Period of tariff months(s)",
    "Period of tariff year(s)",
    "dimensionless/ no VIF",
    "Volts ",
    "Ampere",
    "Reset counter",
    "Comulation counter",
    "Control signal",
    "Day of week",
    "Week number",
    "Time point of day change",
    "State of parameter activation",
    "Special supplier information",
    "Duration since last comulation [hour(s)..year(s)]",
    "Operation time battery [hour(s)..year(s)]",
    "Date and time of battery change",
    "Energy MWh",
    "Energy GJ",
    "Volume ",
    "Mass",
    "Volume 0,1 feet^3",
    "Volume 0,1 american gallon",
    "Volume 1 american gallon",
    "Volume flow 0,001 american gallon/min",
    "Volume flow 1 american gallon/min",
    "Volume flow 1 american gallon/h",
    "Power MW",
    "Power GJ/h",
    "Flow Temperature",
    "Return Temperature",
    "Temperature Difference",
    "External Temperature",
    "Cold/Warm Temperature Limit °F",
    "Cold/Worm Temperature Limit °C",
    "Cumul. count max power",
    "per second",
    "per minute",
    "per hour",
    "per day",
    "per week",
    "per month",
    "per year",
    "per revolution/measurement",
    "increment per input pulse on input channel",
    "increment per output pulse on output channel",
    "per liter",
    "per m^3",
    "per kg",
    "per K (Kelvin)",
    "per kWh",
    "per GJ",
    "per kW",
    "per (K*l)(Kelvin*liter) ",
    "per V (Volt)",
    "per A (Ampere)",
    "multiplied by sek",
    "multiplied by sek/V",
    "multiplied by sek/A",
    "start date(/time) of",
    "VIF contains uncorrected unit instead of corrected unit",
    "Accumulation only if positive contributions",
    "Accumulation of abs value only if negative contributions",
    "upper/lower limit value",
    "# of exceeds of lower/upper limit",
    "Date(/time) of begin/end of first/last lower/upper limit exceed",
    "Duration of limit exceed",
    "Duration of first/last",
    "Date(/time) of first/last begin/end",
    "Multiplicative currection factor",
    "Additive correction constant * unit of VIF (offset)",
    "Moltiplicative correction factor: 10^3",
    "future value",
    "next VIFE's and data of this block are manufacturer specific",
    "None",
    "Too many DIFE's",
    "Storage number not implemented",
    "Unit number not implemented",
    "Tariff number not implemented",
    "Function not implemented",
    "Data class not implemented",
    "Data size not implemented",
    "Too many VIFE's",
    "Illegal VIF-Group",
    "Illegal VIF-Exponent",
    "VIF/DIF mismatch",
    "Unimplemented action",
    "No data available (undefined value)",
    "Data overflow",
    "Data underflow",
    "Data error",
    "Premature end of record ",
    "Security Key",
    "Remote control (devicespecific e.g. gas valve)",
    "Operator specific data",
    "Time point second (0 to 59)",
    "Data container for wireless M-Bus protocol",
    "Period of nominal data transmissions [sec(s) to day(s)]",
    "RF level units: dBm",
    "Daylight savings (beginning, ending, deviation) data type K",
    "Listening window management data type L",
    "Remaining battery life time (days)",
    "Number times the meter was stopped",
    "Reactive energy",
    "Apparent energy",
    "Energy",
    "Reactive power",
    "Relative humidity",
    "Volume",
    "Phase U-U (volt. to volt.)",
    "Phase U-I (volt. to current)",
    "Frequency",
    "Apparent power",
    "Reserved for alternate non-metric unit system",
    "Value at base conditions",
    "Value during lower (u= 0), upper (u = 1) limit exceed",
    "Leakage values",
    "Overflow values",
};
// clang-format on

constexpr const char* function_field_items[] = {"Instantaneous Value", "Minimun Value",
                                                "Maximum Value", "Value During Error State"};
// Not in order of size: the index selects the case in field_size, so index 4 ("24") takes 3 bytes
// and index 6 ("32 Real") takes 4. Index 7 is Dimension_Variable_Length.
constexpr const char* dimension_items[] = {"8",  "16", "32",      "64",
                                           "24", "48", "32 Real", "Variable Length"};
constexpr const char* swap_items[] = {"None", "Type 1"};
// The order matches Var_List_By_Type (0) and Var_List_By_Position (1).
constexpr const char* var_list_type_items[] = {"By Type", "By Position"};
// The order matches MBus_Wireless (0) and MBus_Wired (1).
constexpr const char* mbus_type_items[] = {"wM-Bus", "M-Bus on wires"};

// These catch an entry lost or added by accident, but not two entries swapped. Type_Time_Point
// (20) and Type_VIF_ASCII (21) also rely on the order of the first list.
static_assert(std::size(type_of_data_items) == 26);
static_assert(std::size(vife_items) == 152);

} // namespace

// This span and those below view static arrays, so they stay valid for the whole run and the
// caller owns nothing.
std::span<const char* const> Type_Of_Data_Items() {
    return type_of_data_items;
}
std::span<const char* const> VIFE_Items() {
    return vife_items;
}
std::span<const char* const> Function_Field_Items() {
    return function_field_items;
}
std::span<const char* const> Dimension_Items() {
    return dimension_items;
}
std::span<const char* const> Swap_Items() {
    return swap_items;
}
std::span<const char* const> Var_List_Type_Items() {
    return var_list_type_items;
}
std::span<const char* const> MBus_Type_Items() {
    return mbus_type_items;
}

bool has_wireless_meters(int converter_type) {
    return converter_type == 4 || converter_type == 5;
}

// MBus_Type alone is not enough: it is 0 in a default TNodo, which must not pass for wireless
// under a type that has no such meters.
bool is_wireless(const TNodo& node, int converter_type) {
    return has_wireless_meters(converter_type) && node.MBus_Type == MBus_Wireless;
}

// The cases are indices of the dimension list, not bit counts. The 64-bit result lets callers add
// large lengths without overflow.
std::int64_t field_size(std::int32_t dimension, std::int32_t length) {
    switch (dimension) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 3;
    case 5:
        return 6;
    case 6:
        return 4;
    case Dimension_Variable_Length:
        return length > 0 ? length : 0;
    // An index outside the list counts as two bytes, like "16".
    default:
        return 2;
    }
}

namespace {

// The value's bytes on the fieldbus. A time point in six bytes counts for any type of
// data in a "By Position" list, where the type is not known beforehand.
std::int64_t value_bytes(const TNodo& node, const TVariabile& variable) {
    // In a "By Type" list the flag counts only for type 20; with any other list type it counts
    // whatever the type of data is.
    const bool time_point = variable.TP_Mod_Regs && (node.Var_List_Type != Var_List_By_Type ||
                                                     variable.Type_Of_Data == Type_Time_Point);
    // Tested before ForceInteger32, so a variable with both settings takes 6 bytes, not 4.
    if (time_point)
        return 6;
    // Replaces the size given by the dimension: a variable-length value of 12 bytes counts as 4
    // when forced.
    if (variable.ForceInteger32)
        return 4;
    return field_size(variable.Dimension, variable.Length);
}

// Does not look at node.Enable; the caller skips disabled nodes. Example: node state (1),
// identification number (4) and one enabled 32-bit variable with scale (4 + 1) make 10 bytes, and
// RSSI on a wireless node makes it 12.
std::int64_t node_bytes(const TNodo& node, int converter_type) {
    std::int64_t bytes = 0;
    if (node.Node_State == 1)
        bytes += 1;
    if (node.Ident_Num == 1)
        bytes += 4;
    // A wired node can carry RSSI 1 from its hidden panel, so the flag alone must not add bytes.
    if (is_wireless(node, converter_type) && node.RSSI == 1)
        bytes += 2;
    for (const TVariabile& variable : node.Var_List) {
        // A disabled variable adds nothing, not even its scale byte.
        if (variable.Enable)
            bytes += value_bytes(node, variable) + (variable.Scale ? 1 : 0);
    }
    return bytes;
}

} // namespace

// The type is checked before the loop, so a wrong one throws even for an empty network.
std::int32_t Calcola_Byte_Usati(const Node_List& nodes, int converter_type) {
    (void)shell::converter_info(converter_type); // refuses a type outside 1 to 6
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    std::int64_t total = 0;
    for (const TNodo& node : nodes) {
        // The sum is held at the 32-bit maximum after each node. A huge network therefore reports
        // that maximum, and the cast at the end cannot wrap to a negative count.
        if (node.Enable)
            total = std::min(most, total + node_bytes(node, converter_type));
    }
    // An empty network, or one with every node disabled, gives 1.
    return static_cast<std::int32_t>(std::max<std::int64_t>(total, 1));
}

// Takes the address as text, so that a form can pass it as typed while node_caption passes the
// stored number.
QString wired_node_caption(const QString& address, const QString& description) {
    return QStringLiteral("ID ") + address + QStringLiteral(" - ") + description;
}

QString wireless_node_caption(const QString& address, const QString& description) {
    return QStringLiteral("wM-Bus Node - Address ") + address + QStringLiteral(" - ") + description;
}

QString node_caption(const TNodo& node, int converter_type) {
    if (is_wireless(node, converter_type))
        return wireless_node_caption(shown_wireless_address(node.wMBus_Add), node.Description);
    // Only kind 1 selects the secondary address; any other value falls back to the primary.
    const std::int32_t address =
        node.Node_ID_Type == Node_ID_Kind_Secondary ? node.Node_ID_Secondary : node.Node_ID_Primary;
    return wired_node_caption(QString::number(address), node.Description);
}

// Example: "-2023406815" gives "87654321", and "26" gives "0000001A".
QString shown_wireless_address(const QString& stored) {
    // The compile's reading: the low 32 bits of the number.
    const std::optional<std::int64_t> number = platform::parse_int64(stored);
    if (!number)
        return stored;
    // A negative number widens to 64 bits with its upper half set, here 0xFFFFFFFF87654321; the
    // mask keeps the eight digits that belong to the address.
    return platform::hex_number_string(static_cast<std::uint64_t>(*number) & 0xFFFFFFFFu, 8);
}

// Reads the digits as hexadecimal even when they look decimal: "12345678" is 0x12345678, which is
// 305419896.
std::optional<std::uint32_t> typed_wireless_address(QStringView typed) {
    qsizetype at = 0;
    // Control characters such as tabs count as blanks here, as does every code up to the space.
    // Blanks after the digits are not skipped and make the text invalid.
    while (at < typed.size() && typed[at].unicode() <= 0x20)
        ++at;
    // At most one prefix is taken off, so "$x1A" is refused at the "x".
    for (const QStringView prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (typed.mid(at).startsWith(prefix)) {
            at += prefix.size();
            break;
        }
    }
    // An empty text or a prefix alone is no address; without this test it would come out as 0.
    if (at == typed.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < typed.size(); ++at) {
        const char16_t c = typed[at].unicode();
        // The test for ASCII comes before the cast to char, which could otherwise cut a wider
        // character down to a digit: U+0141 would turn into "A".
        const int digit = c < 0x80 ? platform::hex_digit_value(static_cast<char>(c)) : -1;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value never exceeds 36 bits before it is refused. The
        // limit is on the value, not on the number of digits: leading zeros are accepted, while
        // "100000000" is not.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Apply it once, to typed text only. "1A" gives "26", but passing that "26" in again would read it
// as hexadecimal and give "38". Addresses from 0x80000000 up come out negative: "87654321" gives
// "-2023406815", which shown_wireless_address turns back.
QString stored_wireless_address(const QString& typed) {
    const std::optional<std::uint32_t> address = typed_wireless_address(typed);
    return address ? QString::number(static_cast<std::int32_t>(*address)) : typed;
}

QString variable_caption(const QString& description) {
    return QStringLiteral("VAR - ") + description;
}

} // namespace project
