/*
 * Checks what is typed for a node, a variable or a pasted node, and returns the first refusal as a
 * value without changing the forms or the network. Constant tables pair a form member with its
 * bounds and its message number, and the loops walk them in order, so the table order decides
 * which refusal wins. Texts that cannot be saved are refused before numbers are judged, and an
 * address is converted and compared with the other nodes only after its range check. Further
 * functions hold the whole network to its size limits and byte budget. The check_message overloads
 * share one template that turns a refusal into the words to show.
 */
#include "network_check.h"

#include "platform/int_parse.h"
#include "platform/xml_text.h"
#include "project/network_file.h"
#include "shell/converter_types.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace project {
namespace {

using platform::Message;

// Bits32 and Bits64 read a number of that width; Wireless_Address reads hexadecimal digits,
// as the scan list shows a wireless address (typed_wireless_address).
enum class Width { Bits32, Bits64, Wireless_Address };

// One edit held to an inclusive range; a text that is no number in the width counts -1.
struct Range_Check {
    Width width;
    std::int64_t min;
    std::int64_t max;
    // The refusal's number in the language table. It stays 0 where the caller picks the number
    // itself, as for the key bytes.
    int text_number;
};

// A text that cannot be read becomes -1 and then fails the lower bound. This works only while each
// range starts at 0 or above: with a negative minimum, a text that is no number could pass.
bool passes(const Range_Check& check, const QString& text) {
    std::int64_t value = -1;
    switch (check.width) {
    case Width::Bits32:
        value = platform::parse_int32(text).value_or(-1);
        break;
    case Width::Bits64:
        value = platform::parse_int64(text).value_or(-1);
        break;
    case Width::Wireless_Address:
        // The address is unsigned and is widened to 64 bits, so 0xFFFFFFFF becomes 4294967295 and
        // not -1. As the range covers all 32 bits, only a text that does not parse is refused.
        if (const std::optional<std::uint32_t> address = typed_wireless_address(text))
            value = *address;
        break;
    }
    return value >= check.min && value <= check.max;
}

struct Wireless_Step {
    Node_Field field;
    // A pointer to member, so that one loop can read each edit as form.*step.edit.
    QString Node_Form::*edit;
    Range_Check range;
};

// clang-format off
constexpr Wireless_Step wireless_steps[] = {
    {Node_Field::wMBus_ManID,   &Node_Form::wMBus_ManID,   {Width::Bits32, 0, 0xFFFF,     589}},
    {Node_Field::wMBus_Add,     &Node_Form::wMBus_Add,     {Width::Wireless_Address, 0, 0xFFFFFFFF, 590}},
    {Node_Field::wMBus_Ver,     &Node_Form::wMBus_Ver,     {Width::Bits32, 0, 0xFF,       591}},
    {Node_Field::wMBus_DevType, &Node_Form::wMBus_DevType, {Width::Bits32, 0, 0xFF,       592}},
};
// The texts of key bytes 1 to 16.
constexpr int key_texts[wMBus_Key_Bytes] = {593,  594,  595,  596,  597,  598,  599,  1200,
                                            1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208};

// The minimum of 0 also guards the callers, which dereference the parsed address once this range
// has passed.
constexpr Range_Check primary_address   {Width::Bits32, 0, 255,      546};
constexpr Range_Check secondary_address {Width::Bits32, 0, 99999999, 547};
constexpr int address_in_use = 1209;

// The bounds equal those of the editor's own address edits; the separate entries exist for their
// different message numbers.
constexpr Range_Check pasted_primary   {Width::Bits32, 0, 255,        1108};
constexpr Range_Check pasted_secondary {Width::Bits32, 0, 99999999,   1109};
constexpr Range_Check pasted_wireless  {Width::Wireless_Address, 0, 0xFFFFFFFF, 1110};
constexpr int pasted_address_in_use = 548;

struct Var_Step {
    Var_Field field;
    QString Var_Form::*edit;
    // When set, the step is skipped unless Var_Dim is Dimension_Variable_Length, so a leftover
    // text in that edit does not block other variables.
    bool variable_length_only;
    Range_Check range;
};

// Storage number and tariff are read with 64 bits because the first goes up to 4294967295, beyond
// a signed 32-bit number. "4294967296" still parses and is then refused by the maximum.
constexpr Var_Step var_steps[] = {
    {Var_Field::Sto_Num,  &Var_Form::Sto_Num,  false, {Width::Bits64, 0, 0xFFFFFFFF, 542}},
    {Var_Field::Tariff,   &Var_Form::Tariff,   false, {Width::Bits64, 0, 0xFFFFF,    543}},
    {Var_Field::Length,   &Var_Form::Length,   true,  {Width::Bits32, 0, 191,        544}},
    {Var_Field::Position, &Var_Form::Position, false, {Width::Bits32, 1, 100,        545}},
};
// clang-format on

constexpr int budget_exceeded = 560;

// A field kept as typed, and the number of the label the window shows beside it, which
// its refusals name it by.
template <typename Form, typename Field> struct Text_Field {
    Field field;
    QString Form::*edit;
    int label;
};

constexpr int node_description_label = network_labels::Node_Description;

// The labels are consecutive numbers, 561 to 564, so the rows must keep the order manufacturer,
// address, version, device type.
constexpr Text_Field<Node_Form, Node_Field> wireless_texts[] = {
    {Node_Field::wMBus_ManID, &Node_Form::wMBus_ManID, network_labels::Wireless_First},
    {Node_Field::wMBus_Add, &Node_Form::wMBus_Add, network_labels::Wireless_First + 1},
    {Node_Field::wMBus_Ver, &Node_Form::wMBus_Ver, network_labels::Wireless_First + 2},
    {Node_Field::wMBus_DevType, &Node_Form::wMBus_DevType, network_labels::Wireless_First + 3},
};

constexpr int vif_text_label = network_labels::VIF_Text;

constexpr Text_Field<Var_Form, Var_Field> var_texts[] = {
    {Var_Field::New_Var_Desc, &Var_Form::New_Var_Desc, network_labels::Variable_Description},
    {Var_Field::VIF_ASCII, &Var_Form::VIF_ASCII, vif_text_label},
};

// The labels of the address choices, in the editor and in the new node ID dialog.
constexpr int editor_address_labels[] = {network_labels::Editor_ID_Primary,
                                         network_labels::Editor_ID_Secondary};
constexpr int dialog_address_labels[] = {network_labels::Dialog_ID_Primary,
                                         network_labels::Dialog_ID_Secondary};

// "Error!! Description holds U+0001, ...": the refusal of a text no XML file can carry.
std::optional<Message> unsavable(const QString& text, const Message& name) {
    const std::optional<Message> reason = platform::non_xml_text_reason(text);
    if (!reason)
        return std::nullopt;
    return Message(u"Error!! %1 %2", name, *reason);
}

// Refusals from here carry text number 0, which makes message_of use their own words. The wireless
// texts are examined for any node of a converter type with wireless meters, even if the node is
// wired or its key is not enabled.
std::optional<Node_Check_Failure> unsavable_node_text(const Node_Form& form, int converter_type) {
    if (auto words = unsavable(form.New_Node_Desc, shell::table_text(node_description_label)))
        return Node_Check_Failure{0, Node_Field::New_Node_Desc, 0, *words};
    if (!has_wireless_meters(converter_type))
        return std::nullopt;
    for (const auto& text : wireless_texts) {
        if (auto words = unsavable(form.*text.edit, shell::table_text(text.label)))
            return Node_Check_Failure{0, text.field, 0, *words};
    }
    for (int i = 0; i < wMBus_Key_Bytes; ++i) {
        // Key bytes have no label number here, so the name is built from the position counted from
        // 1: index 0 is "Key (Byte 1)".
        const Message name(u"Key (Byte %1)", i + 1);
        if (auto words = unsavable(form.wMBus_K[static_cast<std::size_t>(i)], name))
            return Node_Check_Failure{0, Node_Field::wMBus_K, i + 1, *words};
    }
    return std::nullopt;
}

// The refusal of an address edit that holds no 32-bit number: 'Error!! Secondary ID Node
// "x" is not a number' or '... is outside -2147483648 to 2147483647', the text cut short
// so a long one cannot flood the box. `label` names the edit.
std::optional<Message> not_a_number(const QString& text, int label) {
    // The bounds are those of the 32-bit type, not of an address. "300" is accepted here although
    // a primary address ends at 255, while "3000000000" is refused as outside.
    constexpr std::int64_t min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int32_t>::max();
    const platform::Int_Fault fault = platform::read_int(text, min, max).fault;
    if (fault == platform::Int_Fault::None)
        return std::nullopt;
    return Message(u"Error!! %1 %2", shell::table_text(label),
                   platform::int_refusal(text, fault, min, max));
}

// Works for each failure type that has both text_number and own_text. Number 0 is reserved for own
// words, so a refusal built with 0 must fill own_text.
template <typename Failure>
QString message_of(const Failure& failure, const shell::Lang_Table& lang) {
    return failure.text_number != 0 ? lang.text(failure.text_number) : failure.own_text.text(lang);
}

// Identity fields come before key bytes, and with wMBus_EnKey off the key edits may hold anything
// that passed the text check.
std::optional<Node_Check_Failure> check_wireless(const Node_Form& form) {
    for (const Wireless_Step& step : wireless_steps) {
        if (!passes(step.range, form.*step.edit))
            return Node_Check_Failure{step.range.text_number, step.field};
    }
    if (!form.wMBus_EnKey)
        return std::nullopt;
    constexpr Range_Check key_byte{Width::Bits32, 0, 0xFF, 0};
    for (int i = 0; i < wMBus_Key_Bytes; ++i) {
        // The index selects the message and the reported byte number: index 7 gives text 1200 and
        // key byte 8.
        if (!passes(key_byte, form.wMBus_K[static_cast<std::size_t>(i)]))
            return Node_Check_Failure{key_texts[i], Node_Field::wMBus_K, i + 1};
    }
    return std::nullopt;
}

// Any kind other than secondary reads the primary address.
std::int32_t address_of_kind(const TNodo& node, int kind) {
    return kind == Node_ID_Kind_Secondary ? node.Node_ID_Secondary : node.Node_ID_Primary;
}

// The kind is compared first, so primary 5 and secondary 5 do not clash, and the address a node
// holds of the kind it does not use is ignored.
bool holds_address(const TNodo& node, std::int32_t address, int kind) {
    return node.Node_ID_Type == kind && address_of_kind(node, kind) == address;
}

} // namespace

