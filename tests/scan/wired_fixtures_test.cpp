#include "decode_test_support.h"
#include "scan/record_decoder.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

using namespace scan;
using scan_test::load_hex_fixture;

namespace {

struct Expected_Record {
    const char* desc;
    const char* value;
    int type_data;
    int vife_index;
    int storage;
    int tariff;
    int device;
    int function;
};

void expect_records(const std::vector<TVariable_MBus>& got,
                    const std::vector<Expected_Record>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const auto& e = expected[i];
        EXPECT_EQ(got[i].Desc_Type_Data, QString::fromUtf8(e.desc));
        EXPECT_EQ(got[i].ValueStr, QString::fromUtf8(e.value));
        EXPECT_EQ(got[i].type_data, e.type_data);
        EXPECT_EQ(got[i].Type_Data_Vife, e.vife_index);
        EXPECT_EQ(got[i].storage_number, e.storage);
        EXPECT_EQ(got[i].tarif, e.tariff);
        EXPECT_EQ(got[i].device, e.device);
        EXPECT_EQ(got[i].function_fild, e.function);
    }
}

// The frame's own checksum, so a fixture typed wrong fails here rather than later.
void expect_valid_frame(const scan_test::Bytes& f) {
    ASSERT_GE(f.size(), 6u);
    ASSERT_EQ(f[1] + 6u, f.size());
    std::uint8_t sum = 0;
    for (std::size_t i = 4; i + 2 < f.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + f[i]);
    EXPECT_EQ(sum, f[f.size() - 2]);
}

TSlave_MBus decode_one(const scan_test::Bytes& frame, bool& last) {
    Scanned_Meters meters;
    EXPECT_EQ(Decode_Wired_Frame(meters, -1, frame, last, scan_test::fixed_environment()), 0);
    auto lists = meters.lock();
    EXPECT_EQ(lists.List_Slave.size(), 1u);
    return lists.List_Slave.at(0);
}

} // namespace

TEST(WiredFixtures, OmsGasMeter) {
    const auto frame = load_hex_fixture("wired_oms_gas_meter.hex");
    expect_valid_frame(frame);
    bool last = false;
    const TSlave_MBus m = decode_one(frame, last);
    EXPECT_TRUE(last);
    EXPECT_EQ(m.Primary_Addresss, 0xFD);
    EXPECT_EQ(m.Secondary_Addresss, "12345678");
    EXPECT_EQ(m.Manufacture, 0x1593);
    EXPECT_EQ(m.descManufacture, "ELS");
    EXPECT_EQ(m.Version, 0x33);
    EXPECT_EQ(m.Medium, 3);
    EXPECT_EQ(m.descmedium, "Gas");
    EXPECT_EQ(m.Status, 0);
    expect_records(m.List_Var,
                   {{"Volume m3", "28504.27", 2, 0, 0, 0, 0, 0},
                    {"Time Point Date and Time (Type F)", "31/05/08 23:50", 20, 0, 0, 0, 0, 0},
                    {"Error Flag (Binary)", "0", 19, 18, 0, 0, 0, 0}});
}

TEST(WiredFixtures, WaterMeterOfTheMbusDocumentation) {
    const auto frame = load_hex_fixture("wired_water_meter.hex");
    expect_valid_frame(frame);
    bool last = false;
    const TSlave_MBus m = decode_one(frame, last);
    EXPECT_EQ(m.Primary_Addresss, 2);
    EXPECT_EQ(m.descManufacture, "PAD");
    EXPECT_EQ(m.descmedium, "Water");
    expect_records(m.List_Var, {{"Volume m3", "12.565", 2, 0, 0, 0, 0, 0},
                                {"Volume Flow m3/h", "0.113", 8, 0, 5, 0, 0, 1},
                                {"Energy Wh", "218370", 0, 0, 0, 2, 1, 0}});
    EXPECT_TRUE(m.List_Var[1].Is_BCD);
    EXPECT_EQ(m.List_Var[1].FunctionFieldStr, "Maximum value");
}

