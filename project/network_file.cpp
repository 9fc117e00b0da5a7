#include "network_file.h"

#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "platform/text_codec.h"
#include "platform/xml_document.h"
#include "platform/xml_text.h"
#include "project/pargen_reader.h"
#include "shell/converter_types.h"
#include "shell/project_file_limits.h"

#include <QByteArrayView>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>

namespace project {
namespace {

using platform::File_Error;
using platform::File_Failure;
using platform::Int_Fault;
using platform::Message;

const QString version_comment = QStringLiteral("SW_VERSION = ");

// The attributes the reader takes, in the order the editor writes them; a legacy ID,
// which the editor no longer writes, last.
namespace N {
enum : std::size_t {
    Enable_Node,
    ID_Primary,
    ID_Secondary,
    Descrizione,
    Send_SND_NKE,
    Reset_App,
    Node_State,
    Ident_Num,
    BCDtoINT_IN,
    Swap_IN,
    Node_ID_Type,
    Var_List_Type,
    Cut_After,
    MBus_Type,
    wMBus_ManID,
    wMBus_Add,
    wMBus_Ver,
    wMBus_DevType,
    wMBus_En_Key,
    wMBus_Key_1,
    wMBus_RSSI = wMBus_Key_1 + wMBus_Key_Bytes,
    ID,
    Count
};
}
// clang-format off
constexpr const char* node_attributes[N::Count] = {
    "Enable_Node", "ID_Primary", "ID_Secondary", "Descrizione", "Send_SND_NKE", "Reset_App",
    "Node_State", "Ident_Num", "BCDtoINT_IN", "Swap_IN", "Node_ID_Type", "Var_List_Type",
    "Cut_After", "MBus_Type", "wMBus_ManID", "wMBus_Add", "wMBus_Ver", "wMBus_DevType",
    "wMBus_En_Key",
    "wMBus_Key_1", "wMBus_Key_2", "wMBus_Key_3", "wMBus_Key_4", "wMBus_Key_5", "wMBus_Key_6",
    "wMBus_Key_7", "wMBus_Key_8", "wMBus_Key_9", "wMBus_Key_10", "wMBus_Key_11", "wMBus_Key_12",
    "wMBus_Key_13", "wMBus_Key_14", "wMBus_Key_15", "wMBus_Key_16",
    "wMBus_RSSI", "ID"};
// clang-format on

namespace V {
enum : std::size_t {
    Enable,
    Desc,
    Type,
    Fun_Field,
    Dim,
    Unit,
    Scale,
    StoNumber,
    Tariff,
    VIFE,
    BCDtoINT,
    SWAP,
    VIF_ASCII,
    Length,
    TP_Mod_Regs,
    ForceInteger32,
    Position,
    Count
};
}
constexpr const char* variable_attributes[V::Count] = {
    "Enable",    "Desc",      "Type",        "Fun_Field",      "Dim",      "Unit",
    "Scale",     "StoNumber", "Tariff",      "VIFE",           "BCDtoINT", "SWAP",
    "VIF_ASCII", "Length",    "TP_Mod_Regs", "ForceInteger32", "Position"};

const char* const* const key_attributes = node_attributes + N::wMBus_Key_1;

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

    Message text() const {
        const Message own = Message::verbatim(
            QStringLiteral("%1 %2").arg(platform::from_utf8(element.name())).arg(index));
        return parent ? Message(u"%1 of %2", own, parent->text()) : own;
    }
};

// The free texts of one file's reading. A text equal to the one the element before held
// in the same attribute (meters of a kind one after the other: the same description, the
// same key bytes) is shared rather than converted and held again.
class Text_Pool {
public:
    // `slot` names the attribute: a node's attribute index, or N::Count and a variable's.
    QString text(std::size_t slot, const char* value) {
        if (*value == '\0')
            return QString();
        const QByteArrayView bytes(value);
        Last& last = last_.at(slot);
        if (bytes != last.bytes)
            last = {bytes, platform::from_utf8(bytes)};
        return last.text;
    }

private:
    struct Last {
        QByteArrayView bytes; // into the document
        QString text;
    };
    std::array<Last, std::size_t{N::Count} + V::Count> last_;
};

// The document being read, so that an error can give the line and column of the element
// concerned, and the texts taken from it so far.
struct Source {
    const platform::Xml_Document& doc;
    const QString& file;
    Text_Pool& texts;

