// Block plans, the command line, read-back names, status lines, progress and the
// protection check.
#include "updater/block_plan.h"
#include "updater/build_kind.h"
#include "updater/command_line.h"
#include "updater/readback_name.h"
#include "updater/status_lines.h"

#include <gtest/gtest.h>

namespace {

using namespace updater;

// One image size with the block count expected in the firmware range and in the project range. In
// either count 0 means that the plan must be refused, so 16385 with 129 and 0 fits the first range
// but not the second.
struct Plan_Case {
    const char* name;
    qint64 size;
    int firmware_blocks; // 0: refused
    int project_blocks;
};

// clang-format off
const Plan_Case plan_cases[] = {
    {"size_0",      0,      0,    0},
    {"size_1",      1,      1,    1},
    {"size_127",    127,    1,    1},
    {"size_128",    128,    1,    1},
    {"size_129",    129,    2,    2},
    {"size_200",    200,    2,    2},
    {"size_16384",  16384,  128,  128},
    {"size_16385",  16385,  129,  0},
    {"size_131072", 131072, 1024, 0},
    {"size_131073", 131073, 0,    0},
};
// clang-format on

class Write_Plan : public ::testing::TestWithParam<Plan_Case> {};

// Blocks hold 128 bytes and the count is rounded up, while the plan's last address stays at the
// image's own last byte. A size of 200 in the range at 0x4000 gives 2 blocks and last 0x40C7,
// although the blocks reach 0x40FF.
TEST_P(Write_Plan, WholeBlocksInsideTheRangeOrRefused) {
    const Plan_Case& c = GetParam();
    // Both ends of a range are inclusive: 0x4000 to 0x23FFF is 131072 bytes or 1024 blocks, and
    // 0x24000 to 0x27FFF is 16384 bytes or 128 blocks.
    const struct {
        Mem_Range range;
        int blocks;
    } targets[] = {{{0x4000, 0x23FFF}, c.firmware_blocks}, {{0x24000, 0x27FFF}, c.project_blocks}};
    for (const auto& t : targets) {
        const auto plan = plan_write(t.range, c.size);
        if (t.blocks == 0) {
            EXPECT_FALSE(plan) << "range at 0x" << std::hex << t.range.first;
            continue;
        }
        // The checks below dereference the plan, so an empty one has to end the test here.
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->blocks, t.blocks);
        EXPECT_EQ(plan->first, t.range.first);
        EXPECT_EQ(plan->last, t.range.first + c.size - 1);
        // The padded end of the last block must stay inside the range too. A full image just meets
        // the limit: 0x4000 + 128 * 1024 - 1 is 0x23FFF.
        EXPECT_LE(plan->first + 128u * plan->blocks - 1, t.range.last);
    }
}

// The case names become part of the test names, so googletest needs them unique within a table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Write_Plan, ::testing::ValuesIn(plan_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// For a read, size 0 asks for the whole range, whereas plan_write refuses it. The second range has
// 0x10000 bytes, which makes 512 blocks of 128.
TEST(Read_Plan, SizeZeroReadsTheWholeRange) {
    const auto firmware = plan_read({0x4000, 0x23FFF}, 0);
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->blocks, 1024);
    EXPECT_EQ(firmware->last, 0x23FFFu);
    const auto var = plan_read({0x10000, 0x1FFFF}, 0);
    ASSERT_TRUE(var);
    EXPECT_EQ(var->blocks, 512);
}

// 200 bytes need 2 blocks, yet last is the 200th byte, 0x240C7. A read of exactly 16384 bytes
// fills the range and one byte more is refused. A negative size is refused as well and is not
// taken for the whole range as 0 is.
TEST(Read_Plan, CoversWholeBlocksAndNeverPassesTheRange) {
    const auto plan = plan_read({0x24000, 0x27FFF}, 200);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->blocks, 2);
    EXPECT_EQ(plan->last, 0x24000u + 199);
    EXPECT_TRUE(plan_read({0x24000, 0x27FFF}, 16384));
    EXPECT_FALSE(plan_read({0x24000, 0x27FFF}, 16385));
    EXPECT_FALSE(plan_read({0x24000, 0x27FFF}, -1));
}

