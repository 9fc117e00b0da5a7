#include "decode_test_support.h"
#include "scan/record_decoder.h"
#include "scan/telegram_decoder.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

#include <functional>

// Every fixture, cut at every length and with each single byte changed, goes through
// its decoder. A byte is changed by each single-bit flip and to each value that steers
// the decoders (special DIFs, VIFs, CIs, 0x00, 0xFF); the fuzz targets try the rest.
// Under the sanitizers of the test build this finds any read past the bytes or any
// undefined arithmetic; the checks here are that the decoders return and keep their
// lists consistent.

using namespace scan;
using scan_test::Bytes;

namespace {

void for_each_variant(const Bytes& original, const std::function<void(const Bytes&)>& decode) {
    for (std::size_t length = 0; length <= original.size(); ++length)
        decode(Bytes(original.begin(), original.begin() + static_cast<long>(length)));
    static constexpr std::uint8_t Steering[] = {0x00, 0x0F, 0x1F, 0x2F, 0x72, 0x78, 0x7A, 0x7C,
                                                0x7E, 0x8C, 0x8D, 0x90, 0xFB, 0xFC, 0xFD, 0xFF};
    Bytes changed = original;
    for (std::size_t at = 0; at < original.size(); ++at) {
        std::vector<std::uint8_t> values(std::begin(Steering), std::end(Steering));
        for (int bit = 0; bit < 8; ++bit)
            values.push_back(static_cast<std::uint8_t>(original[at] ^ (1 << bit)));
        for (std::uint8_t value : values) {
            if (value == original[at])
                continue;
            changed[at] = value;
            decode(changed);
        }
        changed[at] = original[at];
    }
}

const Decode_Environment Env = scan_test::fixed_environment();

} // namespace

TEST(Robustness, WiredFramesAndRecordBlocks) {
    std::size_t decoded = 0;
    for (const std::string& name : scan_test::fixture_names("wired_")) {
        SCOPED_TRACE(name);
        for_each_variant(scan_test::load_hex_fixture(name), [&](const Bytes& frame) {
            Scanned_Meters meters;
            bool last = false;
            const int index = Decode_Wired_Frame(meters, -1, frame, last, Env);
            auto lists = meters.lock();
            ASSERT_EQ(index < 0, frame.size() < 21);
            ASSERT_EQ(lists.List_Slave.size(), index < 0 ? 0u : 1u);
            ++decoded;
        });
    }
    for (const std::string& name : scan_test::fixture_names("records_")) {
        SCOPED_TRACE(name);
        for_each_variant(scan_test::load_hex_fixture(name), [&](const Bytes& block) {
            for (auto type : {TMBusType::mtWired, TMBusType::mtWireless}) {
                std::vector<TVariable_MBus> records;
                Decode_Data_Records(records, block, type, Env);
                ASSERT_LE(records.size(), block.size());
                ++decoded;
            }
        });
    }
    EXPECT_GT(decoded, 5000u);
}

TEST(Robustness, WirelessTelegrams) {
    const scan_test::Key16 mode5_key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x11};
    const scan_test::Key16 mode7_key = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::size_t decoded = 0;
    for (const std::string& name : scan_test::fixture_names("wmbus_")) {
        SCOPED_TRACE(name);
        const Bytes telegram = scan_test::load_hex_fixture(name);
        // The meter is known and keyed, so changed telegrams reach the decryption.
        TSlave_wMBus keyed;
        {
            Scanned_Meters first;
            ASSERT_EQ(
                Decode_Wireless_Frame(scan_test::datagram(telegram, true, 0), true, first, Env, {}),
                0);
            keyed = first.lock().List_Slave_Wireless.at(0);
        }
        keyed.Enable_Key = true;
        const auto& key = name.find("mode7") != std::string::npos ? mode7_key : mode5_key;
        std::copy(key.begin(), key.end(), keyed.Key.begin());

        for_each_variant(telegram, [&](const Bytes& variant) {
            for (bool radiocrafts : {false, true}) {
                // As received, and with the L field made to match so the body is read.
                Bytes fitted = variant;
                if (!fitted.empty())
                    fitted[0] = static_cast<std::uint8_t>(fitted.size() - 1);
                for (const Bytes* t : {&variant, static_cast<const Bytes*>(&fitted)}) {
                    Scanned_Meters meters;
                    meters.lock().List_Slave_Wireless.push_back(keyed);
                    const int index = Decode_Wireless_Frame(
                        scan_test::datagram(*t, radiocrafts, 0x99), radiocrafts, meters, Env,
                        [](int, const TSlave_wMBus&) {});
                    ASSERT_LE(index, 1);
                    ASSERT_LE(meters.lock().List_Slave_Wireless.size(), 2u);
                    ++decoded;
                }
            }
        });
    }
    EXPECT_GT(decoded, 5000u);
}
