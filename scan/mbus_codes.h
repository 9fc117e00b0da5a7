#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace scan {

// Medium text of the fixed data header's medium code (EN 13757-3).
QString Trova_Medium(int Code);
// The letter with this code when it is A..Z, else "?".
QString Trova_Char(std::int32_t Code);
// The three letters of a manufacturer code (5 bits a letter, letter = value + 64).
QString Trova_Man(std::int32_t Code);
// Packed BCD of Bytes, least significant byte first; a top nibble 0xF in the last
// byte is a minus sign; nibbles 0xA..0xE count with their value. At most the
// first 9 bytes are read.
std::int64_t BCD_To_Int64(std::span<const std::uint8_t> Bytes);
// 10^N as an integer, exact for N = 0..18.
std::int64_t Power_10(int N);
// N in decimal with a leading 0 when it has one digit.
QString Two_Digits(std::int32_t N);

} // namespace scan
