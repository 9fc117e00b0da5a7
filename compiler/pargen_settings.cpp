/*
 * Turns the Ethernet and M-Bus line items of ParGen.xml into the bytes that the compilers put into
 * their images. The two element tables let Read_Ethernet serve the Eth_ and the PROFINET_ items
 * alike. Its result then goes to Put_Ethernet, which appends to a growing image, or to
 * Set_Block_Ethernet, which writes at given offsets of a block. The M-Bus functions translate list
 * indexes into rates and codes and keep no state.
 */
#include "pargen_settings.h"

#include "compiler/image_bytes.h"

namespace compiler {
namespace {

using E = project::ParGen_Element;

// Elements and fallbacks pair up by position, and each octet falls back on its own, so a partly
// filled address mixes read and default octets. The cast keeps the low 8 bits: 300 becomes 44.
std::array<std::uint8_t, 4> read_octets(const ParGen_Values& pargen,
                                        const std::array<E, 4>& elements,
                                        const std::array<std::uint8_t, 4>& fallback) {
    std::array<std::uint8_t, 4> octets{};
    for (std::size_t i = 0; i < octets.size(); ++i)
        octets[i] = static_cast<std::uint8_t>(pargen.number_or(elements[i], fallback[i]));
    return octets;
}

} // namespace

const Ethernet_Elements Eth_Elements = {{E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4},
                                        {E::Eth_SM1, E::Eth_SM2, E::Eth_SM3, E::Eth_SM4},
                                        {E::Eth_GAT1, E::Eth_GAT2, E::Eth_GAT3, E::Eth_GAT4},
                                        E::Eth_EN_GAT};
const Ethernet_Elements PROFINET_Elements = {
    {E::PROFINET_IP1, E::PROFINET_IP2, E::PROFINET_IP3, E::PROFINET_IP4},
    {E::PROFINET_SM1, E::PROFINET_SM2, E::PROFINET_SM3, E::PROFINET_SM4},
    {E::PROFINET_GAT1, E::PROFINET_GAT2, E::PROFINET_GAT3, E::PROFINET_GAT4},
    E::PROFINET_EN_GAT};

Ethernet_Settings Read_Ethernet(const ParGen_Values& pargen, const Ethernet_Elements& elements) {
    Ethernet_Settings eth;
    eth.ip = read_octets(pargen, elements.ip, {192, 168, 0, 5});
    eth.mask = read_octets(pargen, elements.mask, {255, 255, 255, 0});
    eth.gateway = read_octets(pargen, elements.gateway, {192, 168, 0, 1});
    eth.gateway_enabled = static_cast<std::uint8_t>(pargen.number_or(elements.enable, 0));
    return eth;
}

void Put_Ethernet(QByteArray& image, const Ethernet_Settings& eth) {
    // This order is the image's layout: twelve octets, then the flag, 13 bytes in all.
    for (const auto* octets : {&eth.ip, &eth.mask, &eth.gateway})
        for (std::uint8_t b : *octets)
            put8(image, b);
    put8(image, eth.gateway_enabled);
}

void Set_Block_Ethernet(Par_Block& block, std::size_t dev_ip_offset, const Ethernet_Settings& eth) {
    block.set_octets(dev_ip_offset, eth.ip);
    block.set_octets(dev_ip_offset + 4, eth.mask);
    // Any non-zero flag keeps the gateway as read. The flag itself is not written here, so the
    // block shows a disabled gateway by this value alone.
    block.set_octets(dev_ip_offset + 8, eth.gateway_enabled == 0
                                            ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                                            : eth.gateway);
}

std::uint32_t MBus_Bit_Rate(std::int32_t baud_index) {
    static constexpr std::uint32_t rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    // The index is signed, so both ends are checked before it is used. Index 3 gives 2400, and so
    // does an index outside the list, such as -1 or 8.
    if (baud_index < 0 || baud_index >= std::int32_t(std::size(rates)))
        return 2400;
    return rates[baud_index];
}

std::int32_t Read_Meter_Par(const ParGen_Values& pargen) {
    return pargen.required(project::ParGen_Element::Meter_Par);
}

std::uint8_t MBus_Parity(std::int32_t parity_index) {
    // Code 1 is skipped: index 0 gives 0, 1 gives 2 and 2 gives 3.
    return static_cast<std::uint8_t>(parity_index == 0 ? 0 : parity_index + 1);
}

} // namespace compiler
