#pragma once

#include "scan/decode_environment.h"
#include "scan/scan_callbacks.h"
#include "scan/scanned_meters.h"

#include <cstdint>
#include <span>

namespace scan {

// Handles one datagram of the radio module: the wireless telegram from its L field
// on, then the module's trailer, whose last byte is the signal strength. A Telit
// datagram is L + 3 bytes long (a 2-byte trailer that L does not count); a Radiocrafts
// datagram is L + 1 bytes long (L counts its 1-byte trailer). Finds or adds the meter in
// List_Slave_Wireless, decrypts security mode 5 and 7 data with the meter's key, replaces the
// meter's records when the telegram can be decoded, and reports the meter through the callback.
// Returns the meter's index, or -1 when the datagram names no meter (a length that
// does not match its L field, or a telegram too short for its meter's address).
int Decode_Wireless_Frame(std::span<const std::uint8_t> Datagram, bool IsRadioCrafts,
                          Scanned_Meters& Meters, const Decode_Environment& Env,
                          const Wireless_Callback& UpdateListWirelessSlave);

// Signal strength from the last byte of a datagram.
std::int8_t Telit_RSSI(std::uint8_t raw);
std::int8_t RadioCrafts_RSSI(std::uint8_t raw);

} // namespace scan
