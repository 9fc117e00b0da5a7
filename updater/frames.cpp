#include "frames.h"

#include "platform/hex.h"

#include <stdexcept>

namespace updater {
namespace {

// Only upper-case digits count: the boot loader never sends lower case.
int nibble_of(char c) {
    return platform::hex_digit_value(c, platform::Hex_Letters::upper_case);
}

QByteArray header(Mem_Area area, quint32 address, quint8 command, quint16 length) {
    if (address > 0xFFFFFF)
        throw std::invalid_argument("device address does not fit a frame");
    QByteArray out;
    out.reserve(2 * length + 17);
    out.append(platform::hex_number(static_cast<quint8>(area), 2));
    out.append(platform::hex_number(address, 6));
    out.append(platform::hex_number(command, 2));
    out.append(platform::hex_number(length, 4));
    return out;
}

} // namespace

QByteArray command_frame(Mem_Area area, quint32 address, quint8 command, quint16 length) {
    QByteArray out = header(area, address, command, length);
    out.append('\r');
    return out;
}

QByteArray write_frame(Mem_Area area, quint32 address, quint8 command,
                       std::span<const quint8> data) {
    if (data.size() > static_cast<std::size_t>(Block_Size))
        throw std::invalid_argument("more than one block in a write frame");
    QByteArray out = header(area, address, command, static_cast<quint16>(data.size()));
    out.append(platform::hex_text(data));
    quint8 check = 0;
    for (const quint8 b : data)
        check ^= b;
    out.append(platform::hex_number(check, 2));
    out.append('\r');
    return out;
}

QByteArray boot_jump_text() {
    return QByteArrayLiteral("GO_TO_BOOT\r");
}

bool is_acknowledgement(QByteArrayView reply) {
    return reply.size() >= 7 && reply.sliced(3, 4) == QByteArrayView("O.K.");
}

Data_Reply decode_data_reply(QByteArrayView reply, int expected_length) {
    Data_Reply out;
    if (reply.size() < 2)
        return out;
    quint8 xor_of_data = 0;
    int high = -1;
    for (const char c : reply.first(reply.size() - 2)) {
        const int n = nibble_of(c);
        if (n < 0)
            continue;
        if (high < 0) {
            high = n;
            continue;
        }
        if (out.length < Block_Size) {
            const auto b = static_cast<quint8>(high << 4 | n);
            out.data[out.length++] = b;
            xor_of_data ^= b;
        }
        high = -1;
    }
    const int check_high = nibble_of(reply[reply.size() - 2]);
    const int check_low = nibble_of(reply[reply.size() - 1]);
    out.good = check_high >= 0 && check_low >= 0 && (check_high << 4 | check_low) == xor_of_data &&
               out.length == expected_length;
    return out;
}

} // namespace updater
