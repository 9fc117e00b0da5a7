#pragma once

#include "compiler/par_blocks.h"
#include "compiler/project_files.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

namespace compiler {

// The project's three CANopen access files, loaded once for the CANopen model's compile.
inline const QString SDO_Server_File_Name = QStringLiteral("SDO_Server_CANopen.xml");
inline const QString SDO_Client_File_Name = QStringLiteral("SDO_Client_CANopen.xml");
inline const QString PDO_File_Name = QStringLiteral("PDO_CANopen.xml");

struct CANopen_Files {
    explicit CANopen_Files(const QString& project_folder);
    Project_File sdo_server;
    Project_File sdo_client;
    Project_File pdo;
};

// One 32-byte entry of a CANopen access table; every multi-byte field little-endian.
struct TCANopen_Table_Entry {
    std::uint32_t COB_ID = 0;   // 0
    std::uint16_t Index = 0;    // 4
    std::uint8_t SubIndex = 0;  // 6
    std::uint8_t Device_ID = 0; // 7
    std::uint32_t Time = 0;     // 8: Poll_Time or Send_Time
    std::array<std::uint16_t, 8> Address{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                         0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}; // 12 to 26
    std::uint8_t Size = 0;                                                // 28: NByte or Dimension
    std::uint8_t Send_Mode = 0;                                           // 29
    std::uint16_t Reserved = 0;                                           // 30
};

constexpr qsizetype CANopen_Entry_Size = 32;

// Where each of the six tables lies and which block fields describe it.
struct CANopen_Table_Place {
    int entries;
    std::uint32_t address;     // in the converter
    std::size_t count_field;   // block offset of the 32-bit count
    std::size_t address_field; // block offset of the 32-bit address
};

// clang-format off
constexpr std::array<CANopen_Table_Place, 6> CANopen_Table_Places{{
    {512, 0x68800, 420, 472},
    {512, 0x6C800, 424, 476},
    {256, 0x70800, 428, 480},
    {256, 0x72800, 432, 484},
    {128, 0x74800, 436, 488},
    {128, 0x75800, 440, 492},
}};
// clang-format on

constexpr qsizetype CANopen_Tables_Size = 1792 * CANopen_Entry_Size; // 57344

// The six tables, each as many entries as it holds.
using CANopen_Tables = std::array<std::vector<TCANopen_Table_Entry>, 6>;

// Every count of the block 0, every entry of the tables empty.
void Init_CANopen_Tables(CANopen_Tables& tables, TPar_App& block);
// The six addresses into the block; tables 1, 4 and 6 and their counts from the SDO
// server's SDO_Read group, the SDO client's SDO_Write group and the transmit PDOs. A
// missing file leaves its table empty; a file that lacks the group, a row that lacks an
// attribute read or holds a value that is no number, and more rows than the table holds
// stop the compile.
void Read_CANopen_Tables(CANopen_Tables& tables, TPar_App& block, const CANopen_Files& files);
// Writes every entry of the six tables in order at `position` of `buffer` (grown when
// shorter); returns position + 57344.
qsizetype Save_CANopen_Tables(const CANopen_Tables& tables, QByteArray& buffer, qsizetype position);

} // namespace compiler
