/*
 * Writes a ParGen.xml into a temporary folder, points a Program_State at it and checks which
 * update form Choose_Update_Path picks or which error it returns. One table holds files that lead
 * to an answer, serial or Ethernet. A second holds Hardware_Type texts that stop the choice with a
 * file, element, line and column. Two single tests cover a ParGen.xml that is not well-formed and
 * the device types that get their form without reading it. Every test makes its own folder and
 * state, so only the constant tables are shared.
 */
#include "compiler/update_path.h"
#include "support/files.h"

#include "support/qt_printers.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using shell::Program_State;

struct ParGen_Case {
    const char* name;
    const char* file; // nullptr: no ParGen.xml
    // True when type 3 is to get Boot_Form_Serial from this file, false when it is to get
    // Boot_Form_Ethernet.
    bool serial;
};

// GoogleTest prints a failing case through this operator; without it the struct would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ParGen_Case& c) {
    return out << c.name;
}

// clang-format off
const ParGen_Case pargen_cases[] = {
    {"hardware_0",               "<ParGen><Hardware_Type>0</Hardware_Type></ParGen>",  true},
    {"hardware_1",               "<ParGen><Hardware_Type>1</Hardware_Type></ParGen>",  true},
    {"hardware_2",               "<ParGen><Hardware_Type>2</Hardware_Type></ParGen>",  false},
    // A number is read without the blanks and line ends around it, as a pretty-printing
    // tool lays the file out, and by the one number rule.
    {"hardware_2_with_blank",    "<ParGen><Hardware_Type> 2</Hardware_Type></ParGen>", false},
    {"hardware_2_laid_out",      "<ParGen>\n  <Hardware_Type>\n    2\n  </Hardware_Type>\n</ParGen>\n", false},
    {"hardware_1_laid_out",      "<ParGen>\n  <Hardware_Type>\t1\r\n</Hardware_Type>\n</ParGen>\n", true},
    {"hardware_2_in_hex",        "<ParGen><Hardware_Type> 0x2 </Hardware_Type></ParGen>", false},
    {"element_missing",          "<ParGen><Other>1</Other></ParGen>",                  false},
    {"element_deeper_not_found", "<ParGen><Group><Hardware_Type>1</Hardware_Type></Group></ParGen>", false},
    {"element_other_case",       "<ParGen><hardware_type>1</hardware_type></ParGen>",  false},
    {"comment_before_root",      "<!--SW_VERSION = 3.007--><ParGen><Hardware_Type>1</Hardware_Type></ParGen>", true},
    {"file_missing",             nullptr,                                               false},
};
// clang-format on

class Serial_Update : public ::testing::TestWithParam<ParGen_Case> {};

// Asks the serial check and the path choice about the same state, so a case also fails when the
// two disagree. hardware_1 must give serial and Boot_Form_Serial, hardware_2 not serial and
// Boot_Form_Ethernet.
TEST_P(Serial_Update, FollowsHardwareType) {
    const ParGen_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    // With nullptr the path is still set but names no file, so file_missing tests an absent file
    // and not an empty path.
    if (c.file) {
        ASSERT_TRUE(test_support::write_file(state.File_ParGen, c.file));
    }
    const compiler::Serial_Update_Check check = compiler::Check_Update_Serial_118(state);
    // An absent file or element is no error: it counts as not serial and leads to the Ethernet
    // form.
    EXPECT_FALSE(check.error.has_value());
    EXPECT_EQ(check.serial, c.serial);
    const compiler::Update_Path path = compiler::Choose_Update_Path(state);
    EXPECT_EQ(path.Form_Type, c.serial ? compiler::Boot_Form_Serial : compiler::Boot_Form_Ethernet);
}

