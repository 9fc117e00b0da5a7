#include "network_file.h"

#include "platform/file_access.h"
#include "platform/int_parse.h"
#include "platform/xml_document.h"
#include "platform/xml_text.h"
#include "shell/converter_types.h"
#include "shell/project_file_limits.h"

#include <QFileInfo>

#include <algorithm>

namespace project {
namespace {

using platform::File_Error;
using platform::File_Failure;

const QString version_comment = QStringLiteral("SW_VERSION = ");

constexpr const char* key_attributes[wMBus_Key_Bytes] = {
    "wMBus_Key_1",  "wMBus_Key_2",  "wMBus_Key_3",  "wMBus_Key_4",  "wMBus_Key_5",  "wMBus_Key_6",
    "wMBus_Key_7",  "wMBus_Key_8",  "wMBus_Key_9",  "wMBus_Key_10", "wMBus_Key_11", "wMBus_Key_12",
    "wMBus_Key_13", "wMBus_Key_14", "wMBus_Key_15", "wMBus_Key_16"};

// A value from the file quoted in a message, cut short so a huge one cannot flood it.
QString quoted(const QString& text) {
    constexpr int longest = 40;
    return u'"' + (text.size() > longest ? text.left(longest) + QStringLiteral("...") : text) +
           u'"';
}

// Where an element is: "Nodo 3", or "Variabile 2 of Nodo 3" for an element under
// another. Spelled out only for a message.
struct Place {
    const pugi::xml_node& element;
    int index; // from 1
    const Place* parent = nullptr;

    QString text() const {
        const QString own =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(element.name())).arg(index);
        return parent ? own + QStringLiteral(" of ") + parent->text() : own;
    }
};

// The document being read, so that an error can give the line and column of the element
// concerned.
struct Source {
    const platform::Xml_Document& doc;
    const QString& file;

    [[noreturn]] void fail(const pugi::xml_node& node, const QString& element,
                           const QString& attribute, const QString& message) const {
        File_Error error = doc.error_at(node, file, message);
        error.element = element;
        error.attribute = attribute;
        throw File_Failure(std::move(error));
    }
};

// Reads the attributes of one element; every refusal names the file, the element and the
// attribute, and ends the reading. A number attribute that is missing takes its default;
// one that is there but holds no number is refused, never replaced by the default.
class Attribute_Reader {
public:
    Attribute_Reader(const Place& place, const Source& source)
        : element_(place.element), source_(source), place_(place) {}

    std::optional<QString> text(const char* name) const {
        const pugi::xml_attribute attribute = element_.attribute(name);
        if (!attribute)
            return std::nullopt;
        return QString::fromUtf8(attribute.value());
    }

    QString text_or_empty(const char* name) const { return text(name).value_or(QString()); }

    QString required_text(const char* name) const {
        std::optional<QString> value = text(name);
        if (!value)
            fail(name, QStringLiteral("the attribute is missing"));
        return *value;
    }

    std::int32_t number(const char* name, std::int32_t missing) const {
        const std::optional<QString> value = text(name);
        return value ? parsed(name, *value, platform::parse_int32) : missing;
    }

    std::int32_t required_number(const char* name) const {
        return parsed(name, required_text(name), platform::parse_int32);
    }

    // An 8-bit field: a number that does not fit is refused rather than cut to 8 bits.
    std::uint8_t byte(const char* name, std::uint8_t missing) const {
        const std::optional<QString> value = text(name);
        if (!value)
            return missing;
        const std::int64_t number = parsed(name, *value, platform::parse_int64);
        if (number < 0 || number > 255)
            fail(name, quoted(*value) + QStringLiteral(" is outside 0 to 255"));
        return static_cast<std::uint8_t>(number);
    }

    // A count that the scan copies unchecked into the file: any number is taken, held to
    // the field's range.
    std::uint8_t count(const char* name, std::uint8_t missing, std::uint8_t min,
                       std::uint8_t max) const {
        const std::optional<QString> value = text(name);
        if (!value)
            return missing;
        const std::int64_t number = parsed(name, *value, platform::parse_int64);
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(number, min, max));
    }

    // 0 to 4294967295; a number outside them gives 0.
    std::uint32_t unsigned_number(const char* name) const {
        const std::optional<QString> value = text(name);
        if (!value)
            return 0;
        const std::int64_t number = parsed(name, *value, platform::parse_int64);
        return number < 0 || number > 0xFFFFFFFFLL ? 0 : static_cast<std::uint32_t>(number);
    }

    bool is_one(const char* name) const { return text(name) == QStringLiteral("1"); }

