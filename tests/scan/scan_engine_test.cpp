// The engine's control: starts, their refusals, the link's bindings, the window's close.
#include "engine_rig.h"
#include "support/hex.h"

#include <future>
#include <gtest/gtest.h>
#include <set>

using namespace scan;
using namespace scan_test;
using test_support::loopback_address;
using test_support::Udp_Socket;

namespace {

constexpr std::uint16_t Wired = 10000;
constexpr std::uint16_t Wireless = 10502;
constexpr std::uint16_t Other_Wireless = 10503;
constexpr std::int32_t Telit_Listening = 134;

const Bytes Enable_Analyzer = text_bytes("Korvex_Enable_Analyzer_Mode");
const Bytes Disable_Analyzer = text_bytes("Korvex_Disable_Analyzer_Mode");
const Bytes Enter_Configuration = text_bytes("Korvex_Enable_Configuration_Mode");

sim::Converter_Options telit() {
    return {.wireless_port = Wireless, .module = sim::Radio_Module::Telit};
}

// The local ports that the converter's datagrams on port came from.
std::set<std::uint16_t> source_ports(const Rig& rig, std::uint16_t port) {
    std::set<std::uint16_t> out;
    for (const auto& r : rig.sim->received())
        if (r.port == port)
            out.insert(r.from_port);
    return out;
}

TEST(ScanEngine, StartDuringAScanIsRefusedAndLeavesTheScanAsItWas) {
    Rig rig(telit());
    ASSERT_TRUE(rig.start_wireless(5));
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    const std::size_t before = rig.sim->received().size();

    const auto wired = rig.start_wired(TScanType::saPrimaryAddress);
    EXPECT_EQ(wired.outcome, Start_Result::Outcome::In_Scan);
    const auto wireless = rig.start_wireless(1);
    EXPECT_EQ(wireless.outcome, Start_Result::Outcome::In_Scan);
    EXPECT_EQ(rig.engine->Step_Scan(), Telit_Listening);
    EXPECT_TRUE(rig.engine->FInScan());
    EXPECT_EQ(rig.sim->received().size(), before);

    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    EXPECT_TRUE(rig.sent_to(Wired).empty());
}

TEST(ScanEngine, WirelessPortBindsTheLinkAndStaysForTheWiredScan) {
    Rig rig(telit());
    // A first wired scan: the system picks the local port.
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.sim->wait_received(3, 60s));
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    const auto first = source_ports(rig, Wired);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(*first.begin(), 0);
    EXPECT_NE(*first.begin(), Wireless);

    // Two wireless scans on one port keep the binding: every datagram leaves from it.
    for (int scan = 0; scan < 2; ++scan) {
        ASSERT_TRUE(rig.start_wireless(5));
        ASSERT_TRUE(rig.wait_listening(Telit_Listening));
        EXPECT_EQ(rig.engine->local_port(), Wireless);
        rig.engine->Stop_Scan();
        ASSERT_TRUE(rig.finished());
    }
    EXPECT_EQ(source_ports(rig, Wireless), std::set<std::uint16_t>{Wireless});

    // A wired scan after a wireless one sends from the wireless port.
    const std::size_t before = rig.sent_to(Wired).size();
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.sim->wait_received(rig.sim->received().size() + 3, 60s));
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    std::set<std::uint16_t> later;
    const auto received = rig.sim->received();
    for (std::size_t i = 0, wired = 0; i < received.size(); ++i)
        if (received[i].port == Wired && wired++ >= before)
            later.insert(received[i].from_port);
    EXPECT_EQ(later, std::set<std::uint16_t>{Wireless});

    // Another port replaces the binding. Nobody answers there; a plain socket takes the
    // converter's place to see where the datagram came from.
    Udp_Socket elsewhere(Rig::converter_address(), Other_Wireless);
    ASSERT_TRUE(rig.engine->Start_Scan_Wireless(TSelectHard::shEthernet, Rig::converter_address(),
                                                Other_Wireless, 5, 0, false, {}));
    const auto d = elsewhere.receive(60s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, Enter_Configuration);
    EXPECT_EQ(d->from_port, Other_Wireless);
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
}

