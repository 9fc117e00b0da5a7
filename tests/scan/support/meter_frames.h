#pragma once

#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <cstdint>

namespace scan_test {

// Fixed data header of an RSP_UD answer (EN 13757-3).
struct Wired_Header {
    std::uint8_t c = 0x08;
    std::uint8_t a = 1;
    std::uint32_t id_bcd = 0x12345678; // identification number, as its BCD digits read
    std::uint16_t manufacturer = 0x0443;
    std::uint8_t version = 1;
    std::uint8_t medium = 7;
    std::uint8_t access = 0;
    std::uint8_t status = 0;
};

// A complete RSP_UD long frame: 68 L L 68, C, A, CI 72, header, records, checksum, 16.
Bytes wired_frame(const Wired_Header& header, const Bytes& records);

// Link-layer fields of a wireless telegram (EN 13757-4).
struct Link_Header {
    std::uint8_t c = 0x44;
    std::uint16_t manufacturer = 0x1593;
    std::uint32_t id = 0x12345678;
    std::uint8_t version = 0x33;
    std::uint8_t device_type = 0x03;
};

Bytes link_bytes(const Link_Header& link);
// L field (the byte count after it) followed by the body.
Bytes with_length(const Bytes& body_after_l);
// The radio module's datagram: the telegram and its trailer, whose last byte is the
// raw signal strength. A Telit module puts one more byte before it; a Radiocrafts
// module counts the signal-strength byte in the L field, which grows by one
// (an empty telegram stays empty).
Bytes datagram(const Bytes& telegram, bool radiocrafts, std::uint8_t raw_rssi);

// Application data padded with 0x2F fillers to whole 16-byte blocks.
Bytes padded(const Bytes& plain);

// CI 0x7A telegram without encryption (configuration 0x0000).
Bytes plain_short_telegram(const Link_Header& link, std::uint8_t access, const Bytes& records);

// Mode 5 behind an extended link layer (CI 0x8C, then 0x7A): 2F 2F and records are
// padded and encrypted with AES-CBC, IV = M, A and eight access numbers.
Bytes mode5_telegram(const Link_Header& link, std::uint8_t access, const Key16& key,
                     const Bytes& records);

struct Mode7_Options {
    std::uint32_t counter = 1;
    std::uint8_t authentication_type = 5; // CMAC-8; 0 for no MAC
    bool message_length = false;          // an AFL.ML field after the MAC
};

// Mode 7 behind CI 0x8C and an authentication and fragmentation layer (0x90) with
// message control, counter and (optionally) MAC, then a short transport header with
// the configuration extension; keys derived as EN 13757-7 defines them.
Bytes mode7_telegram(const Link_Header& link, std::uint8_t access, const Key16& key,
                     const Bytes& records, const Mode7_Options& options = {});

} // namespace scan_test
