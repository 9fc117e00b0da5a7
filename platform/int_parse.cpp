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

// A number's sign and magnitude by the rule of parse_int32, before any range.
struct Magnitude {
    bool not_a_number = false;
    bool negative = false;
    bool past_64_bits = false; // the magnitude is above 2^64 - 1
    std::uint64_t value = 0;
};

template <typename Text> Magnitude read_magnitude(Text text) {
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
        return {.not_a_number = true};
    // The magnitude, up to 2^64 - 1; a larger one only needs its side. Every character is
    // still looked at, so that "99999999999999999999x" is no number rather than too large.
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    Magnitude m{.negative = negative};
    for (; i < n; ++i) {
        const int d = digit_value(at(i), base);
        if (d < 0)
            return {.not_a_number = true};
        if (m.past_64_bits)
            continue;
        const auto digit = static_cast<std::uint64_t>(d);
        if (m.value > (largest - digit) / static_cast<std::uint64_t>(base))
            m.past_64_bits = true;
        else
            m.value = m.value * static_cast<std::uint64_t>(base) + digit;
    }
    return m;
}

template <typename Text> Int_Reading read_bounded(Text text, std::int64_t min, std::int64_t max) {
    const Magnitude m = read_magnitude(text);
    if (m.not_a_number)
        return {.value = 0, .fault = Int_Fault::Not_A_Number};
    constexpr std::uint64_t int64_magnitude = std::uint64_t{1} << 63;
    const Int_Fault beyond = m.negative ? Int_Fault::Below_Range : Int_Fault::Above_Range;
    if (m.past_64_bits || m.value > int64_magnitude || (!m.negative && m.value == int64_magnitude))
        return {.value = 0, .fault = beyond};
    const std::int64_t value =
        m.negative ? (m.value == int64_magnitude ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(m.value))
                   : static_cast<std::int64_t>(m.value);
    if (value < min)
        return {.value = 0, .fault = Int_Fault::Below_Range};
    if (value > max)
        return {.value = 0, .fault = Int_Fault::Above_Range};
    return {.value = value, .fault = Int_Fault::None};
}

template <typename Int, typename Text> std::optional<Int> parse_as(Text text) {
    const Int_Reading r =
        read_bounded(text, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    if (r.fault != Int_Fault::None)
        return std::nullopt;
    return static_cast<Int>(r.value);
}

// Up to 18 plain decimal digits, the usual number in a file, read without measuring the
// text first; nullopt for any other text.
std::optional<std::int64_t> plain_decimal(const char* utf8) {
    // One digit, as most numbers in a file are, without the loop.
    const auto first = static_cast<unsigned char>(utf8[0] - '0');
    if (first > 9)
        return std::nullopt;
    if (utf8[1] == '\0')
        return first;
    std::int64_t value = 0;
    const char* p = utf8;
    for (; *p >= '0' && *p <= '9' && p - utf8 < 18; ++p)
        value = value * 10 + (*p - '0');
    if (p == utf8 || *p != '\0')
        return std::nullopt;
    return value;
}

} // namespace

Int_Reading read_int(QStringView text, std::int64_t min, std::int64_t max) {
    return read_bounded(text, min, max);
}

std::optional<std::int32_t> parse_int32(QStringView text) {
    return parse_as<std::int32_t>(text);
}

std::optional<std::int64_t> parse_int64(QStringView text) {
    return parse_as<std::int64_t>(text);
}

Int_Reading read_64_bits(QStringView text) {
    const Magnitude m = read_magnitude(text);
    if (m.not_a_number)
        return {.value = 0, .fault = Int_Fault::Not_A_Number};
    constexpr std::uint64_t int64_magnitude = std::uint64_t{1} << 63;
    if (m.past_64_bits || (m.negative && m.value > int64_magnitude))
        return {.value = 0, .fault = m.negative ? Int_Fault::Below_Range : Int_Fault::Above_Range};
    // Two's complement: the negative number and the large one share their 64 bits.
    const std::uint64_t bits = m.negative ? std::uint64_t{0} - m.value : m.value;
    return {.value = static_cast<std::int64_t>(bits), .fault = Int_Fault::None};
}

std::optional<std::int32_t> parse_int32(const char* utf8) {
    if (const std::optional<std::int64_t> v = plain_decimal(utf8))
        return *v <= std::numeric_limits<std::int32_t>::max()
                   ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v))
                   : std::nullopt;
    return parse_as<std::int32_t>(std::string_view(utf8));
}

std::optional<std::int64_t> parse_int64(const char* utf8) {
    if (const std::optional<std::int64_t> v = plain_decimal(utf8))
        return v;
    return parse_as<std::int64_t>(std::string_view(utf8));
}

Message int_fault_words(Int_Fault fault, std::int64_t min, std::int64_t max) {
    switch (fault) {
    case Int_Fault::None:
        break;
    case Int_Fault::Not_A_Number:
        return Message(u"is not a number");
    case Int_Fault::Below_Range:
    case Int_Fault::Above_Range:
        return Message(u"is outside %1 to %2", min, max);
    }
    return {};
}

namespace {

// A character that cannot be seen or that changes how the text around it is laid out: a
// control character, a line or paragraph separator, or a bidirectional mark, embedding,
// override or isolate.
bool shown_by_code(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
           code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

} // namespace

QString shown_text(QStringView text) {
    constexpr qsizetype longest = 40;
    QString out;
    qsizetype at = 0;
    for (qsizetype shown = 0; at < text.size() && shown < longest; ++shown) {
        // A surrogate pair is one character: it is shown, or cut off, whole.
        const qsizetype units =
            at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        const char32_t code =
            units == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        if (shown_by_code(code))
            out += QStringLiteral("U+%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += text.mid(at, units);
        at += units;
    }
    return at < text.size() ? out + QStringLiteral("...") : out;
}

Message int_refusal(QStringView text, Int_Fault fault, std::int64_t min, std::int64_t max) {
    switch (fault) {
    case Int_Fault::None:
        break;
    case Int_Fault::Not_A_Number:
        return Message(u"\"%1\" is not a number", shown_text(text));
    case Int_Fault::Below_Range:
    case Int_Fault::Above_Range:
        return Message(u"\"%1\" is outside %2 to %3", shown_text(text), min, max);
    }
    return {};
}

Message int_refusal_64_bits(QStringView text, Int_Fault fault) {
    if (fault != Int_Fault::Below_Range && fault != Int_Fault::Above_Range)
        return int_refusal(text, fault, 0, 0);
    return Message(u"\"%1\" is outside %2 to %3", shown_text(text),
                   std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::uint64_t>::max());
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
