#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>

namespace compiler {

// A parameter block of the images: 2044 data bytes followed by their 32-bit byte sum.
constexpr qsizetype Block_Size = 2048;
constexpr std::size_t Block_Data_Size = 2044;

// The data bytes of a block exactly as the converter reads them: every multi-byte field
// little-endian at its offset, IP addresses as four bytes in written order, so storing
// a block is copying its bytes.
class Par_Block {
public:
    void set8(std::size_t offset, std::uint32_t value);
    void set16(std::size_t offset, std::uint32_t value);
    void set32(std::size_t offset, std::uint32_t value);
    void set_octets(std::size_t offset, const std::array<std::uint8_t, 4>& octets);

    std::uint8_t get8(std::size_t offset) const { return data_.at(offset); }
    std::uint16_t get16(std::size_t offset) const;
    std::uint32_t get32(std::size_t offset) const;
    const std::array<std::uint8_t, Block_Data_Size>& data() const { return data_; }

protected:
    std::array<std::uint8_t, Block_Data_Size> data_{};
};

// Layout of the application block (also the CANopen model's block).
struct TPar_App : Par_Block {};
// Layout of the boot block; only its first 132 bytes are fields.
struct TPar_Boot : Par_Block {};

// Field offsets of TPar_App that the compilers write.
namespace App {
constexpr std::size_t Can_Bit_Rate = 0;
constexpr std::size_t Can_Bit_Rate_2 = 4;
constexpr std::size_t Dev_IP = 40;
constexpr std::size_t Dev_Mask = 44;
constexpr std::size_t Dev_Gateway = 48;
constexpr std::size_t Port_1 = 54;
constexpr std::size_t Port_2 = 56;
constexpr std::size_t Table_Marker = 59;
constexpr std::size_t Station_Name = 344;
// The CANopen model's CAN settings; its access tables' counts and addresses are 32-bit
// words from 420 and 472.
constexpr std::size_t Can_Node_ID = 404;
constexpr std::size_t Can_Start_Flags = 408;
constexpr std::size_t Can_Start_Delay = 412;
constexpr std::size_t Can_SDO_Timeout = 416;
constexpr std::size_t Station_Name_Size = 16;
constexpr std::size_t Fieldbus_Bytes_1 = 360;
constexpr std::size_t Fieldbus_Bytes_2 = 364;
// The four serial channels: 32-bit bit rates from 496, then rows of bytes from 520
// (parity), 526 (stop-bit code) and 532 (data bits). Channel 2 is the wireless and
// CANopen models' second line, channel 3 the M-Bus line.
constexpr std::size_t Serial_2_Bit_Rate = 504;
constexpr std::size_t MBus_Bit_Rate = 508;
constexpr std::size_t Serial_2_Parity = 522;
constexpr std::size_t MBus_Parity = 523;
constexpr std::size_t Serial_2_Stop_Bits = 528;
constexpr std::size_t MBus_Stop_Bits = 529;
constexpr std::size_t Serial_2_Data_Bits = 534;
constexpr std::size_t MBus_Data_Bits = 535;
constexpr std::size_t Key_Count = 564;
constexpr std::size_t Radio_Mode = 568;
constexpr std::size_t Radio_Channel = 582;
constexpr std::size_t Radio_Setup = 584; // three bytes
constexpr std::size_t Appendix_Address = 596;
constexpr std::size_t PROFI_ID = 732;
constexpr std::size_t PROFI_GSD = 733;
constexpr std::size_t Enable_TX = 734;
constexpr std::size_t Working_mode = 735;
} // namespace App

// Field offsets of TPar_Boot that the compilers write.
namespace Boot {
constexpr std::size_t MBus_Bit_Rate = 12;
constexpr std::size_t MBus_Parity = 18;
constexpr std::size_t Dev_IP = 40;
constexpr std::size_t Dev_Mask = 44;
constexpr std::size_t Dev_Gateway = 48;
constexpr std::size_t Port_1 = 54;
constexpr std::size_t Port_2 = 56;
constexpr std::size_t Table_Marker = 58; // 16-bit
constexpr std::size_t MBus_Bit_Rate_2 = 60;
constexpr std::size_t MBus_Parity_2 = 66;
constexpr std::size_t Fieldbus_Bytes_1 = 116;
constexpr std::size_t Field_Bytes = 132; // the rest of the block is zero fill
} // namespace Boot

// bank1.bin lies at this converter address; the data after its block starts 2048 on.
constexpr std::uint32_t Bank1_Address = 0x68000;
constexpr std::uint32_t Default_Appendix_Address = Bank1_Address + Block_Size;

// Load every data field with its default.
void Init_Par_App(TPar_App& block);
void Init_Par_CANopen(TPar_App& block); // as Init_Par_App, but the table marker is 1
void Init_Par_Boot(TPar_Boot& block);

// The second serial line of the wireless and CANopen models (19200 bit/s, no parity,
// stop-bit code 1, 8 data bits) and the three radio set-up bytes 3, 5, 5.
void Set_Second_Line(TPar_App& block);

// Write the block at `position` of `buffer` (grown when shorter), its data bytes and then
// their sum; return position + 2048.
qsizetype Save_Par_App(const TPar_App& block, QByteArray& buffer, qsizetype position);
qsizetype Save_Par_Boot(const TPar_Boot& block, QByteArray& buffer, qsizetype position);

} // namespace compiler
