/*
 * Carries nodes and variables between the network model and the plain values of the editor's
 * forms. Loading turns numbers into decimal text and byte flags into booleans; storing parses the
 * text and limits the list indices on the way back. The converter type decides whether wireless
 * fields take part, and a wireless address is turned into hexadecimal for showing and into signed
 * decimal for storing. Pasting takes two steps: offer_node_id fills the dialog from the copy, then
 * pasted_node puts the dialog's addresses into a duplicate of it. No state is kept between calls.
 */
#include "network_forms.h"

#include "platform/int_parse.h"

#include <algorithm>

namespace project {
namespace {

std::uint8_t flag(bool on) {
    return on ? 1 : 0;
}

// A list index kept in 8 bits; a list without a selection (-1) gives its first item.
std::uint8_t index_byte(int index) {
    // Without the clamp the cast would wrap: -1 would become 255 and 256 would become 0.
    return static_cast<std::uint8_t>(std::clamp(index, 0, 255));
}

// An address edit; the editor refuses one that holds no number (unconverted_address)
// before it stores the node, so the 1 is never stored.
std::int32_t number_or_one(const QString& text) {
    return platform::parse_int32(text).value_or(1);
}

// Both limits are inclusive. A number outside them gives the fallback, not the nearest limit:
// "256" for 0 to 255 with fallback 1 gives 1. Callers can therefore narrow the result without
// losing bits.
std::int64_t number_in(const QString& text, std::int64_t min, std::int64_t max,
                       std::int64_t otherwise) {
    const std::optional<std::int64_t> value = platform::parse_int64(text);
    return value && *value >= min && *value <= max ? *value : otherwise;
}

// MBus_Type has to be set explicitly, because the 0 of a fresh TNodo means a wireless meter.
void clear_wireless_fields(TNodo& node) {
    node.MBus_Type = MBus_Wired;
    node.RSSI = 0;
    node.wMBus_ManID.clear();
    node.wMBus_Add.clear();
    node.wMBus_Ver.clear();
    node.wMBus_DevType.clear();
    node.wMBus_En_Key = 0;
    node.wMBus_Key = {};
}

} // namespace

void clear_node_form(Node_Form& form) {
    form.SND_NKE = false;
    form.Reset_App = false;
    form.Node_State = false;
    form.Ident_Num = false;
    form.BCDtoINT_IN = false;
    form.Enable_Node = true;
}

void load_node_form(Node_Form& form, const TNodo& node, int converter_type) {
    form.Enable_Node = node.Enable;
    form.New_Node_Desc = node.Description;
    form.New_Node_ID_Pri = QString::number(node.Node_ID_Primary);
    form.New_Node_ID_Sec = QString::number(node.Node_ID_Secondary);
    // The byte flags count as checked only at exactly 1; another value loads as unchecked and is
    // stored as 0 the next time.
    form.SND_NKE = node.Send_SNK == 1;
    form.Reset_App = node.Reset_App == 1;
    form.Node_State = node.Node_State == 1;
    form.Ident_Num = node.Ident_Num == 1;
    form.BCDtoINT_IN = node.BCDtoINT_IN == 1;
    form.Swap_IN = node.Swap_Ident;
    // Any kind other than 0 loads as secondary, and storing the form then writes 1.
    form.ID_Secondary = node.Node_ID_Type != Node_ID_Kind_Primary;
    form.Var_Type = node.Var_List_Type;
    form.Cut_After = node.Cut_After;
    // From here on the wireless fields keep what an earlier node left in them. That does no harm
    // for these types, since node_from_form returns before it reads them.
    if (!has_wireless_meters(converter_type))
        return;
    form.MBus_Type = node.MBus_Type;
    form.wMBus_ManID = node.wMBus_ManID;
    form.wMBus_Add = shown_wireless_address(node.wMBus_Add);
    form.wMBus_Ver = node.wMBus_Ver;
    form.wMBus_DevType = node.wMBus_DevType;
    form.wMBus_EnKey = node.wMBus_En_Key == 1;
    form.wMBus_K = node.wMBus_Key;
    // The panel has controls of its own for values the wired part also shows. They are copied from
    // the form, so the assignments above must come first.
    form.wMBus_NodeState = form.Node_State;
    form.wMBus_IdentNum = form.Ident_Num;
    form.wMBus_RSSI = node.RSSI == 1;
    form.wMBus_Conv_BCD = form.BCDtoINT_IN;
    form.wMBus_Swap_Ident = form.Swap_IN;
    form.wMBus_VarList = form.Var_Type;
}

// Works in layers: the wired controls first, then the wireless identity, then the panel's own
// versions of the shared settings. Var_List and Image stay at their defaults, so a caller that
// modifies a node has to bring its variables along itself.
TNodo node_from_form(const Node_Form& form, int converter_type) {
    TNodo node;
    node.Enable = form.Enable_Node;
    node.Description = form.New_Node_Desc;
    node.Node_ID_Primary = number_or_one(form.New_Node_ID_Pri);
    node.Node_ID_Secondary = number_or_one(form.New_Node_ID_Sec);
    node.Send_SNK = flag(form.SND_NKE);
    node.Reset_App = flag(form.Reset_App);
    node.Node_State = flag(form.Node_State);
    node.Ident_Num = flag(form.Ident_Num);
    node.BCDtoINT_IN = flag(form.BCDtoINT_IN);
    // A list without a selection (-1) gives 0; there is no upper limit, as the field has 32 bits.
    node.Swap_Ident = std::max(form.Swap_IN, 0);
    node.Var_List_Type = index_byte(form.Var_Type);
    node.Cut_After = index_byte(form.Cut_After);
    node.Node_ID_Type = form.ID_Secondary ? Node_ID_Kind_Secondary : Node_ID_Kind_Primary;
    // Must run before the early return, or a node of a type without wireless meters would keep
    // MBus_Type 0.
    clear_wireless_fields(node);
    if (!has_wireless_meters(converter_type))
        return node;
    // Anything but the wireless item, a missing selection (-1) included, makes a wired node.
    node.MBus_Type = form.MBus_Type == MBus_Wireless ? MBus_Wireless : MBus_Wired;
    node.wMBus_ManID = form.wMBus_ManID;
    node.wMBus_Add = stored_wireless_address(form.wMBus_Add);
    node.wMBus_Ver = form.wMBus_Ver;
    node.wMBus_DevType = form.wMBus_DevType;
    node.wMBus_En_Key = flag(form.wMBus_EnKey);
    node.wMBus_Key = form.wMBus_K;
    // A wired node keeps what the hidden panel holds, so modifying it loses nothing.
    node.RSSI = flag(form.wMBus_RSSI);
    // Node state, identification number, BCD conversion, swap and list type were already taken
    // from the wired controls; only a wireless node has them replaced by the panel's.
    if (node.MBus_Type != MBus_Wireless)
        return node;
    node.Node_State = flag(form.wMBus_NodeState);
    node.Ident_Num = flag(form.wMBus_IdentNum);
    node.BCDtoINT_IN = flag(form.wMBus_Conv_BCD);
    node.Swap_Ident = std::max(form.wMBus_Swap_Ident, 0);
    node.Var_List_Type = index_byte(form.wMBus_VarList);
    return node;
}

QString node_caption_from_form(const Node_Form& form, int converter_type) {
    // The typed address goes through the stored text and back, so the caption equals the one
    // node_caption builds later: "x1a" becomes "26" and then "0000001A".
    if (has_wireless_meters(converter_type) && form.MBus_Type == MBus_Wireless)
        return wireless_node_caption(
            shown_wireless_address(stored_wireless_address(form.wMBus_Add)), form.New_Node_Desc);
    return wired_node_caption(form.ID_Secondary ? form.New_Node_ID_Sec : form.New_Node_ID_Pri,
                              form.New_Node_Desc);
}

Var_Form var_form(const TVariabile& variable) {
    Var_Form form;
    form.Var_En = variable.Enable;
    form.New_Var_Desc = variable.Description;
    form.Var_ToD = variable.Type_Of_Data;
    form.VIF_ASCII = variable.VIF_ASCII;
    form.Var_FF = variable.Function_Field;
    form.Var_Dim = variable.Dimension;
    form.Length = QString::number(variable.Length);
    form.Var_Unit = variable.Unita;
    form.Scale = variable.Scale;
    form.Sto_Num = QString::number(variable.Storage_Number);
    form.Tariff = QString::number(variable.Tariff);
    form.VIFE = variable.VIFE;
    form.BCDtoINT = variable.BCDtoINT;
    form.SWAP = variable.SWAP == 1;
    form.TP_MR = variable.TP_Mod_Regs;
    form.ForceInt32 = variable.ForceInteger32;
    form.Position = QString::number(variable.Position);
    return form;
}

// Image stays empty, so a variable stored from the form is described by its plain fields alone.
TVariabile variable_from_form(const Var_Form& form) {
    TVariabile v;
    v.Enable = form.Var_En;
    v.Description = form.New_Var_Desc;
    v.Type_Of_Data = form.Var_ToD;
    v.Function_Field = form.Var_FF;
    v.Dimension = form.Var_Dim;
    v.Unita = form.Var_Unit;
    v.Scale = form.Scale;
    // The check has held these to their ranges; outside them they fall back to the
    // values of a new variable.
    v.Storage_Number = static_cast<std::uint32_t>(number_in(form.Sto_Num, 0, 0xFFFFFFFFLL, 0));
    // The upper limit is 1048575; 1048576 gives 0.
    v.Tariff = static_cast<std::int32_t>(number_in(form.Tariff, 0, 0xFFFFF, 0));
    v.VIFE = index_byte(form.VIFE);
    v.BCDtoINT = form.BCDtoINT;
    v.SWAP = flag(form.SWAP);
    v.VIF_ASCII = form.VIF_ASCII;
    // No range is applied here; field_size counts a length of 0 or less as no bytes.
    v.Length = platform::parse_int32(form.Length).value_or(0);
    v.TP_Mod_Regs = form.TP_MR;
    v.ForceInteger32 = form.ForceInt32;
    v.Position = static_cast<std::uint8_t>(number_in(form.Position, 0, 255, 1));
    return v;
}

void offer_node_id(New_Node_ID_Form& dialog, const TNodo& copy, int converter_type) {
    // The wired edits are left alone here, yet pasted_node reads them for a wireless copy too, so
    // their numbers end up in the pasted node.
    if (is_wireless(copy, converter_type)) {
        dialog.Form_Type = 2;
        dialog.wMBus_Add = shown_wireless_address(copy.wMBus_Add);
        return;
    }
    dialog.Form_Type = 1;
    dialog.ID_Secondary = copy.Node_ID_Type == Node_ID_Kind_Secondary;
    dialog.New_Node_ID_Pri = QString::number(copy.Node_ID_Primary);
    dialog.New_Node_ID_Sec = QString::number(copy.Node_ID_Secondary);
}

TNodo pasted_node(const TNodo& copy, const New_Node_ID_Form& dialog, int converter_type) {
    TNodo node = copy;
    node.Node_ID_Primary = number_or_one(dialog.New_Node_ID_Pri);
    node.Node_ID_Secondary = number_or_one(dialog.New_Node_ID_Sec);
    node.Node_ID_Type = dialog.ID_Secondary ? Node_ID_Kind_Secondary : Node_ID_Kind_Primary;
    // A wired copy pasted under type 4 or 5 meets neither branch and keeps the wireless texts it
    // carried.
    if (!has_wireless_meters(converter_type))
        clear_wireless_fields(node);
    else if (is_wireless(copy, converter_type))
        node.wMBus_Add = stored_wireless_address(dialog.wMBus_Add);
    return node;
}

QString pasted_node_caption(const TNodo& copy, const New_Node_ID_Form& dialog, int converter_type) {
    // Under a type without wireless meters a copy with MBus_Type 0 gets the wired caption, in step
    // with pasted_node, which makes it a wired node.
    if (is_wireless(copy, converter_type))
        return wireless_node_caption(
            shown_wireless_address(stored_wireless_address(dialog.wMBus_Add)), copy.Description);
    return wired_node_caption(dialog.ID_Secondary ? dialog.New_Node_ID_Sec : dialog.New_Node_ID_Pri,
                              copy.Description);
}

} // namespace project
