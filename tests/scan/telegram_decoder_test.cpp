#include "decode_test_support.h"
#include "scan/telegram_decoder.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

using namespace scan;
using scan_test::Bytes;
using scan_test::hex_bytes;

namespace {

const scan_test::Key16 Mode5_Key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x11};
const scan_test::Key16 Mode7_Key = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct Decoder {
    Scanned_Meters meters;
    Decode_Environment env = scan_test::fixed_environment();
    std::vector<std::pair<int, TSlave_wMBus>> reports;
    Wireless_Callback callback = [this](int index, const TSlave_wMBus& m) {
        reports.emplace_back(index, m);
    };

    int feed(const Bytes& telegram, bool radiocrafts = false, std::uint8_t rssi = 0x80) {
        return Decode_Wireless_Frame(scan_test::datagram(telegram, radiocrafts, rssi), radiocrafts,
                                     meters, env, callback);
    }
    TSlave_wMBus meter(int index) {
        auto lists = meters.lock();
        return lists.List_Slave_Wireless.at(static_cast<std::size_t>(index));
    }
    std::size_t count() { return meters.lock().List_Slave_Wireless.size(); }
    // The first telegram lists the meter, the engineer enters its key, the telegram
    // comes again.
    TSlave_wMBus with_key(const Bytes& telegram, const scan_test::Key16& key) {
        const int index = feed(telegram);
        give_key(index, key);
        feed(telegram);
        return meter(index);
    }
    void give_key(int index, const scan_test::Key16& key) {
        auto lists = meters.lock();
        auto& m = lists.List_Slave_Wireless.at(static_cast<std::size_t>(index));
        m.Enable_Key = true;
        std::copy(key.begin(), key.end(), m.Key.begin());
    }
};

std::vector<TVariable_MBus> real_records(const TSlave_wMBus& m) {
    std::vector<TVariable_MBus> real;
    for (const auto& r : m.List_Var)
        if (r.Real_Wireless_Var)
            real.push_back(r);
    return real;
}

// The three records of the OMS gas meter examples, as the standard gives them.
void expect_oms_gas_values(const TSlave_wMBus& m) {
    const auto real = real_records(m);
    ASSERT_EQ(real.size(), 3u);
    EXPECT_EQ(real[0].Desc_Type_Data, "Volume m3");
    EXPECT_EQ(real[0].ValueStr, "28504.27");
    EXPECT_EQ(real[1].ValueStr, "31/05/08 23:50");
    EXPECT_EQ(real[2].Desc_Type_Data, "Error Flag (Binary)");
    EXPECT_EQ(real[2].ValueStr, "0");
}

} // namespace

TEST(TelegramDecoder, OmsMode5ExampleDecryptsWithItsKey) {
    Decoder d;
    const Bytes telegram = scan_test::load_hex_fixture("wmbus_oms_mode5_ell.hex");
    ASSERT_EQ(d.feed(telegram), 0);
    TSlave_wMBus m = d.meter(0);
    EXPECT_TRUE(m.Cripted); // no key yet
    EXPECT_TRUE(m.List_Var.empty());
    EXPECT_EQ(m.ALA_Manu_str, "ELS");
    EXPECT_EQ(m.ALA_Address, 0x12345678);
    EXPECT_EQ(m.ALA_Version, 0x33);
    EXPECT_EQ(m.ALA_DeviceType, 3);
    EXPECT_EQ(m.Message_Type, 0x44);
    EXPECT_EQ(m.RadioCrafts_Ind_Tab_Decript, -1);

    d.give_key(0, Mode5_Key);
    ASSERT_EQ(d.feed(telegram), 0);
    m = d.meter(0);
    EXPECT_FALSE(m.Cripted);
    expect_oms_gas_values(m);
    EXPECT_EQ(m.List_Var.size(), 2u + 3u + 13u); // 2F 2F, records, fillers to the block end
    EXPECT_EQ(m.DateTime, d.env.Now());
    ASSERT_EQ(d.reports.size(), 2u);
    EXPECT_EQ(d.reports[1].first, 0);
    EXPECT_EQ(d.reports[1].second.List_Var.size(), m.List_Var.size());
}

