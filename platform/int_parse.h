#pragma once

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

// Strips every character up to U+0020 (blanks and control characters) at both ends.
QString trim_blanks(QStringView text);

} // namespace platform
