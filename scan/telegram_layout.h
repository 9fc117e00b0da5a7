#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scan {

// Where the headers of a wireless telegram put their fields (EN 13757-4 extended link
// layer, EN 13757-7 authentication and fragmentation layer and transport headers).
// Offsets count from the L field.
struct Telegram_Layout {
    std::uint8_t ell_ci = 0;           // 0x8C or 0x8D, 0 when there is no extended link layer
    bool afl = false;                  // an authentication and fragmentation layer (0x90)
    std::size_t afl_length = 0;        // its length field A
    std::uint8_t tpl_ci = 0;           // 0x7A, 0x72 or 0x78
    std::optional<std::size_t> config; // configuration field (low byte first)
    std::size_t access = 0;            // access number of the transport header
    std::size_t data_start = 0;        // first byte of the application data
};

// The layout of telegram (without the radio module's trailer); none for a CI that
// the decoder does not read or a telegram that ends inside its headers.
std::optional<Telegram_Layout> read_telegram_layout(std::span<const std::uint8_t> telegram);

// Fields of the authentication and fragmentation layer that starts at offset 15.
struct Afl_Fields {
    std::optional<std::uint8_t> mcl;                // message control
    std::optional<std::array<std::uint8_t, 4>> mcr; // message counter, as received
    std::optional<std::array<std::uint8_t, 2>> ml;  // message length, as received
    bool mac_present = false;
    std::size_t mac_at = 0;
    std::size_t mac_length = 0;    // 0 when the authentication type gives no CMAC length
    std::size_t walked_length = 0; // bytes after the length field
};

// Walks the layer's optional fields from its fragmentation control field; none when
// the fields run past the end of the telegram.
std::optional<Afl_Fields> walk_afl(std::span<const std::uint8_t> telegram);

} // namespace scan