TEST(TelegramDecoder, Mode5WrongKeyLeavesTheMeterEncrypted) {
    Decoder d;
    const Bytes telegram = scan_test::load_hex_fixture("wmbus_oms_mode5_ell.hex");
    d.feed(telegram);
    d.give_key(0, Mode5_Key);
    d.feed(telegram);
    auto wrong = Mode5_Key;
    wrong[15] ^= 1;
    d.give_key(0, wrong);
    d.feed(telegram);
    const TSlave_wMBus m = d.meter(0);
    EXPECT_TRUE(m.Cripted);
    EXPECT_TRUE(m.List_Var.empty());
}

TEST(TelegramDecoder, OmsMode7ExampleDecryptsAndChecksItsMac) {
    Decoder d;
    const Bytes telegram = scan_test::load_hex_fixture("wmbus_oms_mode7.hex");
    ASSERT_EQ(d.feed(telegram), 0);
    EXPECT_TRUE(d.meter(0).Cripted);
    d.give_key(0, Mode7_Key);
    d.feed(telegram);
    TSlave_wMBus m = d.meter(0);
    EXPECT_FALSE(m.Cripted);
    expect_oms_gas_values(m);

    // A wrong key and a changed MAC are refused alike: the meter keeps what it had.
    auto wrong = Mode7_Key;
    wrong[0] ^= 0x80;
    d.give_key(0, wrong);
    d.feed(telegram, false, 0x10);
    m = d.meter(0);
    EXPECT_FALSE(m.Cripted);
    expect_oms_gas_values(m);
    EXPECT_EQ(m.RSSI, Telit_RSSI(0x80));

    d.give_key(0, Mode7_Key);
    for (std::size_t at : {22u, 29u, 40u, 67u}) { // MAC, MAC, encrypted data, last byte
        Bytes forged = telegram;
        forged[at] ^= 0x01;
        Decoder fresh;
        fresh.with_key(telegram, Mode7_Key);
        fresh.feed(forged, false, 0x10);
        SCOPED_TRACE("byte " + std::to_string(at));
        const TSlave_wMBus kept = fresh.meter(0);
        expect_oms_gas_values(kept); // what the genuine telegram gave
        EXPECT_EQ(kept.RSSI, Telit_RSSI(0x80));
    }
}

TEST(TelegramDecoder, Mode7VariantsFromTheBuilder) {
    const Bytes records = hex_bytes("04 13 39300000 02 5B FBFF");
    scan_test::Link_Header link;
    link.id = 0x11223344;
    struct {
        const char* name;
        scan_test::Mode7_Options options;
    } variants[] = {{"mac", {7, 5, false}},
                    {"mac_and_length", {0x01020304, 5, true}},
                    {"no_mac", {9, 0, false}}};
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        Decoder d;
        const Bytes t = scan_test::mode7_telegram(link, 0x21, Mode7_Key, records, v.options);
        const auto real = real_records(d.with_key(t, Mode7_Key));
        ASSERT_EQ(real.size(), 2u);
        EXPECT_EQ(real[0].ValueStr, "12.345");
        EXPECT_EQ(real[1].ValueStr, "-5");
    }
}

TEST(TelegramDecoder, Mode7NeedsCounterAndAnExactAuthenticationLayer) {
    const Bytes t = scan_test::load_hex_fixture("wmbus_oms_mode7.hex");
    // FCL without the message counter bit: the walk no longer matches the length.
    Bytes no_counter = t;
    no_counter[16] = 0x24;
    // A length field one larger than the fields it walks (and the layout shifted).
    Bytes longer = t;
    longer[14] = 0x10;
    for (const Bytes& bad : {no_counter, longer}) {
        Decoder d;
        const TSlave_wMBus m = d.with_key(bad, Mode7_Key);
        EXPECT_TRUE(m.Cripted);
        EXPECT_TRUE(m.List_Var.empty());
    }
}

TEST(TelegramDecoder, Mode5BuilderAgreesWithDecoder) {
    scan_test::Link_Header link;
    link.manufacturer = 0x2C2D;
    link.id = 0x87654321;
    Decoder d;
    const Bytes t = scan_test::mode5_telegram(link, 0x5C, Mode5_Key, hex_bytes("0C 13 78563412"));
    const auto real = real_records(d.with_key(t, Mode5_Key));
    ASSERT_EQ(real.size(), 1u);
    EXPECT_EQ(real[0].ValueStr, "12345.678");
    EXPECT_EQ(d.meter(0).ALA_Manu_str, "KAM");
}

