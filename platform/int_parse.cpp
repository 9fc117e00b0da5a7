#include "int_parse.h"

#include "hex.h"

#include <limits>
#include <string_view>

namespace platform {
namespace {

// One character of either text: a UTF-16 unit, or a UTF-8 byte (0x80 and above for
// every byte of a character beyond ASCII).
char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return static_cast<unsigned char>(c);
}

int digit_value(char16_t u, int base) {
    if (u > 0x7F)
        return -1;
    const int v = hex_digit_value(static_cast<char>(u));
    return v < base ? v : -1;
}

// Reads the magnitude into an unsigned 64-bit value; fails past `limit`.
template <typename Text>
std::optional<std::int64_t> parse_bounded(Text text, std::int64_t min, std::int64_t max) {
    qsizetype i = 0;
    const auto n = static_cast<qsizetype>(text.size());
    const auto at = [&](qsizetype k) { return unit(text[k]); };
    while (i < n && (at(i) == u' ' || at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        negative = at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (at(i) == u'$' || at(i) == u'x' || at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    // The largest magnitude the type can hold on this side of zero.
    const std::uint64_t limit =
        negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int d = digit_value(at(i), base);
        if (d < 0)
            return std::nullopt;
        if (value > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    if (!negative)
        return static_cast<std::int64_t>(value);
    if (value == 0)
        return 0;
    return -static_cast<std::int64_t>(value - 1) - 1;
}

template <typename Text> std::optional<std::int32_t> parse_32(Text text) {
    const auto v = parse_bounded(text, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (!v)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

template <typename Text> std::optional<std::int64_t> parse_64(Text text) {
    return parse_bounded(text, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
}

// Up to 18 plain decimal digits, the usual number in a file, read without measuring the
// text first; nullopt for any other text.
std::optional<std::int64_t> plain_decimal(const char* utf8) {
    std::int64_t value = 0;
    const char* p = utf8;
    for (; *p >= '0' && *p <= '9' && p - utf8 < 18; ++p)
        value = value * 10 + (*p - '0');
    if (p == utf8 || *p != '\0')
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int32_t> parse_int32(QStringView text) {
    return parse_32(text);
}

std::optional<std::int64_t> parse_int64(QStringView text) {
    return parse_64(text);
}

std::optional<std::int32_t> parse_int32(const char* utf8) {
    if (const std::optional<std::int64_t> v = plain_decimal(utf8))
        return *v <= std::numeric_limits<std::int32_t>::max()
                   ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v))
                   : std::nullopt;
    return parse_32(std::string_view(utf8));
}

std::optional<std::int64_t> parse_int64(const char* utf8) {
    if (const std::optional<std::int64_t> v = plain_decimal(utf8))
        return v;
    return parse_64(std::string_view(utf8));
}

QString trim_blanks(QStringView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b).toString();
}

} // namespace platform
