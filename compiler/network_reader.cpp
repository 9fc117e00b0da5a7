#include "network_reader.h"

#include "platform/int_parse.h"
#include "project/network_check.h"

namespace compiler {
namespace {

// Where a variable is in the file; its name is made only for an error.
struct Variable_Place {
    int node;
    int variable;
    platform::Message text() const { return variable_place(node, variable); }
};

// A value kept in a field narrower than the model's keeps its low bits, and the rules
// test the kept value.
std::uint8_t low8(std::int64_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The meter's address: a legacy ID too wide for the editor still counts here, in its low
// 32 bits, except in the PROFIBUS image; else the address of the node's kind. A secondary
// address is the number as written, not BCD.
std::uint32_t wired_address(const project::TNodo& node, Network_Rules rules) {
    if (rules != Network_Rules::PROFIBUS && node.Image.Wide_ID)
        return *node.Image.Wide_ID;
    return static_cast<std::uint32_t>(node.Node_ID_Type != 0 ? node.Node_ID_Secondary
                                                             : node.Node_ID_Primary);
}

// The fields that wired and wireless records share.
TNodo node_record(const project::TNodo& node, int file_index) {
    TNodo n;
    n.Node_State = node.Node_State;
    n.Ident_Num = node.Ident_Num;
    n.BCDtoINT_IN = node.BCDtoINT_IN;
    n.Swap_IN = low8(node.Swap_Ident);
    n.Var_Type = node.Var_List_Type;
    n.file_index = file_index;
    return n;
}

TNodo wired_record(const project::TNodo& node, Network_Rules rules, int file_index) {
    TNodo n = node_record(node, file_index);
    n.ID_Type = node.Node_ID_Type;
    n.ID = wired_address(node, rules);
    n.SND_NKE = node.Send_SNK;
    n.Reset_App = node.Reset_App;
    // The list index counts frames from 0; the converter counts them from 1.
    n.Cut_After = node.Image.Frames.value_or(static_cast<std::uint8_t>(node.Cut_After + 1));
    return n;
}

// The wireless identity is kept as typed: a number by the one rule, its low 32 bits, or 0.
std::uint32_t wireless_number(const QString& text) {
    return static_cast<std::uint32_t>(platform::parse_int64(text).value_or(0) & 0xFFFFFFFF);
}

TNodo wireless_record(const project::TNodo& node, Key_Entry& key, int file_index) {
    TNodo n = node_record(node, file_index); // ID_Type, SND_NKE, Reset_App, Cut_After 0
    key.Key_Man_ID = static_cast<std::uint16_t>(wireless_number(node.wMBus_ManID));
    n.ID = wireless_number(node.wMBus_Add);
    key.Key_Address = n.ID;
    key.Key_Version = static_cast<std::uint8_t>(wireless_number(node.wMBus_Ver));
    key.Key_Dev_Type = static_cast<std::uint8_t>(wireless_number(node.wMBus_DevType));
    key.Key_Enabled = node.wMBus_En_Key;
    if (key.Key_Enabled == 1) {
        for (std::size_t i = 0; i < key.Key_Bytes.size(); ++i)
            key.Key_Bytes[i] = static_cast<std::uint8_t>(wireless_number(node.wMBus_Key[i]));
    }
    n.RSSI = node.RSSI;
    return n;
}

// The VIF text as the image holds it: one byte per character, its count in one byte, by
// the rule the network editor holds a typed text to.
QByteArray vif_text(const QString& text, const Project_File& mbus, const Variable_Place& place) {
    if (const std::optional<platform::Message> reason = project::vif_text_reason(text))
        mbus.fail_at(mbus.variable_element(place.node, place.variable), place.text(),
                     QStringLiteral("VIF_ASCII"), platform::Message(u"the text %1", *reason));
    return text.toLatin1();
}

std::uint8_t option_bits(const project::TVariabile& var) {
    std::uint8_t bits = 0;
    bits |= var.BCDtoINT ? Option_Bit::BCDtoINT : 0;
    bits |= var.SWAP == 1 && !var.Image.SWAP_Not_One ? Option_Bit::SWAP : 0;
    bits |= var.TP_Mod_Regs ? Option_Bit::TP_Mod_Regs : 0;
    bits |= var.ForceInteger32 ? Option_Bit::ForceInteger32 : 0;
    return bits;
}

TVariabile variable_record(const project::TVariabile& var, Network_Rules rules,
                           const Project_File& mbus, const Variable_Place& place) {
    TVariabile v;
    v.Type_Of_Data = low8(var.Type_Of_Data);
    // The list index 1 is the minimum, 2 the maximum; the DIF codes are the other way.
    const std::int32_t function = var.Function_Field;
    v.Function_Field = low8(function == 1 ? 2 : function == 2 ? 1 : function);
    v.Dimension = low8(var.Dimension);
    v.Unita = low8(var.Unita);
    v.Scale = var.Scale ? 1 : 0;
    v.Storage_Num = var.Image.Storage_Number.value_or(var.Storage_Number);
    v.Tarif = static_cast<std::uint32_t>(var.Tariff);
    v.VIFE = var.VIFE;
    // The PROFIBUS image keeps the options as numbers in bytes of their own.
    if (rules == Network_Rules::PROFIBUS) {
        v.BCDtoINT = var.Image.BCDtoINT.value_or(var.BCDtoINT ? 1 : 0);
        v.SWAP = var.SWAP;
        v.TP_Mod_Regs = var.Image.TP_Mod_Regs.value_or(var.TP_Mod_Regs ? 1 : 0);
    } else {
        v.Options = option_bits(var);
    }
    if (v.Type_Of_Data == Type_VIF_In_ASCII) {
        v.VIF_ASCII = vif_text(var.VIF_ASCII, mbus, place);
        v.Len_VIF_ASCII = static_cast<std::uint8_t>(v.VIF_ASCII.size());
    }
    if (v.Dimension == Dimension_Variable_Length)
        v.Length = low8(var.Length);
    v.Position = var.Image.Position.value_or(var.Position);
    v.file_index = place.variable;
    return v;
}

// Appends the node's enabled variables; `variables` counts them over the network.
void add_variables(const project::TNodo& node, const Project_File& mbus, const Network_Reading& how,
                   TNodo& n, std::size_t& variables) {
    int index = 0;
    for (const project::TVariabile& var : node.Var_List) {
        ++index;
        if (!var.Enable)
            continue;
        n.Vars.push_back(variable_record(var, how.rules, mbus, {n.file_index, index}));
        // A network far beyond any image is refused before it is all laid out.
        ++variables;
        Check_Image_Size(qint64(variables) * how.var_record, mbus);
    }
}

void refuse_past(std::size_t count, std::size_t most, const Project_File& mbus, int node_index,
                 const platform::Message& message) {
    if (count == most)
        mbus.fail(node_place(node_index), {}, message);
}

} // namespace

bool taken_by_images(const project::TNodo& node) {
    return node.Enable && !node.Image.Enable_Node_Not_One;
}

bool counted_as_wireless(const project::TNodo& node) {
    return node.MBus_Type != project::MBus_Wired || node.Image.MBus_Type_Not_One;
}

Network Read_Network(const project::Node_List& model, const Project_File& mbus,
                     const Network_Reading& how) {
    Network net;
    std::vector<TNodo> wireless;
    std::size_t variables = 0;
    int node_index = 0;
    for (const project::TNodo& node : model) {
        ++node_index;
        if (how.rules == Network_Rules::PROFIBUS ? !node.Enable : !taken_by_images(node))
            continue;
        const bool is_wireless = how.rules == Network_Rules::Wireless && counted_as_wireless(node);
        if (!is_wireless && !how.wired_present)
            continue;
        Key_Entry key;
        TNodo n = is_wireless ? wireless_record(node, key, node_index)
                              : wired_record(node, how.rules, node_index);
        add_variables(node, mbus, how, n, variables);
        if (n.Vars.empty())
            continue;
        if (is_wireless) {
            refuse_past(
                wireless.size(), Max_Wireless_Nodes, mbus, node_index,
                platform::Message(u"more than %1 wireless meters have enabled variables; the key "
                                  u"table holds %1",
                                  Max_Wireless_Nodes));
            wireless.push_back(std::move(n));
            net.keys.push_back(key);
        } else {
            refuse_past(
                net.nodes.size(), Max_Node_Records, mbus, node_index,
                platform::Message(u"more than %1 meters have enabled variables; the image counts "
                                  u"them in one byte",
                                  Max_Node_Records));
            net.nodes.push_back(std::move(n));
        }
    }
    net.wired_count = net.nodes.size();
    for (TNodo& n : wireless)
        net.nodes.push_back(std::move(n));
    return net;
}

} // namespace compiler
