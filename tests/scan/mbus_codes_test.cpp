#include "scan/mbus_codes.h"
#include "support/hex.h"

#include <gtest/gtest.h>

using namespace scan;

TEST(MbusCodes, ManufacturerLetters) {
    EXPECT_EQ(Trova_Man(0x0443), "ABC");
    EXPECT_EQ(Trova_Man(0x1593), "ELS");
    EXPECT_EQ(Trova_Man(0x2C2D), "KAM");
    EXPECT_EQ(Trova_Man(0x4024), "PAD");
    EXPECT_EQ(Trova_Man(0), "???");
    EXPECT_EQ(Trova_Man(0x8000 | 0x0443), "?BC"); // the first letter past Z
    EXPECT_EQ(Trova_Char(65), "A");
    EXPECT_EQ(Trova_Char(91), "?");
}

TEST(MbusCodes, MediumTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "Other"},          {3, "Gas"},
                 {7, "Water"},          {8, "Heat Cost Allocator."},
                 {12, "Heat (inlet) "}, {15, "Unknown Medium"},
                 {16, "Other"},         {21, "Other"},
                 {22, "Cold Water"},    {25, "A/D Converter"},
                 {26, "Other"},         {255, "Other"}};
    for (const auto& c : cases)
        EXPECT_EQ(Trova_Medium(c.code), c.text) << c.code;
}

TEST(MbusCodes, PackedBcd) {
    const struct {
        const char* hex;
        std::int64_t value;
    } cases[] = {
        {"12", 12},
        {"78563412", 12345678},
        {"785634F2", -2345678}, // sign nibble in the last byte
        {"F1", -1},
        {"1A", 20}, // the low nibble 0xA counts ten
        {"", 0},
        {"999999999999999999", 999999999999999999},
        {"99999999999999999999", 999999999999999999}, // only 9 bytes are read
    };
    for (const auto& c : cases) {
        const auto bytes = scan_test::hex_bytes(c.hex);
        EXPECT_EQ(BCD_To_Int64(bytes), c.value) << c.hex;
    }
}

TEST(MbusCodes, PowersAndTwoDigits) {
    EXPECT_EQ(Power_10(0), 1);
    EXPECT_EQ(Power_10(3), 1000);
    EXPECT_EQ(Power_10(18), 1000000000000000000LL);
    EXPECT_EQ(Two_Digits(5), "05");
    EXPECT_EQ(Two_Digits(12), "12");
    EXPECT_EQ(Two_Digits(127), "127");
}