TEST(ScanEngine, PortInUseIsReportedAndNoScanRuns) {
    Rig rig(telit());
    Udp_Socket holder(loopback_address(0), Other_Wireless);
    const auto result = rig.engine->Start_Scan_Wireless(
        TSelectHard::shEthernet, Rig::converter_address(), Other_Wireless, 5, 0, false, {});
    EXPECT_EQ(result.outcome, Start_Result::Outcome::Link_Error);
    EXPECT_EQ(result.error.english(), "The wireless scan cannot listen on UDP port " +
                                          QString::number(Other_Wireless) + ": " +
                                          QString::fromLocal8Bit(std::strerror(EADDRINUSE)));
    EXPECT_FALSE(rig.engine->FInScan());
    EXPECT_TRUE(rig.sim->received().empty());

    // The next scan binds afresh and runs.
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.sim->wait_received(1, 60s));
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.sent_to(Wired).front(), Enable_Analyzer);
}

struct Refused_Case {
    const char* name;
    std::function<Start_Result(TMBusScanDecode&)> start;
    const char* error;
};

Start_Result wired(TMBusScanDecode& e, TSelectHard hard, const QString& address, int baud,
                   int parity) {
    return e.Start_Scan(TScanType::saPrimaryAddress, hard, address, baud, parity, false, false, 3,
                        false, 0, false, {});
}

Start_Result wireless(TMBusScanDecode& e, TSelectHard hard, const QString& address,
                      std::uint16_t port) {
    return e.Start_Scan_Wireless(hard, address, port, 1, 0, false, {});
}

// clang-format off
const Refused_Case refused_cases[] = {
    {"serial_wired",      [](auto& e) { return wired(e, TSelectHard::shSerial, "/dev/ttyS0", 2400, 1); },
        "The scan over a serial port is not offered"},
    {"serial_wireless",   [](auto& e) { return wireless(e, TSelectHard::shSerial, "/dev/ttyS0", Wireless); },
        "The scan over a serial port is not offered"},
    {"address_parts",     [](auto& e) { return wired(e, TSelectHard::shEthernet, "192.168.2", 2400, 1); },
        "192.168.2 is not an IPv4 address"},
    {"address_too_big",   [](auto& e) { return wireless(e, TSelectHard::shEthernet, "127.0.0.256", Wireless); },
        "127.0.0.256 is not an IPv4 address"},
    {"baud_zero",         [](auto& e) { return wired(e, TSelectHard::shEthernet, Rig::converter_address(), 0, 1); },
        "M-Bus baud rate 0 is not one from 300 to 38400"},
    {"baud_too_high",     [](auto& e) { return wired(e, TSelectHard::shEthernet, Rig::converter_address(), 57600, 1); },
        "M-Bus baud rate 57600 is not one from 300 to 38400"},
    {"parity_3",          [](auto& e) { return wired(e, TSelectHard::shEthernet, Rig::converter_address(), 2400, 3); },
        "M-Bus parity 3 is not 0, 1 or 2"},
    {"port_0",            [](auto& e) { return wireless(e, TSelectHard::shEthernet, Rig::converter_address(), 0); },
        "UDP port 0 is not a port of the converter"},
};
// clang-format on

class Refused : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(Refused, StartsNothingAndSaysWhy) {
    Rig rig(telit());
    const Start_Result result = GetParam().start(*rig.engine);
    EXPECT_EQ(result.outcome, Start_Result::Outcome::Refused);
    EXPECT_EQ(result.error.english(), GetParam().error);
    EXPECT_FALSE(rig.engine->FInScan());
    EXPECT_TRUE(rig.sim->received().empty());
}

