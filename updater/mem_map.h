#pragma once

#include <QtGlobal>

namespace updater {

// Memory areas as the boot loader numbers them in every frame.
enum class Mem_Area : quint8 { Program = 0, External = 1 };

// A memory range of the converter; `last` is inclusive.
struct Mem_Range {
    quint32 first;
    quint32 last;
    constexpr quint32 size() const { return last - first + 1; }
};

// Memory map of the converters served by the updater (`Mem_Map`).
namespace Mem_Map {
inline constexpr quint32 Protection_Address = 0x3F000; // first four bytes, most significant first
inline constexpr Mem_Range Program[2] = {
    {0x4000, 0x23FFF},  // type 0: firmware
    {0x24000, 0x27FFF}, // type 1: project image
};
inline constexpr Mem_Range External[2] = {
    {0x0, 0xFFFF},      // type 0: "PG"
    {0x10000, 0x1FFFF}, // type 1: "Var"
};
} // namespace Mem_Map

// The range of `type` (0 or 1) in `area`.
constexpr Mem_Range range_of(Mem_Area area, int type) {
    return area == Mem_Area::Program ? Mem_Map::Program[type & 1] : Mem_Map::External[type & 1];
}

// Everything the link moves goes in blocks of this many bytes.
inline constexpr int Block_Size = 128;

} // namespace updater
