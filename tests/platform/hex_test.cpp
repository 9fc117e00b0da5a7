/*
 * Exercises the hex conversions in both directions: text to digit values and bytes, and numbers
 * and bytes back to text. The digit and number tables are each walked in a loop inside one test,
 * while every row of the parse table becomes a named test of its own. Refusals are expected as a
 * thrown Hex_Error whose text is searched for a fragment. The tests share only constant tables, so
 * they can run in any order.
 */
#include "platform/hex.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using platform::Hex_Error;
using platform::Hex_Letters;
using platform::Odd_Digit;

// One character with its expected value under both letter rules; -1 means it is not a digit. 'a'
// is 10 by default but -1 when only upper-case letters count.
struct Digit_Case {
    char c;
    int any_case; // value when letters of either case count
    int upper;    // value when only upper-case letters count
};

// clang-format off
const Digit_Case digit_cases[] = {
    {'0',  0,  0},
    {'9',  9,  9},
    {'A', 10, 10},
    {'F', 15, 15},
    {'a', 10, -1},
    {'f', 15, -1},
    {'G', -1, -1},
    {'g', -1, -1},
    {'/', -1, -1}, // just before '0'
    {':', -1, -1}, // just after '9'
    {'@', -1, -1}, // just before 'A'
    {'`', -1, -1}, // just before 'a'
    {' ', -1, -1},
    {'\0', -1, -1},
    {'\xC1', -1, -1}, // a Windows-1252 letter
};
// clang-format on

TEST(Hex_Digit, ValueOfEachDigitAndOfTheCharactersAroundThem) {
    for (const Digit_Case& c : digit_cases) {
        // The mask keeps the code between 0 and 255 where char is signed: '\xC1' is reported as
        // 193, not -63.
        SCOPED_TRACE(std::string("character code ") + std::to_string(c.c & 0xFF));
        EXPECT_EQ(platform::hex_digit_value(c.c), c.any_case);
        EXPECT_EQ(platform::hex_digit_value(c.c, Hex_Letters::upper_case), c.upper);
    }
}

// One text with either the bytes it must give or the refusal it must cause. The length is stored
// because the bytes may hold zeros: "000100" gives 00 01 00, which a search for the terminator
// would read as empty.
struct Parse_Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    // Decides what happens to a last digit without a partner: with own_byte "ABC" gives AB 0C,
    // with refused it is an error.
    Odd_Digit odd;
    const char* bytes; // nullptr: refused
    int length;
    // Must be set whenever bytes is nullptr, as it is then passed to find(). Positions count from
    // 1, so the G of "0G" is at position 2.
    const char* error; // a part of the refusal's text
};

// clang-format off
const Parse_Case parse_cases[] = {
    {"empty",                 "",         Odd_Digit::refused,  "",                 0, nullptr},
    {"empty_own_byte",        "",         Odd_Digit::own_byte, "",                 0, nullptr},
    {"two_bytes",             "0A1B",     Odd_Digit::refused,  "\x0A\x1B",         2, nullptr},
    {"upper_case",            "ABCDEF",   Odd_Digit::refused,  "\xAB\xCD\xEF",     3, nullptr},
    {"lower_case",            "abcdef",   Odd_Digit::refused,  "\xAB\xCD\xEF",     3, nullptr},
    {"mixed_case",            "aBcD",     Odd_Digit::refused,  "\xAB\xCD",         2, nullptr},
    {"zero_bytes_kept",       "000100",   Odd_Digit::refused,  "\x00\x01\x00",     3, nullptr},
    {"extremes",              "FF00",     Odd_Digit::refused,  "\xFF\x00",         2, nullptr},
    {"odd_refused",           "ABC",      Odd_Digit::refused,  nullptr,            0, "odd number"},
    {"one_digit_refused",     "7",        Odd_Digit::refused,  nullptr,            0, "odd number"},
    {"odd_own_byte",          "ABC",      Odd_Digit::own_byte, "\xAB\x0C",         2, nullptr},
    {"one_digit_own_byte",    "7",        Odd_Digit::own_byte, "\x07",             1, nullptr},
    {"letter_after_f",        "0G",       Odd_Digit::refused,  nullptr,            0, "'G' at position 2"},
    {"blank_between",         "0A 1B",    Odd_Digit::refused,  nullptr,            0, "' ' at position 3"},
    {"prefix_not_taken",      "0x1F",     Odd_Digit::refused,  nullptr,            0, "'x' at position 2"},
    {"control_character",     "1\n",      Odd_Digit::own_byte, nullptr,            0, "byte 0x0A at position 2"},
    {"not_hex_before_odd",    "12G",      Odd_Digit::refused,  nullptr,            0, "'G' at position 3"},
    {"not_hex_in_odd_digit",  "12 ",      Odd_Digit::own_byte, nullptr,            0, "' ' at position 3"},
};
// clang-format on

