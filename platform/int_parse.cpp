#include "int_parse.h"

#include "hex.h"

#include <limits>

namespace platform {
namespace {

int digit_value(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u > 0x7F)
        return -1;
    const int v = hex_digit_value(static_cast<char>(u));
    return v < base ? v : -1;
}

// Reads the magnitude into an unsigned 64-bit value; fails past `limit`.
std::optional<std::int64_t> parse_bounded(QStringView text, std::int64_t min, std::int64_t max) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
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
        const int d = digit_value(text[i], base);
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

} // namespace

std::optional<std::int32_t> parse_int32(QStringView text) {
    const auto v = parse_bounded(text, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (!v)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<std::int64_t> parse_int64(QStringView text) {
    return parse_bounded(text, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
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
