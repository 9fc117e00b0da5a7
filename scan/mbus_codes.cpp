#include "scan/mbus_codes.h"

#include "scan/fixed_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace scan {

namespace {

constexpr std::array<QStringView, 26> Medium_Texts = {
    u"Other",
    u"Oil",
    u"Electricity",
    u"Gas",
    u"Heat (outlet)",
    u"Steam",
    u"Hot Water",
    u"Water",
    u"Heat Cost Allocator.",
    u"Compressed Air",
    u"Cooling load meter (outlet)",
    u"Cooling load meter (inlet)",
    u"Heat (inlet) ",
    u"Heat/Cooling load meter",
    u"Bus/System",
    u"Unknown Medium",
    u"Other",
    u"Other",
    u"Other",
    u"Other",
    u"Other",
    u"Other",
    u"Cold Water",
    u"Dual Water",
    u"Pressure",
    u"A/D Converter",
};

} // namespace

QString Trova_Medium(int Code) {
    if (Code < 0 || Code >= static_cast<int>(Medium_Texts.size()))
        return fixed_text(u"Other");
    return fixed_text(Medium_Texts[Code]);
}

namespace {

char16_t letter(std::int32_t Code) {
    return Code >= 65 && Code <= 90 ? static_cast<char16_t>(Code) : u'?';
}

} // namespace

QString Trova_Char(std::int32_t Code) {
    const char16_t c = letter(Code);
    return QString(reinterpret_cast<const QChar*>(&c), 1);
}

QString Trova_Man(std::int32_t Code) {
    Short_Text<3> out;
    out.add(letter(64 + Code / 1024));
    out.add(letter(64 + (Code % 1024) / 32));
    out.add(letter(64 + Code % 32));
    return out.text();
}

std::int64_t BCD_To_Int64(std::span<const std::uint8_t> Bytes) {
    // No record carries more than 9 BCD bytes (18 digits), which fit the result.
    Bytes = Bytes.first(std::min<std::size_t>(Bytes.size(), 9));
    std::int64_t value = 0;
    bool negative = false;
    for (std::size_t i = Bytes.size(); i > 0; --i) { // the most significant byte first
        const std::uint8_t b = Bytes[i - 1];
        int high = b >> 4;
        if (i == Bytes.size() && high == 0x0F) {
            negative = true;
            high = 0;
        }
        value = 100 * value + 10 * high + (b & 0x0F);
    }
    return negative ? -value : value;
}

std::int64_t Power_10(int N) {
    constexpr auto Powers = [] {
        std::array<std::int64_t, 19> powers{1};
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = 10 * powers[i - 1];
        return powers;
    }();
    return Powers[static_cast<std::size_t>(std::clamp(N, 0, 18))];
}

QString Two_Digits(std::int32_t N) {
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), N).ptr;
    Short_Text<12> out;
    if (end - digits == 1)
        out.add(u'0');
    for (const char* c = digits; c != end; ++c)
        out.add(static_cast<char16_t>(*c));
    return out.text();
}

} // namespace scan