class Hex_To_Bytes : public ::testing::TestWithParam<Parse_Case> {};

TEST_P(Hex_To_Bytes, PairsDigitsOrNamesTheFault) {
    const Parse_Case& c = GetParam();
    // Empty text has "" here, not nullptr, so it is expected to succeed with no bytes.
    if (c.bytes) {
        EXPECT_EQ(platform::hex_to_bytes(c.text, c.odd), QByteArray(c.bytes, c.length));
        return;
    }
    try {
        platform::hex_to_bytes(c.text, c.odd);
        ADD_FAILURE() << "accepted";
    } catch (const Hex_Error& e) {
        // For "12G" the text must name the G although the digit count is odd too: a bad character
        // is reported ahead of the odd length.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Hex_To_Bytes, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hex_To_Bytes, ReadsAByteThatHoldsANul) {
    // The view's length counts, not a terminating zero.
    const char text[] = {'0', '0', '4', '1'};
    EXPECT_EQ(platform::hex_to_bytes(QByteArrayView(text, 4)), QByteArray("\x00\x41", 2));
}

// min_digits is a lower bound that pads with zeros and never cuts: 0x3F000 at 6 gives "03F000",
// 0x12345678 at 2 keeps all eight digits.
struct Number_Case {
    std::uint64_t value;
    int min_digits;
    const char* text;
};

// clang-format off
const Number_Case number_cases[] = {
    {0x0,                 2, "00"},
    {0xA,                 2, "0A"},
    {0xFF,                2, "FF"},
    {0x100,               2, "100"},      // more digits than asked for
    {0x42,                0, "42"},
    {0x0,                 0, "0"},        // zero keeps one digit
    {0x3F000,             6, "03F000"},
    {0xFFFFFF,            6, "FFFFFF"},
    {0x80,                4, "0080"},
    {0x12345678,          2, "12345678"},
    {0xFFFFFFFFFFFFFFFF, 16, "FFFFFFFFFFFFFFFF"},
    {0xABCDEF,            1, "ABCDEF"},   // letters upper case
};
// clang-format on

TEST(Hex_Number, UpperCaseDigitsWithLeadingZerosToTheWidth) {
    for (const Number_Case& c : number_cases) {
        EXPECT_EQ(platform::hex_number(c.value, c.min_digits), QByteArray(c.text))
            << c.value << " in " << c.min_digits;
        EXPECT_EQ(platform::hex_number_string(c.value, c.min_digits), QString(c.text))
            << c.value << " in " << c.min_digits;
    }
}

TEST(Hex_Text, TwoUpperCaseDigitsForEachByte) {
    // 0x0F and 0xA0 would show a dropped leading zero or swapped halves of a byte.
    const std::array<std::uint8_t, 5> bytes{0x00, 0x0F, 0xA0, 0xFF, 0x5C};
    EXPECT_EQ(platform::hex_text(bytes), QByteArray("000FA0FF5C"));
    EXPECT_EQ(platform::hex_text({}), QByteArray());
}

TEST(Hex_Units, TwoUpperCaseDigitsForEachByteAndNothingMore) {
    const std::array<std::uint8_t, 5> bytes{0x00, 0x0F, 0xA0, 0xFF, 0x5C};
    std::array<char16_t, 12> out;
    // Five bytes fill ten units; the two '#' left at the end show that no terminator or further
    // unit is written. The function gets only a pointer, so the caller must provide two units for
    // each byte.
    out.fill(u'#');
    platform::hex_units(bytes, out.data());
    EXPECT_EQ(QStringView(out.data(), 12).toString(), QString("000FA0FF5C##"));
}

} // namespace