    [[noreturn]] void fail(const char* attribute, const QString& message) const {
        source_.fail(element_, place_.text(), QString::fromLatin1(attribute), message);
    }

private:
    template <typename Int>
    Int parsed(const char* name, const QString& value,
               std::optional<Int> (*parse)(QStringView)) const {
        const std::optional<Int> number = parse(value);
        if (!number)
            fail(name, quoted(value) + QStringLiteral(" is not a number"));
        return *number;
    }

    pugi::xml_node element_;
    const Source& source_;
    const Place& place_;
};

void check_key_bytes(const TNodo& node, const Attribute_Reader& reader) {
    for (int i = 0; i < wMBus_Key_Bytes; ++i) {
        const QString& text = node.wMBus_Key[static_cast<std::size_t>(i)];
        const std::optional<std::int64_t> value = platform::parse_int64(text);
        if (!value || *value < 0 || *value > 255)
            reader.fail(key_attributes[i],
                        quoted(text) + QStringLiteral(" is not a key byte from 0 to 255"));
    }
}

void read_wireless_fields(const Attribute_Reader& r, TNodo& node) {
    node.MBus_Type = r.byte("MBus_Type", MBus_Wired);
    node.wMBus_ManID = r.text_or_empty("wMBus_ManID");
    node.wMBus_Add = r.text_or_empty("wMBus_Add");
    node.wMBus_Ver = r.text_or_empty("wMBus_Ver");
    node.wMBus_DevType = r.text_or_empty("wMBus_DevType");
    node.wMBus_En_Key = r.byte("wMBus_En_Key", 0);
    for (int i = 0; i < wMBus_Key_Bytes; ++i)
        node.wMBus_Key[static_cast<std::size_t>(i)] = r.text_or_empty(key_attributes[i]);
    node.RSSI = r.byte("wMBus_RSSI", 0);
    // The converter loads the key of an encrypted wireless meter byte by byte.
    if (node.MBus_Type == MBus_Wireless && node.wMBus_En_Key == 1)
        check_key_bytes(node, r);
}

TNodo read_node(const Attribute_Reader& r, int converter_type) {
    TNodo node;
    node.Enable = r.text("Enable_Node") != QStringLiteral("0");
    node.Description = r.required_text("Descrizione");
    node.Node_ID_Type = r.byte("Node_ID_Type", Node_ID_Kind_Primary);
    // Older files carry one address, of the node's kind, in ID; when it is no number the
    // node's two addresses are read instead.
    const std::optional<QString> id = r.text("ID");
    if (const std::optional<std::int32_t> legacy = id ? platform::parse_int32(*id) : std::nullopt) {
        const bool primary = node.Node_ID_Type == Node_ID_Kind_Primary;
        node.Node_ID_Primary = primary ? *legacy : 1;
        node.Node_ID_Secondary = primary ? 1 : *legacy;
    } else {
        node.Node_ID_Primary = r.number("ID_Primary", 1);
        node.Node_ID_Secondary = r.number("ID_Secondary", 1);
    }
    node.Send_SNK = r.byte("Send_SND_NKE", 0);
    node.Reset_App = r.byte("Reset_App", 0);
    node.Node_State = r.byte("Node_State", 0);
    node.Ident_Num = r.byte("Ident_Num", 0);
    node.BCDtoINT_IN = r.byte("BCDtoINT_IN", 0);
    node.Swap_Ident = r.number("Swap_IN", 0);
    node.Var_List_Type = r.byte("Var_List_Type", Var_List_By_Type);
    // The scan writes its frame limit less one: -1 for "read one frame".
    node.Cut_After = r.count("Cut_After", 0, 0, Cut_After_Items - 1);
    if (has_wireless_meters(converter_type))
        read_wireless_fields(r, node);
    else
        node.MBus_Type = MBus_Wired;
    return node;
}

TVariabile read_variable(const Attribute_Reader& r) {
    TVariabile v;
    v.Enable = r.is_one("Enable");
    v.Description = r.required_text("Desc");
    v.Type_Of_Data = r.required_number("Type");
    v.Function_Field = r.required_number("Fun_Field");
    v.Dimension = r.required_number("Dim");
    v.Unita = r.number("Unit", 0);
    v.Scale = r.is_one("Scale");
    v.Storage_Number = r.unsigned_number("StoNumber");
    v.Tariff = r.number("Tariff", 0);
    v.VIFE = r.byte("VIFE", 0);
    v.BCDtoINT = r.is_one("BCDtoINT");
    v.SWAP = r.byte("SWAP", 0);
    v.VIF_ASCII = r.text_or_empty("VIF_ASCII");
    v.Length = r.number("Length", 0);
    v.TP_Mod_Regs = r.is_one("TP_Mod_Regs");
    v.ForceInteger32 = r.is_one("ForceInteger32");
    // The scan numbers every record of a meter's answer, past 255 for a long one.
    v.Position = r.count("Position", 1, 0, 255);
    return v;
}