TEST(TelegramDecoder, ModuleTrailersAndSignalStrength) {
    EXPECT_EQ(Telit_RSSI(0x80), 126);
    EXPECT_EQ(RadioCrafts_RSSI(0x80), -63);
    EXPECT_EQ(Telit_RSSI(0xFE), 0);
    EXPECT_EQ(Telit_RSSI(0x00), -2);
    EXPECT_EQ(RadioCrafts_RSSI(0x03), 2);
    EXPECT_EQ(RadioCrafts_RSSI(0xFD), 0); // -3 / 2 rounds toward zero

    const Bytes t = scan_test::plain_short_telegram({}, 1, hex_bytes("04 13 39300000"));
    for (bool radiocrafts : {false, true}) {
        Decoder d;
        // Trailer bytes 0x2F would become filler records if they were read as data.
        Bytes dg = scan_test::datagram(t, radiocrafts, 0x2F);
        if (!radiocrafts)
            dg[dg.size() - 2] = 0x2F;
        ASSERT_EQ(Decode_Wireless_Frame(dg, radiocrafts, d.meters, d.env, d.callback), 0);
        const TSlave_wMBus m = d.meter(0);
        EXPECT_EQ(m.List_Var.size(), 1u);
        EXPECT_EQ(m.RSSI, radiocrafts ? 24 : -49);
        // The other module's length rule does not match this datagram.
        EXPECT_EQ(Decode_Wireless_Frame(dg, !radiocrafts, d.meters, d.env, d.callback), -1);
    }
}

namespace {

// Datagrams written byte by byte from the telegram table: link layer, CI 0x7A with no
// encryption, one record, then the radio module's trailer. The record is DIF 0x04
// (32-bit integer), VIF 0x13 (volume in litres), 12345: 12.345 m3.

// Radiocrafts: L + 1 bytes, the L field counting the signal strength, the last byte.
const std::uint8_t Radiocrafts_Datagram[] = {
    0x15,                   // 0: L = 21
    0x44,                   // 1: C
    0x93, 0x15,             // 2-3: M, "ELS"
    0x78, 0x56, 0x34, 0x12, // 4-7: identification number 12345678
    0x33,                   // 8: version
    0x03,                   // 9: device type
    0x7A,                   // 10: CI, short transport header
    0x01,                   // 11: access number
    0x00,                   // 12: status
    0x00, 0x00,             // 13-14: configuration, mode 0
    0x04, 0x13,             // 15-16: DIF, VIF
    0x39, 0x30, 0x00, 0x00, // 17-20: data, the last byte at Ans_Len - 2
    0xA4,                   // 21: signal strength, -92 / 2 + 1 = -45
};

// Telit: L + 3 bytes, two trailer bytes after the telegram that L does not count.
const std::uint8_t Telit_Datagram[] = {
    0x14,                   // 0: L = 20
    0x44,                   // 1: C
    0x93, 0x15,             // 2-3: M
    0x78, 0x56, 0x34, 0x12, // 4-7: identification number
    0x33,                   // 8: version
    0x03,                   // 9: device type
    0x7A, 0x01, 0x00,       // 10-12: CI, access number, status
    0x00, 0x00,             // 13-14: configuration
    0x04, 0x13,             // 15-16: DIF, VIF
    0x39, 0x30, 0x00, 0x00, // 17-20: data, the last byte at Ans_Len - 3
    0x5A,                   // 21: the module's other trailer byte
    0xA4,                   // 22: signal strength, 254 - 164 = 90
};

// A Radiocrafts datagram one byte longer than its L field allows: the telegram of the
// Telit datagram and the signal strength, with L not counting it (L + 2 bytes).
const std::uint8_t Radiocrafts_Uncounted_Datagram[] = {
    0x14, 0x44, 0x93, 0x15, 0x78, 0x56, 0x34, 0x12, 0x33, 0x03, 0x7A,
    0x01, 0x00, 0x00, 0x00, 0x04, 0x13, 0x39, 0x30, 0x00, 0x00, 0xA4,
};

struct Trailer_Case {
    const char* name;
    std::span<const std::uint8_t> datagram;
    bool radiocrafts;
    int last_bytes_as; // -1: as written; else every trailer byte replaced by this value
    int index;         // -1: dropped
    int rssi;
};

// 0x2F in the trailer would be an idle filler record if it were read as data.
// clang-format off
const Trailer_Case Trailer_Cases[] = {
    {"radiocrafts",                 Radiocrafts_Datagram,           true,  -1,    0,  -45},
    {"radiocrafts_filler_signal",   Radiocrafts_Datagram,           true,  0x2F,  0,  24},
    {"telit",                       Telit_Datagram,                 false, -1,    0,  90},
    {"telit_filler_trailer",        Telit_Datagram,                 false, 0x2F,  0,  -49},
    {"radiocrafts_telit_length",    Telit_Datagram,                 true,  -1,    -1, 0},
    {"radiocrafts_uncounted_signal",Radiocrafts_Uncounted_Datagram, true,  -1,    -1, 0},
    {"telit_radiocrafts_length",    Radiocrafts_Datagram,           false, -1,    -1, 0},
};
// clang-format on

} // namespace

