#include "updater/frames.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using namespace updater;

TEST(Command_Frame, FieldsAreUpperCaseHexPaddedToTheirWidth) {
    struct Case {
        Mem_Area area;
        quint32 address;
        quint8 command;
        quint16 length;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {Mem_Area::External, 0x000000, 0x04, 0x0000, "01000000040000\r"}, // erase
        {Mem_Area::Program,  0x000000, 0x41, 0x0000, "00000000410000\r"}, // reset
        {Mem_Area::External, 0x000000, 0x03, 0x0039, "01000000030039\r"}, // test read
        {Mem_Area::Program,  0x03F000, 0x03, 0x0080, "0003F000030080\r"}, // protection word
        {Mem_Area::Program,  0x023F80, 0x03, 0x0080, "00023F80030080\r"}, // last firmware block
        {Mem_Area::External, 0x01FF80, 0x03, 0x0080, "0101FF80030080\r"},
        {Mem_Area::Program,  0xFFFFFF, 0xAB, 0xFFFF, "00FFFFFFABFFFF\r"}, // widest fields
    };
    // clang-format on
    for (const Case& c : cases) {
        const QByteArray frame = command_frame(c.area, c.address, c.command, c.length);
        EXPECT_EQ(frame, QByteArray(c.expected));
        EXPECT_EQ(frame.size(), 15);
    }
}

TEST(Command_Frame, RefusesAnAddressWiderThanSixDigits) {
    EXPECT_THROW(command_frame(Mem_Area::Program, 0x1000000, 0x03, 0x80), std::invalid_argument);
}

TEST(Write_Frame, BlockOfZerosAtTheFirmwareStartIs273CharactersWithCheck00) {
    const std::vector<quint8> zeros(128, 0);
    const QByteArray frame = write_frame(Mem_Area::Program, 0x4000, 0x02, zeros);
    const QByteArray expected = "00004000020080" + QByteArray(256, '0') + "00\r";
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.size(), 273);
}

TEST(Write_Frame, DataAsHexThenTheirXor) {
    // 0x12 ^ 0xAB = 0xB9, 0xB9 ^ 0xF0 = 0x49.
    const std::vector<quint8> data{0x12, 0xAB, 0xF0};
    EXPECT_EQ(write_frame(Mem_Area::External, 0x10000, 0x02, data),
              QByteArray("0101000002000312ABF049\r"));
    // 0x01 ^ 0x80 = 0x81; the last nibble values A to F come out upper case.
    const std::vector<quint8> high{0x01, 0x80, 0xFE, 0xFE};
    EXPECT_EQ(write_frame(Mem_Area::Program, 0x24080, 0x02, high),
              QByteArray("000240800200040180FEFE81\r"));
}

TEST(Write_Frame, RefusesMoreThanOneBlock) {
    const std::vector<quint8> too_much(129, 0);
    EXPECT_THROW(write_frame(Mem_Area::Program, 0x4000, 0x02, too_much), std::invalid_argument);
}

TEST(Boot_Jump_Text, IsTheTenCharactersAndCr) {
    EXPECT_EQ(boot_jump_text(), QByteArray("GO_TO_BOOT\r"));
}

struct Ack_Case {
    const char* name;
    const char* reply;
    bool acknowledges;
};

// clang-format off
const Ack_Case ack_cases[] = {
    {"three_characters_then_ok",      "02 O.K.\r",    true},
    {"exactly_seven_characters",      "xyzO.K.",      true},
    {"line_ends_before",              "\r\n>O.K.\r\n", true},
    {"begins_with_ok",                "O.K.\r",       false},
    {"begins_with_ok_and_is_long",    "O.K.O.K.O.K.", false},
    {"cut_short",                     "02 O.K",       false},
    {"lower_case",                    "02 o.k.\r",    false},
    {"refusal",                       "02 ERR.\r",    false},
    {"ok_one_place_late",             "02  O.K.\r",   false},
    {"empty",                         "",             false},
};
// clang-format on

class Acknowledgement : public ::testing::TestWithParam<Ack_Case> {};

TEST_P(Acknowledgement, IsOkInTheFourthToSeventhCharacters) {
    EXPECT_EQ(is_acknowledgement(QByteArray(GetParam().reply)), GetParam().acknowledges);
}

INSTANTIATE_TEST_SUITE_P(Table, Acknowledgement, ::testing::ValuesIn(ack_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// 128 bytes 0x01..0x80: their XOR is 0x80 (0x00..0x7F cancel out).
QByteArray counting_data() {
    QByteArray d;
    for (int i = 1; i <= 128; ++i)
        d.append(static_cast<char>(i));
    return d;
}

struct Reply_Case {
    const char* name;
    QByteArray reply;
    bool good;
    int length;
};

std::vector<Reply_Case> reply_cases() {
    const QByteArray hex = counting_data().toHex().toUpper();
    QByteArray interleaved = hex;
    interleaved.insert(128, "\r\n ");
    const QByteArray one_short = hex.left(254); // without 0x80: XOR of 0x01..0x7F is 0
    const QByteArray longer = hex + "0102";     // bytes past the 128th are not kept
    // 127 zeros and 0xAB: the check is AB.
    const QByteArray ends_ab = QByteArray(254, '0') + "AB";
    return {
        {"good", hex + "80", true, 128},
        {"check_differs", hex + "81", false, 128},
        {"other_characters_skipped", interleaved + "80", true, 128},
        {"more_than_a_block", longer + "80", true, 128},
        {"one_byte_short_with_matching_check", one_short + "00", false, 127},
        {"upper_case_with_letters", ends_ab + "AB", true, 128},
        {"check_in_lower_case", ends_ab + "ab", false, 128},
        {"all_in_lower_case", ends_ab.toLower() + "ab", false, 127},
        {"check_not_hex", hex + "8G", false, 128},
        {"empty", "", false, 0},
        {"one_character", "8", false, 0},
    };
}

class Data_Reply_Decode : public ::testing::TestWithParam<Reply_Case> {};

TEST_P(Data_Reply_Decode, NeedsAMatchingCheckAndAWholeBlock) {
    const Reply_Case& c = GetParam();
    const Data_Reply r = decode_data_reply(c.reply);
    EXPECT_EQ(r.good, c.good);
    EXPECT_EQ(r.length, c.length);
}

TEST(Data_Reply_Bytes, HighNibbleFirstInOrder) {
    const QByteArray data = counting_data();
    const Data_Reply r = decode_data_reply(data.toHex().toUpper() + "80");
    ASSERT_TRUE(r.good);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.data.data()), r.length), data);
}

INSTANTIATE_TEST_SUITE_P(Table, Data_Reply_Decode, ::testing::ValuesIn(reply_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
