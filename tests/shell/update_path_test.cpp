#include "shell/update_path.h"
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
    bool serial;
};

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
    {"hardware_past_32_bits",    "<ParGen><Hardware_Type>4294967298</Hardware_Type></ParGen>", true},
    {"element_missing",          "<ParGen><Other>1</Other></ParGen>",                  false},
    {"element_deeper_not_found", "<ParGen><Group><Hardware_Type>1</Hardware_Type></Group></ParGen>", false},
    {"element_other_case",       "<ParGen><hardware_type>1</hardware_type></ParGen>",  false},
    {"comment_before_root",      "<!--SW_VERSION = 3.007--><ParGen><Hardware_Type>1</Hardware_Type></ParGen>", true},
    {"file_missing",             nullptr,                                               false},
};
// clang-format on

class Serial_Update : public ::testing::TestWithParam<ParGen_Case> {};

TEST_P(Serial_Update, FollowsHardwareType) {
    const ParGen_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    if (c.file) {
        ASSERT_TRUE(test_support::write_file(state.File_ParGen, c.file));
    }
    const shell::Serial_Update_Check check = shell::Check_Update_Serial_118(state);
    EXPECT_FALSE(check.error.has_value());
    EXPECT_EQ(check.serial, c.serial);
    const shell::Update_Path path = shell::Choose_Update_Path(state);
    EXPECT_EQ(path.Form_Type, c.serial ? shell::Boot_Form_Serial : shell::Boot_Form_Ethernet);
}

INSTANTIATE_TEST_SUITE_P(Update_Path, Serial_Update, ::testing::ValuesIn(pargen_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct No_Number_Case {
    const char* name;
    const char* text; // of Hardware_Type, on the file's second line
};

std::ostream& operator<<(std::ostream& out, const No_Number_Case& c) {
    return out << c.name;
}

const No_Number_Case no_number_cases[] = {
    {"empty", ""},
    {"word", "two"},
    {"number_and_word", " 2 x "},
};

class Hardware_No_Number : public ::testing::TestWithParam<No_Number_Case> {};

// A Hardware_Type that holds no number chooses no path: the update stops with the place.
TEST_P(Hardware_No_Number, StopsTheUpdateNamingItsPlace) {
    const No_Number_Case& c = GetParam();
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(
        test_support::write_file(state.File_ParGen, QByteArray("<Par_Gen>\n  <Hardware_Type>") +
                                                        c.text + "</Hardware_Type>\n</Par_Gen>\n"));
    const shell::Update_Path path = shell::Choose_Update_Path(state);
    ASSERT_TRUE(path.error.has_value());
    EXPECT_EQ(path.error->file, state.File_ParGen);
    EXPECT_EQ(path.error->element.english(), QStringLiteral("Hardware_Type"));
    EXPECT_EQ(path.error->line, 2);
    EXPECT_EQ(path.error->column, 4);
    EXPECT_EQ(path.error->message.english(),
              QStringLiteral("\"%1\" is not a number; it must be the number "
                             "of a model")
                  .arg(QString::fromUtf8(c.text)));
}

INSTANTIATE_TEST_SUITE_P(Update_Path, Hardware_No_Number, ::testing::ValuesIn(no_number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Update_Path, ParGenThatIsNotXmlStopsTheUpdate) {
    QTemporaryDir dir;
    Program_State state(3);
    state.File_ParGen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(
        test_support::write_file(state.File_ParGen, "<ParGen><Hardware_Type>1</Hardware_Type>"));
    const shell::Update_Path path = shell::Choose_Update_Path(state);
    ASSERT_TRUE(path.error.has_value());
    EXPECT_TRUE(path.error->english_text().contains("ParGen.xml"));
}

TEST(Update_Path, OnlyThePROFIBUSModelReadsParGen) {
    QTemporaryDir dir;
    const QString pargen = dir.filePath("ParGen.xml");
    ASSERT_TRUE(test_support::write_file(pargen, "not xml: a type that read it would fail"));
    const int expected[] = {
        shell::Boot_Form_Serial,   shell::Boot_Form_Ethernet, -1,
        shell::Boot_Form_Ethernet, shell::Boot_Form_Ethernet, shell::Boot_Form_Ethernet};
    for (int type = 1; type <= 6; ++type) {
        if (type == 3)
            continue;
        Program_State state(type);
        state.File_ParGen = pargen;
        const shell::Update_Path path = shell::Choose_Update_Path(state);
        EXPECT_FALSE(path.error.has_value()) << type;
        EXPECT_EQ(path.Form_Type, expected[type - 1]) << type;
    }
}

} // namespace
