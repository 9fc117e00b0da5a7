#include "shell/lang_table.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using shell::builtin_english_text;
using shell::Lang_Size;

struct Text_Case {
    int number;
    const char16_t* text;
};

// clang-format off
// Typed from the list of built-in texts: blanks at either end, doubled ampersands, the
// degree sign, inner quotes, the last text of blocks and the blanks after them.
const Text_Case text_cases[] = {
    {0,    u"Begin"},
    {9,    u"None Configuration Opened "},
    {11,   u"Opened Configuration of the Converter : "},
    {18,   u"Error! Project not Valid"},
    {27,   u"Scan && Decode"},
    {41,   u"Create CANopen EDS File of Converter"},
    {42,   u" "},
    {94,   u" "},
    {95,   u"Error! Copy a Row before"},
    {98,   u"Error! The program could not be started: "},
    {99,   u" "},
    {100,  u"Create New Configuration"},
    {202,  u"List of Avaliable Configurations"},
    {208,  u" "},
    {300,  u"Software Options"},
    {304,  u"Selected Language : "},
    {306,  u" / "},
    {317,  u" to "},
    {318,  u"?"},
    {402,  u" EtherNet/IP "},
    {499,  u"Error Ethernet!! Gateway IP 2 must be between 0 and 255"},
    {506,  u"Nodes     "},
    {507,  u"Variables     "},
    {542,  u"Error!! Storage Number must be between 0x00000000 and 0xFFFFFFFF "},
    {566,  u"1"},
    {581,  u"16"},
    {589,  u"Error!! Manufacturer Id must be between 0x0000 and 0xFFFF"},
    {590,  u"Error!! Address must be between 0x00000000 and 0xFFFFFFFF"},
    {603,  u"Update Device Using the Ethernet Port"},
    {604,  u"Update Device by USB"},
    {605,  u"Update Device Using the USB Port"},
    {637,  u"Error!!! Check the Ip Address"},
    {638,  u" "},
    {700,  u"Scan & Decode"},
    {701,  u"SCAN && DECODE"},
    {714,  u"Option for Scan "},
    {730,  u"Configuration saved! To do a new Scan press \"New Scan\" button otherwise press "
           u"top-right \"X\" to close the page"},
    {742,  u"Enable Remote Scan (Enlarge TimeOut)"},
    {807,  u" "},
    {858,  u" "},
    {859,  u"Error!! Auto Calculation of Bytes Used is not possible in Working Mode Single Slave"},
    {860,  u" "},
    {1008, u"Error row "},
    {1110, u"Error!! wM-Bus Address must be between 0x00000000 and 0xFFFFFFFF"},
    {1111, u" "},
    {1301, u"Error! Please set the Set Communication Parameter before to create the GSD file"},
    {1402, u" PROFINET "},
    {1429, u" CANopen "},
    {1447, u"Error CANopen!! Sync Time must be between 0 and 4000000 milliseconds"},
    {1657, u"!! [SDO in Write] Index must be between 0x2000 and 0x7FFF"},
    {1658, u"!! [SDO in Write] Index must be different from 0x7000 to 0x701D and from 0x7050 "
           u"to 0x706D"},
    {1665, u"Are you sure to delete the Row number "},
    {1710, u"N\u00B0"},
    {1721, u"N\u00B0"},
    {1779, u"Are you sure to delete the Row number "},
    {1848, u"Insert the Index of Byte where put the FOurth byte of Receive PDO"},
    {1891, u"Are you sure to delete the Row number "},
    {1892, u" "},
    {1899, u" "},
};
// clang-format on

void PrintTo(const Text_Case& c, std::ostream* os) {
    *os << "text " << c.number;
}

class Builtin_Text_Test : public ::testing::TestWithParam<Text_Case> {};

TEST_P(Builtin_Text_Test, IsExact) {
    const Text_Case& c = GetParam();
    EXPECT_EQ(builtin_english_text(c.number).toString(), QString::fromUtf16(c.text))
        << "text " << c.number;
}