    [[noreturn]] void fail(const pugi::xml_node& node, const Message& element,
                           const QString& attribute, const Message& message) const {
        File_Error error = doc.error_at(node, file, message);
        error.element = element;
        error.attribute = attribute;
        throw File_Failure(std::move(error));
    }
};

using Attribute = std::size_t; // an index into the reader's table of names

// Reads the attributes of one element; every refusal names the file, the element and the
// attribute, and ends the reading. A number attribute that is missing takes its default;
// one that is there but holds no number is refused, never replaced by the default. The
// element's attributes are gathered in one pass, each matched first against the name that
// the editor writes next, so a file the editor wrote costs one comparison per attribute
// and a missing attribute none; numbers are read from the file's bytes, and a QString is
// made only for a text the model keeps or an error names.
class Attribute_Reader {
public:
    // `first_slot`: where the element's attributes begin among the texts' slots.
    Attribute_Reader(const Place& place, const Source& source, std::span<const char* const> names,
                     std::size_t first_slot)
        : element_(place.element), names_(names), first_slot_(first_slot), source_(source),
          place_(place) {
        Attribute next = 0;
        // The empty attribute past the last has an empty name, which no attribute of a
        // parsed element has: one call less per attribute than asking whether it is empty.
        for (pugi::xml_attribute a = element_.first_attribute();; a = a.next_attribute()) {
            const char* name = a.name();
            if (*name == '\0')
                break;
            Attribute k = next;
            if (k >= names_.size() || !same_name(name, names_[k]))
                k = index_of(name);
            if (k == names_.size())
                continue; // an attribute the editor does not know
            values_[k] = a.value();
            next = k + 1;
        }
    }

    // The attribute's value; nullptr when it is missing.
    const char* raw(Attribute name) const { return values_[name]; }

    QString text_or_empty(Attribute name) const {
        const char* value = raw(name);
        return value ? source_.texts.text(first_slot_ + name, value) : QString();
    }

    QString required_text(Attribute name) const {
        return source_.texts.text(first_slot_ + name, required(name));
    }

    std::int32_t number(Attribute name, std::int32_t missing) const {
        const char* value = raw(name);
        return value ? parsed32(name, value) : missing;
    }

    std::int32_t required_number(Attribute name) const { return parsed32(name, required(name)); }

    // An 8-bit field: a number that does not fit is refused rather than cut to 8 bits.
    std::uint8_t byte(Attribute name, std::uint8_t missing) const {
        const char* value = raw(name);
        return value ? byte_of(name, value) : missing;
    }

    std::uint8_t byte_of(Attribute name, const char* value) const {
        return static_cast<std::uint8_t>(in_range(name, value, 0, 255));
    }

    // A count that the scan copies unchecked into the file: any number is taken, held to
    // the field's range.
    static std::uint8_t held(std::int64_t number, std::uint8_t min, std::uint8_t max) {
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(number, min, max));
    }

    // 0 to 4294967295; a number outside them gives 0.
    static std::uint32_t unsigned_32(std::int64_t number) {
        return number < 0 || number > 0xFFFFFFFFLL ? 0 : static_cast<std::uint32_t>(number);
    }

    // Any number, one past 64 bits held at the end of the 64-bit range on its side; only a
    // text that holds no number is refused.
    std::int64_t parsed64(Attribute name, const char* value) const {
        if (const std::optional<std::int64_t> number = platform::parse_int64(value))
            return *number;
        constexpr auto min = std::numeric_limits<std::int64_t>::min();
        constexpr auto max = std::numeric_limits<std::int64_t>::max();
        const QString text = qstring(value);
        const platform::Int_Reading r = platform::read_int(text, min, max);
        if (r.fault == Int_Fault::Not_A_Number)
            fail(name, platform::int_refusal(text, r.fault, min, max));
        return r.fault == Int_Fault::Below_Range ? min : max;
    }

    // The 64 bits of a number from -2^63 to 2^64 - 1 (a number above 2^63 - 1 as the
    // negative number with the same bits); refused with that range beyond it.
    std::int64_t bits64(Attribute name, const char* value) const {
        if (const std::optional<std::int64_t> number = platform::parse_int64(value))
            return *number;
        const QString text = qstring(value);
        const platform::Int_Reading r = platform::read_64_bits(text);
        if (r.fault != Int_Fault::None)
            fail(name, platform::int_refusal_64_bits(text, r.fault));
        return r.value;
    }