int element_count(const pugi::xml_node& parent) {
    int count = 0;
    for (const pugi::xml_node& child : parent.children())
        count += child.type() == pugi::node_element ? 1 : 0;
    return count;
}

Node_List read_nodes(const pugi::xml_node& root, const Source& source, int converter_type) {
    const int nodes = element_count(root);
    if (nodes > max_network_nodes)
        source.fail(root, QString::fromUtf8(root.name()), {},
                    QStringLiteral("%1 nodes, more than the %2 a network may hold")
                        .arg(nodes)
                        .arg(max_network_nodes));
    Node_List out;
    out.reserve(static_cast<std::size_t>(nodes));
    int variables = 0;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        const Place node_place{element, static_cast<int>(out.size()) + 1};
        TNodo node = read_node(Attribute_Reader(node_place, source), converter_type);
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const Place variable_place{child, static_cast<int>(node.Var_List.size()) + 1,
                                       &node_place};
            if (++variables > max_network_variables)
                source.fail(child, variable_place.text(), {},
                            QStringLiteral("more than the %1 variables a network may hold")
                                .arg(max_network_variables));
            node.Var_List.push_back(read_variable(Attribute_Reader(variable_place, source)));
        }
        out.push_back(std::move(node));
    }
    return out;
}

} // namespace

Network_Read read_network_document(const platform::Xml_Document& doc, const QString& file,
                                   int converter_type) {
    (void)shell::converter_info(converter_type);
    Network_Read out;
    try {
        out.nodes = read_nodes(doc.root(), Source{doc, file}, converter_type);
    } catch (const File_Failure& failure) {
        out.nodes.clear();
        out.error = failure.error();
    }
    return out;
}

