#pragma once

#include "updater/mem_map.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <span>

namespace updater {

// Boot-loader commands.
enum class Command : quint8 {
    Write_Block = 0x02,
    Read_Block = 0x03,
    Erase_External = 0x04,
    Reset = 0x41,
};

inline constexpr int Command_Frame_Length = 15;
inline constexpr int Data_Reply_Length = 2 * Block_Size + 2;
inline constexpr int Max_Ack_Read = 256;   // an acknowledgement is taken from at most this many
inline constexpr int Max_Reply_Read = 320; // a data reply is taken from at most this many

// Command frame: area (2 hex digits), address (6), command (2), length (4), CR.
// Throws std::invalid_argument when the address does not fit its six digits.
QByteArray command_frame(Mem_Area area, quint32 address, quint8 command, quint16 length);

// Write frame: the command header with length = data.size(), the data as hex digits, the
// XOR of the data as two hex digits, CR. At most one block of data.
QByteArray write_frame(Mem_Area area, quint32 address, quint8 command,
                       std::span<const quint8> data);

// Tells a USB converter's application to jump into its boot loader.
QByteArray boot_jump_text();

// The boot loader acknowledges with "O.K." as the 4th to 7th characters of its reply.
bool is_acknowledgement(QByteArrayView reply);

struct Data_Reply {
    std::array<quint8, Block_Size> data{};
    int length = 0; // bytes decoded
    bool good = false;
};

// Decodes a data reply: upper-case hex digits pair into bytes (anything else is
// skipped), the last two characters are the XOR of the bytes. A reply is good only when
// its check matches and it carried exactly `expected_length` bytes: a short block would
// shift everything read after it.
Data_Reply decode_data_reply(QByteArrayView reply, int expected_length = Block_Size);

} // namespace updater
