#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace platform {

// Which letters count as hexadecimal digits. Text that a user types or a file holds
// takes either case; a peer that only ever sends upper case (the boot loader) is read
// strictly, so that anything else in its replies counts as noise.
enum class Hex_Letters { any_case, upper_case };

// The value 0..15 of one hexadecimal digit, or -1 when c is not one.
int hex_digit_value(char c, Hex_Letters letters = Hex_Letters::any_case);

// value in upper-case hexadecimal digits, most significant first, with leading zeros
// up to min_digits: 10 and 2 give "0A", 0x12345 and 2 give "12345".
QByteArray hex_number(std::uint64_t value, int min_digits);
// The same digits as a QString.
QString hex_number_string(std::uint64_t value, int min_digits);

// Two upper-case hexadecimal digits for each byte, in order, without separators.
QByteArray hex_text(std::span<const std::uint8_t> bytes);
// The same digits as UTF-16 units, written to out (2 * bytes.size() of them).
void hex_units(std::span<const std::uint8_t> bytes, char16_t* out);

// What a last digit without a partner means.
enum class Odd_Digit {
    refused,  // an error: the text was cut or a digit is missing
    own_byte, // a byte of its own: "ABC" gives 0xAB, 0x0C
};

// A text that is not the hexadecimal form it should be; what() says what and where.
class Hex_Error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The bytes whose hexadecimal text is text: two digits a byte, the high digit first,
// letters of either case, nothing between the digits. Throws Hex_Error naming the
// first character that is not a digit and its position, or the odd count of digits.
QByteArray hex_to_bytes(QByteArrayView text, Odd_Digit odd = Odd_Digit::refused);

} // namespace platform