// size() counts both end addresses: 0x23FFF - 0x4000 + 1 is 131072. The two ranges of an area
// adjoin without overlap, program memory at 0x24000 and external memory at 0x10000.
TEST(Memory_Map, RangesOfBothAreas) {
    EXPECT_EQ(range_of(Mem_Area::Program, 0).first, 0x4000u);
    EXPECT_EQ(range_of(Mem_Area::Program, 0).size(), 131072u);
    EXPECT_EQ(range_of(Mem_Area::Program, 1).first, 0x24000u);
    EXPECT_EQ(range_of(Mem_Area::Program, 1).size(), 16384u);
    EXPECT_EQ(range_of(Mem_Area::External, 0).last, 0xFFFFu);
    EXPECT_EQ(range_of(Mem_Area::External, 1).first, 0x10000u);
    EXPECT_EQ(range_of(Mem_Area::External, 1).last, 0x1FFFFu);
}

// An argument list, without the program's name, and what parsing must make of it. The four flags
// stand in the order of their words: firmware write and read, then project write and read.
struct Args_Case {
    const char* name;
    QStringList args;
    Start_Mode mode;
    bool fw, fr, pw, pr;
    const char* firmware;
    const char* project;
};

// Has to stay above args_cases: objects in one source file are initialised in order of definition,
// and the table copies this string.
const QString port = QStringLiteral("/dev/ttyUSB0");

// clang-format off
const Args_Case args_cases[] = {
    {"no_argument", {}, Start_Mode::Service_Panel, false, false, false, false, "", ""},
    {"everything", {port, "FW", "FR", "PW", "PR", "/m/sim58118.sim", "/p/bin/"},
     Start_Mode::Automatic, true, true, true, true, "/m/sim58118.sim", "/p/bin/"},
    {"lower_case_words", {port, "fw", "no", "pw", "no", "f", "p/"},
     Start_Mode::Automatic, true, false, true, false, "f", "p/"},
    {"mixed_case_read_back", {port, "Fw", "fR", "pW", "Pr", "f", "p/"},
     Start_Mode::Automatic, true, true, true, true, "f", "p/"},
    {"read_without_write_ignored", {port, "NO", "FR", "PW", "NO", "f", "p/"},
     Start_Mode::Automatic, false, false, true, false, "f", "p/"},
    {"project_read_without_write", {port, "FW", "FR", "NO", "PR", "f", "p/"},
     Start_Mode::Automatic, true, true, false, false, "f", "p/"},
    {"only_the_port", {port}, Start_Mode::Nothing_To_Do, false, false, false, false, "", ""},
    {"all_no", {port, "NO", "NO", "NO", "NO", "f", "p/"},
     Start_Mode::Nothing_To_Do, false, false, false, false, "f", "p/"},
    {"one_empty_argument", {""}, Start_Mode::Nothing_To_Do, false, false, false, false, "", ""},
    {"word_must_stand_alone", {port, "FW ", "FRX", "PWPW", "PR", "f", "p/"},
     Start_Mode::Nothing_To_Do, false, false, false, false, "f", "p/"},
    {"missing_paths_read_empty", {port, "FW", "FR"},
     Start_Mode::Automatic, true, true, false, false, "", ""},
    // A path with blanks and quotes stays one argument and shifts nothing.
    {"path_with_quote_and_blank", {port, "FW", "NO", "PW", "NO", "/m/a \"b\" PW/f.sim", "/p \"q/bin/"},
     Start_Mode::Automatic, true, false, true, false, "/m/a \"b\" PW/f.sim", "/p \"q/bin/"},
    {"further_arguments_ignored", {port, "NO", "NO", "PW", "PR", "f", "p/", "FW"},
     Start_Mode::Automatic, false, false, true, true, "f", "p/"},
};
// clang-format on

