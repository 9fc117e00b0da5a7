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

enum class When {
    Always,
    Ticked,   // the condition's check box is ticked
    Not_Zero, // the condition's list is not at its first entry
};

enum class Rule {
    Range,        // min to max, text_number when not
    Station_Name, // station_name_fault
};

struct Check_Step {
    unsigned types;
    ParGen_Element field;
    When when;
    ParGen_Element condition; // for Ticked and Not_Zero
    int min;
    int max;
    int text_number;
    Rule rule = Rule::Range;
};

constexpr E none = E::Working_mode; // condition of an unconditional step: unused

// In the order the check runs. Where types differ in text or condition, each has its own
// row and only one of them applies to a type.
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
    {T2 | T4,              E::Eth_NumByte_OUT,     When::Always,   none,                   0, 496,       464},
    {T1 | T2 | T3 | T5 | T6, E::Meter_Req_Delay,   When::Always,   none,                   0, 65535,     465},
    {T4,                   E::Meter_Req_Delay,     When::Not_Zero, E::Sel_Dev_MBus_Present, 0, 65535,    465},
    {T1 | T2 | T3 | T5 | T6, E::Meter_NS_Error_Code, When::Always, none,                   0, 255,       466},
    {T4,                   E::Meter_NS_Error_Code, When::Not_Zero, E::Sel_Dev_MBus_Present, 0, 255,      466},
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

// The groups of the window, in the order of their names below.
enum class Group { Ethernet, MBus, DeviceNet, PROFIBUS, PROFINET, CANopen };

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
// clang-format on

// "Error PROFINET!! Gateway 1": how a field's error begins. The Ethernet group is
// EtherNet/IP in the types whose fieldbus it is.
Message error_of_field(ParGen_Element element, int converter_type) {
    if (element == E::PROFINET_NAME_STA)
        return Message(u"Error!! %1", shell::table_text(Station_Name_Label));
    const auto named =
        std::find_if(std::begin(field_names), std::end(field_names),
                     [element](const Field_Name& f) { return f.element == element; });
    if (named == std::end(field_names))
        return Message(u"Error!! %1", QLatin1String(element_info(element).name));
    constexpr Own_Text group_names[] = {u"Ethernet",       u"M-Bus",    u"DeviceNet Slave",
                                        u"PROFIBUS Slave", u"PROFINET", u"CANopen"};
    const bool ethernet_ip = converter_type == 2 || converter_type == 4;
    const Own_Text group = named->group == Group::Ethernet && ethernet_ip
                               ? Own_Text(u"EtherNet/IP")
                               : group_names[static_cast<int>(named->group)];
    return Message(u"Error %1!! %2", group, named->name);
}

// The first edit field of the type holding a character no XML file can carry.
std::optional<ParGen_Check_Failure> unsavable_field(const ParGen_Values& values,
                                                    int converter_type) {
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
ParGen_Check_Failure range_failure(const Check_Step& step, const ParGen_Values& values) {
    if (step.field == E::PROFINET_NB_OUT && values.PROFINET_AUTO_CALC_BYTE) {
        const auto count = platform::parse_int32(values.PROFINET_NB_OUT);
        if (count && *count > step.max)
            return ParGen_Check_Failure{
                0, step.field,
                Message(u"Error PROFINET!! The M-Bus network needs %1 bytes, more than the %2 "
                        u"the converter takes",
                        *count, step.max)};
    }
    return ParGen_Check_Failure{step.text_number, step.field};
}

bool applies(const Check_Step& step, const ParGen_Values& values) {
    const ParGen_Element_Info& condition = element_info(step.condition);
    switch (step.when) {
    case When::Always:
        return true;
    case When::Ticked:
        return values.*condition.flag;
    case When::Not_Zero:
        return values.*condition.index != 0;
    }
    return true;
}

Message station_name_failure_text(const QString& name, const Message& fault) {
    return Message(u"%1 \"%2\" %3. %4", error_of_field(E::PROFINET_NAME_STA, 5), name, fault,
                   station_name_rule());
}

// The failure of a step, nullopt when the field passes it.
std::optional<ParGen_Check_Failure> step_failure(const Check_Step& step,
                                                 const ParGen_Values& values) {
    const QString& text = values.*element_info(step.field).edit;
    if (step.rule == Rule::Station_Name) {
        if (const auto fault = station_name_fault(text))
            return ParGen_Check_Failure{0, step.field, station_name_failure_text(text, *fault)};
        return std::nullopt;
    }
    const std::int32_t value = platform::parse_int32(text).value_or(-1);
    if (value >= step.min && value <= step.max)
        return std::nullopt;
    return range_failure(step, values);
}

// A character of a name as a message shows it: itself when it can be seen, else its code.
Message shown_character(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    if (c == U' ')
        return Message(u"a blank");
    if (QChar::isPrint(c))
        return Message::verbatim(u'"' + text + u'"');
    return Message::verbatim(
        QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper());
}

bool is_name_character(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' || c == U'.';
}

constexpr bool steps_are_well_formed() {
    for (const Check_Step& step : steps) {
        if ((step.types & ~(T1 | T2 | T3 | T4 | T5 | T6)) != 0 || step.min > step.max)
            return false;
    }
    return true;
}
static_assert(steps_are_well_formed());

} // namespace

std::optional<ParGen_Check_Failure> Controllo_Dati(const ParGen_Values& values,
                                                   int converter_type) {
    (void)written_order(converter_type); // refuses a type outside 1 to 6
    if (auto failure = unsavable_field(values, converter_type))
        return failure;
    const unsigned type_bit = 1u << converter_type;
    for (const Check_Step& step : steps) {
        if ((step.types & type_bit) == 0 || !applies(step, values))
            continue;
        if (auto failure = step_failure(step, values))
            return failure;
    }
    return std::nullopt;
}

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
    const QStringList labels = name.split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty())
            return Message(u"has an empty label (a dot at its start or end, or two dots in a row)");
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return Message(u"has the label \"%1\", which begins or ends with a hyphen", label);
    }
    static const QRegularExpression ip_like(
        QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    if (ip_like.match(name).hasMatch())
        return Message(u"reads as an IP address");
    static const QRegularExpression port_label(QStringLiteral("^port-[0-9]{3}(-[0-9]{5})?$"));
    if (port_label.match(labels.front()).hasMatch())
        return Message(u"begins with \"%1\", which names a port", labels.front());
    return std::nullopt;
}

Message station_name_rule() {
    return Message(u"A name of station has %1 characters at most: one or more labels joined by "
                   u"single dots, each of lower-case letters a-z, digits and hyphens, neither "
                   u"beginning nor ending with a hyphen; it must not read as an IP address nor "
                   u"begin with a label port-nnn or port-nnn-nnnnn.",
                   Station_Name_Max_Length);
}

std::optional<Message> station_name_refusal(const QString& name) {
    const std::optional<Message> fault = station_name_fault(name);
    if (!fault)
        return std::nullopt;
    return Message(u"the name of station \"%1\" %2. %3", name, *fault, station_name_rule());
}

QString check_message(const ParGen_Check_Failure& failure, const shell::Lang_Table& lang) {
    return failure.text_number != 0 ? lang.text(failure.text_number) : failure.own_text.text(lang);
}

} // namespace project
