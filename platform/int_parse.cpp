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

template <typename Int> std::optional<Int> parse_as(QStringView text) {
    const Int_Reading r =
        read_int(text, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    if (r.fault != Int_Fault::None)
        return std::nullopt;
    return static_cast<Int>(r.value);
}

} // namespace

Int_Reading read_int(QStringView text, std::int64_t min, std::int64_t max) {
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
        return {.value = 0, .fault = Int_Fault::Not_A_Number};
    // The magnitude, up to 2^63; a larger one only needs its side. Every character is
    // still looked at, so that "99999999999999999999x" is no number rather than too large.
    constexpr std::uint64_t largest = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    bool past_64_bits = false;
    for (; i < n; ++i) {
        const int d = digit_value(text[i], base);
        if (d < 0)
            return {.value = 0, .fault = Int_Fault::Not_A_Number};
        if (past_64_bits)
            continue;
        const auto digit = static_cast<std::uint64_t>(d);
        if (magnitude > (largest - digit) / static_cast<std::uint64_t>(base))
            past_64_bits = true;
        else
            magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
    }
    const Int_Fault beyond = negative ? Int_Fault::Below_Range : Int_Fault::Above_Range;
    if (past_64_bits || (!negative && magnitude == largest))
        return {.value = 0, .fault = beyond};
    const std::int64_t value =
        negative ? (magnitude == largest ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude))
                 : static_cast<std::int64_t>(magnitude);
    if (value < min)
        return {.value = 0, .fault = Int_Fault::Below_Range};
    if (value > max)
        return {.value = 0, .fault = Int_Fault::Above_Range};
    return {.value = value, .fault = Int_Fault::None};
}

std::optional<std::int32_t> parse_int32(QStringView text) {
    return parse_as<std::int32_t>(text);
}

std::optional<std::int64_t> parse_int64(QStringView text) {
    return parse_as<std::int64_t>(text);
}

QString int_fault_words(Int_Fault fault, std::int64_t min, std::int64_t max) {
    switch (fault) {
    case Int_Fault::None:
        break;
    case Int_Fault::Not_A_Number:
        return QStringLiteral("is not a number");
    case Int_Fault::Below_Range:
    case Int_Fault::Above_Range:
        return QStringLiteral("is outside %1 to %2").arg(min).arg(max);
    }
    return {};
}

QString int_refusal(QStringView text, Int_Fault fault, std::int64_t min, std::int64_t max) {
    constexpr qsizetype longest = 40;
    const QString shown = text.size() > longest
                              ? text.left(longest).toString() + QStringLiteral("...")
                              : text.toString();
    return u'"' + shown + QStringLiteral("\" ") + int_fault_words(fault, min, max);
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