// GoogleTest takes only letters, digits and underscores in these names, and no name twice, so a
// new row needs a name that fits.
INSTANTIATE_TEST_SUITE_P(Update_Path, Serial_Update, ::testing::ValuesIn(pargen_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refused_Case {
    const char* name;
    const char* text; // of Hardware_Type, on the file's second line
    // The whole message, compared for equality; it quotes the text with its blanks, as in
    // number_and_word.
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const Refused_Case& c) {
    return out << c.name;
}

// clang-format off
const Refused_Case refused_cases[] = {
    {"empty",           "",           "\"\" is not a number; the field Select Device takes 0 to 2"},
    {"word",            "two",        "\"two\" is not a number; the field Select Device takes 0 to 2"},
    {"number_and_word", " 2 x ",      "\" 2 x \" is not a number; the field Select Device takes 0 to 2"},
    // No model of the device list: the compile refuses it too, so no updater is chosen.
    {"model_7",         "7",          "\"7\" is outside 0 to 2, the range of the field Select Device"},
    {"negative",        "-1",         "\"-1\" is outside 0 to 2, the range of the field Select Device"},
    {"past_32_bits",    "4294967298", "\"4294967298\" is outside 0 to 2, the range of the field Select Device"},
};
// clang-format on

class Hardware_Refused : public ::testing::TestWithParam<Refused_Case> {};

// A Hardware_Type that is no model of the list chooses no path: the update stops with the
// place, in the words the compile gives.
TEST_P(Hardware_Refused, StopsTheUpdateNamingItsPlace) {
    const Refused_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(
        test_support::write_file(state.File_ParGen, QByteArray("<Par_Gen>\n  <Hardware_Type>") +
                                                        c.text + "</Hardware_Type>\n</Par_Gen>\n"));
    const compiler::Update_Path path = compiler::Choose_Update_Path(state);
    ASSERT_TRUE(path.error.has_value());
    EXPECT_EQ(path.error->file, state.File_ParGen);
    EXPECT_EQ(path.error->element.english(), QStringLiteral("Hardware_Type"));
    EXPECT_EQ(path.error->line, 2);
    // Columns count from 1: two blanks, then the angle bracket in column 3, so 4 is the first
    // letter of the element's name.
    EXPECT_EQ(path.error->column, 4);
    // past_32_bits is 2^32 + 2. Cut to 32 bits it would be 2, a model of the list, so the range
    // must be checked before the number is narrowed.
    EXPECT_EQ(path.error->message.english(), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Update_Path, Hardware_Refused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Hardware_Type is complete and says 1, but the root is never closed. A reader that stopped at the
// element would choose the serial form; the whole file has to parse first.
TEST(Update_Path, ParGenThatIsNotXmlStopsTheUpdate) {
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(
        test_support::write_file(state.File_ParGen, "<ParGen><Hardware_Type>1</Hardware_Type>"));
    const compiler::Update_Path path = compiler::Choose_Update_Path(state);
    ASSERT_TRUE(path.error.has_value());
    EXPECT_TRUE(path.error->english_text().contains("ParGen.xml"));
}

TEST(Update_Path, OnlyThePROFIBUSModelReadsParGen) {
    QTemporaryDir dir;
    const QString pargen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(test_support::write_file(pargen, "not xml: a type that read it would fail"));
    // Indexed by type - 1. The -1 only holds the place of type 3, which the loop skips, so it is
    // never compared.
    const int expected[] = {
        compiler::Boot_Form_Serial,   compiler::Boot_Form_Ethernet, -1,
        compiler::Boot_Form_Ethernet, compiler::Boot_Form_Ethernet, compiler::Boot_Form_Ethernet};
    for (int type = 1; type <= 6; ++type) {
        // Type 3 does read ParGen.xml, as the tests above show, and would stop on this text.
        if (type == 3)
            continue;
        Program_State state(type);
        state.File_ParGen = pargen;
        const compiler::Update_Path path = compiler::Choose_Update_Path(state);
        EXPECT_FALSE(path.error.has_value()) << type;
        EXPECT_EQ(path.Form_Type, expected[type - 1]) << type;
    }
}

} // namespace
