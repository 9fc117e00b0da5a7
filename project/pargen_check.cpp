/*
 * Checks the converter's parameters as the window holds them and words the errors. Controllo_Dati
 * first looks for characters that XML cannot carry, then walks a table of steps and stops at the
 * first failure; a number step asks number_rule for the options that switch its field on.
 * number_rule offers the same limits to other callers, drawn from the same table. The station name
 * has its own test, station_name_fault, shared by the check and by station_name_refusal. A failure
 * carries either a number in the language table or a text built here, and check_message turns both
 * into a string.
 */
#include "pargen_check.h"

#include "platform/int_parse.h"
#include "platform/xml_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace project {
namespace {

using E = ParGen_Element;
using platform::Message;
using platform::Own_Text;

// Converter types as bits.
constexpr unsigned T1 = 1u << 1, T2 = 1u << 2, T3 = 1u << 3, T4 = 1u << 4, T5 = 1u << 5,
                   T6 = 1u << 6;

// When a Range step applies, before the group options of group_option are added: a Ticked step
// adds its check box as one more option in number_rule.
enum class When {
    Always,
    Ticked, // the condition's check box is ticked
};

enum class Rule {
    Range,        // min to max, text_number when not
    Station_Name, // station_name_fault
};

// One row of the check. types is a set of T bits, so a row applies to a converter type when (types
// & (1u << type)) is not 0; T3 | T6 is 8 + 64 = 72 and matches types 3 and 6. field must be an
// edit field, as its value is read as text.
struct Check_Step {
    unsigned types;
    ParGen_Element field;
    When when;
    ParGen_Element condition; // for Ticked
    std::int32_t min;
    std::int32_t max;
    int text_number; // 0: the field's name and the range in words of its own
    Rule rule = Rule::Range;
};

constexpr E none = E::Working_mode; // condition of an unconditional step: unused

// In the order the check runs. Where types differ in text, each has its own row and only
// one of them applies to a type. The groups a type can leave out (Number_Rule) switch
// their fields off as well.
// clang-format off
constexpr Check_Step steps[] = {
    {T1,                   E::DN_ID,               When::Always,   none,                   0, 63,        450},
    {T1,                   E::DN_NB_IN,            When::Always,   none,                   0, 455,       451},
    {T2 | T4,              E::Eth_IP1,             When::Always,   none,                   0, 255,       452},
    {T2 | T4,              E::Eth_IP2,             When::Always,   none,                   0, 255,       453},
    {T2 | T4,              E::Eth_IP3,             When::Always,   none,                   0, 255,       454},
    {T2 | T4,              E::Eth_IP4,             When::Always,   none,                   0, 255,       455},
    {T3 | T6,              E::Eth_IP1,             When::Always,   none,                   0, 255,       490},
    {T3 | T6,              E::Eth_IP2,             When::Always,   none,                   0, 255,       491},
    {T3 | T6,              E::Eth_IP3,             When::Always,   none,                   0, 255,       492},
    {T3 | T6,              E::Eth_IP4,             When::Always,   none,                   0, 255,       493},
    {T2 | T4,              E::Eth_SM1,             When::Always,   none,                   0, 255,       456},
    {T2 | T4,              E::Eth_SM2,             When::Always,   none,                   0, 255,       457},
    {T2 | T4,              E::Eth_SM3,             When::Always,   none,                   0, 255,       458},
    {T2 | T4,              E::Eth_SM4,             When::Always,   none,                   0, 255,       459},
    {T3 | T6,              E::Eth_SM1,             When::Always,   none,                   0, 255,       494},
    {T3 | T6,              E::Eth_SM2,             When::Always,   none,                   0, 255,       495},
    {T3 | T6,              E::Eth_SM3,             When::Always,   none,                   0, 255,       496},
    {T3 | T6,              E::Eth_SM4,             When::Always,   none,                   0, 255,       497},
    {T2 | T4,              E::Eth_GAT1,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       460},
    {T2 | T4,              E::Eth_GAT2,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       461},
    {T2 | T4,              E::Eth_GAT3,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       462},
    {T2 | T4,              E::Eth_GAT4,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       463},
    {T3 | T6,              E::Eth_GAT1,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       498},
    {T3 | T6,              E::Eth_GAT2,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       499},
    {T3 | T6,              E::Eth_GAT3,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       1400},
    {T3 | T6,              E::Eth_GAT4,            When::Ticked,   E::Eth_EN_GAT,          0, 255,       1401},
    // PROFIBUS DP station addresses; 126 is where a slave waits to be given one, 127 is
    // the broadcast. A DP telegram carries at most 244 data bytes each way. The input bytes
    // are the meters' values, which a GSD file describes in modules of 1 to 64 bytes: a
    // slave needs one at least.
    {T3,                   E::PROFI_ID,            When::Always,   none,                   0, 125,       0},
    {T3,                   E::PROFI_NB_IN,         When::Always,   none,                   1, 244,       0},
    {T3,                   E::PROFI_NB_OUT,        When::Ticked,   E::Enable_TX,           0, 244,       0},
    {T2 | T4,              E::Eth_NumByte_OUT,     When::Always,   none,                   0, 496,       464},
    {T1 | T2 | T3 | T4 | T5 | T6, E::Meter_Req_Delay, When::Always, none,                  0, 65535,     465},
    {T1 | T2 | T3 | T4 | T5 | T6, E::Meter_NS_Error_Code, When::Always, none,              0, 255,       466},
    {T5,                   E::PROFINET_IP1,        When::Always,   none,                   0, 255,       1416},
    {T5,                   E::PROFINET_IP2,        When::Always,   none,                   0, 255,       1417},
    {T5,                   E::PROFINET_IP3,        When::Always,   none,                   0, 255,       1418},
    {T5,                   E::PROFINET_IP4,        When::Always,   none,                   0, 255,       1419},
    {T5,                   E::PROFINET_SM1,        When::Always,   none,                   0, 255,       1420},
    {T5,                   E::PROFINET_SM2,        When::Always,   none,                   0, 255,       1421},
    {T5,                   E::PROFINET_SM3,        When::Always,   none,                   0, 255,       1422},
    {T5,                   E::PROFINET_SM4,        When::Always,   none,                   0, 255,       1423},
    {T5,                   E::PROFINET_GAT1,       When::Ticked,   E::PROFINET_EN_GAT,     0, 255,       1424},
    {T5,                   E::PROFINET_GAT2,       When::Ticked,   E::PROFINET_EN_GAT,     0, 255,       1425},
    {T5,                   E::PROFINET_GAT3,       When::Ticked,   E::PROFINET_EN_GAT,     0, 255,       1426},
    {T5,                   E::PROFINET_GAT4,       When::Ticked,   E::PROFINET_EN_GAT,     0, 255,       1427},
    {T5,                   E::PROFINET_NAME_STA,   When::Always,   none,                   0, 0,         0, Rule::Station_Name},
    // Also when the count is automatic: a count the converter cannot take is never written.
    {T5,                   E::PROFINET_NB_OUT,     When::Always,   none,                   1, 1439,      1428},
    {T6,                   E::CAN_ID_DEV,          When::Always,   none,                   1, 127,       1444},
    {T6,                   E::CAN_DELAY,           When::Ticked,   E::CAN_NET_OPE,         0, 255,       1445},
    {T6,                   E::CAN_SDO_TIMEOUT,     When::Always,   none,                   1, 100000000, 1446},
    {T6,                   E::CANopen_Sync_Time,   When::Ticked,   E::CANopen_Enable_Sync, 0, 4000000,   1447},
};
// clang-format on

// The groups a type shows only by an option: the Ethernet group of the PROFIBUS model only
// for the device with an Ethernet port, the M-Bus line's fields of the wireless models only
// with a meter line on the wire.
std::optional<Number_Rule::Option> group_option(ParGen_Element element, int converter_type) {
    // Compares positions in ParGen_Element, both ends included, so the fields of a group must stay
    // next to each other in that enum, and a new one placed between them joins the group.
    const auto in = [element](ParGen_Element first, ParGen_Element last) {
        return element >= first && element <= last;
    };
    // Type 6 has Ethernet fields as well but no such option, so there no hardware choice switches
    // them off.
    if (converter_type == 3 && in(E::Eth_IP1, E::Eth_EN_GAT))
        return Number_Rule::Option{E::Hardware_Type, 2};
    if ((converter_type == 4 || converter_type == 5) &&
        in(E::Meter_Req_Delay, E::Meter_NS_Error_Code))
        return Number_Rule::Option{E::Sel_Dev_MBus_Present, 1};
    return std::nullopt;
}

// The check boxes the compile reads as the text "1" rather than as a number.
bool read_as_text(ParGen_Element element) {
    return element == E::CAN_SET_OPE || element == E::CAN_NET_OPE ||
           element == E::CANopen_Enable_Sync || element == E::PROFINET_AUTO_CALC_BYTE;
}

// Finds the row by type as well as by field, since the same field can have several. Eth_IP1 with
// type 6 has the bit 64, passes over the T2 | T4 row and gets the T3 | T6 row with text 490.
// Returns null when the type has no step for the element.
const Check_Step* step_of(ParGen_Element element, int converter_type) {
    const unsigned type_bit = 1u << converter_type;
    for (const Check_Step& step : steps) {
        if ((step.types & type_bit) != 0 && step.field == element)
            return &step;
    }
    return nullptr;
}

// The groups of the window, in the order of their names below.
enum class Group { Ethernet, MBus, DeviceNet, PROFIBUS, PROFINET, CANopen, Select_Device, wMBus };

// Each edit field's name in messages, after its group's; the names of the range texts
// where there are some.
struct Field_Name {
    ParGen_Element element;
    Group group;
    Own_Text name;
};

// clang-format off
constexpr Field_Name field_names[] = {
    {E::Eth_IP1,             Group::Ethernet,  u"IP Address 1"},
    {E::Eth_IP2,             Group::Ethernet,  u"IP Address 2"},
    {E::Eth_IP3,             Group::Ethernet,  u"IP Address 3"},
    {E::Eth_IP4,             Group::Ethernet,  u"IP Address 4"},
    {E::Eth_SM1,             Group::Ethernet,  u"SubNet Mask 1"},
    {E::Eth_SM2,             Group::Ethernet,  u"SubNet Mask 2"},
    {E::Eth_SM3,             Group::Ethernet,  u"SubNet Mask 3"},
    {E::Eth_SM4,             Group::Ethernet,  u"SubNet Mask 4"},
    {E::Eth_GAT1,            Group::Ethernet,  u"Gateway IP 1"},
    {E::Eth_GAT2,            Group::Ethernet,  u"Gateway IP 2"},
    {E::Eth_GAT3,            Group::Ethernet,  u"Gateway IP 3"},
    {E::Eth_GAT4,            Group::Ethernet,  u"Gateway IP 4"},
    {E::Eth_NumByte_OUT,     Group::Ethernet,  u"Number Byte Out"},
    {E::Meter_Req_Delay,     Group::MBus,      u"Cyclic Delay"},
    {E::Meter_NS_Error_Code, Group::MBus,      u"Node State value"},
    {E::DN_ID,               Group::DeviceNet, u"ID Device"},
    {E::DN_NB_IN,            Group::DeviceNet, u"Number Byte Out"},
    {E::PROFI_ID,            Group::PROFIBUS,  u"ID Device"},
    {E::PROFI_NB_IN,         Group::PROFIBUS,  u"Number Byte IN"},
    {E::PROFI_NB_OUT,        Group::PROFIBUS,  u"Tx N Byte"},
    {E::PROFINET_IP1,        Group::PROFINET,  u"IP Address 1"},
    {E::PROFINET_IP2,        Group::PROFINET,  u"IP Address 2"},
    {E::PROFINET_IP3,        Group::PROFINET,  u"IP Address 3"},
    {E::PROFINET_IP4,        Group::PROFINET,  u"IP Address 4"},
    {E::PROFINET_SM1,        Group::PROFINET,  u"SubNet Mask 1"},
    {E::PROFINET_SM2,        Group::PROFINET,  u"SubNet Mask 2"},
    {E::PROFINET_SM3,        Group::PROFINET,  u"SubNet Mask 3"},
    {E::PROFINET_SM4,        Group::PROFINET,  u"SubNet Mask 4"},
    {E::PROFINET_GAT1,       Group::PROFINET,  u"Gateway 1"},
    {E::PROFINET_GAT2,       Group::PROFINET,  u"Gateway 2"},
    {E::PROFINET_GAT3,       Group::PROFINET,  u"Gateway 3"},
    {E::PROFINET_GAT4,       Group::PROFINET,  u"Gateway 4"},
    {E::PROFINET_NB_OUT,     Group::PROFINET,  u"Number Byte Out"},
    {E::CAN_ID_DEV,          Group::CANopen,   u"ID Device"},
    {E::CAN_DELAY,           Group::CANopen,   u"Network Start at Start-up Delay"},
    {E::CAN_SDO_TIMEOUT,     Group::CANopen,   u"SDO Client TimeOut"},
    {E::CANopen_Sync_Time,   Group::CANopen,   u"Sync Time"},
};

// Each list's and check box's name in messages: the label the window shows beside it, a
// text of the language table (0: the group's name alone). The working mode is in the
// group of the type's fieldbus.
struct Choice_Name {
    ParGen_Element element;
    Group group;
    int label;
};

constexpr Choice_Name choice_names[] = {
    {E::Eth_EN_GAT,           Group::Ethernet,      405},
    {E::Meter_Baud,           Group::MBus,          419},
    {E::Meter_Par,            Group::MBus,          420},
    {E::DN_BAUD,              Group::DeviceNet,     413},
    {E::PROFI_GSD,            Group::PROFIBUS,      472},
    {E::Enable_TX,            Group::PROFIBUS,      473},
    {E::Hardware_Type,        Group::Select_Device, 0},
    {E::Sel_Dev_MBus_Present, Group::Select_Device, 483},
    {E::wMBus_Mode,           Group::wMBus,         487},
    {E::wMBus_Radio_Channel,  Group::wMBus,         488},
    {E::PROFINET_EN_GAT,      Group::PROFINET,      1405},
    {E::CAN_BAUD,             Group::CANopen,       1432},
};
// clang-format on

Group working_mode_group(int converter_type) {
    switch (converter_type) {
    case 1:
        return Group::DeviceNet;
    case 3:
        return Group::PROFIBUS;
    case 5:
        return Group::PROFINET;
    default:
        return Group::Ethernet;
    }
}

// A group's name. The Ethernet group is EtherNet/IP in the types whose fieldbus it is.
Message group_name(Group group, int converter_type) {
    // Indexed by the value of Group, so the order has to follow the enumerators and a new group
    // needs an entry at the same position.
    constexpr Own_Text group_names[] = {u"Ethernet",       u"M-Bus",    u"DeviceNet Slave",
                                        u"PROFIBUS Slave", u"PROFINET", u"CANopen",
                                        u"Select Device",  u"wM-Bus"};
    const bool ethernet_ip = converter_type == 2 || converter_type == 4;
    if (group == Group::Ethernet && ethernet_ip)
        return Message(u"EtherNet/IP");
    return Message(group_names[static_cast<int>(group)]);
}

const Field_Name* edit_name(ParGen_Element element) {
    const auto named =
        std::find_if(std::begin(field_names), std::end(field_names),
                     [element](const Field_Name& f) { return f.element == element; });
    return named == std::end(field_names) ? nullptr : named;
}

// "Error PROFINET!! Gateway 1": how a field's error begins.
Message error_of_field(ParGen_Element element, int converter_type) {
    if (element == E::PROFINET_NAME_STA)
        return Message(u"Error!! %1", shell::table_text(Station_Name_Label));
    // The group's wording follows the type: Eth_IP1 gives "Error EtherNet/IP!! IP Address 1" with
    // type 2 and "Error Ethernet!! IP Address 1" with type 3. An element without an entry is shown
    // by its name in element_info.
    const Field_Name* named = edit_name(element);
    if (named == nullptr)
        return Message(u"Error!! %1", QLatin1String(element_info(element).name));
    return Message(u"Error %1!! %2", group_name(named->group, converter_type), named->name);
}

// The first edit field of the type holding a character no XML file can carry.
std::optional<ParGen_Check_Failure> unsavable_field(const ParGen_Values& values,
                                                    int converter_type) {
    // Goes through written_order rather than the steps, so a field that an option switches off is
    // examined too, although the steps would let it pass.
    for (const ParGen_Element element : written_order(converter_type)) {
        const ParGen_Element_Info& info = element_info(element);
        if (info.form != Value_Form::Edit)
            continue;
        if (const auto reason = platform::non_xml_text_reason(values.*info.edit))
            return ParGen_Check_Failure{
                0, element, Message(u"%1 %2", error_of_field(element, converter_type), *reason)};
    }
    return std::nullopt;
}

// A failed range step. The automatic PROFINET count is not the user's to mend: above the
// limit it says what the network needs instead.
ParGen_Check_Failure range_failure(const Check_Step& step, const ParGen_Values& values,
                                   int converter_type) {
    if (step.field == E::PROFINET_NB_OUT && values.PROFINET_AUTO_CALC_BYTE) {
        const auto count = platform::parse_int32(values.PROFINET_NB_OUT);
        // With a count of 1500 the message says that 1500 bytes are needed and 1439 are the most.
        // A count that cannot be read, or one below the minimum, goes on to the ordinary text
        // 1428.
        if (count && *count > step.max)
            return ParGen_Check_Failure{
                0, step.field,
                Message(u"Error PROFINET!! The M-Bus network needs %1 bytes, more than the %2 "
                        u"the converter takes",
                        *count, step.max)};
    }
    if (step.text_number == 0)
        return ParGen_Check_Failure{0, step.field,
                                    Message(u"%1 must be between %2 and %3",
                                            error_of_field(step.field, converter_type), step.min,
                                            step.max)};
    return ParGen_Check_Failure{step.text_number, step.field};
}

// Whether an option holds its value in the window's fields.
bool option_on(const Number_Rule::Option& option, const ParGen_Values& values) {
    // A check box counts as 1 or 0 and a list as its selected index, so the Hardware_Type option
    // with on = 2 wants the third entry. Any other form would be read through the index member, so
    // an option must name a check box or a list.
    const ParGen_Element_Info& info = element_info(option.element);
    return info.form == Value_Form::Flag ? (values.*info.flag ? 1 : 0) == option.on
                                         : values.*info.index == option.on;
}

Message station_name_failure_text(const QString& name, const Message& fault) {
    return Message(u"%1 \"%2\" %3. %4", error_of_field(E::PROFINET_NAME_STA, 5),
                   platform::shown_text(name), fault, station_name_rule());
}

// The failure of a step, nullopt when the field passes it. A field that is switched off
// passes whatever it holds: every reader then takes its default for a text that is no
// number within the field.
std::optional<ParGen_Check_Failure> step_failure(const Check_Step& step,
                                                 const ParGen_Values& values, int converter_type) {
    const QString& text = values.*element_info(step.field).edit;
    // Has to come before number_rule, which returns nullopt for a station name step; the code
    // below uses the rule without testing it.
    if (step.rule == Rule::Station_Name) {
        if (const auto fault = station_name_fault(text))
            return ParGen_Check_Failure{0, step.field, station_name_failure_text(text, *fault)};
        return std::nullopt;
    }
    // The rule exists as long as each Range step names an edit field that written_order lists for
    // every type of the step. A new table row must keep to that.
    const std::optional<Number_Rule> rule = number_rule(step.field, converter_type);
    // All options must hold at once, and a field without options is on, since all_of is true for
    // an empty list. Meter_Req_Delay with type 5 is checked only when Sel_Dev_MBus_Present is 1;
    // with type 2 it is checked every time.
    const bool on = std::all_of(rule->options.begin(), rule->options.end(),
                                [&](const auto& option) { return option_on(option, values); });
    if (!on)
        return std::nullopt;
    // Text that is no number becomes -1, which lies below the minimum of every step, 0 or 1, and
    // so fails like a number out of range. A step that allowed negative values would let
    // unreadable text through.
    const std::int32_t value = platform::parse_int32(text).value_or(-1);
    if (value >= step.min && value <= step.max)
        return std::nullopt;
    return range_failure(step, values, converter_type);
}

// A character of a name as a message shows it: itself when it can be seen, else its code.
Message shown_character(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    // Tested first because isPrint is true for a space, and a space between quotes is easily
    // missed.
    if (c == U' ')
        return Message(u"a blank");
    if (QChar::isPrint(c))
        return Message::verbatim(u'"' + text + u'"');
    // At least four hexadecimal digits, padded with zeros: a tab, code 9, is shown as U+0009.
    return Message::verbatim(
        QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper());
}

// The dot passes here as the separator of labels; whether it stands in a proper place shows later,
// when the name is split.
bool is_name_character(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' || c == U'.';
}

// Runs at compile time through the static_assert below: a row with a bit outside types 1 to 6, or
// with its limits swapped, stops the build. The station name row passes with 0 and 0.
constexpr bool steps_are_well_formed() {
    for (const Check_Step& step : steps) {
        if ((step.types & ~(T1 | T2 | T3 | T4 | T5 | T6)) != 0 || step.min > step.max)
            return false;
    }
    return true;
}
static_assert(steps_are_well_formed());

} // namespace

