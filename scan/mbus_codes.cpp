#include "scan/mbus_codes.h"

#include <algorithm>
#include <array>

namespace scan {

namespace {

constexpr std::array<const char*, 26> Medium_Texts = {
    "Other",
    "Oil",
    "Electricity",
    "Gas",
    "Heat (outlet)",
    "Steam",
    "Hot Water",
    "Water",
    "Heat Cost Allocator.",
    "Compressed Air",
    "Cooling load meter (outlet)",
    "Cooling load meter (inlet)",
    "Heat (inlet) ",
    "Heat/Cooling load meter",
    "Bus/System",
    "Unknown Medium",
    "Other",
    "Other",
    "Other",
    "Other",
    "Other",
    "Other",
    "Cold Water",
    "Dual Water",
    "Pressure",
    "A/D Converter",
};

} // namespace

QString Trova_Medium(int Code) {
    if (Code < 0 || Code >= static_cast<int>(Medium_Texts.size()))
        return QStringLiteral("Other");
    return QString::fromLatin1(Medium_Texts[Code]);
}

QString Trova_Char(std::int32_t Code) {
    if (Code >= 65 && Code <= 90)
        return QString(QChar(Code));
    return QStringLiteral("?");
}

QString Trova_Man(std::int32_t Code) {
    return Trova_Char(64 + Code / 1024) + Trova_Char(64 + (Code % 1024) / 32) +
           Trova_Char(64 + Code % 32);
}

std::int64_t BCD_To_Int64(std::span<const std::uint8_t> Bytes) {
    // No record carries more than 9 BCD bytes (18 digits), which fit the result.
    Bytes = Bytes.first(std::min<std::size_t>(Bytes.size(), 9));
    std::int64_t value = 0;
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        const std::uint8_t b = Bytes[i];
        value += (b & 0x0F) * Power_10(static_cast<int>(2 * i));
        if (i + 1 == Bytes.size() && (b >> 4) == 0x0F)
            return -value;
        value += (b >> 4) * Power_10(static_cast<int>(2 * i + 1));
    }
    return value;
}

std::int64_t Power_10(int N) {
    std::int64_t power = 1;
    for (int i = 0; i < N && i < 18; ++i)
        power *= 10;
    return power;
}

QString Two_Digits(std::int32_t N) {
    QString text = QString::number(N);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace scan
