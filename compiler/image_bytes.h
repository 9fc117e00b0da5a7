#pragma once

#include <QByteArray>
#include <cstdint>

namespace compiler {

// Every image buffer of the converter holds this many bytes.
constexpr qsizetype Image_Capacity = 200000;

// Appends to an image: little-endian fields, and the meter address most significant
// byte first.
inline void put8(QByteArray& image, std::uint32_t value) {
    image.append(static_cast<char>(value & 0xFF));
}
inline void put16(QByteArray& image, std::uint32_t value) {
    put8(image, value);
    put8(image, value >> 8);
}
inline void put32(QByteArray& image, std::uint32_t value) {
    put16(image, value);
    put16(image, value >> 16);
}
inline void put32_msb_first(QByteArray& image, std::uint32_t value) {
    put8(image, value >> 24);
    put8(image, value >> 16);
    put8(image, value >> 8);
    put8(image, value);
}

// Overwrites four bytes at `offset`, which the image already holds.
inline void patch32(QByteArray& image, qsizetype offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace compiler