INSTANTIATE_TEST_SUITE_P(ScanEngine, Refused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanEngine, ClosedWindowLetsTheScanCloseInTheBackground) {
    // The converter never answers the closing command, so the closing states try it
    // three times; a start while they run is refused like any start during a scan.
    TMBusScanDecode* engine = nullptr;
    std::atomic<Rig*> rig_seen = nullptr; // the simulator's thread reads it
    std::atomic<int> during_close = -1;   // the outcome of the start while closing
    auto options = telit();
    options.faults = {{.kind = sim::Fault_Kind::No_Answer, .match = Disable_Analyzer, .count = 0}};
    options.observer = [&](const Bytes& d) {
        if (d == Disable_Analyzer && during_close < 0)
            during_close =
                static_cast<int>(rig_seen.load()->start_wired(TScanType::saPrimaryAddress).outcome);
    };
    Rig rig(options);
    engine = rig.engine.get();
    rig_seen = &rig;
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.sim->wait_received(5, 60s));
    engine->Window_Closed();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(during_close, static_cast<int>(Start_Result::Outcome::In_Scan));
    const auto sent = rig.sent_to(Wired);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Disable_Analyzer), 3);
    EXPECT_EQ(rig.reports.progress().back()[0], 2); // aborted: no end report

    // Closed, the engine waits for the window: a new scan starts from its first state
    // once the window is shown again.
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    EXPECT_EQ(engine->Step_Scan(), 0);
    const std::size_t before = rig.sim->received().size();
    engine->Set_Run_Event();
    ASSERT_TRUE(rig.sim->wait_received(before + 1, 60s));
    EXPECT_EQ(rig.sim->received()[before].bytes, Enable_Analyzer);
    engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
}

TEST(ScanEngine, EndsPromptlyInTheMiddleOfALongPause) {
    auto rig = std::make_unique<Rig>(
        telit(), [](Engine_Profile& p) { p.primary_pause = p.secondary_pause = 3600s; });
    ASSERT_TRUE(rig->start_wired(TScanType::saSecondaryAddress));
    ASSERT_TRUE(rig->sim->wait_received(2, 60s));
    // The engine's thread is woken and joined rather than left to its pause.
    auto ended = std::async(std::launch::async, [&rig] { rig.reset(); });
    EXPECT_EQ(ended.wait_for(60s), std::future_status::ready);
}

TEST(ScanEngine, RemoteOptionAddsTenSecondsToEveryTimeOut) {
    // The converter never answers the analyzer command; the clock is read as each
    // command arrives, when it still shows the moment of the send.
    std::atomic<Rig*> rig_seen = nullptr;
    std::mutex stamps_lock;
    std::vector<std::uint32_t> stamps;
    Rig rig({.faults = {{.kind = sim::Fault_Kind::No_Answer, .match = Enable_Analyzer, .count = 0}},
             .observer = [&](const Bytes& d) {
                 if (d == Enable_Analyzer || d == Disable_Analyzer) {
                     std::lock_guard lock(stamps_lock);
                     stamps.push_back(rig_seen.load()->clock.now());
                 }
             }});
    rig_seen = &rig;
    for (bool remote : {false, true}) {
        std::unique_lock lock(stamps_lock);
        stamps.clear();
        lock.unlock();
        ASSERT_TRUE(rig.engine->Start_Scan(TScanType::saPrimaryAddress, TSelectHard::shEthernet,
                                           Rig::converter_address(), 2400, 1, false, false, 3,
                                           false, 0, remote, {}));
        ASSERT_TRUE(rig.finished());
        EXPECT_EQ(rig.engine->FResult(), 2);
        lock.lock();
        ASSERT_EQ(stamps.size(), 2u);
        const std::uint32_t waited = stamps[1] - stamps[0];
        if (remote) {
            EXPECT_GT(waited, 10040u);
            EXPECT_LT(waited, 20000u);
        } else {
            EXPECT_GT(waited, 40u);
            EXPECT_LT(waited, 10000u);
        }
    }
}

} // namespace