TEST(TelegramDecoder, HandWrittenDatagramsOfBothModules) {
    for (const Trailer_Case& c : Trailer_Cases) {
        SCOPED_TRACE(c.name);
        Bytes datagram(c.datagram.begin(), c.datagram.end());
        if (c.last_bytes_as >= 0) {
            const std::size_t trailer = c.radiocrafts ? 1 : 2;
            std::fill(datagram.end() - trailer, datagram.end(), c.last_bytes_as);
        }
        Decoder d;
        ASSERT_EQ(Decode_Wireless_Frame(datagram, c.radiocrafts, d.meters, d.env, d.callback),
                  c.index);
        if (c.index < 0) {
            EXPECT_EQ(d.count(), 0u);
            EXPECT_TRUE(d.reports.empty());
            continue;
        }
        const TSlave_wMBus m = d.meter(0);
        EXPECT_EQ(m.RSSI, c.rssi);
        EXPECT_FALSE(m.Cripted);
        EXPECT_EQ(m.ALA_Manu_str, "ELS");
        EXPECT_EQ(m.ALA_Address, 0x12345678);
        ASSERT_EQ(m.List_Var.size(), 1u);
        EXPECT_TRUE(m.List_Var[0].Real_Wireless_Var);
        EXPECT_EQ(m.List_Var[0].totdati, "39300000");
        EXPECT_EQ(m.List_Var[0].ValueStr, "12.345");
        ASSERT_EQ(d.reports.size(), 1u);
        EXPECT_EQ(d.reports[0].second.RSSI, c.rssi);
    }
}

TEST(TelegramDecoder, MetersByIdentity) {
    Decoder d;
    scan_test::Link_Header link;
    const Bytes first = scan_test::plain_short_telegram(link, 1, hex_bytes("04 13 39300000"));
    const Bytes second =
        scan_test::plain_short_telegram(link, 2, hex_bytes("04 13 01000000 04 13 02000000"));
    EXPECT_EQ(d.feed(first), 0);
    EXPECT_EQ(d.feed(second), 0);
    EXPECT_EQ(d.meter(0).List_Var.size(), 2u); // replaced, not added
    link.version = 0x34;
    EXPECT_EQ(d.feed(scan_test::plain_short_telegram(link, 3, {})), 1);
    EXPECT_EQ(d.count(), 2u);
    ASSERT_EQ(d.reports.size(), 3u);
    EXPECT_EQ(d.reports[0].first, 0);
    EXPECT_EQ(d.reports[2].first, 1);
    EXPECT_EQ(d.reports[2].second.ALA_Version, 0x34);
}

TEST(TelegramDecoder, DatagramsThatNameNoMeter) {
    Decoder d;
    const Bytes t = scan_test::plain_short_telegram({}, 1, {});
    Bytes wrong_length = scan_test::datagram(t, false, 0);
    wrong_length.push_back(0);
    EXPECT_EQ(Decode_Wireless_Frame(wrong_length, false, d.meters, d.env, d.callback), -1);
    EXPECT_EQ(Decode_Wireless_Frame({}, false, d.meters, d.env, d.callback), -1);
    // A link-layer header cut short (L = 8).
    const Bytes short_header = hex_bytes("08 44 9315 78563412 33");
    EXPECT_EQ(d.feed(short_header), -1);
    // A long transport header too short to carry the meter's address.
    const Bytes short_long_header = hex_bytes("0D 44 9315 78563412 33 03 72 21436587");
    EXPECT_EQ(d.feed(short_long_header), -1);
    EXPECT_EQ(d.count(), 0u);
    EXPECT_TRUE(d.reports.empty());
}

