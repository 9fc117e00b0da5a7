/*
 * Lets GoogleTest print network values in readable form when a comparison fails. The test
 * framework finds each PrintTo by the type of its argument, so the overloads must stay in the
 * namespace of the printed types and be declared before the assertions that use them. A node
 * prints its own fields, then hands its variables one by one to the variable overload, so a failed
 * comparison of node lists shows the nested content.
 */
#pragma once

// Readable failure messages for the network values.

#include "project/network_check.h"
#include "project/network_model.h"

#include <ostream>

namespace project {

// The int() casts print a number whatever the field's type is: a one-byte integer streamed as it
// is would come out as a character, perhaps an unprintable one.
inline void PrintTo(const TVariabile& v, std::ostream* os) {
    *os << "\n    Variabile Enable=" << v.Enable << " Desc=\"" << v.Description.toStdString()
        << "\" Type=" << v.Type_Of_Data << " Fun_Field=" << v.Function_Field
        << " Dim=" << v.Dimension << " Unit=" << v.Unita << " Scale=" << v.Scale
        << " StoNumber=" << v.Storage_Number << " Tariff=" << v.Tariff << " VIFE=" << int(v.VIFE)
        << " BCDtoINT=" << v.BCDtoINT << " SWAP=" << int(v.SWAP) << " Length=" << v.Length
        << " VIF_ASCII=\"" << v.VIF_ASCII.toStdString() << "\" TP_Mod_Regs=" << v.TP_Mod_Regs
        << " Position=" << int(v.Position) << " ForceInteger32=" << v.ForceInteger32;
    const Variable_Image_Reading& i = v.Image;
    // The image part is left out while it equals a default-made one, which keeps ordinary output
    // short. Within it, an optional field without a value prints as 0 or as an empty string.
    if (i != Variable_Image_Reading{})
        *os << " Image: StoNumber=" << i.Storage_Number.value_or(0)
            << " BCDtoINT=" << int(i.BCDtoINT.value_or(0))
            << " TP_Mod_Regs=" << int(i.TP_Mod_Regs.value_or(0))
            << " SWAP_Not_One=" << i.SWAP_Not_One << " Position=" << int(i.Position.value_or(0))
            << " Scale=\"" << i.Scale_Not_A_Number.value_or(QString()).toStdString() << '"';
}

inline void PrintTo(const TNodo& n, std::ostream* os) {
    *os << "\n  Nodo Enable=" << n.Enable << " Desc=\"" << n.Description.toStdString()
        << "\" Primary=" << n.Node_ID_Primary << " Secondary=" << n.Node_ID_Secondary
        << " SNK=" << int(n.Send_SNK) << " Reset_App=" << int(n.Reset_App)
        << " Node_State=" << int(n.Node_State) << " Ident_Num=" << int(n.Ident_Num)
        << " BCDtoINT_IN=" << int(n.BCDtoINT_IN) << " Swap=" << n.Swap_Ident
        << " ID_Type=" << int(n.Node_ID_Type) << " List_Type=" << int(n.Var_List_Type)
        << " Cut_After=" << int(n.Cut_After) << " MBus_Type=" << int(n.MBus_Type) << " ManID=\""
        << n.wMBus_ManID.toStdString() << "\" Add=\"" << n.wMBus_Add.toStdString() << "\" Ver=\""
        << n.wMBus_Ver.toStdString() << "\" DevType=\"" << n.wMBus_DevType.toStdString()
        << "\" En_Key=" << int(n.wMBus_En_Key) << " RSSI=" << int(n.RSSI) << " Key=";
    // Key entries are texts, not numbers; the quotes make an empty entry visible.
    for (const QString& k : n.wMBus_Key)
        *os << '"' << k.toStdString() << "\" ";
    const Node_Image_Reading& i = n.Image;
    if (i != Node_Image_Reading{})
        *os << " Image: Enable_Node_Not_One=" << i.Enable_Node_Not_One
            << " Wide_ID=" << i.Wide_ID.value_or(0) << " Frames=" << int(i.Frames.value_or(0))
            << " MBus_Type_Not_One=" << i.MBus_Type_Not_One;
    // Each variable starts its own line, indented deeper than the node's.
    for (const TVariabile& v : n.Var_List)
        PrintTo(v, os);
}

// The field is cast because a scoped enumeration has no stream output of its own. The text is
// printed in English, so the output does not depend on a loaded language.
inline void PrintTo(const Node_Check_Failure& f, std::ostream* os) {
    *os << "text " << f.text_number << " field " << static_cast<int>(f.field) << " key "
        << f.key_byte << " \"" << f.own_text.english().toStdString() << '"';
}

inline void PrintTo(const Var_Check_Failure& f, std::ostream* os) {
    *os << "text " << f.text_number << " field " << static_cast<int>(f.field) << " \""
        << f.own_text.english().toStdString() << '"';
}

inline void PrintTo(const New_Node_ID_Failure& f, std::ostream* os) {
    *os << "text " << f.text_number << " field " << static_cast<int>(f.field) << " \""
        << f.own_text.english().toStdString() << '"';
}

inline void PrintTo(const Byte_Budget& b, std::ostream* os) {
    *os << "mode " << b.Working_Mode << ", budget " << b.Num_Byte_Par_Gen << ", auto "
        << b.Auto_Calc_Num_Byte;
}

} // namespace project
