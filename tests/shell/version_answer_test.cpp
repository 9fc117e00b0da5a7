#include "shell/version_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Conv_Case {
    const char* name;
    const char16_t* text;
    int expected;
};

// clang-format off
const Conv_Case conv_cases[] = {
    {"plain_version",          u"3.007",            3007},
    {"service_answer",         u"VER. 3.008",       3008},
    {"lower_case_answer",      u"ver. 3.008",       3008},
    {"zero_version",           u"VER. 0.000",       0},
    {"blanks_around_version",  u"VER.   3.008  ",   3008},
    {"two_digit_major",        u"VER. 10.000",      10000},
    {"three_digit_major",      u"123.456",          123456},
    {"four_digit_major",       u"1234.567",         1234567},
    {"two_minor_digits",       u"3.07",             -1},
    {"two_digit_major_short",  u"10.00",            -1},
    {"two_digit_major_long",   u"10.0001",          -1},
    {"empty",                  u"",                 -1},
    {"only_the_word",          u"VER.",             -1},
    {"word_and_blank",         u"VER. ",            -1},
    {"letters",                u"VER. a.bcd",       -1},
    {"no_point_two_digits",    u"10x000",           -1},
    // The second character is skipped whatever it is, and anything after the
    // fifth is not read: these keep the values that the converters' tools give them.
    {"other_separator",        u"3x007",            3007},
    {"trailing_text",          u"3.007beta",        3007},
    {"five_digit_major",       u"12345.678",        1345},
    {"text_after_a_blank",     u"3.007 beta",       -1},
    {"trailing_digit",         u"3.0071",           3007},
    {"hex_after_dollar",       u"$.0FF",            255},
    {"hex_after_0x",           u"0.x10",            16},
    {"sign",                   u"-.123",            -123},
};
// clang-format on

class Conv_Version_Table : public ::testing::TestWithParam<Conv_Case> {};

TEST_P(Conv_Version_Table, ReadsTheVersion) {
    EXPECT_EQ(shell::Conv_Version(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Conv_Version_Table, ::testing::ValuesIn(conv_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Newer_Case {
    const char* name;
    const char16_t* answer;
    const char16_t* local;
    bool newer;
};

// clang-format off
const Newer_Case newer_cases[] = {
    {"newer",                u"VER. 3.008",        u"3.007", true},
    {"newer_lower_case",     u"ver. 3.008",        u"3.007", true},
    {"newer_with_blanks",    u"  VER. 3.008\r\n",  u"3.007", true},
    {"two_digit_major",      u"VER. 10.000",       u"3.007", true},
    {"equal",                u"VER. 3.007",        u"3.007", false},
    {"older",                u"VER. 3.006",        u"3.007", false},
    {"no_version_known",     u"VER. 0.000",        u"3.007", false},
    {"no_version_lower",     u" ver. 0.000 ",      u"3.007", false},
    {"empty",                u"",                  u"3.007", false},
    {"blanks_only",          u"  \r\n",            u"3.007", false},
    {"unreadable",           u"<html>busy</html>", u"3.007", false},
    {"unknown_local",        u"VER. 9.999",        u"",      false},
};
// clang-format on

class Answer_Is_Newer_Table : public ::testing::TestWithParam<Newer_Case> {};

TEST_P(Answer_Is_Newer_Table, ComparesWithTheLocalVersion) {
    EXPECT_EQ(shell::answer_is_newer(GetParam().answer, GetParam().local), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(Table, Answer_Is_Newer_Table, ::testing::ValuesIn(newer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