TEST(WiredFixtures, HeatMeterWithEveryDataType) {
    const auto frame = load_hex_fixture("wired_heat_meter.hex");
    expect_valid_frame(frame);
    bool last = false;
    const TSlave_MBus m = decode_one(frame, last);
    EXPECT_TRUE(last);
    EXPECT_EQ(m.Secondary_Addresss, "87654321");
    EXPECT_EQ(m.descManufacture, "KAM");
    EXPECT_EQ(m.descmedium, "Heat (outlet)");
    // clang-format off
    expect_records(m.List_Var, {
        {"Energy Wh", "1000000", 0, 0, 0, 0, 0, 0},
        {"Volume m3", "12345.678", 2, 0, 0, 0, 0, 0},
        {"Power W", "50", 6, 0, 0, 0, 0, 0},
        {"Flow Temperature °C", "-5", 12, 0, 0, 0, 0, 0},
        {"Error Flag (Binary)", "4", 19, 18, 0, 0, 0, 0},
        {"Cum. Max. of Active Power W", "1000", 19, 69, 0, 0, 0, 0},
        {"Time Point Date (Type G)", "31/12/19", 20, 0, 1, 0, 0, 0},
        {"Time Point Date and Time (Type F)", "15/02/24 12:30", 20, 0, 0, 0, 0, 0},
        {"Time Point Extended Date and Time Point (Type I)", "Thursday 15/02/24 12:30:59", 20, 0, 0, 0, 0, 0},
        {"Time Point Extended Time Point (Type J)", "12:30:59", 20, 0, 0, 0, 0, 0},
        {"Vif in following String", "12", 21, 0, 0, 0, 0, 0},
        {"Customer", "0", 19, 12, 0, 0, 0, 0},
        {"Energy MCal", "123456", 19, 139, 0, 0, 0, 0},
        {"Energy Wh", "987654321", 0, 0, 0, 0, 0, 0},
        {"Volume m3", "12.345", 2, 0, 0, 1, 0, 0},
        {"Volume m3 - Accumulation of abs Value Only if Negative Contributions (Backward Flow)", "12.345", 2, 96, 0, 0, 0, 0},
    });
    // clang-format on
    EXPECT_EQ(m.List_Var[10].VIF_ASCII, "kWh");
    EXPECT_EQ(m.List_Var[11].totdati, "41424344");
}

TEST(WiredFixtures, FurtherFramesGoToTheSameMeter) {
    Scanned_Meters meters;
    const auto env = scan_test::fixed_environment();
    scan_test::Wired_Header header;
    const auto first = scan_test::wired_frame(header, scan_test::hex_bytes("04 13 39300000 1F"));
    const auto second = scan_test::wired_frame(header, scan_test::hex_bytes("02 5B FBFF"));
    bool last = true;
    EXPECT_EQ(Decode_Wired_Frame(meters, -1, first, last, env), 0);
    EXPECT_FALSE(last);
    EXPECT_EQ(Decode_Wired_Frame(meters, 0, second, last, env), 0);
    EXPECT_TRUE(last);
    // A meter found again by the scan is listed again.
    EXPECT_EQ(Decode_Wired_Frame(meters, -1, second, last, env), 1);
    // An index that names no listed meter starts a new one instead of failing.
    EXPECT_EQ(Decode_Wired_Frame(meters, 7, second, last, env), 2);
    auto lists = meters.lock();
    ASSERT_EQ(lists.List_Slave.size(), 3u);
    EXPECT_EQ(lists.List_Slave[0].List_Var.size(), 2u);
    EXPECT_EQ(lists.List_Slave[1].List_Var.size(), 1u);
}

TEST(WiredFixtures, HeaderOnlyAndShortFrames) {
    Scanned_Meters meters;
    const auto env = scan_test::fixed_environment();
    scan_test::Wired_Header header;
    header.id_bcd = 0x00000042;
    const auto header_only = scan_test::wired_frame(header, {});
    ASSERT_EQ(header_only.size(), 21u);
    bool last = false;
    EXPECT_EQ(Decode_Wired_Frame(meters, -1, header_only, last, env), 0);
    EXPECT_TRUE(last);
    const auto too_short = scan_test::Bytes(header_only.begin(), header_only.end() - 1);
    EXPECT_EQ(Decode_Wired_Frame(meters, -1, too_short, last, env), -1);
    auto lists = meters.lock();
    ASSERT_EQ(lists.List_Slave.size(), 1u);
    EXPECT_TRUE(lists.List_Slave[0].List_Var.empty());
    EXPECT_EQ(lists.List_Slave[0].Secondary_Addresss, "42");
}
