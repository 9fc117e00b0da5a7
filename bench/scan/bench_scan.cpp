// Decoded records per second: wired RSP_UD frames, and mode 5 and mode 7 telegrams
// of a known meter with its key (decryption included).
#include "scan/record_decoder.h"
#include "scan/telegram_decoder.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace scan;

namespace {

Decode_Environment environment() {
    Decode_Environment env;
    env.Now = [] { return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); };
    env.Locale = QLocale::c();
    return env;
}

// A heat meter's usual records: energy, volume, power, flow, temperatures, date.
const scan_test::Bytes Records = scan_test::hex_bytes(
    "04 06 E8030000  0C 13 78563412  04 2B 10270000  04 3B 64000000  02 5B 4600  02 5F 3C00 "
    "02 61 0A00  04 6D 1E0C0F32  01 FD 17 00  84 10 13 39300000");
constexpr int Records_Per_Telegram = 10;

void run_wired_frames(benchmark::State& state, const Decode_Environment& env) {
    const auto frame = scan_test::load_hex_fixture("wired_heat_meter.hex");
    std::size_t records = 0;
    for (auto _ : state) {
        Scanned_Meters meters;
        bool last = false;
        Decode_Wired_Frame(meters, -1, frame, last, env);
        records += meters.lock().List_Slave[0].List_Var.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(records));
    state.SetLabel("records");
}

void BM_WiredFrame(benchmark::State& state) {
    run_wired_frames(state, environment());
}

// The same frame with a clock that moves on a second per frame, so that every frame
// writes its date and time texts anew (the fixed clock above lets frames share them).
void BM_WiredFrameMovingClock(benchmark::State& state) {
    Decode_Environment env = environment();
    auto seconds = std::make_shared<qint64>(0);
    env.Now = [seconds] {
        return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs((*seconds)++);
    };
    run_wired_frames(state, env);
}

void run_telegrams(benchmark::State& state, const scan_test::Bytes& telegram,
                   const scan_test::Key16& key) {
    const auto datagram = scan_test::datagram(telegram, false, 0x80);
    const Decode_Environment env = environment();
    Scanned_Meters meters;
    Decode_Wireless_Frame(datagram, false, meters, env, {});
    {
        auto lists = meters.lock();
        lists.List_Slave_Wireless[0].Enable_Key = true;
        std::copy(key.begin(), key.end(), lists.List_Slave_Wireless[0].Key.begin());
    }
    std::size_t records = 0;
    for (auto _ : state) {
        Decode_Wireless_Frame(datagram, false, meters, env, {});
        records += Records_Per_Telegram;
    }
    if (meters.lock().List_Slave_Wireless[0].Cripted)
        state.SkipWithError("the telegram did not decrypt");
    state.SetItemsProcessed(static_cast<std::int64_t>(records));
    state.SetLabel("records");
}

const scan_test::Key16 Key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_Mode5Telegram(benchmark::State& state) {
    run_telegrams(state, scan_test::mode5_telegram({}, 0x2A, Key, Records), Key);
}

void BM_Mode7Telegram(benchmark::State& state) {
    run_telegrams(state, scan_test::mode7_telegram({}, 0x2A, Key, Records), Key);
}

} // namespace

BENCHMARK(BM_WiredFrame);
BENCHMARK(BM_WiredFrameMovingClock);
BENCHMARK(BM_Mode5Telegram);
BENCHMARK(BM_Mode7Telegram);
BENCHMARK_MAIN();
