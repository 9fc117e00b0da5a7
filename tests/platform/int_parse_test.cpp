#include "platform/int_parse.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using platform::parse_int32;
using platform::parse_int64;

struct Int_Case {
    const char* name;
    const char* text;
    std::optional<std::int64_t> as32; // nullopt: not a 32-bit number
    std::optional<std::int64_t> as64;
};

// clang-format off
const Int_Case int_cases[] = {
    {"plain",               "42",           42,           42},
    {"leading_zero_decimal","010",          10,           10},
    {"leading_blanks",      "   7",         7,            7},
    {"leading_tab",         "\t7",          7,            7},
    {"trailing_blank",      "7 ",           std::nullopt, std::nullopt},
    {"plus_sign",           "+5",           5,            5},
    {"minus_sign",          "-5",           -5,           -5},
    {"dollar_hex",          "$1F",          31,           31},
    {"zero_x_hex",          "0x1f",         31,           31},
    {"zero_X_hex",          "0X1F",         31,           31},
    {"negative_hex",        "-$10",         -16,          -16},
    {"x_hex",               "x1F",          31,           31},
    {"X_hex",               "X1f",          31,           31},
    {"x_hex_after_blanks",  " x1F",         31,           31},
    {"negative_x_hex",      "-x10",         -16,          -16},
    {"plus_X_hex_int32_max","+X7FFFFFFF",   2147483647,   2147483647},
    {"x_hex_past_int32",    "x80000000",    std::nullopt, 2147483648LL},
    {"x_alone",             "x",            std::nullopt, std::nullopt},
    {"X_alone",             "X",            std::nullopt, std::nullopt},
    {"zero_X_alone",        "0X",           std::nullopt, std::nullopt},
    {"two_prefixes",        "$x1",          std::nullopt, std::nullopt},
    {"x_twice",             "xx1",          std::nullopt, std::nullopt},
    {"sign_after_x",        "x-1",          std::nullopt, std::nullopt},
    {"blank_after_x",       "x 1",          std::nullopt, std::nullopt},
    {"x_hex_bad_digit",     "x1G",          std::nullopt, std::nullopt},
    {"x_after_digit",       "1x1",          std::nullopt, std::nullopt},
    {"hex_without_digits",  "$",            std::nullopt, std::nullopt},
    {"zero_x_alone",        "0x",           std::nullopt, std::nullopt},
    {"hex_digit_in_decimal","1A",           std::nullopt, std::nullopt},
    {"empty",               "",             std::nullopt, std::nullopt},
    {"blanks_only",         "   ",          std::nullopt, std::nullopt},
    {"sign_only",           "-",            std::nullopt, std::nullopt},
    {"blank_after_sign",    "- 5",          std::nullopt, std::nullopt},
    {"double_sign",         "--5",          std::nullopt, std::nullopt},
    {"int32_max",           "2147483647",   2147483647,   2147483647},
    {"int32_max_plus_one",  "2147483648",   std::nullopt, 2147483648LL},
    {"int32_min",           "-2147483648",  -2147483648LL, -2147483648LL},
    {"int32_min_minus_one", "-2147483649",  std::nullopt, -2147483649LL},
    {"hex_full_32_bits",    "$FFFFFFFF",    std::nullopt, 4294967295LL},
    {"int64_max",           "9223372036854775807", std::nullopt, INT64_MAX},
    {"int64_overflow",      "9223372036854775808", std::nullopt, std::nullopt},
    {"int64_min",           "-9223372036854775808", std::nullopt, INT64_MIN},
    {"eighteen_digits",     "999999999999999999", std::nullopt, 999999999999999999LL},
    {"nineteen_digits",     "1000000000000000000", std::nullopt, 1000000000000000000LL},
    {"long_digit_run",      "000000000000000000000000000012", 12, 12},
    {"embedded_nul",        "1\0",          1,            1}, // C string ends at the NUL
    {"non_ascii_digit",     "\xD9\xA3",     std::nullopt, std::nullopt}, // ARABIC-INDIC THREE
    {"non_ascii_blank",     "\xC2\xA0" "5", std::nullopt, std::nullopt}, // NO-BREAK SPACE
    {"non_ascii_after",     "5\xC3\xA9",    std::nullopt, std::nullopt},
    {"fullwidth_x_prefix",  "\xEF\xBD\x98" "1", std::nullopt, std::nullopt},
};
// clang-format on

class Int_Parse : public ::testing::TestWithParam<Int_Case> {};

TEST_P(Int_Parse, ReadsAsTheFieldsDo) {
    const Int_Case& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const auto v32 = parse_int32(text);
    const auto v64 = parse_int64(text);
    ASSERT_EQ(v32.has_value(), c.as32.has_value());
    if (c.as32) {
        EXPECT_EQ(*v32, *c.as32);
    }
    ASSERT_EQ(v64.has_value(), c.as64.has_value());
    if (c.as64) {
        EXPECT_EQ(*v64, *c.as64);
    }
    // The file readers take the same numbers from the UTF-8 bytes.
    EXPECT_EQ(parse_int32(c.text), v32);
    EXPECT_EQ(parse_int64(c.text), v64);
}