bool Check_Node_ID(const Node_List& nodes, Network_Selection selection, std::int32_t address,
                   int kind, int converter_type) {
    // Without a selected variable, the selected node is the one being edited and must not clash
    // with itself.
    const bool modifying = selection.IND_VAR == -1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const bool selected = static_cast<int>(i) == selection.IND_NODO;
        // With selection {2, -1}, node 2 is skipped and may keep its address. With {2, 0} it is
        // compared, so its address counts as taken. With no node selected, no index matches and
        // only wireless nodes are skipped.
        if (selected ? modifying : is_wireless(nodes[i], converter_type))
            continue;
        if (holds_address(nodes[i], address, kind))
            return false;
    }
    return true;
}

bool Check_Node_ID2(const Node_List& nodes, std::int32_t address, int kind) {
    return std::none_of(nodes.begin(), nodes.end(),
                        [&](const TNodo& node) { return holds_address(node, address, kind); });
}

std::optional<Node_Check_Failure> Controllo_Dati_New_Nodo(const Node_Form& form,
                                                          const Node_List& nodes,
                                                          Network_Selection selection,
                                                          int converter_type) {
    (void)shell::converter_info(converter_type); // refuses a type outside 1 to 6
    if (auto failure = unsavable_node_text(form, converter_type))
        return failure;
    // A wireless node returns here, so its wired address edits are neither range-checked nor
    // compared with other nodes.
    if (has_wireless_meters(converter_type) && form.MBus_Type == MBus_Wireless)
        return check_wireless(form);
    const bool secondary = form.ID_Secondary;
    const Range_Check& range = secondary ? secondary_address : primary_address;
    const QString& text = secondary ? form.New_Node_ID_Sec : form.New_Node_ID_Pri;
    const Node_Field field = secondary ? Node_Field::New_Node_ID_Sec : Node_Field::New_Node_ID_Pri;
    if (!passes(range, text))
        return Node_Check_Failure{range.text_number, field};
    const int kind = secondary ? Node_ID_Kind_Secondary : Node_ID_Kind_Primary;
    // The dereference relies on the range check above: a text without a number counts as -1, below
    // the minimum of 0, and has already returned.
    if (!Check_Node_ID(nodes, selection, *platform::parse_int32(text), kind, converter_type))
        return Node_Check_Failure{address_in_use, field};
    return std::nullopt;
}

