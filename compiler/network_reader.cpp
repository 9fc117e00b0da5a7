#include "network_reader.h"

#include "compiler/image_bytes.h"

namespace compiler {
namespace {

// A value kept in a field narrower than the number read keeps its low bits, and the
// rules test the kept value.
std::uint8_t byte_of(const pugi::xml_node& e, const char* name, std::int32_t fallback) {
    return static_cast<std::uint8_t>(attribute_int32(e, name).value_or(fallback));
}

std::int32_t required_number(const Project_File& mbus, const pugi::xml_node& e, const char* name,
                             const QString& place) {
    const auto v = attribute_int32(e, name);
    if (!v)
        mbus.fail(place, QString::fromUtf8(name),
                  not_a_number_message(attribute_text_if_any(e, name)));
    return *v;
}

bool node_taken(const pugi::xml_node& e, Network_Rules rules) {
    if (rules == Network_Rules::PROFIBUS)
        return !attribute_is(e, "Enable_Node", "0");
    return attribute_int32(e, "Enable_Node").value_or(1) == 1;
}

// The meter's address: `ID` when it is a number, else the primary or the secondary
// address as the node's address type says. A secondary address is the number as
// written, not BCD.
std::uint32_t wired_address(const pugi::xml_node& e, std::uint8_t id_type, Network_Rules rules) {
    std::optional<std::uint32_t> id;
    if (rules == Network_Rules::PROFIBUS) {
        if (const auto v = attribute_int32(e, "ID"))
            id = static_cast<std::uint32_t>(*v);
    } else {
        id = attribute_low32(e, "ID");
    }
    if (id)
        return *id;
    return attribute_low32(e, id_type != 0 ? "ID_Secondary" : "ID_Primary").value_or(1);
}

TNodo read_wired_node(const pugi::xml_node& e, Network_Rules rules) {
    TNodo n;
    n.ID_Type = byte_of(e, "Node_ID_Type", 0);
    n.ID = wired_address(e, n.ID_Type, rules);
    n.SND_NKE = byte_of(e, "Send_SND_NKE", 0);
    n.Reset_App = byte_of(e, "Reset_App", 0);
    n.Node_State = byte_of(e, "Node_State", 0);
    n.Ident_Num = byte_of(e, "Ident_Num", 0);
    n.BCDtoINT_IN = byte_of(e, "BCDtoINT_IN", 0);
    n.Swap_IN = byte_of(e, "Swap_IN", 0);
    n.Var_Type = byte_of(e, "Var_List_Type", 0);
    // The list index counts frames from 0; the converter counts them from 1.
    const auto cut = attribute_int32(e, "Cut_After");
    n.Cut_After = static_cast<std::uint8_t>(cut ? *cut + 1 : 250);
    return n;
}

std::uint32_t wireless_number(const pugi::xml_node& e, const char* name) {
    return attribute_low32(e, name).value_or(0);
}

TNodo read_wireless_node(const pugi::xml_node& e, Key_Entry& key) {
    TNodo n; // ID_Type, SND_NKE, Reset_App and Cut_After stay 0
    n.ID = wireless_number(e, "wMBus_Add");
    n.Node_State = byte_of(e, "Node_State", 0);
    n.Ident_Num = byte_of(e, "Ident_Num", 0);
    n.RSSI = byte_of(e, "wMBus_RSSI", 0);
    n.BCDtoINT_IN = byte_of(e, "BCDtoINT_IN", 0);
    n.Swap_IN = byte_of(e, "Swap_IN", 0);
    n.Var_Type = byte_of(e, "Var_List_Type", 0);

    key.Key_Man_ID = static_cast<std::uint16_t>(wireless_number(e, "wMBus_ManID"));
    key.Key_Address = n.ID;
    key.Key_Version = static_cast<std::uint8_t>(wireless_number(e, "wMBus_Ver"));
    key.Key_Dev_Type = static_cast<std::uint8_t>(wireless_number(e, "wMBus_DevType"));
    key.Key_Enabled = static_cast<std::uint8_t>(wireless_number(e, "wMBus_En_Key"));
    if (key.Key_Enabled == 1) {
        for (std::size_t i = 0; i < key.Key_Bytes.size(); ++i) {
            const QByteArray name = "wMBus_Key_" + QByteArray::number(qsizetype(i + 1));
            key.Key_Bytes[i] = static_cast<std::uint8_t>(wireless_number(e, name.constData()));
        }
    }
    return n;
}

// The VIF text as the image holds it: one byte per character, its count in one byte.
QByteArray vif_text(const Project_File& mbus, const pugi::xml_node& e, const QString& place) {
    const QString text = platform::attribute_text(e, "VIF_ASCII");
    if (text.size() > 255)
        mbus.fail(place, QStringLiteral("VIF_ASCII"),
                  QStringLiteral("the text has %1 characters; the image holds at most 255")
                      .arg(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            mbus.fail(place, QStringLiteral("VIF_ASCII"),
                      QStringLiteral("the character U+%1 does not fit in the image's one byte "
                                     "per character (U+0000 to U+00FF)")
                          .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
    }
    return text.toLatin1();
}

void read_options(TVariabile& v, const pugi::xml_node& e, Network_Rules rules) {
    if (rules == Network_Rules::PROFIBUS) {
        v.BCDtoINT = byte_of(e, "BCDtoINT", 0);
        v.SWAP = byte_of(e, "SWAP", 0);
        v.TP_Mod_Regs = byte_of(e, "TP_Mod_Regs", 0);
        return;
    }
    struct Flag {
        const char* name;
        std::uint8_t bit;
    };
    static constexpr Flag flags[] = {{"BCDtoINT", Option_Bit::BCDtoINT},
                                     {"SWAP", Option_Bit::SWAP},
                                     {"TP_Mod_Regs", Option_Bit::TP_Mod_Regs},
                                     {"ForceInteger32", Option_Bit::ForceInteger32}};
    for (const Flag& f : flags)
        if (attribute_is(e, f.name, "1"))
            v.Options |= f.bit;
}

TVariabile read_variable(const Project_File& mbus, const pugi::xml_node& e, Network_Rules rules,
                         const QString& place) {
    TVariabile v;
    v.Type_Of_Data = static_cast<std::uint8_t>(required_number(mbus, e, "Type", place));
    // The list index 1 is the minimum, 2 the maximum; the DIF codes are the other way.
    const std::int32_t function = required_number(mbus, e, "Fun_Field", place);
    v.Function_Field = static_cast<std::uint8_t>(function == 1 ? 2 : function == 2 ? 1 : function);
    v.Dimension = static_cast<std::uint8_t>(required_number(mbus, e, "Dim", place));
    v.Scale = attribute_is(e, "Scale", "1") ? 1 : 0;
    v.Unita = byte_of(e, "Unit", 0);
    v.Storage_Num = attribute_low32(e, "StoNumber").value_or(0);
    v.Tarif = attribute_low32(e, "Tariff").value_or(0);
    v.VIFE = byte_of(e, "VIFE", 0);
    read_options(v, e, rules);
    if (v.Type_Of_Data == Type_VIF_In_ASCII) {
        v.VIF_ASCII = vif_text(mbus, e, place);
        v.Len_VIF_ASCII = static_cast<std::uint8_t>(v.VIF_ASCII.size());
    }
    if (v.Dimension == Dimension_Variable_Length)
        v.Length = byte_of(e, "Length", 0);
    v.Position = byte_of(e, "Position", 1);
    return v;
}

} // namespace

Network Read_Network(const Project_File& mbus, const Network_Reading& how) {
    Network net;
    if (!mbus.exists())
        return net;
    std::vector<TNodo> wireless;
    std::size_t variables = 0;
    int node_index = 0;
    for (const pugi::xml_node& e : mbus.root().children()) {
        if (e.type() != pugi::node_element)
            continue;
        ++node_index;
        if (!node_taken(e, how.rules))
            continue;
        const bool is_wireless = how.rules == Network_Rules::Wireless &&
                                 attribute_int32(e, "MBus_Type").value_or(1) != 1;
        if (!is_wireless && !how.wired_present)
            continue;
        Key_Entry key;
        TNodo n = is_wireless ? read_wireless_node(e, key) : read_wired_node(e, how.rules);
        n.file_index = node_index;
        int var_index = 0;
        for (const pugi::xml_node& ve : e.children()) {
            if (ve.type() != pugi::node_element)
                continue;
            ++var_index;
            if (!attribute_is(ve, "Enable", "1"))
                continue;
            TVariabile v =
                read_variable(mbus, ve, how.rules, variable_place(node_index, var_index));
            v.file_index = var_index;
            n.Vars.push_back(std::move(v));
            // A network far beyond any image is refused before it is all in memory.
            ++variables;
            Check_Image_Size(qint64(variables) * how.var_record, mbus);
        }
        if (n.Vars.empty())
            continue;
        if (is_wireless) {
            if (wireless.size() == Max_Wireless_Nodes)
                mbus.fail(node_place(node_index), {},
                          QStringLiteral("more than %1 wireless meters have enabled variables; "
                                         "the key table holds %1")
                              .arg(Max_Wireless_Nodes));
            wireless.push_back(std::move(n));
            net.keys.push_back(key);
        } else {
            if (net.nodes.size() == Max_Node_Records)
                mbus.fail(node_place(node_index), {},
                          QStringLiteral("more than %1 meters have enabled variables; the image "
                                         "counts them in one byte")
                              .arg(Max_Node_Records));
            net.nodes.push_back(std::move(n));
        }
    }
    net.wired_count = net.nodes.size();
    for (TNodo& n : wireless)
        net.nodes.push_back(std::move(n));
    return net;
}

} // namespace compiler
