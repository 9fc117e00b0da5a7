#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace project {

// What a variable's attributes hold beyond its fields, where the converters' images read
// them by rules of their own: a number where the editor takes the text "1", the low bits
// of a number the editor holds to its range. Set by the reader only where the file says
// something the fields do not (never in a file the editor wrote); nobody writes it.
struct Variable_Image_Reading {
    std::optional<std::uint32_t> Storage_Number; // low 32 bits of one outside 0..4294967295
    std::optional<std::uint8_t> BCDtoINT;        // the PROFIBUS image's byte: the number's
    std::optional<std::uint8_t> TP_Mod_Regs;     // low 8 bits (0 for no number), when not 0/1
    bool SWAP_Not_One = false;                   // SWAP is 1 written otherwise than "1"
    std::optional<std::uint8_t> Position;        // low 8 bits (1 for none) beside the range
    std::optional<QString> Scale_Not_A_Number;   // the Scale text, when it is no number

    bool operator==(const Variable_Image_Reading&) const = default;
};

// The same for a node.
struct Node_Image_Reading {
    bool Enable_Node_Not_One = false;     // a number other than 1, yet not "0": enabled, but
                                          // the images other than PROFIBUS's leave it out
    std::optional<std::uint32_t> Wide_ID; // a legacy ID beyond 32 bits signed: its low 32
    std::optional<std::uint8_t> Frames;   // the frames read (Cut_After + 1, or 250 when
                                          // missing), where it is not Cut_After + 1
    bool MBus_Type_Not_One = false;       // types without wireless meters: MBus_Type is a
                                          // number other than 1

    bool operator==(const Node_Image_Reading&) const = default;
};

// One data record of a meter mapped onto the fieldbus. Every field starts at 0, false or
// empty.
struct TVariabile {
    bool Enable = false;
    QString Description;
    std::int32_t Type_Of_Data = 0;   // index of the Type of Data list
    std::int32_t Function_Field = 0; // index of the function field list
    std::int32_t Dimension = 0;      // index of the dimension list
    std::int32_t Unita = 0;          // M-Bus unit (subunit) number
    bool Scale = false;              // one scale byte follows the value
    std::uint32_t Storage_Number = 0;
    std::int32_t Tariff = 0;
    std::uint8_t VIFE = 0; // index of the VIFE list
    bool BCDtoINT = false;
    std::uint8_t SWAP = 0;
    std::int32_t Length = 0;   // bytes of a variable-length value
    QString VIF_ASCII;         // the VIF text of a record whose VIF is in ASCII
    bool TP_Mod_Regs = false;  // a time point takes six bytes
    std::uint8_t Position = 0; // place of the record in the meter's answer, from 1
    bool ForceInteger32 = false;
    Variable_Image_Reading Image;

    bool operator==(const TVariabile&) const = default;
};

constexpr int wMBus_Key_Bytes = 16;

// One meter with its variables. Every field starts at 0, false or empty, so each creator
// sets MBus_Type itself (1 unless a wireless node is meant).
struct TNodo {
    bool Enable = false;
    QString Description;
    std::int32_t Node_ID_Primary = 0;
    std::int32_t Node_ID_Secondary = 0;
    std::uint8_t Send_SNK = 0;
    std::uint8_t Reset_App = 0;
    std::vector<TVariabile> Var_List;
    std::uint8_t Node_State = 0;
    std::uint8_t Ident_Num = 0;
    std::uint8_t BCDtoINT_IN = 0;
    std::int32_t Swap_Ident = 0;
    std::uint8_t Node_ID_Type = 0;  // 0 primary address, 1 secondary address
    std::uint8_t Var_List_Type = 0; // 0 "By Type", 1 "By Position"
    std::uint8_t Cut_After = 0;     // frames read, minus one
    std::uint8_t MBus_Type = 0;     // 0 wireless meter, 1 meter on wires
    // The wireless identity as the file holds it: a number, decimal or with a hex prefix
    // (the editor writes the address as its signed decimal, as the scan does).
    QString wMBus_ManID;
    QString wMBus_Add;
    QString wMBus_Ver;
    QString wMBus_DevType;
    std::uint8_t wMBus_En_Key = 0;
    std::array<QString, wMBus_Key_Bytes> wMBus_Key; // key bytes 1 to 16, as typed
    std::uint8_t RSSI = 0;
    Node_Image_Reading Image;