// Returns the first failure, or nullopt when the values pass, so the order of the table decides
// which of several errors the user sees.
std::optional<ParGen_Check_Failure> Controllo_Dati(const ParGen_Values& values,
                                                   int converter_type) {
    (void)written_order(converter_type); // refuses a type outside 1 to 6
    // Comes ahead of the steps, so a bad character in a number field is reported as such and not
    // as a value out of range.
    if (auto failure = unsavable_field(values, converter_type))
        return failure;
    const unsigned type_bit = 1u << converter_type;
    for (const Check_Step& step : steps) {
        if ((step.types & type_bit) == 0)
            continue;
        if (auto failure = step_failure(step, values, converter_type))
            return failure;
    }
    return std::nullopt;
}

// Gives the limits of an element as a number, with the options that must hold for it to count.
// nullopt means that the type does not write the element, that it is a constant or read as text,
// or that no Range step covers it.
std::optional<Number_Rule> number_rule(ParGen_Element element, int converter_type) {
    const auto order = written_order(converter_type);
    if (std::find(order.begin(), order.end(), element) == order.end() || read_as_text(element))
        return std::nullopt;
    const ParGen_Element_Info& info = element_info(element);
    switch (info.form) {
    case Value_Form::Index:
        return Number_Rule{0, static_cast<std::int32_t>(info.items.size()) - 1, {}};
    case Value_Form::Flag:
        return Number_Rule{0, 1, {}};
    case Value_Form::Constant:
        return std::nullopt;
    case Value_Form::Edit:
        break;
    }
    const Check_Step* step = step_of(element, converter_type);
    if (step == nullptr || step->rule != Rule::Range)
        return std::nullopt;
    Number_Rule rule{step->min, step->max, {}};
    // The options add up in one list: PROFI_NB_OUT with type 3 gets the limits 0 to 244 and the
    // option that Enable_TX is 1.
    if (const auto group = group_option(element, converter_type))
        rule.options.push_back(*group);
    if (step->when == When::Ticked)
        rule.options.push_back({step->condition, 1});
    return rule;
}

