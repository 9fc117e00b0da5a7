// The decoders' surroundings: the local clock, and value texts (hand-written cases from
// the locale's number format, and a comparison with the locale's own formatting over
// many values).
#include "scan/decode_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace scan;

namespace {

// How values were written before Value_Format: the locale's own general form.
QString reference_value_text(const QLocale& locale, double value) {
    // Works on a copy, because setting the number options changes the locale object and the
    // caller's is const.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits without trailing zeros. The exponent form starts at 1e15 and
    // below 0.0001: 1e14 is written out in full, while 0.00001 becomes 1e-05.
    return plain.toString(value, 'g', 15);
}

// The Halfway rows pin ties at the 15th digit, which round away from zero: 1926.909423828125 ends
// in 813, and the next double below it in 812. In HalfwayCarries the carry adds a digit, so
// 999999999999999.5 turns into 1e+15. Negative zero loses its sign.
struct Value_Case {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    double value;
    const char* text; // UTF-8
};

constexpr double Inf = std::numeric_limits<double>::infinity();

// clang-format off
const Value_Case Value_Cases[] = {
    {"Zero",                    QLocale::C,       QLocale::AnyTerritory, 0.0,                    "0"},
    {"NegativeZero",            QLocale::C,       QLocale::AnyTerritory, -0.0,                   "0"},
    {"Decimals",                QLocale::C,       QLocale::AnyTerritory, 12.345,                 "12.345"},
    {"Negative",                QLocale::C,       QLocale::AnyTerritory, -0.5,                   "-0.5"},
    {"FifteenDigitsWhole",      QLocale::C,       QLocale::AnyTerritory, 123456789012345.0,      "123456789012345"},
    {"SixteenDigitsRounded",    QLocale::C,       QLocale::AnyTerritory, 1234567890123456.0,     "1.23456789012346e+15"},
    {"TenToFourteen",           QLocale::C,       QLocale::AnyTerritory, 1e14,                   "100000000000000"},
    {"TenToFifteen",            QLocale::C,       QLocale::AnyTerritory, 1e15,                   "1e+15"},
    {"TenToMinusFour",          QLocale::C,       QLocale::AnyTerritory, 0.0001,                 "0.0001"},
    {"TenToMinusFive",          QLocale::C,       QLocale::AnyTerritory, 0.00001,                "1e-05"},
    {"SmallWithDecimals",       QLocale::C,       QLocale::AnyTerritory, 0.000012345,            "1.2345e-05"},
    {"ThreeExponentDigits",     QLocale::C,       QLocale::AnyTerritory, 1e100,                  "1e+100"},
    {"SmallestSubnormal",       QLocale::C,       QLocale::AnyTerritory, 4.9406564584124654e-324, "4.94065645841247e-324"},
    {"LargestFloat",            QLocale::C,       QLocale::AnyTerritory, 3.4028234663852886e38,  "3.40282346638529e+38"},
    {"OneThird",                QLocale::C,       QLocale::AnyTerritory, 1.0 / 3,                "0.333333333333333"},
    {"TwoThirds",               QLocale::C,       QLocale::AnyTerritory, 2.0 / 3,                "0.666666666666667"},
    {"NearlyPointThree",        QLocale::C,       QLocale::AnyTerritory, 0.1 + 0.2,              "0.3"},
    {"HalfwayRoundsUp",         QLocale::C,       QLocale::AnyTerritory, 1926.909423828125,      "1926.90942382813"},
    {"HalfwayNegativeRoundsOut",QLocale::C,       QLocale::AnyTerritory, -292412377032120.5,     "-292412377032121"},
    {"HalfwaySmall",            QLocale::C,       QLocale::AnyTerritory, 2.384185791015625e-07,  "2.38418579101563e-07"},
    {"HalfwayCarries",          QLocale::C,       QLocale::AnyTerritory, 999999999999999.5,      "1e+15"},
    {"JustBelowHalfway",        QLocale::C,       QLocale::AnyTerritory, std::nextafter(1926.909423828125, 0.0),    "1926.90942382812"},
    {"NotANumber",              QLocale::C,       QLocale::AnyTerritory, std::nan(""),           "nan"},
    {"Infinity",                QLocale::C,       QLocale::AnyTerritory, Inf,                    "inf"},
    {"MinusInfinity",           QLocale::C,       QLocale::AnyTerritory, -Inf,                   "-inf"},
    {"GermanComma",             QLocale::German,  QLocale::Germany,      -12.345,                "-12,345"},
    {"GermanExponent",          QLocale::German,  QLocale::Germany,      1e15,                   "1E+15"},
    {"GermanNoGroups",          QLocale::German,  QLocale::Germany,      1234567.25,             "1234567,25"},
    {"EnglishExponent",         QLocale::English, QLocale::UnitedStates, -1e-10,                 "-1E-10"},
    {"SwedishSigns",            QLocale::Swedish, QLocale::Sweden,       -1.5e20,                "\u22121,5\u00D710^+20"},
    {"SwedishMinusInfinity",    QLocale::Swedish, QLocale::Sweden,       -Inf,                   "\u2212inf"},
    {"PersianDigits",           QLocale::Persian, QLocale::Iran,         1.25,                   "\u06F1\u066B\u06F2\u06F5"},
};
// clang-format on

class Value_Table : public ::testing::TestWithParam<Value_Case> {};

TEST_P(Value_Table, WritesTheLocaleForm) {
    const Value_Case& c = GetParam();
    const QLocale locale(c.language, c.territory);
    EXPECT_EQ(value_text(locale, c.value), QString::fromUtf8(c.text));
    // The one-off function and the reusable format object have to write the same text.
    EXPECT_EQ(Value_Format(locale).text(c.value), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Scan, Value_Table, ::testing::ValuesIn(Value_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Values as the decoders make them: integers of every width, BCD numbers, scaled by
// powers of ten, 32-bit reals, and any bit pattern of a double.
std::vector<double> many_values(std::size_t count) {
    // A fixed seed gives the same values on each run, so a mismatch can be reproduced.
    std::mt19937_64 random(18);
    std::vector<double> values;
    const auto add = [&](double v) {
        values.push_back(v);
        values.push_back(-v);
    };
    // The range goes past what a double can hold at both ends, so zero, subnormals and infinity
    // are included. The factors just under 10 probe the carry into the next power of ten, and the
    // neighbouring doubles probe each edge from both sides.
    for (int e = -330; e <= 330; ++e)
        for (const double m : {1.0, 1.5, 5.0, 9.99999999999999, 9.999999999999995}) {
            const double v = m * std::pow(10.0, e);
            add(v);
            add(std::nextafter(v, 0.0));
            add(std::nextafter(v, Inf));
        }
    // A round adds twelve values, six with both signs, and the size is checked only between
    // rounds, so the result can slightly exceed count. The loop above gives 19830 values, so
    // asking for 60000 returns 60006.
    while (values.size() < count) {
        const std::uint64_t bits = random();
        double any;
        // Copies the raw bits, so NaN, infinities and subnormals can turn up as well. The test
        // compares texts, so NaN does no harm there.
        std::memcpy(&any, &bits, sizeof any);
        add(any);
        // A shift of 0 to 63 bits yields integers of every size. At 63 only 0 or -1 is left.
        const auto width = static_cast<int>(random() % 64);
        const auto integer = static_cast<double>(static_cast<std::int64_t>(bits) >> width);
        const int exponent = static_cast<int>(random() % 16) - 9;
        add(integer);
        // Negative exponents divide by a power of ten, which a double holds exactly in this range,
        // where a factor such as 0.001 would already be rounded. 12345 / 1000 thus gives the
        // double nearest to 12.345.
        add(exponent >= 0 ? integer * std::pow(10.0, exponent)
                          : integer / std::pow(10.0, -exponent));
        float real;
        const auto real_bits = static_cast<std::uint32_t>(random());
        std::memcpy(&real, &real_bits, sizeof real);
        // Widening a 32-bit real is exact, so its binary remainder shows up in the 15 digits, as
        // in the LargestFloat row.
        add(real);
        add(static_cast<double>(random() % 1000000000) / 1000.0);
        // 16 digits whose last is 5: halfway, or nearly, at the 15th digit.
        const std::uint64_t sixteen = 1000000000000000 + random() % 9000000000000000;
        // Replaces the last digit by 5, so 1234567890123456 becomes 1234567890123455, and then
        // moves the decimal point by up to 23 places.
        add(static_cast<double>(sixteen - sixteen % 10 + 5) /
            std::pow(10.0, static_cast<int>(random() % 24)));
    }
    return values;
}

TEST(ValueText, MatchesTheLocaleFormattingOverManyValues) {
    const QLocale locales[] = {
        QLocale::c(),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::Italian, QLocale::Italy),
        QLocale(QLocale::Swedish, QLocale::Sweden),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Persian, QLocale::Iran),
        QLocale(QLocale::Arabic, QLocale::Egypt),
    };
    const std::vector<double> values = many_values(60000);
    for (const QLocale& locale : locales) {
        // One object formats all values of a locale, so this also shows that a text does not
        // depend on the value formatted before it.
        const Value_Format format(locale);
        int mismatches = 0;
        for (const double v : values) {
            const QString expected = reference_value_text(locale, v);
            // The counter rises only on a mismatch, because the right-hand side is evaluated only
            // then. The first five are printed with 17 digits, enough to identify the double, and
            // the rest are just counted.
            if (format.text(v) != expected && ++mismatches <= 5)
                ADD_FAILURE() << locale.name().toStdString() << ' '
                              << QString::number(v, 'g', 17).toStdString() << ": "
                              << format.text(v).toStdString() << " instead of "
                              << expected.toStdString();
        }
        EXPECT_EQ(mismatches, 0) << locale.name().toStdString();
    }
}

// The kept texts are those of the moment asked for: a new second, a new day, another
// locale or an invalid time each give their own texts.
TEST(StampTexts, SameAsTheDateAndTimeTextsOfEachMoment) {
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0, 0), Qt::UTC);
    // The order matters, since texts may be kept from one call to the next. The list repeats a
    // moment, changes only the milliseconds, jumps forward and back, and returns to noon after an
    // invalid time.
    const QDateTime moments[] = {
        noon,
        noon.addMSecs(999), // the same second
        noon.addSecs(1),
        noon.addSecs(1),
        noon.addDays(1),
        noon.addDays(-400),
        QDateTime(),
        noon,
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    // The list starts and ends with noon, so when the loop moves on to the next locale only the
    // locale changes. Kept texts of the old locale would show up there.
    for (const QLocale& locale : locales)
        for (const QDateTime& when : moments) {
            SCOPED_TRACE(locale.name().toStdString() + " " +
                         when.toString(Qt::ISODateWithMs).toStdString());
            const Stamp_Texts texts = record_stamp_texts(locale, when);
            EXPECT_EQ(texts.date, record_date_text(locale, when));
            EXPECT_EQ(texts.time, record_time_text(locale, when));
        }
    // A literal text, because the loop only compares functions with each other and would miss an
    // error they share.
    EXPECT_EQ(record_stamp_texts(QLocale::c(), noon.addSecs(1)).time, QString("12:00:01"));
}

// The clock shows the local time as the system reads it: same offset from UTC, same
// wall-clock time (within the time between the two readings).
TEST(LocalClock, ShowsTheSystemLocalTime) {
    // The readings before and after bracket the clock under test, so the checks need no fixed
    // tolerance.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = local_clock_now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(now.offsetFromUtc(), after.offsetFromUtc());
    EXPECT_LE(before.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
    EXPECT_LE(now.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
    // Rebuilt from date and time alone, so that the displayed wall-clock fields are compared and
    // not the instant, which was checked above.
    const QDateTime wall(now.date(), now.time());
    const QDateTime after_wall(after.date(), after.time());
    // The wall clocks may differ by no more than the time between the two readings. A clock
    // showing the wrong hour would be off by 3600000 ms and fail.
    EXPECT_LE(wall.msecsTo(after_wall), after.toMSecsSinceEpoch() - now.toMSecsSinceEpoch());
    EXPECT_GE(wall.msecsTo(after_wall), 0);
}

} // namespace