    bool operator==(const TNodo&) const = default;
};

// The network in file and tree order.
using Node_List = std::vector<TNodo>;

// What the network may use of the communication parameters (ParGen.xml).
struct Byte_Budget {
    std::int32_t Working_Mode = 0;
    std::int32_t Num_Byte_Par_Gen = 0; // bytes the fieldbus offers the network
    bool Auto_Calc_Num_Byte = false;   // the PROFINET byte count follows the network

    bool operator==(const Byte_Budget&) const = default;
};

constexpr int Type_Time_Point = 20;
constexpr int Type_VIF_ASCII = 21;
constexpr int Dimension_Variable_Length = 7;
constexpr int Var_List_By_Type = 0;
constexpr int Var_List_By_Position = 1;
constexpr int MBus_Wireless = 0;
constexpr int MBus_Wired = 1;
constexpr int Node_ID_Kind_Primary = 0;
constexpr int Node_ID_Kind_Secondary = 1;

// Entries of the editor's fixed lists, as shown; the index is what the model keeps.
std::span<const char* const> Type_Of_Data_Items();
std::span<const char* const> VIFE_Items();
std::span<const char* const> Function_Field_Items();
std::span<const char* const> Dimension_Items();
std::span<const char* const> Swap_Items();
std::span<const char* const> Var_List_Type_Items();
std::span<const char* const> MBus_Type_Items();
constexpr int Cut_After_Items = 250; // "1" to "250" frames
constexpr int Unit_Items = 11;       // "0" to "10"

// Converter types 4 and 5 also read wireless meters.
bool has_wireless_meters(int converter_type);
// A wireless node: only in types 4 and 5, with MBus_Type 0.
bool is_wireless(const TNodo& node, int converter_type);

// Bytes of a value by its dimension; Length for a variable-length value (a negative one
// takes none).
std::int64_t field_size(std::int32_t dimension, std::int32_t length);

// The fieldbus bytes that the enabled part of the network uses; never below 1. Throws
// std::out_of_range for a type outside 1 to 6.
std::int32_t Calcola_Byte_Usati(const Node_List& nodes, int converter_type);

// Tree captions: "ID <address> - <description>" for a wired node (its secondary address
// when Node_ID_Type is 1, else its primary, in decimal), "wM-Bus Node - Address
// <wMBus_Add> - <description>" for a wireless one.
QString wired_node_caption(const QString& address, const QString& description);
QString wireless_node_caption(const QString& address, const QString& description);
QString node_caption(const TNodo& node, int converter_type);

// The wireless address of a node. M_Bus.xml holds it as the signed decimal of its 32 bits
// (-2023406815), as the scan writes it, and the compile takes the low 32 bits of any number
// there. The editor shows and takes it as the scan list shows it and the meter has it
// printed: eight hexadecimal digits (87654321).
//
// The address in the file's text, shown as eight upper-case hexadecimal digits; a text that
// holds no number is shown as it stands.
QString shown_wireless_address(const QString& stored);
// The address typed: hexadecimal digits of either case, at most 0xFFFFFFFF, after leading
// blanks and an optional "$", "x", "X", "0x" or "0X"; nothing may follow the digits.
// Empty when the text is no such address.
std::optional<std::uint32_t> typed_wireless_address(QStringView typed);
// The file's text of a typed address: its signed decimal; a text that is no address as it
// stands (only the hidden panel of a wired node keeps one, which nothing reads).
QString stored_wireless_address(const QString& typed);
QString variable_caption(const QString& description);

} // namespace project