// Tries the names from the special to the general: the station name, the edit fields, the working
// mode, then the lists and check boxes. Unlike error_of_field it adds no "Error", and it ends with
// the bare element name when nothing matches.
Message field_label(ParGen_Element element, int converter_type) {
    if (element == E::PROFINET_NAME_STA)
        return shell::table_text(Station_Name_Label);
    if (const Field_Name* named = edit_name(element))
        return Message(u"%1 %2", group_name(named->group, converter_type), named->name);
    if (element == E::Working_mode)
        return Message(u"%1 %2", group_name(working_mode_group(converter_type), converter_type),
                       shell::table_text(408));
    for (const Choice_Name& choice : choice_names) {
        if (choice.element != element)
            continue;
        const Message group = group_name(choice.group, converter_type);
        // Hardware_Type has label 0, so it is called just "Select Device"; an entry with a label
        // gets its text after the group.
        return choice.label == 0 ? group
                                 : Message(u"%1 %2", group, shell::table_text(choice.label));
    }
    return Message::verbatim(QLatin1String(element_info(element).name));
}

// Returns the first fault as the rest of a sentence such as "holds a blank", which
// station_name_failure_text and station_name_refusal put after the quoted name. Later tests lean
// on earlier ones: once the characters are known to be good, splitting at dots is enough to check
// the labels.
std::optional<Message> station_name_fault(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    // Characters, not UTF-16 units: a character beyond U+FFFF is one.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > Station_Name_Max_Length)
        return Message(u"has %1 characters", characters.size());
    for (const char32_t c : characters) {
        if (is_name_character(c))
            continue;
        if (c >= U'A' && c <= U'Z')
            return Message(u"holds the upper-case letter %1", shown_character(c));
        return Message(u"holds %1", shown_character(c));
    }
    // split keeps empty parts, so "a..b" gives "a", "" and "b", and a dot at either end gives an
    // empty first or last label.
    const QStringList labels = name.split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty())
            return Message(u"has an empty label (a dot at its start or end, or two dots in a row)");
        // Hyphens inside a label are accepted: "a-b" passes, "-ab" and "ab-" do not.
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return Message(u"has the label \"%1\", which begins or ends with a hyphen", label);
    }
    static const QRegularExpression ip_like(
        QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    if (ip_like.match(name).hasMatch())
        return Message(u"reads as an IP address");
    // Looks at the first label alone: "port-001" and "port-001-00002.a" are refused, "port-1" and
    // "a.port-001" pass. front() is valid because splitting a name that is not empty gives one
    // label at least.
    static const QRegularExpression port_label(QStringLiteral("^port-[0-9]{3}(-[0-9]{5})?$"));
    if (port_label.match(labels.front()).hasMatch())
        return Message(u"begins with \"%1\", which names a port", labels.front());
    return std::nullopt;
}

// Takes the length from the constant that station_name_fault tests, so text and test agree on it.
// The other conditions are spelled out and must be changed together with that function.
Message station_name_rule() {
    return Message(u"A name of station has %1 characters at most: one or more labels joined by "
                   u"single dots, each of lower-case letters a-z, digits and hyphens, neither "
                   u"beginning nor ending with a hyphen; it must not read as an IP address nor "
                   u"begin with a label port-nnn or port-nnn-nnnnn.",
                   Station_Name_Max_Length);
}

// The same test worded to follow other text, starting in lower case; an accepted name, the empty
// one included, gives nullopt.
std::optional<Message> station_name_refusal(const QString& name) {
    const std::optional<Message> fault = station_name_fault(name);
    if (!fault)
        return std::nullopt;
    return Message(u"the name of station \"%1\" %2. %3", platform::shown_text(name), *fault,
                   station_name_rule());
}

// Text number 0 means that the failure brings its own text, which is given the table too because
// it can hold table texts, such as the station name label.
QString check_message(const ParGen_Check_Failure& failure, const shell::Lang_Table& lang) {
    return failure.text_number != 0 ? lang.text(failure.text_number) : failure.own_text.text(lang);
}

} // namespace project
