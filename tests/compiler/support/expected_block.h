#pragma once

// Parameter blocks as the format tables give them, written field by field for the tests:
// the defaults of each layout, the fields a test sets, then the byte sum.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace compiler_test {

class Expected_Block {
public:
    static Expected_Block app_defaults();     // TPar_App after its init
    static Expected_Block canopen_defaults(); // the CANopen model's block after its init
    static Expected_Block boot_defaults();    // TPar_Boot after its init

    Expected_Block& u8(int offset, std::uint32_t value);
    Expected_Block& u16(int offset, std::uint32_t value);
    Expected_Block& u32(int offset, std::uint32_t value);
    Expected_Block& octets(int offset, std::array<std::uint8_t, 4> value);

    // The 2044 data bytes followed by their sum, little-endian.
    QByteArray bytes() const;

private:
    std::array<std::uint8_t, 2044> data_{};
};

} // namespace compiler_test