    std::int32_t parsed32(Attribute name, const char* value) const {
        if (const std::optional<std::int32_t> number = platform::parse_int32(value))
            return *number;
        return static_cast<std::int32_t>(in_range(name, value,
                                                  std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
    }

    // The number, refused with the range when it holds none or lies outside min..max.
    std::int64_t in_range(Attribute name, const char* value, std::int64_t min,
                          std::int64_t max) const {
        if (const std::optional<std::int64_t> number = platform::parse_int64(value))
            if (*number >= min && *number <= max)
                return *number;
        const QString text = qstring(value);
        const platform::Int_Reading r = platform::read_int(text, min, max);
        if (r.fault != Int_Fault::None)
            fail(name, platform::int_refusal(text, r.fault, min, max));
        return r.value;
    }

    [[noreturn]] void fail(Attribute attribute, const Message& message) const {
        source_.fail(element_, place_.text(), QString::fromLatin1(names_[attribute]), message);
    }

private:
    static QString qstring(const char* value) {
        return *value ? platform::from_utf8(value) : QString();
    }

    const char* required(Attribute name) const {
        const char* value = raw(name);
        if (!value)
            fail(name, Message(u"the attribute is missing"));
        return value;
    }

    // Names are short: compared in place rather than through a library call.
    static bool same_name(const char* a, const char* b) {
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        return *a == *b;
    }

    Attribute index_of(const char* name) const {
        Attribute k = 0;
        while (k < names_.size() && !same_name(name, names_[k]))
            ++k;
        return k;
    }

    pugi::xml_node element_;
    std::span<const char* const> names_;
    std::size_t first_slot_;
    std::array<const char*, N::Count> values_{}; // nullptr: missing
    const Source& source_;
    const Place& place_;
};

bool is_one(const char* value) {
    return value && value[0] == '1' && value[1] == '\0';
}

void check_key_bytes(const TNodo& node, const Attribute_Reader& reader) {
    for (int i = 0; i < wMBus_Key_Bytes; ++i) {
        const QString& text = node.wMBus_Key[static_cast<std::size_t>(i)];
        const std::optional<std::int64_t> value = platform::parse_int64(text);
        if (!value || *value < 0 || *value > 255)
            reader.fail(N::wMBus_Key_1 + static_cast<Attribute>(i),
                        Message(u"%1 is not a key byte from 0 to 255", quoted(text)));
    }
}

void read_wireless_fields(const Attribute_Reader& r, TNodo& node) {
    node.MBus_Type = r.byte(N::MBus_Type, MBus_Wired);
    node.wMBus_ManID = r.text_or_empty(N::wMBus_ManID);
    node.wMBus_Add = r.text_or_empty(N::wMBus_Add);
    node.wMBus_Ver = r.text_or_empty(N::wMBus_Ver);
    node.wMBus_DevType = r.text_or_empty(N::wMBus_DevType);
    node.wMBus_En_Key = r.byte(N::wMBus_En_Key, 0);
    for (int i = 0; i < wMBus_Key_Bytes; ++i)
        node.wMBus_Key[static_cast<std::size_t>(i)] =
            r.text_or_empty(N::wMBus_Key_1 + static_cast<Attribute>(i));
    node.RSSI = r.byte(N::wMBus_RSSI, 0);
    // The converter loads the key of an encrypted wireless meter byte by byte.
    if (node.MBus_Type == MBus_Wireless && node.wMBus_En_Key == 1)
        check_key_bytes(node, r);
}

bool fits_32_bits(std::int64_t number) {
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

std::uint32_t low_32_bits(std::int64_t number) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
}

// Older files carry one address, of the node's kind, in ID; when it is no 32-bit number
// the node's two addresses are read instead (the images still take a wider ID's low bits).
void read_addresses(const Attribute_Reader& r, TNodo& node) {
    const char* id = r.raw(N::ID);
    const std::optional<std::int64_t> legacy = id ? platform::parse_int64(id) : std::nullopt;
    if (legacy && fits_32_bits(*legacy)) {
        const bool primary = node.Node_ID_Type == Node_ID_Kind_Primary;
        node.Node_ID_Primary = primary ? static_cast<std::int32_t>(*legacy) : 1;
        node.Node_ID_Secondary = primary ? 1 : static_cast<std::int32_t>(*legacy);
        return;
    }
    if (legacy)
        node.Image.Wide_ID = low_32_bits(*legacy);
    node.Node_ID_Primary = r.number(N::ID_Primary, 1);
    node.Node_ID_Secondary = r.number(N::ID_Secondary, 1);
}

// The scan writes its frame limit less one: -1 for "read one frame". The images count
// the frames: the number plus one, in 8 bits, or 250 when there is no 32-bit number.
void read_cut_after(const Attribute_Reader& r, TNodo& node) {
    std::uint8_t frames = 250;
    if (const char* text = r.raw(N::Cut_After)) {
        const std::int64_t number = r.parsed64(N::Cut_After, text);
        node.Cut_After = Attribute_Reader::held(number, 0, Cut_After_Items - 1);
        if (fits_32_bits(number))
            frames = static_cast<std::uint8_t>(number + 1);
    }
    if (frames != node.Cut_After + 1)
        node.Image.Frames = frames;
}

TNodo read_node(const Attribute_Reader& r, int converter_type) {
    TNodo node;
    const char* enable = r.raw(N::Enable_Node);
    node.Enable = !enable || enable[0] != '0' || enable[1] != '\0';
    if (enable && node.Enable) {
        const std::optional<std::int32_t> number = platform::parse_int32(enable);
        node.Image.Enable_Node_Not_One = number && *number != 1;
    }
    node.Description = r.required_text(N::Descrizione);
    node.Node_ID_Type = r.byte(N::Node_ID_Type, Node_ID_Kind_Primary);
    read_addresses(r, node);
    node.Send_SNK = r.byte(N::Send_SND_NKE, 0);
    node.Reset_App = r.byte(N::Reset_App, 0);
    node.Node_State = r.byte(N::Node_State, 0);
    node.Ident_Num = r.byte(N::Ident_Num, 0);
    node.BCDtoINT_IN = r.byte(N::BCDtoINT_IN, 0);
    node.Swap_Ident = r.number(N::Swap_IN, 0);
    node.Var_List_Type = r.byte(N::Var_List_Type, Var_List_By_Type);
    read_cut_after(r, node);
    if (has_wireless_meters(converter_type)) {
        read_wireless_fields(r, node);
    } else {
        node.MBus_Type = MBus_Wired;
        // The CANopen image counts such a node as a wireless meter all the same.
        const char* kind = r.raw(N::MBus_Type);
        const std::optional<std::int32_t> number = kind ? platform::parse_int32(kind) : 1;
        node.Image.MBus_Type_Not_One = number && *number != 1;
    }
    return node;
}

// The PROFIBUS image keeps an option as the number's low 8 bits (0 for no number).
std::optional<std::uint8_t> option_byte(const char* text, bool flag) {
    if (!text)
        return std::nullopt;
    const std::optional<std::int32_t> number = platform::parse_int32(text);
    const auto byte = static_cast<std::uint8_t>(number.value_or(0));
    return byte == (flag ? 1 : 0) ? std::nullopt : std::optional<std::uint8_t>(byte);
}

void read_options(const Attribute_Reader& r, TVariabile& v) {
    const char* scale = r.raw(V::Scale);
    v.Scale = is_one(scale);
    if (scale && !v.Scale && !platform::parse_int32(scale))
        v.Image.Scale_Not_A_Number = platform::from_utf8(scale);
    // A storage number is written as the scan decodes it, in 64 bits, and the images keep
    // its low 32 bits; a number beyond 64 bits, signed or unsigned, has no low bits to keep
    // and is refused with that range.
    if (const char* storage = r.raw(V::StoNumber)) {
        const std::int64_t number = r.bits64(V::StoNumber, storage);
        v.Storage_Number = Attribute_Reader::unsigned_32(number);
        if (low_32_bits(number) != v.Storage_Number)
            v.Image.Storage_Number = low_32_bits(number);
    }
    v.Tariff = r.number(V::Tariff, 0);
    v.VIFE = r.byte(V::VIFE, 0);
    const char* bcd = r.raw(V::BCDtoINT);
    v.BCDtoINT = is_one(bcd);
    v.Image.BCDtoINT = option_byte(bcd, v.BCDtoINT);
    const char* swap = r.raw(V::SWAP);
    v.SWAP = swap ? r.byte_of(V::SWAP, swap) : 0;
    v.Image.SWAP_Not_One = v.SWAP == 1 && !is_one(swap);
}

// The scan numbers every record of a meter's answer, past 255 for a long one; the
// images keep the low 8 bits of a 32-bit number.
void read_position(const Attribute_Reader& r, TVariabile& v) {
    const char* text = r.raw(V::Position);
    if (!text) {
        v.Position = 1;
        return;
    }
    const std::int64_t number = r.parsed64(V::Position, text);
    v.Position = Attribute_Reader::held(number, 0, 255);
    const auto image = static_cast<std::uint8_t>(fits_32_bits(number) ? number : 1);
    if (image != v.Position)
        v.Image.Position = image;
}

TVariabile read_variable(const Attribute_Reader& r) {
    TVariabile v;
    v.Enable = is_one(r.raw(V::Enable));
    v.Description = r.required_text(V::Desc);
    v.Type_Of_Data = r.required_number(V::Type);
    v.Function_Field = r.required_number(V::Fun_Field);
    v.Dimension = r.required_number(V::Dim);
    v.Unita = r.number(V::Unit, 0);
    read_options(r, v);
    v.VIF_ASCII = r.text_or_empty(V::VIF_ASCII);
    v.Length = r.number(V::Length, 0);
    const char* time_point = r.raw(V::TP_Mod_Regs);
    v.TP_Mod_Regs = is_one(time_point);
    v.Image.TP_Mod_Regs = option_byte(time_point, v.TP_Mod_Regs);
    v.ForceInteger32 = is_one(r.raw(V::ForceInteger32));
    read_position(r, v);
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
        source.fail(
            root, Message::verbatim(platform::from_utf8(root.name())), {},
            Message(u"%1 nodes, more than the %2 a network may hold", nodes, max_network_nodes));
    Node_List out;
    out.reserve(static_cast<std::size_t>(nodes));
    int variables = 0;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        const Place node_place{element, static_cast<int>(out.size()) + 1};
        const Attribute_Reader node_reader(node_place, source, node_attributes, 0);
        TNodo node = read_node(node_reader, converter_type);
        node.Var_List.reserve(static_cast<std::size_t>(
            std::min(element_count(element), max_network_variables - variables + 1)));
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const Place variable_place{child, static_cast<int>(node.Var_List.size()) + 1,
                                       &node_place};
            if (++variables > max_network_variables)
                source.fail(child, variable_place.text(), {},
                            Message(u"more than the %1 variables a network may hold",
                                    max_network_variables));
            const Attribute_Reader variable_reader(variable_place, source, variable_attributes,
                                                   N::Count);
            node.Var_List.push_back(read_variable(variable_reader));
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
        Text_Pool texts;
        out.nodes = read_nodes(doc.root(), Source{doc, file, texts}, converter_type);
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
    std::optional<ParGen_Element> budget; // none: the type has no budget element
    std::int32_t default_budget;
    bool working_mode;
    bool auto_count;
};

// By converter type, 1 to 6.
// clang-format off
const Budget_Elements budget_elements[] = {
    {ParGen_Element::DN_NB_IN,        455, true,  false},
    {ParGen_Element::Eth_NumByte_OUT, 496, true,  false},
    {ParGen_Element::PROFI_NB_IN,     244, true,  false},
    {ParGen_Element::Eth_NumByte_OUT, 496, true,  false},
    {ParGen_Element::PROFINET_NB_OUT, 496, true,  true},
    {std::nullopt,                    496, false, false},
};
// clang-format on

} // namespace

Network_Read read_network(const QString& path, int converter_type) {
    (void)shell::converter_info(converter_type); // refuses a type outside 1 to 6
    const platform::Found_File file = platform::find_project_file(path);
    if (file.error || !file.exists)
        return Network_Read{.nodes = {}, .error = file.error};
    platform::Xml_Document doc;
    if (auto error = doc.load_file(file.path, shell::MBus_File_Limits))
        return Network_Read{.nodes = {}, .error = std::move(error)};
    return read_network_document(doc, file.path, converter_type);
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
    return platform::save_project_file(
        path, [&] { return doc.save_private_file(path, shell::MBus_File_Limits); });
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
    return platform::save_project_file(
        target, [&] { return doc.save_private_file(target, shell::MBus_File_Limits); });
}

Budget_Read read_byte_budget(const QString& pargen_path, int converter_type) {
    (void)shell::converter_info(converter_type);
    const Budget_Elements& elements = budget_elements[converter_type - 1];
    Budget_Read out;
    out.budget.Num_Byte_Par_Gen = elements.default_budget;
    ParGen_Source source;
    if (auto error = source.load(pargen_path)) {
        out.error = std::move(error);
        return out;
    }
    if (!source.exists())
        return out;
    const ParGen_Reader pargen = source.reader(converter_type);
    try {
        if (elements.budget)
            out.budget.Num_Byte_Par_Gen =
                pargen.number_or(*elements.budget, elements.default_budget);
        if (elements.working_mode)
            out.budget.Working_Mode = pargen.number_or(ParGen_Element::Working_mode, 0);
    } catch (const platform::File_Failure& failure) {
        // Refused whole, as the compile refuses such a file.
        Budget_Read refused;
        refused.budget.Num_Byte_Par_Gen = elements.default_budget;
        refused.error = failure.error();
        return refused;
    }
    if (elements.auto_count)
        out.budget.Auto_Calc_Num_Byte =
            pargen.text(ParGen_Element::PROFINET_AUTO_CALC_BYTE) == QStringLiteral("1");
    return out;
}

} // namespace project
