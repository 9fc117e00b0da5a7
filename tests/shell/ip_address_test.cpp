#include "shell/ip_address.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Ip_Case {
    const char* name;
    const char* text;
    bool ok;
    // The parts that the split reached; "-" for a part it did not set.
    const char* o1;
    const char* o2;
    const char* o3;
    const char* o4;
};

// clang-format off
const Ip_Case ip_cases[] = {
    {"plain",                 "192.168.2.205",                 true,  "192", "168", "2", "205"},
    {"blanks_everywhere",     "  192 . 168 .2 .  205  ",       true,  "192", "168", "2", "205"},
    {"tab_and_return",        "\t10.0.0.1\r",                  true,  "10",  "0",   "0", "1"},
    {"lowest_and_highest",    "0.255.0.255",                   true,  "0",   "255", "0", "255"},
    {"hexadecimal_parts",     "$C0.0xA8.2.205",                true,  "$C0", "0xA8", "2", "205"},
    {"leading_zeros_decimal", "192.168.002.010",               true,  "192", "168", "002", "010"},
    {"plus_sign",             "+1.2.3.4",                      true,  "+1",  "2",   "3", "4"},
    {"part_256",              "192.168.2.256",                 false, "192", "168", "2", "256"},
    {"negative_part",         "-1.0.0.0",                      false, "-1",  "0",   "0", "0"},
    {"five_parts",            "1.2.3.4.5",                     false, "1",   "2",   "3", "4.5"},
    {"three_parts",           "192.168.2",                     false, "192", "168", "-", "-"},
    {"two_parts",             "192.168",                       false, "192", "-",   "-", "-"},
    {"no_point",              "192",                           false, "-",   "-",   "-", "-"},
    {"empty",                 "",                              false, "-",   "-",   "-", "-"},
    {"empty_part",            "1..3.4",                        false, "1",   "",    "3", "4"},
    {"empty_last_part",       "1.2.3.",                        false, "1",   "2",   "3", ""},
    {"word",                  "a.b.c.d",                       false, "a",   "b",   "c", "d"},
    {"blank_inside_a_part",   "1 2.3.4.5",                     false, "1 2", "3",   "4", "5"},
    {"hex_above_255",         "0x100.0.0.0",                   false, "0x100", "0", "0", "0"},
};
// clang-format on

void PrintTo(const Ip_Case& c, std::ostream* os) {
    *os << c.name;
}

class Split_IP_Address_Test : public ::testing::TestWithParam<Ip_Case> {};

TEST_P(Split_IP_Address_Test, SplitsAndChecksEveryPart) {
    const Ip_Case& c = GetParam();
    QString o1 = "-", o2 = "-", o3 = "-", o4 = "-";
    EXPECT_EQ(shell::Split_IP_Address(QString::fromLatin1(c.text), o1, o2, o3, o4), c.ok);
    EXPECT_EQ(o1, QString::fromLatin1(c.o1));
    EXPECT_EQ(o2, QString::fromLatin1(c.o2));
    EXPECT_EQ(o3, QString::fromLatin1(c.o3));
    EXPECT_EQ(o4, QString::fromLatin1(c.o4));
}

INSTANTIATE_TEST_SUITE_P(Cases, Split_IP_Address_Test, ::testing::ValuesIn(ip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
