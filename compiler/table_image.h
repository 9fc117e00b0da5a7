#pragma once

#include "compiler/project_files.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace compiler {

// The compile's own working records of the network (not the network editor's classes).

struct TVariabile {
    std::uint8_t Type_Of_Data = 0;
    std::uint8_t Function_Field = 0; // the M-Bus DIF function code
    std::uint8_t Dimension = 0;
    std::uint8_t Unita = 0;
    std::uint8_t Scale = 0;
    std::uint32_t Storage_Num = 0;
    std::uint32_t Tarif = 0;
    std::uint8_t VIFE = 0;
    std::uint8_t Options = 0; // bit 0 BCDtoINT, 1 SWAP, 2 TP_Mod_Regs, 3 ForceInteger32
    std::uint8_t Length = 0;
    std::uint8_t Len_VIF_ASCII = 0;
    std::uint32_t Address_VIF_ASCII = 0;
    QByteArray VIF_ASCII; // one byte per character, in reading order
    std::uint8_t Position = 1;
    // The PROFIBUS image's own option bytes, in place of Options.
    std::uint8_t BCDtoINT = 0;
    std::uint8_t SWAP = 0;
    std::uint8_t TP_Mod_Regs = 0;

    std::uint32_t Image_Address = 0; // of the value
    std::uint32_t Scale_Address = 0; // of the scale byte: the value's address + its size
    int file_index = 0;              // 1-based place among its node's children
};

namespace Option_Bit {
constexpr std::uint8_t BCDtoINT = 1;
constexpr std::uint8_t SWAP = 2;
constexpr std::uint8_t TP_Mod_Regs = 4;
constexpr std::uint8_t ForceInteger32 = 8;
} // namespace Option_Bit

constexpr std::uint8_t Type_Time_Point = 20;
constexpr std::uint8_t Type_VIF_In_ASCII = 21;
constexpr std::uint8_t Dimension_Variable_Length = 7;

struct TNodo {
    std::uint8_t ID_Type = 0; // 0 primary, 1 secondary address
    std::uint32_t ID = 0;
    std::uint8_t SND_NKE = 0;
    std::uint8_t Reset_App = 0;
    std::uint32_t Add = 0; // image offset of the node's first variable record
    std::uint8_t Node_State = 0;
    std::uint8_t Ident_Num = 0;
    std::uint8_t RSSI = 0;
    std::uint8_t BCDtoINT_IN = 0;
    std::uint8_t Swap_IN = 0;
    std::uint8_t Var_Type = 0;
    std::uint8_t Cut_After = 0;
    std::vector<TVariabile> Vars;
    int file_index = 0; // 1-based place among the root's children
};

// The process-image addresses of one node.
struct TAdd_Nodo {
    std::uint32_t Add_NS = 0;
    std::uint32_t Add_IN = 0;
    std::uint32_t Add_RSSI = 0;
    std::uint32_t Add_Start_Var = 0;
};

// Bytes that a variable's value takes in the process image, without its scale byte:
// in the Ethernet-style, wireless and CANopen images, and in the PROFIBUS model's own.
int Process_Image_Size(const TVariabile& v);
int PROFIBUS_Image_Size(const TVariabile& v);
// The M-Bus DIF data-field code of a dimension.
std::uint8_t DIF_Code(std::uint8_t dimension);

// Where the process image of a pass starts, and whether every node starts again there
// (working mode 1: one meter at a time) or the addresses run on across nodes.
struct Address_Plan {
    std::uint32_t start = 0;
    bool restart_each_node = false;
    int (*value_size)(const TVariabile&) = Process_Image_Size;
};

// Gives every node its addresses (node-state byte, identification number, signal
// strength, variables) and every variable its value and scale-byte addresses, in order
// from the plan's start. Stops the compile when an address does not fit in the image's
// 16 bits.
void Assign_Addresses(std::vector<TNodo>& nodes, std::vector<TAdd_Nodo>& adds,
                      const Address_Plan& plan, const Project_File& mbus);

constexpr int CANopen_Node_Record = 29;

// Record sizes of a table image.
struct Table_Shape {
    int node_record = 23; // 23, 26 with the signal strength, 29 in the CANopen model
    int var_record = 26;  // 26, or 28 for the PROFIBUS model
};

// Sets every node's Add and every variable's Address_VIF_ASCII for node records that
// start at `node_table`; returns the offset that follows the VIF texts.
std::uint32_t Lay_Out_Tables(std::vector<TNodo>& nodes, std::uint32_t node_table,
                             const Table_Shape& shape);

// Stops the compile when an image of `bytes` would not fit into an image buffer.
void Check_Image_Size(qint64 bytes, const Project_File& mbus);

// Appends the node records, the variable records and the VIF texts as laid out.
void Write_Tables(QByteArray& image, const std::vector<TNodo>& nodes,
                  const std::vector<TAdd_Nodo>& adds, const Table_Shape& shape);

// Assigns the addresses, lays the tables out from the image's end and appends them;
// returns the offset after them, where the trailer goes. Stops the compile when an
// address or the image's size is out of bounds.
std::uint32_t Append_Tables(QByteArray& image, std::vector<TNodo>& nodes, const Address_Plan& plan,
                            const Table_Shape& shape, const Project_File& mbus);

// How a node or variable is named in an error: by its place in the file, from 1, as the
// network editor names them ("Nodo 3", "Variabile 2 of Nodo 3").
platform::Message node_place(int node_index);
platform::Message variable_place(int node_index, int variable_index);

} // namespace compiler