class Command_Line_Parse : public ::testing::TestWithParam<Args_Case> {};

// A word counts only in its own position, in any letter case and as a whole: "FW " and "PWPW" set
// nothing. A read flag also needs its write flag, so NO, FR leaves both firmware flags false. With
// no arguments the mode is Service_Panel; with arguments but no write flag it is Nothing_To_Do.
TEST_P(Command_Line_Parse, ReadsTheArgumentsByPosition) {
    const Args_Case& c = GetParam();
    const Command_Line cl = parse_command_line(c.args);
    EXPECT_EQ(cl.mode, c.mode);
    EXPECT_EQ(cl.Do_FW_Write, c.fw);
    EXPECT_EQ(cl.Do_FW_Read, c.fr);
    EXPECT_EQ(cl.Do_PJ_Write, c.pw);
    EXPECT_EQ(cl.Do_PJ_Read, c.pr);
    EXPECT_EQ(cl.Firmware_File, QString::fromUtf8(c.firmware));
    EXPECT_EQ(cl.Project_Path, QString::fromUtf8(c.project));
    // value(0) returns a default string for the row without arguments, where at(0) would be out of
    // range.
    EXPECT_EQ(cl.Com_Port, c.args.value(0));
}

INSTANTIATE_TEST_SUITE_P(Table, Command_Line_Parse, ::testing::ValuesIn(args_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The separator is added only where the folder lacks one. An empty folder must give the bare file
// name, since a leading slash would point at the root directory.
TEST(Project_Image_Path, BankFileInsideTheFolder) {
    EXPECT_EQ(project_image_path("/p/bin/"), "/p/bin/bank.bin");
    EXPECT_EQ(project_image_path("/p/bin"), "/p/bin/bank.bin");
    EXPECT_EQ(project_image_path(""), "bank.bin");
}

// Year, month, day, hour, minute, second and millisecond are joined unpadded, so the length
// varies: t1 gives 2024 3 5 7 8 9 12 with 11 digits, t2 gives 17 and t3 gives 10. Read_Back_Room
// matches names of this form, so a new prefix or suffix has to be changed there too.
TEST(Readback_Name, PrefixThenClockPartsWithoutLeadingZeros) {
    const QDateTime t1(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    EXPECT_EQ(readback_file_name("/tmp/x", "USB", t1), "/tmp/x/USB20243578912.b79");
    const QDateTime t2(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(readback_file_name("/tmp/x/", "ParGen_", t2), "/tmp/x/ParGen_20231231235959999.b79");
    const QDateTime t3(QDate(2025, 1, 1), QTime(0, 0, 0, 0));
    EXPECT_EQ(readback_file_name("/t", "USB", t3), "/t/USB2025110000.b79");
}

// The text can depend on the line as well as the status: No_File names the firmware or the
// project. Port_Open and Read_Back_Room also compare texts from look_of, so a changed wording may
// have to be changed there.
TEST(Status_Lines, TextsAndColours) {
    struct Case {
        Line line;
        Line_Status status;
        const char* text;
        Status_Colour colour;
    };
    // clang-format off
    const Case cases[] = {
        {Line::Init,     Line_Status::Waiting,        "Waiting...",              Status_Colour::Black},
        {Line::Init,     Line_Status::Ok,             "OK",                      Status_Colour::Lime},
        {Line::Init,     Line_Status::No_Port,        "Device Not Found",        Status_Colour::Red},
        {Line::Init,     Line_Status::Port_Not_Opened, "Port Not Opened",        Status_Colour::Red},
        {Line::Init,     Line_Status::Protection,     "PROTECTION",              Status_Colour::Red},
        {Line::Firmware, Line_Status::Not_Used,       "Not Used",                Status_Colour::Grey},
        {Line::Firmware, Line_Status::Writing,        "Write in Progress...",    Status_Colour::Green},
        {Line::Firmware, Line_Status::Reading,        "Read in Progress...",     Status_Colour::Blue},
        {Line::Firmware, Line_Status::Error,          "Error",                   Status_Colour::Red},
        {Line::Firmware, Line_Status::Compare_Failed, "Error After Read",        Status_Colour::Red},
        {Line::Firmware, Line_Status::No_File,        "File Firmware not found", Status_Colour::Red},
        {Line::Project,  Line_Status::No_File,        "File Project not found",  Status_Colour::Red},
        {Line::Project,  Line_Status::Ok,             "OK",                      Status_Colour::Lime},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Status_Look look = look_of(c.line, c.status);
        EXPECT_STREQ(look.text, c.text);
        // The rows have no names of their own, so the text is printed to show which one failed.
        EXPECT_EQ(look.colour, c.colour) << c.text;
    }
}

// The arguments are the current, first and last address; the result is 100 * (current - first) /
// (last - first), rounded down and clamped.
TEST(Progress_Percent, WholePartClampedTo0To100) {
    EXPECT_EQ(progress_percent(0x4000, 0x4000, 0x23FFF), 0);
    // First and last are equal here, which leaves nothing to divide by; the answer must be 0.
    EXPECT_EQ(progress_percent(0x5000, 0x4000, 0x4000), 0);
    EXPECT_EQ(progress_percent(0x4000 + 0x10000, 0x4000, 0x24000), 50);
    EXPECT_EQ(progress_percent(0x4080, 0x4000, 0x40C7), 64);  // 128 / 199
    EXPECT_EQ(progress_percent(0x4100, 0x4000, 0x40C7), 100); // passed the end
    // A hundred times this distance does not fit in 32 bits, and the result must still be 100.
    EXPECT_EQ(progress_percent(0xFFFFFFFF, 0, 1), 100);
    // An address before the first must give 0; an unsigned difference would wrap to a huge value
    // and show 100.
    EXPECT_EQ(progress_percent(0x3000, 0x4000, 0x23FFF), 0);
}

// The arguments are the build, whether the word was read, and the word. It passes if the read
// succeeded and the word is 0 or that build's own marker.
TEST(Protection_Check, WordZeroOrTheBuildsMarkerOnceRead) {
    const quint32 serial = traits_of(Build_Kind::Serial).protection_marker;
    const quint32 usb = traits_of(Build_Kind::Usb).protection_marker;
    // With equal markers the loop would expect the same word both to pass and to fail, so the test
    // stops here.
    ASSERT_NE(serial, usb);
    for (const Build_Kind b : {Build_Kind::Serial, Build_Kind::Usb}) {
        const quint32 own = b == Build_Kind::Serial ? serial : usb;
        const quint32 other = b == Build_Kind::Serial ? usb : serial;
        EXPECT_TRUE(protection_passes(b, true, 0));
        // The word is passed as signed while the marker is unsigned; the cast keeps the bit
        // pattern, which is what has to match.
        EXPECT_TRUE(protection_passes(b, true, qint32(own)));
        EXPECT_FALSE(protection_passes(b, true, qint32(other)));
        EXPECT_FALSE(protection_passes(b, true, -1));
        EXPECT_FALSE(protection_passes(b, true, 0x12345678));
        EXPECT_FALSE(protection_passes(b, false, 0)); // a failed read is never a pass
        EXPECT_FALSE(protection_passes(b, false, qint32(own)));
    }
}

// These are literal copies of the strings in the traits, so a new caption or version number has to
// be entered here as well.
TEST(Build_Traits, CaptionsAndVersionsOfTheTwoPrograms) {
    EXPECT_STREQ(traits_of(Build_Kind::Usb).caption, "SW58118-B2 USB Update");
    EXPECT_STREQ(traits_of(Build_Kind::Usb).version, "Ver. 1.000");
    EXPECT_STREQ(traits_of(Build_Kind::Serial).caption, "SW58118 Serial Update");
    EXPECT_STREQ(traits_of(Build_Kind::Serial).version, "Ver. 1.100");
}

} // namespace
