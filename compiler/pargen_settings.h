#pragma once

#include "compiler/par_blocks.h"
#include "compiler/project_files.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace compiler {

// The converter's Ethernet settings as the compilers read them from ParGen.xml.
struct Ethernet_Settings {
    std::array<std::uint8_t, 4> ip{};
    std::array<std::uint8_t, 4> mask{};
    std::array<std::uint8_t, 4> gateway{};
    std::uint8_t gateway_enabled = 0;
};

// Reads <prefix>IP1..4, SM1..4, GAT1..4 and EN_GAT ("Eth_" or "PROFINET_"), each a
// number kept in one byte, with the compilers' defaults 192.168.0.5, 255.255.255.0,
// 192.168.0.1 and 0.
Ethernet_Settings Read_Ethernet(const ParGen_Values& pargen, const char* prefix);

// Appends the twelve octets and the enable byte, the gateway as read.
void Put_Ethernet(QByteArray& image, const Ethernet_Settings& eth);

// Writes the address, mask and gateway into a block at its Dev_IP; a disabled gateway
// is written as 255.255.255.255.
void Set_Block_Ethernet(Par_Block& block, std::size_t dev_ip_offset, const Ethernet_Settings& eth);

// The M-Bus line's bit rate in bit/s from the Meter_Baud list index (300 to 38400, 2400
// for an index outside the list), and the parity code from the Meter_Par index (0 none,
// 2 even, 3 odd).
std::uint32_t MBus_Bit_Rate(std::int32_t baud_index);

// Meter_Par, the index of the editor's parity list (-1 when the list has no selection), as
// every model requires it. The images keep the index, or its parity code (0 for 0, else
// the index + 1), in one byte, and the boot block the code in two bytes too: an index whose
// code a byte cannot hold (from 255, or below -1) would leave the blocks disagreeing, and
// is refused with this range.
constexpr std::int32_t Meter_Par_Min = -1;
constexpr std::int32_t Meter_Par_Max = 254;
std::int32_t Read_Meter_Par(const ParGen_Values& pargen);
std::uint8_t MBus_Parity(std::int32_t parity_index);

} // namespace compiler