namespace {

struct Layout_Case {
    const char* name;
    const char* after_link; // CI onwards
    bool cripted;
    std::size_t real_records;
    std::int32_t ala_address;
};

// Link header: ELS 12345678 version 0x33 gas; the records "04 13 39300000".
// Plain are: after 0x78, always; CI 0x72 in mode 0 or with 0x2F 0x2F first in any mode;
// behind 0x8C 0x90 with 0x2F 0x2F at 21 + A, whatever the mode; every other transport
// header in mode 0, or in mode 5 with 0x2F 0x2F first.
// clang-format off
const Layout_Case Layout_Cases[] = {
    {"short_mode_0",       "7A 01 00 0000 04 13 39300000", false, 1, 0x12345678},
    {"short_mode_5_plain", "7A 01 00 1005 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"short_mode_5_enc",   "7A 01 00 1005 AABB 04 13 39300000", true, 0, 0x12345678},
    {"short_mode_5_one_filler", "7A 01 00 1005 2F00 04 13 39300000", true, 0, 0x12345678},
    {"short_mode_7",       "7A 01 00 1007 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"short_mode_13",      "7A 01 00 000D 04 13 39300000", true, 0, 0x12345678},
    {"short_mode_25",      "7A 01 00 0019 04 13 39300000", true, 0, 0x12345678},
    {"short_mode_16",      "7A 01 00 0010 04 13 39300000", true, 0, 0x12345678}, // 5-bit mode
    {"long_mode_0",        "72 21436587 2D2C 01 07 01 00 0000 04 13 39300000", false, 1, (std::int32_t)0x87654321},
    {"long_mode_5_plain",  "72 21436587 2D2C 01 07 01 00 1005 2F2F 04 13 39300000", false, 1, (std::int32_t)0x87654321},
    {"long_mode_5_enc",    "72 21436587 2D2C 01 07 01 00 1005 AABB 04 13 39300000", true, 0, (std::int32_t)0x87654321},
    {"long_mode_7_plain",  "72 21436587 2D2C 01 07 01 00 1007 2F2F 04 13 39300000", false, 1, (std::int32_t)0x87654321},
    {"long_mode_7_enc",    "72 21436587 2D2C 01 07 01 00 1007 AABB 04 13 39300000", true, 0, (std::int32_t)0x87654321},
    {"long_mode_13_plain", "72 21436587 2D2C 01 07 01 00 100D 2F2F 04 13 39300000", false, 1, (std::int32_t)0x87654321},
    {"long_mode_13_enc",   "72 21436587 2D2C 01 07 01 00 000D 04 13 39300000", true, 0, (std::int32_t)0x87654321},
    {"ell_no_transport",   "8C 20 01 78 04 13 39300000", false, 1, 0x12345678},
    {"ell_short",          "8C 20 01 7A 01 00 0000 04 13 39300000", false, 1, 0x12345678},
    {"ell_short_5_plain",  "8C 20 01 7A 01 00 1005 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"ell_short_5_enc",    "8C 20 01 7A 01 00 1005 AABB 04 13 39300000", true, 0, 0x12345678},
    {"ell_short_7_filler", "8C 20 01 7A 01 00 1007 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"ell_long",           "8C 20 01 72 21436587 2D2C 01 07 01 00 0000 04 13 39300000", false, 1, 0x12345678},
    {"ell_long_5_plain",   "8C 20 01 72 21436587 2D2C 01 07 01 00 1005 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"ell_long_5_enc",     "8C 20 01 72 21436587 2D2C 01 07 01 00 1005 AABB 04 13 39300000", true, 0, 0x12345678},
    {"ell_long_7_filler",  "8C 20 01 72 21436587 2D2C 01 07 01 00 1007 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"ell2_no_transport",  "8D 20 01 00000000 0000 78 04 13 39300000", false, 1, 0x12345678},
    {"ell2_short",         "8D 20 01 00000000 0000 7A 01 00 0000 04 13 39300000", false, 1, 0x12345678},
    {"ell2_short_5_plain", "8D 20 01 00000000 0000 7A 01 00 1005 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"ell2_short_5_enc",   "8D 20 01 00000000 0000 7A 01 00 1005 AABB 04 13 39300000", true, 0, 0x12345678},
    {"ell2_short_7_filler","8D 20 01 00000000 0000 7A 01 00 1007 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"ell2_long",          "8D 20 01 00000000 0000 72 21436587 2D2C 01 07 01 00 0000 04 13 39300000", false, 1, 0x12345678},
    {"ell2_long_5_plain",  "8D 20 01 00000000 0000 72 21436587 2D2C 01 07 01 00 1005 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"ell2_long_5_enc",    "8D 20 01 00000000 0000 72 21436587 2D2C 01 07 01 00 1005 AABB 04 13 39300000", true, 0, 0x12345678},
    {"ell2_long_7_filler", "8D 20 01 00000000 0000 72 21436587 2D2C 01 07 01 00 1007 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"ell2_with_afl",      "8D 20 01 00000000 0000 90 00 7A 01 00 0000 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"afl_plain",          "8C 20 01 90 02 0000 7A 01 00 0000 00 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"afl_mode_0_enc",     "8C 20 01 90 02 0000 7A 01 00 0000 00 AABB 04 13 39300000", true, 0, 0x12345678},
    {"afl_mode_5_plain",   "8C 20 01 90 02 0000 7A 01 00 1005 00 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"afl_mode_7_plain",   "8C 20 01 90 02 0000 7A 01 00 1007 00 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"afl_mode_7_enc",     "8C 20 01 90 02 0000 7A 01 00 1007 00 AABB 04 13 39300000", true, 0, 0x12345678},
    {"afl_one_filler",     "8C 20 01 90 02 0000 7A 01 00 1007 00 2FAA 04 13 39300000", true, 0, 0x12345678},
    {"afl_skip_four",      "8C 20 01 90 02 0000 7A 01 00 0020 00 DDDDDDDD 2F2F 04 13 39300000", false, 1, 0x12345678},
    {"afl_not_short_tpl",  "8C 20 01 90 02 0000 72 01 00 0000 00 2F2F 04 13 39300000", true, 0, 0x12345678},
    {"no_transport",       "78 04 13 39300000", true, 0, 0x12345678},
    {"unknown_ci",         "A0 04 13 39300000", true, 0, 0x12345678},
    {"no_ci",              "", true, 0, 0x12345678},
    {"short_cut_header",   "7A 01 00 00", true, 0, 0x12345678},
    {"ell_cut_header",     "8C 20 01 7A 01 00 00", true, 0, 0x12345678},
    {"afl_cut_length",     "8C 20 01 90 09 0000 7A 01 00 0000 00", true, 0, 0x12345678},
};
// clang-format on

class Layout_Table : public ::testing::TestWithParam<Layout_Case> {};

} // namespace

TEST_P(Layout_Table, DecodesPlainTelegramsOnly) {
    const Layout_Case& c = GetParam();
    const Bytes telegram = scan_test::with_length(
        scan_test::concat({hex_bytes("44 9315 78563412 33 03"), hex_bytes(c.after_link)}));
    Decoder d;
    ASSERT_EQ(d.feed(telegram), 0);
    const TSlave_wMBus m = d.meter(0);
    EXPECT_EQ(m.Cripted, c.cripted);
    ASSERT_EQ(real_records(m).size(), c.real_records);
    EXPECT_EQ(m.ALA_Address, c.ala_address);
    EXPECT_EQ(m.LLA_Address, 0x12345678);
    if (c.real_records == 1) {
        EXPECT_EQ(real_records(m)[0].ValueStr, "12.345");
    }
}

INSTANTIATE_TEST_SUITE_P(Scan, Layout_Table, ::testing::ValuesIn(Layout_Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanCallbacks, WiredCallbackFailuresAreDropped) {
    int calls = 0;
    const Wired_Callback throwing = [&](int, int, int, int) {
        ++calls;
        throw std::runtime_error("window gone");
    };
    EXPECT_NO_THROW(Update_Wired_List(throwing, 2, 5, 1, 1));
    EXPECT_NO_THROW(Update_Wired_List(throwing, 3, 0, 0, 1));
    EXPECT_EQ(calls, 2);
    EXPECT_NO_THROW(Update_Wired_List({}, 1, 0, 0, 1));
    int seen = -1;
    Update_Wireless_List([&](int index, const TSlave_wMBus&) { seen = index; }, 4, {});
    EXPECT_EQ(seen, 4);
}
