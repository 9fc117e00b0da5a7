#include "network_reader.h"

#include "compiler/image_bytes.h"

namespace compiler {
namespace {

// A value kept in a field narrower than the number read keeps its low bits, and the
// rules test the kept value.
std::uint8_t byte_of(Attribute_Reader& a, const char* name, std::int32_t fallback) {
    return static_cast<std::uint8_t>(a.int32(name).value_or(fallback));
}

// Where a variable is in the file; its name is made only for an error.
struct Variable_Place {
    int node;
    int variable;
    QString text() const { return variable_place(node, variable); }
};

std::int32_t required_number(const Project_File& mbus, Attribute_Reader& a, const char* name,
                             const Variable_Place& place) {
    const auto v = a.int32(name);
    if (!v)
        mbus.fail(place.text(), QString::fromUtf8(name), not_a_number_message(a.text(name)));
    return *v;
}

bool node_taken(Attribute_Reader& a, Network_Rules rules) {
    if (rules == Network_Rules::PROFIBUS)
        return !a.is("Enable_Node", "0");
    return a.int32("Enable_Node").value_or(1) == 1;
}

// The meter's address: `ID` when it is a number, else the primary or the secondary
// address as the node's address type says. A secondary address is the number as
// written, not BCD.
std::uint32_t wired_address(Attribute_Reader& a, std::uint8_t id_type, Network_Rules rules) {
    std::optional<std::uint32_t> id;
    if (rules == Network_Rules::PROFIBUS) {
        if (const auto v = a.int32("ID"))
            id = static_cast<std::uint32_t>(*v);
    } else {
        id = a.low32("ID");
    }
    if (id)
        return *id;
    return a.low32(id_type != 0 ? "ID_Secondary" : "ID_Primary").value_or(1);
}

TNodo read_wired_node(Attribute_Reader& a, Network_Rules rules) {
    TNodo n;
    n.ID_Type = byte_of(a, "Node_ID_Type", 0);
    n.ID = wired_address(a, n.ID_Type, rules);
    n.SND_NKE = byte_of(a, "Send_SND_NKE", 0);
    n.Reset_App = byte_of(a, "Reset_App", 0);
    n.Node_State = byte_of(a, "Node_State", 0);
    n.Ident_Num = byte_of(a, "Ident_Num", 0);
    n.BCDtoINT_IN = byte_of(a, "BCDtoINT_IN", 0);
    n.Swap_IN = byte_of(a, "Swap_IN", 0);
    n.Var_Type = byte_of(a, "Var_List_Type", 0);
    // The list index counts frames from 0; the converter counts them from 1.
    const auto cut = a.int32("Cut_After");
    n.Cut_After = static_cast<std::uint8_t>(cut ? *cut + 1 : 250);
    return n;
}

std::uint32_t wireless_number(Attribute_Reader& a, const char* name) {
    return a.low32(name).value_or(0);
}

TNodo read_wireless_node(Attribute_Reader& a, Key_Entry& key) {
    TNodo n; // ID_Type, SND_NKE, Reset_App and Cut_After stay 0
    n.Node_State = byte_of(a, "Node_State", 0);
    n.Ident_Num = byte_of(a, "Ident_Num", 0);
    n.BCDtoINT_IN = byte_of(a, "BCDtoINT_IN", 0);
    n.Swap_IN = byte_of(a, "Swap_IN", 0);
    n.Var_Type = byte_of(a, "Var_List_Type", 0);

    key.Key_Man_ID = static_cast<std::uint16_t>(wireless_number(a, "wMBus_ManID"));
    n.ID = wireless_number(a, "wMBus_Add");
    key.Key_Address = n.ID;
    key.Key_Version = static_cast<std::uint8_t>(wireless_number(a, "wMBus_Ver"));
    key.Key_Dev_Type = static_cast<std::uint8_t>(wireless_number(a, "wMBus_DevType"));
    key.Key_Enabled = static_cast<std::uint8_t>(wireless_number(a, "wMBus_En_Key"));
    if (key.Key_Enabled == 1) {
        for (std::size_t i = 0; i < key.Key_Bytes.size(); ++i) {
            const QByteArray name = "wMBus_Key_" + QByteArray::number(qsizetype(i + 1));
            key.Key_Bytes[i] = static_cast<std::uint8_t>(wireless_number(a, name.constData()));
        }
    }
    n.RSSI = byte_of(a, "wMBus_RSSI", 0);
    return n;
}

// The VIF text as the image holds it: one byte per character, its count in one byte.
QByteArray vif_text(const Project_File& mbus, Attribute_Reader& a, const Variable_Place& place) {
    const QString text = a.text("VIF_ASCII").value_or(QString());
    if (text.size() > 255)
        mbus.fail(place.text(), QStringLiteral("VIF_ASCII"),
                  QStringLiteral("the text has %1 characters; the image holds at most 255")
                      .arg(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            mbus.fail(place.text(), QStringLiteral("VIF_ASCII"),
                      QStringLiteral("the character U+%1 does not fit in the image's one byte "
                                     "per character (U+0000 to U+00FF)")
                          .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
    }
    return text.toLatin1();
}

void set_option(TVariabile& v, Attribute_Reader& a, const char* name, std::uint8_t bit) {
    if (a.is(name, "1"))
        v.Options |= bit;
}

// Read in the order the editors write the attributes.
TVariabile read_variable(const Project_File& mbus, Attribute_Reader& a, Network_Rules rules,
                         const Variable_Place& place) {
    const bool profibus = rules == Network_Rules::PROFIBUS;
    TVariabile v;
    v.Type_Of_Data = static_cast<std::uint8_t>(required_number(mbus, a, "Type", place));
    // The list index 1 is the minimum, 2 the maximum; the DIF codes are the other way.
    const std::int32_t function = required_number(mbus, a, "Fun_Field", place);
    v.Function_Field = static_cast<std::uint8_t>(function == 1 ? 2 : function == 2 ? 1 : function);
    v.Dimension = static_cast<std::uint8_t>(required_number(mbus, a, "Dim", place));
    v.Unita = byte_of(a, "Unit", 0);
    v.Scale = a.is("Scale", "1") ? 1 : 0;
    v.Storage_Num = a.low32("StoNumber").value_or(0);
    v.Tarif = a.low32("Tariff").value_or(0);
    v.VIFE = byte_of(a, "VIFE", 0);
    // The PROFIBUS image keeps the options as numbers in bytes of their own.
    if (profibus) {
        v.BCDtoINT = byte_of(a, "BCDtoINT", 0);
        v.SWAP = byte_of(a, "SWAP", 0);
    } else {
        set_option(v, a, "BCDtoINT", Option_Bit::BCDtoINT);
        set_option(v, a, "SWAP", Option_Bit::SWAP);
    }
    if (v.Type_Of_Data == Type_VIF_In_ASCII) {
        v.VIF_ASCII = vif_text(mbus, a, place);
        v.Len_VIF_ASCII = static_cast<std::uint8_t>(v.VIF_ASCII.size());
    }
    if (v.Dimension == Dimension_Variable_Length)
        v.Length = byte_of(a, "Length", 0);
    if (profibus) {
        v.TP_Mod_Regs = byte_of(a, "TP_Mod_Regs", 0);
    } else {
        set_option(v, a, "TP_Mod_Regs", Option_Bit::TP_Mod_Regs);
        set_option(v, a, "ForceInteger32", Option_Bit::ForceInteger32);
    }
    v.Position = byte_of(a, "Position", 1);
    return v;
}

// Appends the node's enabled variables; `variables` counts them over the network.
void read_variables(const Project_File& mbus, const pugi::xml_node& node,
                    const Network_Reading& how, TNodo& n, std::size_t& variables) {
    int index = 0;
    for (const pugi::xml_node& e : node.children()) {
        if (e.type() != pugi::node_element)
            continue;
        ++index;
        Attribute_Reader a(e);
        if (!a.is("Enable", "1"))
            continue;
        TVariabile v = read_variable(mbus, a, how.rules, {n.file_index, index});
        v.file_index = index;
        n.Vars.push_back(std::move(v));
        // A network far beyond any image is refused before it is all in memory.
        ++variables;
        Check_Image_Size(qint64(variables) * how.var_record, mbus);
    }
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
        Attribute_Reader a(e);
        if (!node_taken(a, how.rules))
            continue;
        const bool is_wireless =
            how.rules == Network_Rules::Wireless && a.int32("MBus_Type").value_or(1) != 1;
        if (!is_wireless && !how.wired_present)
            continue;
        Key_Entry key;
        TNodo n = is_wireless ? read_wireless_node(a, key) : read_wired_node(a, how.rules);
        n.file_index = node_index;
        read_variables(mbus, e, how, n, variables);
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
