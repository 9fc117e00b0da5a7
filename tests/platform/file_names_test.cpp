/*
 * Checks platform::is_valid_file_name against a table of names, each paired with the verdict
 * expected for it. googletest turns each row into a test of its own, so one wrong verdict is
 * reported under its row's name and the other rows still run. Several rows sit on both sides of a
 * rule's edge: COM10 passes while com1 is refused, and "Plant v1..2" passes while "Plant v1.." is
 * refused. The rows share no changing state, so their order is free.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct Name_Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores.
    const char* name;
    // UTF-16 units with their length, so a row can hold a lone surrogate or a NUL. The NUL row
    // needs its sv suffix: with it the view has 3 units, without it the view would end at the NUL
    // and test just "a".
    std::u16string_view value;
    bool valid;
};

// googletest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const Name_Case& c) {
    return out << c.name;
}

// clang-format off
const Name_Case name_cases[] = {
    {"plain",                u"Plant 7",             true},
    {"two_dots_inside",      u"Plant v1..2",         true},
    {"dots_before_a_letter", u"...x",                true},
    {"dots_inside",          u"v1.2.3",              true},
    {"non_ascii",            u"K\u00F6ln S\u00FCd",  true},
    {"device_prefix_only",   u"CONSOLE",             true},
    {"com0",                 u"COM0",                true},
    {"com10",                u"COM10",               true},
    {"ampersand",            u"A & B",               true},
    {"beyond_the_bmp",       u"Plant \U0001F600",     true},
    {"noncharacter_fdd0",    u"a\uFDD0",             true},
    {"empty",                u"",                    false},
    {"dot",                  u".",                   false},
    {"dot_dot",              u"..",                  false},
    {"slash",                u"a/b",                 false},
    {"backslash",            u"a\\b",                false},
    {"parent_path",          u"../x",                false},
    {"parent_path_windows",  u"..\\x",               false},
    {"tab",                  u"a\tb",                false},
    {"newline",              u"a\nb",                false},
    {"nul_character",        u"a\0b"sv,              false},
    {"delete",               u"a\x7F",               false},
    {"c1_control",           u"a\u0085",             false},
    {"fffe",                 u"a\uFFFEb",            false},
    {"ffff",                 u"Plant \uFFFF",        false},
    {"lone_surrogate",       u"a\xD800z",            false},
    {"less",                 u"a<b",                 false},
    {"greater",              u"a>b",                 false},
    {"colon",                u"a:b",                 false},
    {"quote",                u"a\"b",                false},
    {"bar",                  u"a|b",                 false},
    {"question",             u"a?b",                 false},
    {"star",                 u"a*b",                 false},
    {"leading_blank",        u" Plant",              false},
    {"trailing_blank",       u"Plant ",              false},
    {"trailing_dot",         u"Plant.",              false},
    {"trailing_dots",        u"Plant v1..",          false},
    {"con",                  u"CON",                 false},
    {"nul_lower_case",       u"nul",                 false},
    {"prn_mixed_case",       u"Prn",                 false},
    {"aux",                  u"AUX",                 false},
    {"com1",                 u"com1",                false},
    {"lpt9",                 u"LPT9",                false},
};
// clang-format on

class File_Name_Rule : public ::testing::TestWithParam<Name_Case> {};

TEST_P(File_Name_Rule, TakesOrRefusesTheName) {
    const Name_Case& c = GetParam();
    // Passing the size along with the pointer keeps units after a NUL in the checked name.
    EXPECT_EQ(platform::is_valid_file_name(QStringView(c.value.data(), c.value.size())), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Table, File_Name_Rule, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