// ID_Secondary is not consulted, so an unreadable primary edit is refused even when the secondary
// address is the chosen one.
std::optional<Node_Check_Failure> unconverted_address(const Node_Form& form) {
    if (auto words = not_a_number(form.New_Node_ID_Pri, editor_address_labels[0]))
        return Node_Check_Failure{0, Node_Field::New_Node_ID_Pri, 0, *words};
    if (auto words = not_a_number(form.New_Node_ID_Sec, editor_address_labels[1]))
        return Node_Check_Failure{0, Node_Field::New_Node_ID_Sec, 0, *words};
    return std::nullopt;
}

std::optional<Message> vif_text_reason(QStringView text) {
    constexpr qsizetype image_bytes = 255;
    // The size counts UTF-16 units, so a character stored as a surrogate pair counts twice: 128
    // such characters make 256 and are refused for length.
    if (text.size() > image_bytes)
        return Message(u"has %1 characters; the converter keeps at most %2", text.size(),
                       image_bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF)
            continue;
        // The index test must precede the read of the next unit, as a high surrogate may end the
        // text. The units D83D DE00 are joined and named as U+1F600; a lone surrogate is named by
        // its own value.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t{text[i].unicode()};
        return Message(u"holds %1, a character the converter cannot keep: it keeps one byte per "
                       u"character, U+0000 to U+00FF",
                       platform::character_name(code));
    }
    return std::nullopt;
}

