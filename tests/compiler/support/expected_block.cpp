/*
 * Builds the parameter blocks that tests compare against. A factory fills in the defaults over
 * zeroed data, chained setters then overwrite single fields, the last write winning, and bytes()
 * appends the sum. As the sum is computed only there, fields can be set in any order.
 */
#include "expected_block.h"

namespace compiler_test {

Expected_Block Expected_Block::app_defaults() {
    Expected_Block b;
    b.u32(0, 250000).u32(4, 250000).u32(8, 9600);
    b.octets(40, {192, 168, 0, 5}).octets(44, {255, 255, 255, 0}).octets(48, {255, 255, 255, 255});
    b.u16(52, 10000).u8(59, 192).u32(60, 9600).octets(72, {192, 168, 0, 10});
    b.u8(526, 1).u8(529, 1).u8(532, 8).u8(535, 8);
    b.u8(570, 191).u8(590, 1);
    b.u32(596, 0x68800).u32(600, 120000);
    return b;
}

// Only byte 59 differs from the application defaults: 1 replaces 192.
Expected_Block Expected_Block::canopen_defaults() {
    return app_defaults().u8(59, 1);
}

Expected_Block Expected_Block::boot_defaults() {
    Expected_Block b;
    b.u32(20, 1);
    b.octets(40, {192, 168, 2, 205})
        .octets(44, {255, 255, 255, 0})
        .octets(48, {255, 255, 255, 255});
    b.u16(52, 10000).u32(68, 1);
    return b;
}

// Keeps the low 8 bits of the value; at() throws for an offset outside the 2044 data bytes, so a
// field cannot reach the sum.
Expected_Block& Expected_Block::u8(int offset, std::uint32_t value) {
    data_.at(offset) = std::uint8_t(value);
    return *this;
}

Expected_Block& Expected_Block::u16(int offset, std::uint32_t value) {
    return u8(offset, value & 0xFF).u8(offset + 1, value >> 8 & 0xFF);
}

// Low byte first: 250000, or 0x3D090, is stored as 90 D0 03 00.
Expected_Block& Expected_Block::u32(int offset, std::uint32_t value) {
    return u16(offset, value & 0xFFFF).u16(offset + 2, value >> 16);
}

Expected_Block& Expected_Block::octets(int offset, std::array<std::uint8_t, 4> value) {
    for (int i = 0; i < 4; ++i)
        u8(offset + i, value[i]);
    return *this;
}

QByteArray Expected_Block::bytes() const {
    QByteArray out(reinterpret_cast<const char*>(data_.data()), int(data_.size()));
    std::uint32_t sum = 0;
    for (std::uint8_t b : data_)
        sum += b;
    // The boot defaults add up to 2409, or 0x969, so their block ends in 69 09 00 00.
    for (int i = 0; i < 4; ++i)
        out.append(char(sum >> (8 * i) & 0xFF));
    return out;
}

} // namespace compiler_test
