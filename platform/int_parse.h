#pragma once

#include "platform/message.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace platform {

// Integers as typed in fields and files: leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". Nothing may
// follow the digits. "010" is ten. A value outside the type's range is not a number.
std::optional<std::int32_t> parse_int32(QStringView text);
std::optional<std::int64_t> parse_int64(QStringView text);
// The same for a NUL-terminated UTF-8 text, without a QString: a number is ASCII, and a
// byte of any other character makes the text no number, as that character would.
std::optional<std::int32_t> parse_int32(const char* utf8);
std::optional<std::int64_t> parse_int64(const char* utf8);

// Why a text gives no number of a range: it holds no number by the rule above, or its
// number lies below or above the range (also past 64 bits).
enum class Int_Fault { None, Not_A_Number, Below_Range, Above_Range };

struct Int_Reading {
    std::int64_t value = 0; // the number, when fault is None
    Int_Fault fault = Int_Fault::None;
};

// The number of the rule above, held to min..max (both included).
Int_Reading read_int(QStringView text, std::int64_t min, std::int64_t max);

// The words of a refusal that follow the quoted text: "is not a number", or "is outside
// 0 to 255" for a number outside min..max. Empty for Int_Fault::None.
Message int_fault_words(Int_Fault fault, std::int64_t min, std::int64_t max);
// The whole refusal: the text in quotes, cut short after 40 characters so that a long one
// cannot flood a message, then the words: "\"abc\" is not a number".
Message int_refusal(QStringView text, Int_Fault fault, std::int64_t min, std::int64_t max);

// A number of a 64-bit field that takes it signed or unsigned, -9223372036854775808 to
// 18446744073709551615, by the rule above: its 64 bits in `value`, so a number above
// 9223372036854775807 reads as the negative number with the same bits (2^64 - 1 as -1).
Int_Reading read_64_bits(QStringView text);
// The refusal of read_64_bits, with its range.
Message int_refusal_64_bits(QStringView text, Int_Fault fault);

// A text as a message quotes it: cut short after 40 characters (a surrogate pair counts as
// one and is never split), so that a long one cannot flood a message; a line end or other
// control character, a line or paragraph separator (U+2028, U+2029) and a bidirectional
// mark, embedding, override or isolate (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069) shown by its code (U+000A), as it cannot be seen or would change how the
// message around it is laid out.
QString shown_text(QStringView text);

// Strips every character up to U+0020 (blanks and control characters) at both ends.
QString trim_blanks(QStringView text);

} // namespace platform
