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

// The elements of an Ethernet part: IP1..4, SM1..4, GAT1..4 and EN_GAT of ParGen.xml.
struct Ethernet_Elements {
    std::array<project::ParGen_Element, 4> ip, mask, gateway;
    project::ParGen_Element enable;
};
extern const Ethernet_Elements Eth_Elements;      // Eth_
extern const Ethernet_Elements PROFINET_Elements; // PROFINET_

// Reads the twelve octets and the enable flag, each a number kept in one byte, with the
// compilers' defaults 192.168.0.5, 255.255.255.0, 192.168.0.1 and 0.
Ethernet_Settings Read_Ethernet(const ParGen_Values& pargen, const Ethernet_Elements& elements);

// Appends the twelve octets and the enable byte, the gateway as read.
void Put_Ethernet(QByteArray& image, const Ethernet_Settings& eth);

// Writes the address, mask and gateway into a block at its Dev_IP; a disabled gateway
// is written as 255.255.255.255.
void Set_Block_Ethernet(Par_Block& block, std::size_t dev_ip_offset, const Ethernet_Settings& eth);

// The M-Bus line's bit rate in bit/s from the Meter_Baud list index (300 to 38400), and
// the parity code from the Meter_Par index (0 none, 2 even, 3 odd).
std::uint32_t MBus_Bit_Rate(std::int32_t baud_index);

// Meter_Par, the index of the editor's parity list, as every model requires it.
std::int32_t Read_Meter_Par(const ParGen_Values& pargen);
std::uint8_t MBus_Parity(std::int32_t parity_index);

} // namespace compiler