std::optional<Var_Check_Failure> Controllo_Dati_New_Var(const Var_Form& form) {
    for (const auto& text : var_texts) {
        if (auto words = unsavable(form.*text.edit, shell::table_text(text.label)))
            return Var_Check_Failure{0, text.field, *words};
    }
    // The compile reads the VIF text only for this type of data.
    if (form.Var_ToD == Type_VIF_ASCII) {
        // The reason lacks a subject, so the field's label is put in front of it.
        if (auto reason = vif_text_reason(form.VIF_ASCII))
            return Var_Check_Failure{
                0, Var_Field::VIF_ASCII,
                Message(u"Error!! %1 %2", shell::table_text(vif_text_label), *reason)};
    }
    for (const Var_Step& step : var_steps) {
        if (step.variable_length_only && form.Var_Dim != Dimension_Variable_Length)
            continue;
        if (!passes(step.range, form.*step.edit))
            return Var_Check_Failure{step.range.text_number, step.field};
    }
    return std::nullopt;
}

std::optional<New_Node_ID_Failure> check_new_node_id(const New_Node_ID_Form& dialog,
                                                     const Node_List& nodes) {
    // Form_Type 2 asks for a wireless address and 1 for a wired one; any other value is accepted
    // without a check.
    if (dialog.Form_Type == 2) {
        if (!passes(pasted_wireless, dialog.wMBus_Add))
            return New_Node_ID_Failure{pasted_wireless.text_number, New_Node_ID_Field::wMBus_Add};
        return std::nullopt;
    }
    if (dialog.Form_Type != 1)
        return std::nullopt;
    const bool secondary = dialog.ID_Secondary;
    const Range_Check& range = secondary ? pasted_secondary : pasted_primary;
    const QString& text = secondary ? dialog.New_Node_ID_Sec : dialog.New_Node_ID_Pri;
    const New_Node_ID_Field field =
        secondary ? New_Node_ID_Field::New_Node_ID_Sec : New_Node_ID_Field::New_Node_ID_Pri;
    if (!passes(range, text))
        return New_Node_ID_Failure{range.text_number, field};
    const int kind = secondary ? Node_ID_Kind_Secondary : Node_ID_Kind_Primary;
    // This must follow the range check, which ensures that the text parses.
    if (!Check_Node_ID2(nodes, *platform::parse_int32(text), kind))
        return New_Node_ID_Failure{pasted_address_in_use, field};
    return std::nullopt;
}

