/*
 * Fills the parameter blocks and stores them in an image buffer. An Init function clears a block
 * and applies its table of defaults, the compilers then overwrite single fields by offset, and a
 * Save function lays out the data bytes and their sum. Init has to come first, since it discards
 * everything set before.
 */
#include "par_blocks.h"

namespace compiler {
namespace {

// The width is 1 or 2 bytes, and load_defaults takes any other value as 4. Offset 0 with 250000
// (0x3D090) is stored as 90 D0 03 00.
struct Default_Field {
    std::uint16_t offset;
    std::uint8_t width;
    std::uint32_t value;
};

// The fields whose default is not 0.
// clang-format off
constexpr Default_Field App_Defaults[] = {
    {0,   4, 250000},                                 // Can_Bit_Rate
    {4,   4, 250000},                                 // Can_Bit_Rate_2
    {8,   4, 9600},
    {40,  1, 192}, {41, 1, 168}, {42, 1, 0}, {43, 1, 5},     // Dev_IP
    {44,  1, 255}, {45, 1, 255}, {46, 1, 255}, {47, 1, 0},   // Dev_Mask
    {48,  1, 255}, {49, 1, 255}, {50, 1, 255}, {51, 1, 255}, // Dev_Gateway
    {52,  2, 10000},
    {59,  1, 192},                                    // Table_Marker
    {60,  4, 9600},
    {72,  1, 192}, {73, 1, 168}, {74, 1, 0}, {75, 1, 10},
    {526, 1, 1}, {529, 1, 1}, {532, 1, 8}, {535, 1, 8}, // stop bits and data bits
    {570, 1, 191},
    {590, 1, 1},
    {596, 4, Default_Appendix_Address},
    {600, 4, 120000},
};

// Entries must end below Boot::Field_Bytes, because Save_Par_Boot writes zeros from there on.
constexpr Default_Field Boot_Defaults[] = {
    {20,  4, 1},
    {40,  1, 192}, {41, 1, 168}, {42, 1, 2},   {43, 1, 205}, // Dev_IP
    {44,  1, 255}, {45, 1, 255}, {46, 1, 255}, {47, 1, 0},   // Dev_Mask
    {48,  1, 255}, {49, 1, 255}, {50, 1, 255}, {51, 1, 255}, // Dev_Gateway
    {52,  2, 10000},
    {68,  4, 1},
};
// clang-format on

template <std::size_t N> void load_defaults(Par_Block& block, const Default_Field (&fields)[N]) {
    for (const Default_Field& f : fields) {
        if (f.width == 1)
            block.set8(f.offset, f.value);
        else if (f.width == 2)
            block.set16(f.offset, f.value);
        else
            block.set32(f.offset, f.value);
    }
}

// Copies `count` data bytes and then zeros up to 2044, followed by the sum of what was
// written.
qsizetype save_block(const Par_Block& block, std::size_t count, QByteArray& buffer,
                     qsizetype position) {
    if (buffer.size() < position + Block_Size)
        buffer.resize(position + Block_Size, '\0');
    // Taken after the resize, which may move the buffer's storage.
    auto* out = reinterpret_cast<std::uint8_t*>(buffer.data()) + position;
    // Cannot overflow: 2044 bytes of 255 add up to 521220, stored below as 04 F4 07 00.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Block_Data_Size; ++i) {
        const std::uint8_t byte = i < count ? block.data()[i] : 0;
        out[i] = byte;
        sum += byte;
    }
    for (std::size_t i = 0; i < 4; ++i)
        out[Block_Data_Size + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return position + Block_Size;
}

} // namespace

// Keeps the low 8 bits. The wider setters all end here, so an offset past the data throws
// std::out_of_range; a wide write across the end has by then stored its first bytes.
void Par_Block::set8(std::size_t offset, std::uint32_t value) {
    data_.at(offset) = static_cast<std::uint8_t>(value);
}

void Par_Block::set16(std::size_t offset, std::uint32_t value) {
    set8(offset, value);
    set8(offset + 1, value >> 8);
}

void Par_Block::set32(std::size_t offset, std::uint32_t value) {
    set16(offset, value);
    set16(offset + 2, value >> 16);
}

void Par_Block::set_octets(std::size_t offset, const std::array<std::uint8_t, 4>& octets) {
    for (std::size_t i = 0; i < octets.size(); ++i)
        set8(offset + i, octets[i]);
}

std::uint16_t Par_Block::get16(std::size_t offset) const {
    return static_cast<std::uint16_t>(get8(offset) | get8(offset + 1) << 8);
}

std::uint32_t Par_Block::get32(std::size_t offset) const {
    // The upper half is widened before the shift, as a 16-bit value would be promoted to a signed
    // int and could overflow it.
    return get16(offset) | std::uint32_t(get16(offset + 2)) << 16;
}

void Init_Par_App(TPar_App& block) {
    block = TPar_App{};
    load_defaults(block, App_Defaults);
}

// The marker is set after the common defaults, which would otherwise put 192 back.
void Init_Par_CANopen(TPar_App& block) {
    Init_Par_App(block);
    block.set8(App::Table_Marker, 1);
}

void Init_Par_Boot(TPar_Boot& block) {
    block = TPar_Boot{};
    load_defaults(block, Boot_Defaults);
}

// The default table has no entries for channel 2, so its fields stay 0 until this runs, after the
// Init call.
void Set_Second_Line(TPar_App& block) {
    block.set32(App::Serial_2_Bit_Rate, 19200);
    block.set8(App::Serial_2_Parity, 0);
    block.set8(App::Serial_2_Stop_Bits, 1);
    block.set8(App::Serial_2_Data_Bits, 8);
    block.set8(App::Radio_Setup, 3);
    block.set8(App::Radio_Setup + 1, 5);
    block.set8(App::Radio_Setup + 2, 5);
}

qsizetype Save_Par_App(const TPar_App& block, QByteArray& buffer, qsizetype position) {
    return save_block(block, Block_Data_Size, buffer, position);
}

// A value set at offset 132 or beyond is neither stored nor counted in the sum.
qsizetype Save_Par_Boot(const TPar_Boot& block, QByteArray& buffer, qsizetype position) {
    return save_block(block, Boot::Field_Bytes, buffer, position);
}

} // namespace compiler