INSTANTIATE_TEST_SUITE_P(Table, Int_Parse, ::testing::ValuesIn(int_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Range_Case {
    const char* name;
    const char* text;
    std::int64_t min;
    std::int64_t max;
    platform::Int_Fault fault;
    std::int64_t value; // when there is no fault
    const char* words;  // the refusal's words; "" when there is none
};

using F = platform::Int_Fault;

// clang-format off
const Range_Case range_cases[] = {
    {"inside",                "200",   0, 255, F::None,         200, ""},
    {"lowest",                "0",     0, 255, F::None,         0,   ""},
    {"highest_in_hex",        "$FF",   0, 255, F::None,         255, ""},
    {"one_above",             "256",   0, 255, F::Above_Range,  0,   "is outside 0 to 255"},
    {"one_below",             "-1",    0, 255, F::Below_Range,  0,   "is outside 0 to 255"},
    {"negative_zero",         "-0",    0, 255, F::None,         0,   ""},
    {"past_32_bits",          "4294967296", INT32_MIN, INT32_MAX, F::Above_Range, 0,
                              "is outside -2147483648 to 2147483647"},
    {"past_64_bits",          "99999999999999999999", 0, 99999999, F::Above_Range, 0,
                              "is outside 0 to 99999999"},
    {"past_64_bits_negative", "-0x10000000000000000", 1, 100, F::Below_Range, 0,
                              "is outside 1 to 100"},
    {"int64_max_is_a_number", "9223372036854775807", INT64_MIN, INT64_MAX, F::None, INT64_MAX, ""},
    {"int64_min_is_a_number", "-9223372036854775808", INT64_MIN, INT64_MAX, F::None, INT64_MIN, ""},
    {"one_past_int64_max",    "9223372036854775808", INT64_MIN, INT64_MAX, F::Above_Range, 0,
                              "is outside -9223372036854775808 to 9223372036854775807"},
    // A long run of digits followed by what is no digit is no number, not a large one.
    {"long_digits_then_letter","99999999999999999999x", 0, 255, F::Not_A_Number, 0, "is not a number"},
    {"letters",               "abc",   0, 255, F::Not_A_Number, 0,   "is not a number"},
    {"empty",                 "",      0, 255, F::Not_A_Number, 0,   "is not a number"},
    {"trailing_blank",        "5 ",    0, 255, F::Not_A_Number, 0,   "is not a number"},
};
// clang-format on

class Int_Range : public ::testing::TestWithParam<Range_Case> {};

TEST_P(Int_Range, TellsANumberOutsideItsRangeFromNoNumber) {
    const Range_Case& c = GetParam();
    const platform::Int_Reading r = platform::read_int(QString::fromUtf8(c.text), c.min, c.max);
    EXPECT_EQ(r.fault, c.fault);
    if (c.fault == F::None) {
        EXPECT_EQ(r.value, c.value);
    }
    EXPECT_EQ(platform::int_fault_words(r.fault, c.min, c.max).english(),
              QString::fromUtf8(c.words));
}

INSTANTIATE_TEST_SUITE_P(Table, Int_Range, ::testing::ValuesIn(range_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Int_Refusal, QuotesTheTextCutShortThenTheWords) {
    EXPECT_EQ(platform::int_refusal(u"256", F::Above_Range, 0, 255).english(),
              QStringLiteral("\"256\" is outside 0 to 255"));
    EXPECT_EQ(platform::int_refusal(QString(40, u'9'), F::Above_Range, 1, 100).english(),
              u'"' + QString(40, u'9') + QStringLiteral("\" is outside 1 to 100"));
    EXPECT_EQ(platform::int_refusal(QString(41, u'z'), F::Not_A_Number, 0, 1).english(),
              u'"' + QString(40, u'z') + QStringLiteral("...\" is not a number"));
}

struct Shown_Case {
    const char* name;
    QString text;
    QString shown;
};

const QString pile_of_poo = QString::fromUtf16(u"\U0001F4A9"); // U+1F4A9, two UTF-16 units

const Shown_Case shown_cases[] = {
    {"plain", u"abc"_s, u"abc"_s},
    {"line_end_and_tab", u"a\nb\tc"_s, u"aU+000AbU+0009c"_s},
    {"delete_and_c1",
     u"a\x7F"
     u"b\x85"
     u"c"_s,
     u"aU+007FbU+0085c"_s},
    {"line_separator", u"a\u2028b"_s, u"aU+2028b"_s},
    {"paragraph_separator", u"a\u2029b"_s, u"aU+2029b"_s},
    {"embeddings_and_overrides", u"\u202A\u202B\u202C\u202D\u202E"_s,
     u"U+202AU+202BU+202CU+202DU+202E"_s},
    {"isolates", u"\u2066\u2067\u2068\u2069"_s, u"U+2066U+2067U+2068U+2069"_s},
    {"marks", u"\u200E\u200F\u061C"_s, u"U+200EU+200FU+061C"_s},
    {"override_reverses_nothing", u"gw\u202E1.2"_s, u"gwU+202E1.2"_s},
    // Left as they are: joiners, the neighbours of the bidirectional ranges, letters of a
    // right-to-left script.
    {"neighbours_kept", u"\u200D\u2027\u202F\u2065\u206A\u05D0"_s,
     u"\u200D\u2027\u202F\u2065\u206A\u05D0"_s},
    {"pair_kept", u"a"_s + pile_of_poo + u"b"_s, u"a"_s + pile_of_poo + u"b"_s},
    {"forty_of_one_unit", QString(40, u'x'), QString(40, u'x')},
    {"forty_one_cut_after_forty", QString(41, u'x'), QString(40, u'x') + u"..."_s},
    // 39 letters and a pair make 40 characters, 41 units: shown whole.
    {"pair_as_fortieth", QString(39, u'x') + pile_of_poo, QString(39, u'x') + pile_of_poo},
    // The 40th character a pair with more behind: the pair stays whole before the cut.
    {"pair_at_the_cut", QString(39, u'x') + pile_of_poo + u"y"_s,
     QString(39, u'x') + pile_of_poo + u"..."_s},
    {"pair_after_the_cut", QString(40, u'x') + pile_of_poo, QString(40, u'x') + u"..."_s},
    {"forty_pairs", pile_of_poo.repeated(40), pile_of_poo.repeated(40)},
    {"forty_one_pairs", pile_of_poo.repeated(41), pile_of_poo.repeated(40) + u"..."_s},
    // A control character counts as one character however long its code.
    {"forty_controls_then_cut", QString(41, u'\n'), u"U+000A"_s.repeated(40) + u"..."_s},
};

class Shown_Text : public ::testing::TestWithParam<Shown_Case> {};

TEST_P(Shown_Text, ShowsWhatCannotBeSeenByItsCodeAndCutsBetweenCharacters) {
    const Shown_Case& c = GetParam();
    EXPECT_EQ(platform::shown_text(c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Shown_Text, ::testing::ValuesIn(shown_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 64-bit field that takes a number signed or unsigned: its bits, a number above 2^63 - 1
// as the negative number with the same bits; one beyond 64 bits either way is refused with
// the whole range.
TEST(Int_64_Bits, TakesTheSignedAndTheUnsignedRange) {
    struct Case {
        const char* text;
        F fault;
        std::uint64_t bits; // when there is no fault
    };
    // clang-format off
    const Case cases[] = {
        {"0",                      F::None,         0},
        {"-1",                     F::None,         0xFFFFFFFFFFFFFFFFull},
        {"9223372036854775807",    F::None,         0x7FFFFFFFFFFFFFFFull},
        {"9223372036854775808",    F::None,         0x8000000000000000ull},
        {"-9223372036854775808",   F::None,         0x8000000000000000ull},
        {"18446744073709551615",   F::None,         0xFFFFFFFFFFFFFFFFull},
        {" +$FFFFFFFF00000001",    F::None,         0xFFFFFFFF00000001ull},
        {"0xFFFFFFFFFFFFFFFF",     F::None,         0xFFFFFFFFFFFFFFFFull},
        {"18446744073709551616",   F::Above_Range,  0},
        {"0x10000000000000000",    F::Above_Range,  0},
        {"-9223372036854775809",   F::Below_Range,  0},
        {"-18446744073709551615",  F::Below_Range,  0},
        {"184467440737095516150x", F::Not_A_Number, 0},
        {"",                       F::Not_A_Number, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const platform::Int_Reading r = platform::read_64_bits(QString::fromUtf8(c.text));
        EXPECT_EQ(r.fault, c.fault);
        if (c.fault == F::None) {
            EXPECT_EQ(static_cast<std::uint64_t>(r.value), c.bits);
        }
    }
    EXPECT_EQ(
        platform::int_refusal_64_bits(u"18446744073709551616", F::Above_Range).english(),
        QStringLiteral(
            "\"18446744073709551616\" is outside -9223372036854775808 to 18446744073709551615"));
    EXPECT_EQ(platform::int_refusal_64_bits(u"1e3", F::Not_A_Number).english(),
              QStringLiteral("\"1e3\" is not a number"));
}

TEST(Trim_Blanks, StripsControlsAndBlanksButNotOtherSpace) {
    EXPECT_EQ(platform::trim_blanks(u" \t\r\nabc \x01"), QStringLiteral("abc"));
    EXPECT_EQ(platform::trim_blanks(u"   "), QString());
    // U+00A0 and U+3000 are not blanks to the original platform.
    EXPECT_EQ(platform::trim_blanks(u"\u00A0a\u3000"), QStringLiteral("\u00A0a\u3000"));
    EXPECT_EQ(platform::trim_blanks(u"a b"), QStringLiteral("a b"));
}

} // namespace