std::optional<New_Node_ID_Failure> unconverted_address(const New_Node_ID_Form& dialog) {
    if (auto words = not_a_number(dialog.New_Node_ID_Pri, dialog_address_labels[0]))
        return New_Node_ID_Failure{0, New_Node_ID_Field::New_Node_ID_Pri, *words};
    if (auto words = not_a_number(dialog.New_Node_ID_Sec, dialog_address_labels[1]))
        return New_Node_ID_Failure{0, New_Node_ID_Field::New_Node_ID_Sec, *words};
    return std::nullopt;
}

QString check_message(const Node_Check_Failure& failure, const shell::Lang_Table& lang) {
    return message_of(failure, lang);
}

QString check_message(const Var_Check_Failure& failure, const shell::Lang_Table& lang) {
    return message_of(failure, lang);
}

QString check_message(const New_Node_ID_Failure& failure, const shell::Lang_Table& lang) {
    return message_of(failure, lang);
}

std::optional<Message> network_limit_refusal(const Node_List& network, std::size_t nodes,
                                             std::size_t variables) {
    const std::size_t max_nodes = max_network_nodes;
    // Reaching the limit exactly is allowed. Nodes are tested first, so when both limits are
    // exceeded the refusal speaks of nodes.
    if (network.size() + nodes > max_nodes)
        return Message(u"Error!! A network holds at most %1 nodes, and this one has %2", max_nodes,
                       network.size());
    // The std::size_t start value sets the type of the sum; a plain 0 would add up in int.
    const std::size_t held = std::accumulate(
        network.begin(), network.end(), std::size_t{0},
        [](std::size_t sum, const TNodo& node) { return sum + node.Var_List.size(); });
    const std::size_t max_variables = max_network_variables;
    if (held + variables > max_variables)
        return Message(u"Error!! A network holds at most %1 variables; this one has %2, and %3 "
                       u"more would not fit",
                       max_variables, held, variables);
    return std::nullopt;
}

bool budget_is_checked(const Byte_Budget& budget, int converter_type) {
    switch (converter_type) {
    case 3:
        return budget.Working_Mode == 0;
    case 5:
        // Working modes other than 0 and 1 are not checked for this type.
        return budget.Working_Mode == 1 || (budget.Working_Mode == 0 && !budget.Auto_Calc_Num_Byte);
    default:
        (void)shell::converter_info(converter_type);
        return true;
    }
}

std::optional<Budget_Failure> check_byte_budget(const Node_List& nodes, const Byte_Budget& budget,
                                                int converter_type) {
    if (!budget_is_checked(budget, converter_type))
        return std::nullopt;
    // Using the budget up exactly is accepted: with 100 bytes offered, 100 pass and 101 give a
    // failure whose warning ends in "(100)".
    if (Calcola_Byte_Usati(nodes, converter_type) <= budget.Num_Byte_Par_Gen)
        return std::nullopt;
    return Budget_Failure{budget_exceeded, budget.Num_Byte_Par_Gen};
}

QString budget_warning(const shell::Lang_Table& lang, const Budget_Failure& failure) {
    return lang.text(failure.text_number) + QStringLiteral(" (") + QString::number(failure.budget) +
           u')';
}

} // namespace project