INSTANTIATE_TEST_SUITE_P(Samples, Builtin_Text_Test, ::testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::to_string(info.param.number); });

// First number and last number in use of every block, from the block map.
struct Block {
    int first;
    int last_in_use;
};

constexpr Block blocks[] = {
    {0, 41},      {100, 110},   {200, 207},   {300, 321},   {400, 499},
    {500, 599},   {600, 637},   {700, 742},   {800, 806},   {900, 904},
    {1000, 1010}, {1100, 1110}, {1200, 1209}, {1300, 1301}, {1400, 1447},
    {1500, 1511}, {1600, 1667}, {1700, 1779}, {1800, 1891},
};

TEST(Builtin_Texts, EveryBlockHoldsTextsUpToItsLastNumberInUseThenSingleBlanks) {
    const QStringView blank = u" ";
    for (const Block& b : blocks) {
        for (int n = b.first; n <= b.last_in_use; ++n) {
            const QStringView text = builtin_english_text(n);
            EXPECT_FALSE(text.trimmed().isEmpty()) << "text " << n << " is in use";
        }
        // The communication parameters editor's refusal box lives in the
        // start-register dialog's block; the boxes of the row paste and of a program
        // start in the main window's.
        for (int n = b.last_in_use + 1; n < b.first + 100; ++n) {
            if (n != 859 && (n < 95 || n > 98)) {
                EXPECT_EQ(builtin_english_text(n), blank) << "text " << n << " is not in use";
            }
        }
    }
}

TEST(Builtin_Texts, NumbersOutsideTheTableHaveNoText) {
    EXPECT_TRUE(builtin_english_text(-1).isNull());
    EXPECT_TRUE(builtin_english_text(Lang_Size).isNull());
}

TEST(Builtin_Texts, DefaultTableHoldsEveryTextInNumberOrder) {
    shell::Lang_Table table;
    table.Lang_List << QStringLiteral("left over");
    shell::Set_Default_Lang(table);
    ASSERT_EQ(table.Lang_List.size(), Lang_Size);
    EXPECT_EQ(table.Lang_Count, Lang_Size);
    for (int n = 0; n < Lang_Size; ++n)
        ASSERT_EQ(table.Lang_List[n], builtin_english_text(n)) << "text " << n;
    EXPECT_EQ(table.text(18), QStringLiteral("Error! Project not Valid"));
    EXPECT_EQ(table.text(42), QStringLiteral(" "));
    EXPECT_EQ(table.text(1899), QStringLiteral(" "));
    EXPECT_TRUE(table.text(Lang_Size).isEmpty());
    EXPECT_TRUE(table.text(-1).isEmpty());
}

// From 2000 the table holds the system's own texts, the words of its messages: each in its
// English, in blocks of 100 that start at their first number and run without gaps, the
// rest of a block a single blank as in the windows' blocks; nothing between 1900 and 1999.
TEST(Builtin_Texts, OwnTextsFollowTheWindowsTexts) {
    for (int n = 1900; n < platform::own_text_first; ++n)
        ASSERT_EQ(builtin_english_text(n), QStringLiteral(" ")) << "text " << n;
    int expected = platform::own_text_first;
    for (const platform::Own_Text_Entry& own : platform::own_texts) {
        if (own.number != expected) {
            // A block ends; the next one starts at its hundred.
            EXPECT_EQ(own.number % 100, 0) << "text " << own.number << " leaves a gap";
            for (int n = expected; n < own.number; ++n)
                ASSERT_EQ(builtin_english_text(n), QStringLiteral(" ")) << "text " << n;
        }
        EXPECT_EQ(builtin_english_text(own.number),
                  QStringView(own.english.data(), qsizetype(own.english.size())))
            << "text " << own.number;
        expected = own.number + 1;
    }
    EXPECT_LE(expected, Lang_Size);
}

} // namespace
