#include "hex.h"

#include <QString>

#include <algorithm>
#include <string>

namespace platform {
namespace {

constexpr char Upper_Digits[] = "0123456789ABCDEF";

std::string shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F)
        return std::string("'") + c + "'";
    return "byte " + hex_number(u, 2).prepend("0x").toStdString();
}

} // namespace

int hex_digit_value(char c, Hex_Letters letters) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (letters == Hex_Letters::any_case && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// The digits of hex_number, most significant first, into out (room for
// max(16, min_digits)); returns how many.
template <typename Char>
std::size_t hex_number_digits(std::uint64_t value, int min_digits, Char* out) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = Upper_Digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::size_t size = 0;
    for (int pad = min_digits - count; pad > 0; --pad)
        out[size++] = Char('0');
    while (count > 0)
        out[size++] = Char(digits[--count]);
    return size;
}

} // namespace

QByteArray hex_number(std::uint64_t value, int min_digits) {
    QByteArray out(std::max(16, min_digits), Qt::Uninitialized);
    out.truncate(static_cast<qsizetype>(hex_number_digits(value, min_digits, out.data())));
    return out;
}

QString hex_number_string(std::uint64_t value, int min_digits) {
    QString out(std::max(16, min_digits), Qt::Uninitialized);
    out.truncate(static_cast<qsizetype>(
        hex_number_digits(value, min_digits, reinterpret_cast<char16_t*>(out.data()))));
    return out;
}

QByteArray hex_text(std::span<const std::uint8_t> bytes) {
    QByteArray out(static_cast<qsizetype>(2 * bytes.size()), Qt::Uninitialized);
    qsizetype at = 0;
    for (const std::uint8_t b : bytes) {
        out[at++] = Upper_Digits[b >> 4];
        out[at++] = Upper_Digits[b & 0xF];
    }
    return out;
}

void hex_units(std::span<const std::uint8_t> bytes, char16_t* out) {
    for (const std::uint8_t b : bytes) {
        *out++ = static_cast<char16_t>(Upper_Digits[b >> 4]);
        *out++ = static_cast<char16_t>(Upper_Digits[b & 0xF]);
    }
}

QByteArray hex_to_bytes(QByteArrayView text, Odd_Digit odd) {
    QByteArray bytes;
    bytes.reserve((text.size() + 1) / 2);
    int high = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int digit = hex_digit_value(text[i]);
        if (digit < 0)
            throw Hex_Error(shown(text[i]) + " at position " + std::to_string(i + 1) +
                            " is not a hexadecimal digit");
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(static_cast<char>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        if (odd == Odd_Digit::refused)
            throw Hex_Error("odd number of hexadecimal digits (" + std::to_string(text.size()) +
                            "): two make a byte");
        bytes.append(static_cast<char>(high));
    }
    return bytes;
}

} // namespace platform