namespace {

void append_flag(pugi::xml_node element, const char* name, bool on) {
    platform::append_attribute(element, name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void append_number(pugi::xml_node element, const char* name, std::int64_t value) {
    platform::append_attribute(element, name, QString::number(value));
}

void append_node(pugi::xml_node root, const TNodo& node, int converter_type) {
    pugi::xml_node e = platform::append_element(root, "Nodo");
    append_flag(e, "Enable_Node", node.Enable);
    append_number(e, "ID_Primary", node.Node_ID_Primary);
    append_number(e, "ID_Secondary", node.Node_ID_Secondary);
    platform::append_attribute(e, "Descrizione", node.Description);
    append_flag(e, "Send_SND_NKE", node.Send_SNK == 1);
    append_flag(e, "Reset_App", node.Reset_App == 1);
    append_flag(e, "Node_State", node.Node_State == 1);
    append_flag(e, "Ident_Num", node.Ident_Num == 1);
    append_flag(e, "BCDtoINT_IN", node.BCDtoINT_IN == 1);
    append_number(e, "Swap_IN", node.Swap_Ident);
    append_number(e, "Node_ID_Type", node.Node_ID_Type);
    append_number(e, "Var_List_Type", node.Var_List_Type);
    append_number(e, "Cut_After", node.Cut_After);
    if (!has_wireless_meters(converter_type))
        return;
    append_number(e, "MBus_Type", node.MBus_Type);
    platform::append_attribute(e, "wMBus_ManID", node.wMBus_ManID);
    platform::append_attribute(e, "wMBus_Add", node.wMBus_Add);
    platform::append_attribute(e, "wMBus_Ver", node.wMBus_Ver);
    platform::append_attribute(e, "wMBus_DevType", node.wMBus_DevType);
    append_flag(e, "wMBus_En_Key", node.wMBus_En_Key == 1);
    // A wired node carries what its hidden wireless fields hold, key bytes included.
    for (int i = 0; i < wMBus_Key_Bytes; ++i)
        platform::append_attribute(e, key_attributes[i],
                                   node.wMBus_Key[static_cast<std::size_t>(i)]);
    append_flag(e, "wMBus_RSSI", node.RSSI == 1);
}

void append_variable(pugi::xml_node node, const TVariabile& v) {
    pugi::xml_node e = platform::append_element(node, "Variabile");
    append_flag(e, "Enable", v.Enable);
    platform::append_attribute(e, "Desc", v.Description);
    append_number(e, "Type", v.Type_Of_Data);
    append_number(e, "Fun_Field", v.Function_Field);
    append_number(e, "Dim", v.Dimension);
    append_number(e, "Unit", v.Unita);
    append_flag(e, "Scale", v.Scale);
    append_number(e, "StoNumber", v.Storage_Number);
    append_number(e, "Tariff", v.Tariff);
    append_number(e, "VIFE", v.VIFE);
    append_flag(e, "BCDtoINT", v.BCDtoINT);
    append_number(e, "SWAP", v.SWAP);
    platform::append_attribute(e, "VIF_ASCII", v.VIF_ASCII);
    append_number(e, "Length", v.Length);
    append_flag(e, "TP_Mod_Regs", v.TP_Mod_Regs);
    append_flag(e, "ForceInteger32", v.ForceInteger32);
    append_number(e, "Position", v.Position);
}

void build_document(platform::Xml_Document& doc, const Node_List& nodes, int converter_type) {
    const QString version = QString::fromLatin1(shell::converter_info(converter_type).SW_Version);
    pugi::xml_node root = platform::append_element(doc.doc(), "M-Bus_Network");
    platform::append_comment(doc.doc(), version_comment + version);
    for (const TNodo& node : nodes) {
        append_node(root, node, converter_type);
        pugi::xml_node element = root.last_child();
        for (const TVariabile& variable : node.Var_List)
            append_variable(element, variable);
    }
}

bool same_file(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

struct Budget_Elements {
    const char* budget; // nullptr: the type has no budget element
    std::int32_t default_budget;
    bool working_mode;
    bool auto_count;
};

// By converter type, 1 to 6.
// clang-format off
constexpr Budget_Elements budget_elements[] = {
    {"DN_NB_IN",        455, true,  false},
    {"Eth_NumByte_OUT", 496, true,  false},
    {"PROFI_NB_IN",     244, true,  false},
    {"Eth_NumByte_OUT", 496, true,  false},
    {"PROFINET_NB_OUT", 496, true,  true},
    {nullptr,           496, false, false},
};
// clang-format on

void read_budget_number(const pugi::xml_node& root, const char* name, std::int32_t& value) {
    if (const std::optional<QString> text = platform::child_text(root, name))
        value = platform::parse_int32(*text).value_or(value);
}

} // namespace

Network_Read read_network(const QString& path, int converter_type) {
    (void)shell::converter_info(converter_type); // refuses a type outside 1 to 6
    if (!QFileInfo::exists(path))
        return {};
    platform::Xml_Document doc;
    if (auto error = doc.load_file(path, shell::MBus_File_Limits))
        return Network_Read{.nodes = {}, .error = std::move(error)};
    return read_network_document(doc, path, converter_type);
}

Network_Read read_network_bytes(const QByteArray& bytes, const QString& name, int converter_type) {
    (void)shell::converter_info(converter_type);
    platform::Xml_Document doc;
    if (auto error = doc.load_text(bytes, name, shell::MBus_File_Limits))
        return Network_Read{.nodes = {}, .error = std::move(error)};
    return read_network_document(doc, name, converter_type);
}

QByteArray network_bytes(const Node_List& nodes, int converter_type) {
    platform::Xml_Document doc;
    build_document(doc, nodes, converter_type);
    return doc.to_bytes();
}

std::optional<platform::File_Error> write_network(const QString& path, const Node_List& nodes,
                                                  int converter_type) {
    platform::Xml_Document doc;
    build_document(doc, nodes, converter_type);
    if (auto error = platform::first_unsavable_text(doc.doc(), path))
        return error;
    return doc.save_private_file(path, shell::MBus_File_Limits);
}

std::optional<platform::File_Error> import_network(const QString& chosen, const QString& target,
                                                   int converter_type) {
    (void)shell::converter_info(converter_type);
    platform::Xml_Document doc;
    if (auto error = doc.load_file(chosen, shell::MBus_File_Limits))
        return error;
    if (auto error = read_network_document(doc, chosen, converter_type).error)
        return error;
    if (same_file(chosen, target))
        return std::nullopt;
    if (auto error = platform::first_unsavable_text(doc.doc(), chosen))
        return error;
    return doc.save_private_file(target, shell::MBus_File_Limits);
}

Budget_Read read_byte_budget(const QString& pargen_path, int converter_type) {
    (void)shell::converter_info(converter_type);
    const Budget_Elements& elements = budget_elements[converter_type - 1];
    Budget_Read out;
    out.budget.Num_Byte_Par_Gen = elements.default_budget;
    if (!QFileInfo::exists(pargen_path))
        return out;
    platform::Xml_Document doc;
    if (auto error = doc.load_file(pargen_path, shell::ParGen_File_Limits)) {
        out.error = std::move(error);
        return out;
    }
    const pugi::xml_node root = doc.root();
    if (elements.budget)
        read_budget_number(root, elements.budget, out.budget.Num_Byte_Par_Gen);
    if (elements.working_mode)
        read_budget_number(root, "Working_mode", out.budget.Working_Mode);
    if (elements.auto_count)
        out.budget.Auto_Calc_Num_Byte =
            platform::child_text(root, "PROFINET_AUTO_CALC_BYTE") == QStringLiteral("1");
    return out;
}

} // namespace project
