#include "scan/vif_decoder.h"
#include "support/hex.h"

#include <gtest/gtest.h>

using namespace scan;
using scan_test::hex_bytes;

namespace {

struct Vif_Case {
    const char* name;
    std::uint8_t vif;
    const char* vifes; // hex; the first is the first VIFE
    std::uint8_t data_field;
    std::uint8_t lvar;
    int nbyte;
    const char* data; // hex, least significant first
    const char* desc;
    int type_data;
    int vife_index;
    const char* value;
};

// Expectations from the value information tables; texts as the tables write them.
// clang-format off
const Vif_Case Vif_Cases[] = {
    {"volume_32_bit",        0x13, "",   4, 0, 4, "39300000", "Volume m3", 2, 0, "12.345"},
    {"energy_2_digit_bcd",   0x05, "",   9, 0, 1, "12", "Energy Wh", 0, 0, "1200"},
    {"flow_temp_negative",   0x5B, "",   2, 0, 2, "FBFF", "Flow Temperature °C", 12, 0, "-5"},
    {"type_f_date_time",     0x6D, "",   4, 0, 4, "1E0C0F32", "Time Point Date and Time (Type F)", 20, 0, "15/02/24 12:30"},
    {"type_g_date",          0x6C, "",   2, 0, 2, "7F2C", "Time Point Date (Type G)", 20, 0, "31/12/19"},
    {"type_j_time",          0x6D, "",   3, 0, 3, "3B1E0C", "Time Point Extended Time Point (Type J)", 20, 0, "12:30:59"},
    {"type_i_weekday",       0x6D, "",   6, 0, 6, "3B1E8C0F3200", "Time Point Extended Date and Time Point (Type I)", 20, 0, "Thursday 15/02/24 12:30:59"},
    {"type_i_no_weekday",    0x6D, "",   6, 0, 6, "3B1E0C0F3200", "Time Point Extended Date and Time Point (Type I)", 20, 0, "15/02/24 12:30:59"},
    {"time_point_other_df",  0x6C, "",   1, 0, 1, "05", "", 20, 0, "5"},
    {"fd_error_flags",       0xFD, "17", 1, 0, 1, "04", "Error Flag (Binary)", 19, 18, "4"},
    {"fd_volts_scaled",      0xFD, "49", 2, 0, 2, "E600", "Electric Units Volts", 19, 38, "230"},
    {"fd_tariff_duration",   0xFD, "31", 1, 0, 1, "02", "Duration of Tariff Minute(s)", 19, 33, "2"},
    {"fd_reserved",          0xFD, "23", 1, 0, 1, "02", "Reserved", 19, 0, "2"},
    {"fb_cum_max_power",     0xFB, "7A", 2, 0, 2, "1027", "Cum. Max. of Active Power W", 19, 69, "1000"},
    {"fb_volume_hundreds",   0xFB, "11", 1, 0, 1, "03", "Volume m3", 19, 53, "3000"},
    {"fb_reserved",          0xFB, "06", 1, 0, 1, "03", "Reserved", 19, 0, "3"},
    {"backward_flow_vife",   0x93, "3C", 4, 0, 4, "39300000", "Volume m3 - Accumulation of abs Value Only if Negative Contributions (Backward Flow)", 2, 96, "12.345"},
    {"reserved_vife",        0x93, "08", 4, 0, 4, "39300000", "Volume m3 - Reserved", 2, 0, "12.345"},
    {"correction_factor",    0x93, "74", 4, 0, 4, "39300000", "Volume m3 - Moltiplicative Correction Factor: 10^(-2)", 2, 103, "0.12345"},
    {"additive_constant",    0x93, "7B", 4, 0, 4, "39300000", "Volume m3 - Additive Correction Constant: 10^(0) * Unit of VIF", 2, 104, "12.345"},
    {"factor_thousand",      0x93, "7D", 4, 0, 4, "39300000", "Volume m3 - Multiplicative Cerrection Factor: 10^(3)", 2, 105, "12345"},
    {"two_vifes_first_wins", 0x93, "BC22", 4, 0, 4, "39300000", "Volume m3 - Accumulation of abs Value Only if Negative Contributions (Backward Flow) - Per Hour", 2, 96, "12.345"},
    {"duration_last_lower",  0x93, "54", 4, 0, 4, "01000000", "Volume m3 - Duration 00 of Last Lower Limit Exceed", 2, 100, "0.001"},
    {"duration_first_upper", 0x93, "5B", 4, 0, 4, "01000000", "Volume m3 - Duration 03 of First Upper Limit Exceed", 2, 100, "0.001"},
    {"duration_of_last",     0x93, "66", 4, 0, 4, "01000000", "Volume m3 - Duration 02 of Last", 2, 101, "0.001"},
    {"phase_vife",           0xAB, "FC01", 2, 0, 2, "6400", "Power W - At Phase L1", 6, 0, "100"},
    {"phase_unknown",        0xAB, "FC09", 2, 0, 2, "6400", "Power W", 6, 0, "100"},
    {"date_vife_type_f",     0x93, "42", 4, 0, 4, "1E0C0F32", "Volume m3 - Date(/Time) of Begin of First Lower Limit Exceed", 2, 99, "15/02/24 12:30"},
    {"date_vife_type_g",     0xEC, "6A", 2, 0, 2, "7F2C", "Time Point Date (Type G) - Date(/Time) of Begin of First", 20, 102, "31/12/19"},
    {"date_vife_clears_j",   0xED, "6A", 3, 0, 3, "3B1E0C", "Time Point Extended Time Point (Type J) - Date(/Time) of Begin of First", 20, 102, "794171"},
    {"fd_then_combinable",   0xFD, "C83B", 2, 0, 2, "E600", "Electric Units Volts - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 19, 38, "23"},
    {"fd_vife_no_extension", 0xFD, "483B", 2, 0, 2, "E600", "Electric Units Volts", 19, 38, "23"},
    {"plain_text_vif",       0x7C, "",   13, 3, 3, "616263", "Vif in following String", 21, 0, "abc"},
    {"manufacturer_vif",     0x7F, "",   1, 0, 1, "05", "Manufacturer Specific", 65535, 0, "5"},
    {"vif_6f_nothing",       0x6F, "",   1, 0, 1, "05", "", 65535, 0, "5"},
    {"on_time_hours",        0x22, "",   1, 0, 1, "05", "On Time Hours", 4, 0, "5"},
    {"real_power",           0x2B, "",   5, 0, 4, "00004842", "Power W", 6, 0, "50"},
    {"real_volume_scaled",   0x13, "",   5, 0, 4, "0000C03F", "Volume m3", 2, 0, "0.0015"},
    {"int24_negative",       0x13, "",   3, 0, 3, "FFFFFF", "Volume m3", 2, 0, "-0.001"},
    {"int48_negative",       0x03, "",   6, 0, 6, "FEFFFFFFFFFF", "Energy Wh", 0, 0, "-2"},
    {"int64_minimum",        0x03, "",   7, 0, 8, "0000000000000080", "Energy Wh", 0, 0, "-9.22337203685478e+18"},
    {"bcd_12_digits",        0x03, "",   14, 0, 6, "214365870900", "Energy Wh", 0, 0, "987654321"},
    {"bcd_negative",         0x13, "",   12, 0, 4, "785634F2", "Volume m3", 2, 0, "-2345.678"},
    {"lvar_negative_bcd",    0x13, "",   13, 0xD2, 2, "3412", "Volume m3", 2, 0, "-1.234"},
    {"lvar_binary_is_zero",  0x13, "",   13, 0xE2, 2, "3412", "Volume m3", 2, 0, "0"},
    {"no_data",              0x13, "",   0, 0, 0, "", "Volume m3", 2, 0, "0"},
};
// clang-format on

class Vif_Table : public ::testing::TestWithParam<Vif_Case> {};

} // namespace

TEST_P(Vif_Table, DecodesAsTheTablesSay) {
    const Vif_Case& c = GetParam();
    Record_Bytes bytes;
    const auto data = hex_bytes(c.data);
    std::copy(data.begin(), data.end(), bytes.App_Data_Val.begin());
    const auto vifes = hex_bytes(c.vifes);
    std::copy(vifes.begin(), vifes.end(), bytes.App_Vife_Val.begin());
    TVariable_MBus record;
    Decode_VIF(c.vif, bytes.App_Vife_Val[0], c.data_field, c.lvar, c.nbyte, record, bytes,
               QLocale::c());
    EXPECT_EQ(record.Desc_Type_Data, QString::fromUtf8(c.desc));
    EXPECT_EQ(record.type_data, c.type_data);
    EXPECT_EQ(record.Type_Data_Vife, c.vife_index);
    EXPECT_EQ(record.ValueStr, QString::fromUtf8(c.value));
}

INSTANTIATE_TEST_SUITE_P(Scan, Vif_Table, ::testing::ValuesIn(Vif_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VifDecoder, UsesTheLocaleDecimalSeparator) {
    Record_Bytes bytes;
    bytes.App_Data_Val[0] = 0x39;
    bytes.App_Data_Val[1] = 0x30;
    TVariable_MBus record;
    Decode_VIF(0x13, 0, 4, 0, 4, record, bytes, QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(record.ValueStr, "12,345");
    bytes.App_Data_Val = {0x40, 0x42, 0x0F}; // 1000000: no group separators
    Decode_VIF(0x03, 0, 4, 0, 4, record, bytes, QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(record.ValueStr, "1000000");
}

// A VIFE at the last place that still announces another ends the walk there.
TEST(VifDecoder, CombinableWalkEndsAtTheTenthPlace) {
    Record_Bytes bytes;
    bytes.App_Vife_Val.fill(0xA2); // " - Per Hour", extension bit set everywhere
    TVariable_MBus record;
    Decode_VIF(0x93, 0xA2, 4, 0, 4, record, bytes, QLocale::c());
    QString expected = "Volume m3";
    for (int i = 0; i < 10; ++i)
        expected += " - Per Hour";
    EXPECT_EQ(record.Desc_Type_Data, expected);
    EXPECT_EQ(record.Type_Data_Vife, 72);

    // A phase VIFE at the last place has nothing left to consume.
    bytes.App_Vife_Val.fill(0x80);
    bytes.App_Vife_Val[9] = 0x7C;
    Decode_VIF(0x93, 0x80, 4, 0, 4, record, bytes, QLocale::c());
    expected = "Volume m3";
    for (int i = 0; i < 9; ++i)
        expected += " - None";
    EXPECT_EQ(record.Desc_Type_Data, expected);
}
