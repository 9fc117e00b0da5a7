#include "decode_test_support.h"
#include "scan/record_decoder.h"
#include "support/hex.h"

#include <gtest/gtest.h>

using namespace scan;
using scan_test::hex_bytes;

namespace {

// One line per record: DIF, function, storage, tariff, subunit, data field, bytes,
// value text; fillers show as "filler".
QString summary(const std::vector<TVariable_MBus>& records) {
    QStringList lines;
    for (const auto& r : records) {
        if (!r.Real_Wireless_Var) {
            lines << "filler";
            continue;
        }
        lines << QStringLiteral("%1 f%2 s%3 t%4 u%5 d%6 n%7 =%8")
                     .arg(r.DIF)
                     .arg(r.function_fild)
                     .arg(r.storage_number)
                     .arg(r.tarif)
                     .arg(r.device)
                     .arg(r.dimension)
                     .arg(r.nbyte)
                     .arg(r.ValueStr);
    }
    return lines.join("; ");
}

struct Block_Case {
    const char* name;
    const char* block;
    TMBusType type;
    bool result;
    const char* records;
};

constexpr auto Wired = TMBusType::mtWired;
constexpr auto Wireless = TMBusType::mtWireless;

// clang-format off
const Block_Case Block_Cases[] = {
    {"one_integer",        "04 13 39300000", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"tariff_dife",        "84 10 13 39300000", Wired, true, "$84 f0 s0 t1 u0 d4 n4 =12.345"},
    {"storage_dife",       "C4 01 13 39300000", Wired, true, "$C4 f0 s3 t0 u0 d4 n4 =12.345"},
    {"two_difes",          "84 D1 62 13 39300000", Wired, true, "$84 f0 s66 t9 u3 d4 n4 =12.345"},
    {"function_fields",    "14 13 01000000 24 13 02000000 34 13 03000000", Wired, true,
                           "$14 f1 s0 t0 u0 d4 n4 =0.001; $24 f2 s0 t0 u0 d4 n4 =0.002; $34 f3 s0 t0 u0 d4 n4 =0.003"},
    {"bcd",                "0C 13 78563412", Wired, true, "$0C f0 s0 t0 u0 d12 n4 =12345.678"},
    {"bcd_negative",       "0C 13 785634F2", Wired, true, "$0C f0 s0 t0 u0 d12 n4 =-2345.678"},
    {"fillers_wired",      "2F 2F 04 13 39300000 2F", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"fillers_wireless",   "2F 2F 04 13 39300000 2F", Wireless, true, "filler; filler; $04 f0 s0 t0 u0 d4 n4 =12.345; filler"},
    {"more_follows",       "04 13 39300000 1F 0102", Wired, false, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"manufacturer_data",  "04 13 39300000 0F 0102", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"empty_block",        "", Wired, true, ""},
    {"first_crosses_end",  "04 13 393000", Wired, true, ""},
    {"second_crosses_end", "04 13 39300000 04 13 39", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"dife_crosses_end",   "04 13 39300000 84", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"lvar_crosses_end",   "0D 13 05 4142", Wired, true, ""},
    {"readout_selection",  "08 13 04 13 39300000", Wired, true, ""},
    {"any_vif",            "04 7E 01020304 04 13 39300000", Wired, true, ""},
    {"special_3f_ends",    "3F 13 04 13 39300000", Wired, true, ""},
    {"special_8f_skipped", "8F 00 13 04 13 39300000", Wired, true, "$04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"reserved_lvar",      "0D 13 FB 04 13 39300000", Wired, true,
                           "$0D f0 s0 t0 u0 d13 n0 =0; $04 f0 s0 t0 u0 d4 n4 =12.345"},
    {"ten_difes",          "84 80 80 80 80 80 80 80 80 80 00 13 01000000", Wired, true, "$84 f0 s0 t0 u0 d4 n4 =0.001"},
    {"eleven_difes",       "84 80 80 80 80 80 80 80 80 80 80 00 13 01000000", Wired, true, ""},
    {"ten_vifes",          "04 93 A2 A2 A2 A2 A2 A2 A2 A2 A2 22 01000000", Wired, true,
                           "$04 f0 s0 t0 u0 d4 n4 =0.001"},
    {"eleven_vifes",       "04 93 A2 A2 A2 A2 A2 A2 A2 A2 A2 A2 22 01000000", Wired, true, ""},
    {"vif_fc_with_vifes",  "01 FC 01 41 A2 22 05", Wired, true, "$01 f0 s0 t0 u0 d1 n1 =\x05"},
};
// clang-format on

class Block_Table : public ::testing::TestWithParam<Block_Case> {};

} // namespace

TEST_P(Block_Table, ParsesTheBlock) {
    const Block_Case& c = GetParam();
    std::vector<TVariable_MBus> records;
    const auto block = hex_bytes(c.block);
    EXPECT_EQ(Decode_Data_Records(records, block, c.type, scan_test::fixed_environment()),
              c.result);
    EXPECT_EQ(summary(records), QString::fromUtf8(c.records));
}

