// The wired scan against the simulated converter and its meters.
#include "engine_rig.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

using namespace scan;
using namespace scan_test;

namespace {

constexpr std::uint16_t Wired = 10000;

// A meter whose every frame holds one volume record.
sim::Wired_Meter meter(int primary, std::uint32_t id, std::initializer_list<const char*> records) {
    sim::Wired_Meter m{primary, id, {}};
    Wired_Header header;
    header.a = static_cast<std::uint8_t>(primary);
    header.id_bcd = id;
    for (const char* r : records)
        m.frames.push_back(wired_frame(header, hex_bytes(r)));
    return m;
}

std::vector<std::string> volumes(Rig& rig, std::size_t index) {
    auto lists = rig.meters.lock();
    std::vector<std::string> out;
    for (const auto& v : lists.List_Slave.at(index).List_Var)
        out.push_back(v.ValueStr.toStdString());
    return out;
}

const Bytes Disable_Analyzer = text_bytes("Korvex_Disable_Analyzer_Mode");

TEST(WiredScan, PrimarySearchReportsEveryAddressAndListsTheThreeMeters) {
    Rig rig({.meters = {meter(0, 0x11111111, {"04 13 39300000"}),
                        meter(5, 0x22222222, {"04 13 D2040000"}),
                        meter(250, 0x33333333, {"04 13 01000000"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);

    const auto progress = rig.reports.progress();
    ASSERT_EQ(progress.size(), 1u + 251u + 1u);
    EXPECT_EQ(progress.front(), (Progress{1, 0, 0, 1}));
    for (int a = 0; a <= 250; ++a) {
        const int found = a == 0 || a == 5 || a == 250 ? 1 : 0;
        EXPECT_EQ(progress[1 + a], (Progress{2, a, found, 1})) << "address " << a;
    }
    EXPECT_EQ(progress.back(), (Progress{3, 0, 0, 1}));

    ASSERT_EQ(rig.meters_listed(), 3u);
    {
        auto lists = rig.meters.lock();
        EXPECT_EQ(lists.List_Slave[0].Primary_Addresss, 0);
        EXPECT_EQ(lists.List_Slave[0].Secondary_Addresss, "11111111");
        EXPECT_EQ(lists.List_Slave[1].Primary_Addresss, 5);
        EXPECT_EQ(lists.List_Slave[2].Primary_Addresss, 250);
    }
    EXPECT_EQ(volumes(rig, 0), std::vector<std::string>{"12.345"});
    EXPECT_EQ(volumes(rig, 1), std::vector<std::string>{"1.234"});
    EXPECT_EQ(volumes(rig, 2), std::vector<std::string>{"0.001"});

    // With both options off: analyzer mode, line parameters, the broadcast SND_NKE, one
    // REQ_UD2 per address, analyzer mode off.
    const auto sent = rig.sent_to(Wired);
    ASSERT_EQ(sent.size(), 3u + 251u + 1u);
    EXPECT_EQ(sent[0], text_bytes("Korvex_Enable_Analyzer_Mode"));
    EXPECT_EQ(sent[1], concat({text_bytes("Korvex_S_M:"), hex_bytes("00 00 09 60 2C 02")}));
    EXPECT_EQ(sent[2], hex_bytes("10 40 FF 3F 16"));
    EXPECT_EQ(sent[3], hex_bytes("10 7B 00 7B 16"));
    EXPECT_EQ(sent[3 + 5], hex_bytes("10 7B 05 80 16"));
    EXPECT_EQ(sent[3 + 250], hex_bytes("10 7B FA 75 16"));
    EXPECT_EQ(sent.back(), Disable_Analyzer);
    EXPECT_FALSE(rig.sim->analyzer_mode());
    EXPECT_EQ(rig.sim->line_baud(), 2400u);
    EXPECT_EQ(rig.sim->line_parity(), 2); // EVEN
}

struct Cut_Case {
    const char* name;
    int cut_after;
    std::vector<std::string> volumes; // records read, one per frame
    std::vector<const char*> requests;
};

// clang-format off
const Cut_Case cut_cases[] = {
    {"cut_after_0", 0, {"0.001"},                   {"10 7B 00 7B 16"}},
    {"cut_after_1", 1, {"0.001"},                   {"10 7B 00 7B 16"}},
    {"cut_after_2", 2, {"0.001", "0.002"},          {"10 7B 00 7B 16", "10 5B 00 5B 16"}},
    {"cut_after_3", 3, {"0.001", "0.002", "0.003"}, {"10 7B 00 7B 16", "10 5B 00 5B 16", "10 7B 00 7B 16"}},
};
// clang-format on

class Cut_After : public ::testing::TestWithParam<Cut_Case> {};

// A meter that announces more records in every frame is read up to the limit.
TEST_P(Cut_After, LimitsTheFramesReadFromOneMeter) {
    const auto& c = GetParam();
    Rig rig({.meters = {meter(0, 0x12345678,
                              {"04 13 01000000 1F", "04 13 02000000 1F", "04 13 03000000 1F"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress, c.cut_after));
    ASSERT_TRUE(rig.reports.wait_for_progress({2, 0, 1, 1}));
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    ASSERT_EQ(rig.meters_listed(), 1u);
    EXPECT_EQ(volumes(rig, 0), c.volumes);
    std::vector<Bytes> requests;
    for (const Bytes& d : rig.sent_to(Wired))
        if (d.size() == 5 && d[2] == 0x00 && d[1] != 0x40)
            requests.push_back(d);
    std::vector<Bytes> expected;
    for (const char* r : c.requests)
        expected.push_back(hex_bytes(r));
    EXPECT_EQ(requests, expected);
}

INSTANTIATE_TEST_SUITE_P(WiredScan, Cut_After, ::testing::ValuesIn(cut_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WiredScan, OptionsSendApplicationResetAndSndNkeBeforeEachRead) {
    Rig rig({.meters = {meter(1, 0x12345678, {"04 13 01000000"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress, 1, true, true));
    ASSERT_TRUE(rig.reports.wait_for_progress({2, 1, 1, 1}));
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    const auto sent = rig.sent_to(Wired);
    // After the broadcast SND_NKE: address 0 (nobody answers the reset, nor the
    // SND_NKE), then address 1.
    ASSERT_GE(sent.size(), 9u);
    EXPECT_EQ(sent[3], hex_bytes("68 03 03 68 73 00 50 C3 16"));
    EXPECT_EQ(sent[4], hex_bytes("10 40 00 40 16"));
    EXPECT_EQ(sent[5], hex_bytes("10 7B 00 7B 16"));
    EXPECT_EQ(sent[6], hex_bytes("68 03 03 68 73 01 50 C4 16"));
    EXPECT_EQ(sent[7], hex_bytes("10 40 01 41 16"));
    EXPECT_EQ(sent[8], hex_bytes("10 7B 01 7C 16"));
    EXPECT_EQ(rig.meters_listed(), 1u);
}

TEST(WiredScan, SecondarySearchResolvesTwoMetersDifferingInTheLastDigit) {
    Rig rig({.meters = {meter(1, 0x12345670, {"04 13 01000000"}),
                        meter(2, 0x12345671, {"04 13 02000000"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saSecondaryAddress));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    EXPECT_EQ(rig.reports.progress(),
              (std::vector<Progress>{
                  {1, 0, 0, 2}, {2, 0x12345670, 1, 2}, {2, 0x12345671, 1, 2}, {3, 0, 0, 2}}));
    ASSERT_EQ(rig.meters_listed(), 2u);
    {
        auto lists = rig.meters.lock();
        EXPECT_EQ(lists.List_Slave[0].Secondary_Addresss, "12345670");
        EXPECT_EQ(lists.List_Slave[1].Secondary_Addresss, "12345671");
    }
    // The selection with seven fixed digits draws the collision; level H then selects
    // each meter alone and reads it at 253.
    const auto sent = rig.sent_to(Wired);
    const Bytes seven = hex_bytes("68 0B 0B 68 73 FD 52 7F 56 34 12 FF FF FF FF D9 16");
    const Bytes first = hex_bytes("68 0B 0B 68 73 FD 52 70 56 34 12 FF FF FF FF CA 16");
    const auto at = std::find(sent.begin(), sent.end(), seven);
    ASSERT_NE(at, sent.end());
    ASSERT_GE(sent.end() - at, 3);
    EXPECT_EQ(at[1], first);
    EXPECT_EQ(at[2], hex_bytes("10 7B FD 78 16"));
    // The first selection: digit A is 0, every other a wildcard.
    EXPECT_EQ(sent[2], hex_bytes("10 40 FF 3F 16"));
    EXPECT_EQ(sent[3], hex_bytes("68 0B 0B 68 73 FD 52 FF FF FF 0F FF FF FF FF CA 16"));
}

TEST(WiredScan, SecondarySearchWithTheOptionsResetsTheLineFirst) {
    Rig rig({.meters = {meter(1, 0x12345670, {"04 13 01000000"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saSecondaryAddress, 1, true, true));
    ASSERT_TRUE(rig.reports.wait_for_progress({2, 0x12345670, 1, 2}));
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    const auto sent = rig.sent_to(Wired);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[2], hex_bytes("10 40 FD 3D 16"));             // the selected meter
    EXPECT_EQ(sent[3], hex_bytes("68 03 03 68 73 FF 50 C2 16")); // every meter
    EXPECT_EQ(sent[4], hex_bytes("10 40 FF 3F 16"));
    EXPECT_EQ(sent[5], hex_bytes("68 0B 0B 68 73 FD 52 FF FF FF 0F FF FF FF FF CA 16"));
}

TEST(WiredScan, CollisionAtTheLastDigitMovesOnToTheNextDigit) {
    // Two meters with one number: nothing can tell them apart.
    Rig rig({.meters = {meter(1, 0x12345678, {"04 13 01000000"}),
                        meter(2, 0x12345678, {"04 13 02000000"})}});
    ASSERT_TRUE(rig.start_wired(TScanType::saSecondaryAddress));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.reports.progress(), (std::vector<Progress>{{1, 0, 0, 2}, {3, 0, 0, 2}}));
    EXPECT_EQ(rig.meters_listed(), 0u);
    const auto sent = rig.sent_to(Wired);
    const Bytes both = hex_bytes("68 0B 0B 68 73 FD 52 78 56 34 12 FF FF FF FF D2 16");
    const auto at = std::find(sent.begin(), sent.end(), both);
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(at[1], hex_bytes("68 0B 0B 68 73 FD 52 79 56 34 12 FF FF FF FF D3 16"));
}

struct No_Slave_Case {
    const char* name;
    Bytes reply;
    const char* next_selection; // what the search selects next
};

// clang-format off
const No_Slave_Case no_slave_cases[] = {
    // Nobody with first digit 0: on to first digit 1.
    {"exact_no_slave",     text_bytes("NO_SLAVE\n\r"),
        "68 0B 0B 68 73 FD 52 FF FF FF 1F FF FF FF FF DA 16"},
    // One byte more is another answer, a collision: one level deeper, digits 0 0.
    {"no_slave_and_more",  concat({text_bytes("NO_SLAVE\n\r"), Bytes{0x00}}),
        "68 0B 0B 68 73 FD 52 FF FF FF 00 FF FF FF FF BB 16"},
};
// clang-format on

class No_Slave : public ::testing::TestWithParam<No_Slave_Case> {};

TEST_P(No_Slave, IsRecognisedOnlyWithExactlyItsTenBytes) {
    const auto& c = GetParam();
    const Bytes first_selection = hex_bytes("68 0B 0B 68 73 FD 52 FF FF FF 0F");
    const Bytes first_selection_whole =
        hex_bytes("68 0B 0B 68 73 FD 52 FF FF FF 0F FF FF FF FF CA 16");
    Rig rig(
        {.faults = {
             {.kind = sim::Fault_Kind::Wrong_Answer, .match = first_selection, .reply = c.reply}}});
    ASSERT_TRUE(rig.start_wired(TScanType::saSecondaryAddress));
    ASSERT_TRUE(rig.sim->wait_received(5, 60s));
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    const auto sent = rig.sent_to(Wired);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[3], first_selection_whole);
    EXPECT_EQ(sent[4], hex_bytes(c.next_selection));
}

INSTANTIATE_TEST_SUITE_P(WiredScan, No_Slave, ::testing::ValuesIn(no_slave_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct End_Case {
    const char* name;
    TScanType type;
    bool stop; // else abort
    bool end_report;
};

// clang-format off
const End_Case end_cases[] = {
    {"primary_stop",    TScanType::saPrimaryAddress,   true,  true},
    {"primary_abort",   TScanType::saPrimaryAddress,   false, false},
    {"secondary_stop",  TScanType::saSecondaryAddress, true,  false},
    {"secondary_abort", TScanType::saSecondaryAddress, false, false},
};
// clang-format on

class End_Request : public ::testing::TestWithParam<End_Case> {};

TEST_P(End_Request, EndsTheSearchAndLeavesAnalyzerMode) {
    const auto& c = GetParam();
    Rig rig({.meters = {meter(3, 0x12345678, {"04 13 01000000"})}});
    ASSERT_TRUE(rig.start_wired(c.type));
    ASSERT_TRUE(rig.sim->wait_received(8, 60s)); // well into the search
    c.stop ? rig.engine->Stop_Scan() : rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    const auto progress = rig.reports.progress();
    ASSERT_FALSE(progress.empty());
    const int type = c.type == TScanType::saPrimaryAddress ? 1 : 2;
    EXPECT_EQ(progress.back() == (Progress{3, 0, 0, type}), c.end_report);
    EXPECT_LT(progress.size(), 100u); // the search did not run to its end
    EXPECT_EQ(rig.sent_to(Wired).back(), Disable_Analyzer);
    EXPECT_FALSE(rig.sim->analyzer_mode());
}

INSTANTIATE_TEST_SUITE_P(WiredScan, End_Request, ::testing::ValuesIn(end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Cut_Short_Case {
    const char* name;
    TScanType type;
    void (*request)(TMBusScanDecode&);
};

// clang-format off
const Cut_Short_Case cut_short_cases[] = {
    {"primary_abort",            TScanType::saPrimaryAddress,   [](TMBusScanDecode& e) { e.Abort_Scan(); }},
    {"secondary_abort",          TScanType::saSecondaryAddress, [](TMBusScanDecode& e) { e.Abort_Scan(); }},
    {"primary_window_closed",    TScanType::saPrimaryAddress,   [](TMBusScanDecode& e) { e.Window_Closed(); }},
    {"secondary_window_closed",  TScanType::saSecondaryAddress, [](TMBusScanDecode& e) { e.Window_Closed(); }},
};
// clang-format on

class Cut_Short : public ::testing::TestWithParam<Cut_Short_Case> {};

// An abort, or the window's close, cuts the pause before a frame short: with an hour's
// pause the scan still closes at once.
TEST_P(Cut_Short, ActsWithinTheStepDuringTheLongPause) {
    const auto& c = GetParam();
    Rig rig({}, [](Engine_Profile& p) { p.primary_pause = p.secondary_pause = 3600s; });
    ASSERT_TRUE(rig.start_wired(c.type));
    ASSERT_TRUE(rig.sim->wait_received(2, 60s)); // analyzer mode and line parameters
    c.request(*rig.engine);
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.sent_to(Wired).back(), Disable_Analyzer);
}

INSTANTIATE_TEST_SUITE_P(WiredScan, Cut_Short, ::testing::ValuesIn(cut_short_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Paced_Case {
    const char* name;
    TScanType type;
    const char* first_request; // the first REQ_UD2 to the meter
    int found;                 // the Value of its progress report
};

// clang-format off
const Paced_Case paced_cases[] = {
    {"primary",   TScanType::saPrimaryAddress,   "10 7B 03 7E 16", 3},
    {"secondary", TScanType::saSecondaryAddress, "10 7B FD 78 16", 0x12345678},
};
// clang-format on

class Stop_Pace : public ::testing::TestWithParam<Paced_Case> {};

// Stop lets the meter being read finish at the line's pace: each of its remaining
// frames still waits the pause before it.
TEST_P(Stop_Pace, KeepsThePausesOfTheMeterBeingRead) {
    const auto& c = GetParam();
    constexpr auto pause = 150ms;
    const Bytes first_request = hex_bytes(c.first_request);
    std::atomic<TMBusScanDecode*> engine = nullptr; // the simulator's thread reads it
    Rig rig({.meters = {meter(3, 0x12345678,
                              {"04 13 01000000 1F", "04 13 02000000 1F", "04 13 03000000 1F"})},
             .observer =
                 [&](const Bytes& d) {
                     if (d == first_request && engine.load())
                         engine.load()->Stop_Scan();
                 }},
            [&](Engine_Profile& p) { p.primary_pause = p.secondary_pause = pause; });
    engine = rig.engine.get();
    ASSERT_TRUE(rig.start_wired(c.type, 3));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(volumes(rig, 0), (std::vector<std::string>{"0.001", "0.002", "0.003"}));
    const auto progress = rig.reports.progress();
    const int type = c.type == TScanType::saPrimaryAddress ? 1 : 2;
    EXPECT_NE(std::find(progress.begin(), progress.end(), Progress{2, c.found, 1, type}),
              progress.end());

    // The frames to the meter as the converter saw them: three requests, the later two
    // after the stop, each at least a pause after the one before.
    std::vector<std::chrono::steady_clock::time_point> requests;
    for (const auto& r : rig.sim->received())
        if (r.port == Wired && r.bytes.size() == 5 && r.bytes[0] == 0x10 &&
            r.bytes[2] == first_request[2] && r.bytes[1] != 0x40)
            requests.push_back(r.at);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_GE(requests[1] - requests[0], pause);
    EXPECT_GE(requests[2] - requests[1], pause);
    EXPECT_EQ(rig.sent_to(Wired).back(), Disable_Analyzer);
}

INSTANTIATE_TEST_SUITE_P(WiredScan, Stop_Pace, ::testing::ValuesIn(paced_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refusal_Case {
    const char* name;
    sim::Fault fault;
};

const Bytes Enable_Analyzer = text_bytes("Korvex_Enable_Analyzer_Mode");
const Bytes Line_Parameters = text_bytes("Korvex_S_M:");

// clang-format off
const Refusal_Case refusal_cases[] = {
    {"analyzer_wrong_answer",  {.kind = sim::Fault_Kind::Wrong_Answer,  .match = Enable_Analyzer}},
    {"analyzer_no_answer",     {.kind = sim::Fault_Kind::No_Answer,     .match = Enable_Analyzer}},
    {"analyzer_late_answer",   {.kind = sim::Fault_Kind::Late_Answer,   .match = Enable_Analyzer}},
    {"analyzer_other_address", {.kind = sim::Fault_Kind::Other_Address, .match = Enable_Analyzer}},
    {"line_wrong_answer",      {.kind = sim::Fault_Kind::Wrong_Answer,  .match = Line_Parameters,
                                .reply = text_bytes("\n\rDone!\n\r")}},
    {"line_no_answer",         {.kind = sim::Fault_Kind::No_Answer,     .match = Line_Parameters}},
};
// clang-format on

class Refusal : public ::testing::TestWithParam<Refusal_Case> {};

TEST_P(Refusal, EndsTheScanWithResultTwo) {
    Rig rig({.faults = {GetParam().fault}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 2);
    EXPECT_TRUE(rig.reports.progress().empty());
    EXPECT_EQ(rig.sent_to(Wired).back(), Disable_Analyzer);
    if (GetParam().fault.kind == sim::Fault_Kind::Other_Address) {
        EXPECT_GE(rig.engine->link_counts().foreign, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(WiredScan, Refusal, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WiredScan, ConverterThatFallsSilentEndsThroughTheClosingStates) {
    // From the REQ_UD2 to address 2 on, nothing answers: every address is missing, the
    // command that leaves analyzer mode is tried three times and the scan ends.
    Rig rig({.meters = {meter(0, 0x12345678, {"04 13 01000000"})},
             .faults = {{.kind = sim::Fault_Kind::No_Answer, .occurrence = 6, .count = 0}}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    const auto progress = rig.reports.progress();
    ASSERT_EQ(progress.size(), 253u);
    EXPECT_EQ(progress[1], (Progress{2, 0, 1, 1}));
    EXPECT_EQ(progress[3], (Progress{2, 2, 0, 1}));
    const auto sent = rig.sent_to(Wired);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Disable_Analyzer), 3);
}

struct Bad_Answer_Case {
    const char* name;
    Bytes reply;
};

Bytes valid_frame() {
    Wired_Header h;
    h.a = 0;
    return wired_frame(h, hex_bytes("04 13 01000000"));
}

Bytes changed(Bytes b, std::size_t at, std::uint8_t value) {
    b.at(at) = value;
    return b;
}

Bytes without_last(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

// clang-format off
const Bad_Answer_Case bad_answers[] = {
    {"empty",              {}},
    {"one_byte",           {0x68}},
    {"e5",                 {0xE5}},
    {"longest_datagram",   Bytes(2051, 0x68)},
    {"over_the_limit",     Bytes(65000, 0x68)},
    {"header_only_21",     wired_frame(Wired_Header{}, {})},
    {"truncated",          without_last(valid_frame(), 3)},
    {"check_sum_error",    changed(valid_frame(), valid_frame().size() - 2, 0x00)},
    {"lengths_differ",     changed(valid_frame(), 2, 0x10)},
    {"no_stop_byte",       changed(valid_frame(), valid_frame().size() - 1, 0x17)},
};
// clang-format on

class Bad_Answer : public ::testing::TestWithParam<Bad_Answer_Case> {};

TEST_P(Bad_Answer, CountsAsNotFoundAndTheSearchGoesOn) {
    Rig rig({.meters = {meter(1, 0x12345678, {"04 13 01000000"})},
             .faults = {{.kind = sim::Fault_Kind::Wrong_Answer,
                         .match = hex_bytes("10 7B 00 7B 16"),
                         .reply = GetParam().reply}}});
    ASSERT_TRUE(rig.start_wired(TScanType::saPrimaryAddress));
    ASSERT_TRUE(rig.reports.wait_for_progress({2, 1, 1, 1}));
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    const auto progress = rig.reports.progress();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[1], (Progress{2, 0, 0, 1}));
    EXPECT_EQ(progress[2], (Progress{2, 1, 1, 1}));
    EXPECT_EQ(rig.meters_listed(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WiredScan, Bad_Answer, ::testing::ValuesIn(bad_answers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