INSTANTIATE_TEST_SUITE_P(Scan, Block_Table, ::testing::ValuesIn(Block_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordDecoder, FillsEveryFieldOfAnIntegerRecord) {
    std::vector<TVariable_MBus> records;
    Decode_Data_Records(records, hex_bytes("04 13 39 30 00 00"), TMBusType::mtWired,
                        scan_test::fixed_environment());
    ASSERT_EQ(records.size(), 1u);
    const TVariable_MBus& r = records[0];
    EXPECT_EQ(r.dimension, 4);
    EXPECT_EQ(r.nbyte, 4);
    EXPECT_EQ(r.descdim, "32 Bit Integer");
    EXPECT_EQ(r.DataFieldStr, "32 Bit Integer");
    EXPECT_EQ(r.dato_A, 12345);
    EXPECT_EQ(r.dato_B, 0);
    EXPECT_EQ(r.totdati, "39300000");
    EXPECT_EQ(r.DIF, "$04");
    EXPECT_EQ(r.DIFE, "");
    EXPECT_EQ(r.VIFE, "");
    EXPECT_EQ(r.casovif, 0);
    EXPECT_EQ(r.vifvalue, 0x13);
    EXPECT_EQ(r.VIF, 0x13);
    EXPECT_EQ(r.PrinVIFE, 0);
    EXPECT_EQ(r.Desc_Type_Data, "Volume m3");
    EXPECT_EQ(r.type_data, 2);
    EXPECT_EQ(r.FunctionFieldStr, "Istantaneous value");
    EXPECT_FALSE(r.Is_BCD);
    EXPECT_FALSE(r.errata);
    EXPECT_TRUE(r.Real_Wireless_Var);
    EXPECT_TRUE(r.Enable);
    // Stamped with the injected clock in the locale's formats.
    EXPECT_EQ(r.datagiorno, QLocale::c().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    EXPECT_EQ(r.tempo, "14:07:09");
}

TEST(RecordDecoder, ExtensionAndManufacturerVifs) {
    std::vector<TVariable_MBus> records;
    Decode_Data_Records(records,
                        hex_bytes("01 FD 97 3B 04   02 FB 1A 10 00   01 FF 05 07   "
                                  "84 D1 62 13 01000000   07 03 0100000002000000"),
                        TMBusType::mtWired, scan_test::fixed_environment());
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].casovif, 1);
    EXPECT_EQ(records[0].vifvalue, 0x97);
    EXPECT_EQ(records[0].PrinVIFE, 0x97);
    EXPECT_EQ(records[0].VIFE, "$97 $3B ");
    EXPECT_EQ(records[1].casovif, 2);
    EXPECT_EQ(records[1].vifvalue, 0x1A);
    EXPECT_EQ(records[1].Desc_Type_Data, "Relative Humidity %");
    EXPECT_EQ(records[1].ValueStr, "1.6");
    EXPECT_EQ(records[2].casovif, 100);
    EXPECT_EQ(records[2].vifvalue, -1);
    EXPECT_EQ(records[2].type_data, 65535);
    EXPECT_EQ(records[3].DIFE, "$D1 $62 ");
    EXPECT_EQ(records[3].numdife, 2);
    EXPECT_EQ(records[4].dato_A, 1);
    EXPECT_EQ(records[4].dato_B, 2);
    EXPECT_EQ(records[4].totdati, "0100000002000000");
}

TEST(RecordDecoder, VariableLengthTexts) {
    std::vector<TVariable_MBus> records;
    Decode_Data_Records(records,
                        hex_bytes("0D 13 C3 563412   0D FD 11 04 41424344   0D 13 FB   "
                                  "0D 13 E2 0102   0D 13 F4 00000000   0D 13 D1 05"),
                        TMBusType::mtWired, scan_test::fixed_environment());
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].DataFieldStr, "Variable Length - Positive BCD Number with 6 digits");
    EXPECT_EQ(records[0].descdim, "Variable length: Positive BCD number with 3 *2 digits");
    EXPECT_EQ(records[0].nbyte, 3);
    EXPECT_EQ(records[0].ValueStr, "123.456");
    EXPECT_EQ(records[1].DataFieldStr, "Variable Length - ASCII String with 4characters");
    EXPECT_EQ(records[1].descdim, "Variable length: ASCII string with 4 characters");
    EXPECT_EQ(records[1].totdati, "41424344");
    EXPECT_EQ(records[2].DataFieldStr, "Variable Length - Reserved");
    EXPECT_EQ(records[2].descdim, "Variable length: Reserved");
    EXPECT_TRUE(records[2].errata);
    EXPECT_EQ(records[2].sterror, "Non analizabile");
    EXPECT_EQ(records[3].DataFieldStr, "Variable Length - Binary Number with 2 Bytes");
    EXPECT_EQ(records[3].descdim, "Variable length: Binary number with 2 bytes");
    EXPECT_EQ(records[4].DataFieldStr, "Variable Length - Floating Point Number with 4 Bytes");
    EXPECT_EQ(records[4].descdim, "Variable length: Floating Point number with 4 bytes");
    EXPECT_EQ(records[5].DataFieldStr, "Variable Length - Negative BCD Number with 2 digits");
    EXPECT_EQ(records[5].descdim, "Variable length: Negative BCD number with 1 *2 digits");
    EXPECT_EQ(records[5].ValueStr, "-0.005");
}

TEST(RecordDecoder, PlainTextUnitIsReadBackwards) {
    std::vector<TVariable_MBus> records;
    Decode_Data_Records(records, hex_bytes("0D 7C 03 68 57 6B 03 313233"), TMBusType::mtWired,
                        scan_test::fixed_environment());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].VIF_ASCII, "kWh");
    EXPECT_EQ(records[0].casovif, 101);
    EXPECT_EQ(records[0].type_data, 21);
    EXPECT_EQ(records[0].Desc_Type_Data, "Vif in following String");
    EXPECT_EQ(records[0].ValueStr, "123");

    // A unit text longer than the record buffer holds stops the block.
    records.clear();
    auto too_long = hex_bytes("01 7C C1");
    too_long.insert(too_long.end(), 0xC1 + 1, 0x41);
    Decode_Data_Records(records, too_long, TMBusType::mtWired, scan_test::fixed_environment());
    EXPECT_TRUE(records.empty());
}
