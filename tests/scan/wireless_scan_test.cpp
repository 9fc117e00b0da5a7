// The wireless scan against the simulated converter and its radio modules.
#include "engine_rig.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

using namespace scan;
using namespace scan_test;

namespace {

constexpr std::uint16_t Wireless = 10502;
constexpr std::int32_t Mode_S = 1, Mode_T = 5, Mode_N1 = 15, Mode_C = 11;
constexpr std::int32_t Telit_Listening = 134, RadioCrafts_Listening = 320;

const AES_Key Key_A{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const AES_Key Key_B{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

sim::Converter_Options converter(sim::Radio_Module module, std::vector<Bytes> telegrams = {}) {
    return {.wireless_port = Wireless, .module = module, .telegrams = std::move(telegrams)};
}

std::vector<std::string> texts(const std::vector<Bytes>& datagrams) {
    std::vector<std::string> out;
    for (const Bytes& d : datagrams)
        out.emplace_back(d.begin(), d.end());
    return out;
}

// A meter as the decoder lists it: identification number 12345678, manufacturer 0x1593.
TSlave_wMBus listed_meter(std::int32_t address = 0x12345678) {
    TSlave_wMBus m;
    m.ALA_Address = address;
    m.ALA_Manufacturer = 0x1593;
    m.ALA_Version = 0x33;
    m.ALA_DeviceType = 0x07;
    m.RadioCrafts_Ind_Tab_Decript = -1;
    return m;
}

void list_meters(Rig& rig, int count) {
    auto lists = rig.meters.lock();
    for (int i = 0; i < count; ++i)
        lists.List_Slave_Wireless.push_back(listed_meter(0x10000000 + i));
}

TSlave_wMBus wireless_meter(Rig& rig, std::size_t index) {
    return rig.meters.lock().List_Slave_Wireless.at(index);
}

const char* const Enter = "Korvex_Enable_Configuration_Mode";
const char* const Module = "Korvex_Type_Radio_Module";
const char* const Leave = "Korvex_Disable_Configuration_Mode";

struct Telit_Case {
    const char* name;
    std::int32_t mode;
    std::int32_t channel;
    std::vector<std::string> commands;
};

// clang-format off
const Telit_Case telit_cases[] = {
    {"mode_t", Mode_T, 0, {Enter, Module, "+++", "ATR\r", "ATS400=5\r", "ATS401=0\r",
        "ATS402=191\r", "ATS420=0\r", "ATS421=0\r", "ATS422=3\r", "ATS430=5\r", "ATS431=5\r",
        "ATS440=0\r", "ATS441=0\r", "ATS442=0\r", "ATS452=0\r", "ATS453=0\r", "ATS454=0\r",
        "ATO\r", Leave}},
    // N1 and N2 leave out ATS421, ATS442 and ATS454.
    {"mode_n1", Mode_N1, 3, {Enter, Module, "+++", "ATR\r", "ATS400=15\r", "ATS401=0\r",
        "ATS402=191\r", "ATS420=3\r", "ATS422=3\r", "ATS430=5\r", "ATS431=5\r",
        "ATS440=0\r", "ATS441=0\r", "ATS452=0\r", "ATS453=0\r", "ATO\r", Leave}},
    {"mode_n2", 17, 8, {Enter, Module, "+++", "ATR\r", "ATS400=17\r", "ATS401=0\r",
        "ATS402=191\r", "ATS420=8\r", "ATS422=3\r", "ATS430=5\r", "ATS431=5\r",
        "ATS440=0\r", "ATS441=0\r", "ATS452=0\r", "ATS453=0\r", "ATO\r", Leave}},
};
// clang-format on

class Telit_Setup : public ::testing::TestWithParam<Telit_Case> {};

TEST_P(Telit_Setup, SendsTheModesCommandsThenListens) {
    const auto& c = GetParam();
    Rig rig(converter(sim::Radio_Module::Telit));
    ASSERT_TRUE(rig.start_wireless(c.mode, c.channel));
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    EXPECT_TRUE(rig.sim->listening());
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    EXPECT_EQ(texts(rig.sent_to(Wireless)), c.commands);
    EXPECT_FALSE(rig.sim->configuration_mode());
}

INSTANTIATE_TEST_SUITE_P(WirelessScan, Telit_Setup, ::testing::ValuesIn(telit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WirelessScan, StopDuringTheTelitSetupStillLeavesConfigurationMode) {
    Rig rig(converter(sim::Radio_Module::Telit));
    ASSERT_TRUE(rig.start_wireless(Mode_S));
    ASSERT_TRUE(rig.sim->wait_received(4, 60s)); // up to "ATR"
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    EXPECT_EQ(texts(rig.sent_to(Wireless)).back(), Leave);
    EXPECT_FALSE(rig.sim->configuration_mode());
}

TEST(WirelessScan, TelitKeyLoadWritesTheMetersRegistersAndListensAgain) {
    Rig rig(converter(sim::Radio_Module::Telit));
    rig.meters.lock().List_Slave_Wireless.push_back(listed_meter());
    ASSERT_TRUE(rig.start_wireless(Mode_T));
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    const std::size_t before = rig.sent_to(Wireless).size();
    ASSERT_TRUE(rig.engine->Insert_Wireless_Key(0, Key_A));
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    EXPECT_TRUE(rig.sim->listening());

    const auto sent = texts(rig.sent_to(Wireless));
    // clang-format off
    const std::vector<std::string> load = {
        "+++", "ATS461=147\r", "ATS462=21\r",
        "ATS463=120\r", "ATS464=86\r", "ATS465=52\r", "ATS466=18\r", // 12345678, low byte first
        "ATS467=51\r", "ATS468=7\r",
        "ATS470=0\r", "ATS471=17\r", "ATS472=34\r", "ATS473=51\r", "ATS474=68\r", "ATS475=85\r",
        "ATS476=102\r", "ATS477=119\r", "ATS478=136\r", "ATS479=153\r", "ATS480=170\r",
        "ATS481=187\r", "ATS482=204\r", "ATS483=221\r", "ATS484=238\r", "ATS485=255\r",
        "ATS460=5\r", "ATO\r"};
    // clang-format on
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(before), sent.end()), load);
    ASSERT_EQ(rig.sim->telit_keys().size(), 1u);
    const TSlave_wMBus m = wireless_meter(rig, 0);
    EXPECT_TRUE(m.Enable_Key);
    EXPECT_EQ(m.Key, Key_A);

    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
}

TEST(WirelessScan, KeyIsRefusedUntilTheScanListens) {
    // The engine is held in the middle of the Telit set-up: the window's run event goes
    // when the converter hears "ATS401=0", and the engine stops at its next step.
    std::atomic<TMBusScanDecode*> engine = nullptr; // the simulator's thread reads it
    auto options = converter(sim::Radio_Module::Telit);
    options.observer = [&engine](const Bytes& d) {
        if (d == text_bytes("ATS401=0\r"))
            engine.load()->Reset_Run_Event();
    };
    Rig rig(options);
    engine = rig.engine.get();
    list_meters(rig, 1);
    ASSERT_TRUE(rig.start_wireless(Mode_T));
    ASSERT_TRUE(rig.sim->wait_received(6, 60s));
    ASSERT_FALSE(rig.engine->Insert_Wireless_Key(0, Key_A));
    EXPECT_FALSE(wireless_meter(rig, 0).Enable_Key);
    const std::int32_t held = rig.engine->Step_Scan();
    EXPECT_TRUE(held == 107 || held == 108) << held;

    rig.engine->Set_Run_Event();
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    rig.engine->Reset_Run_Event(); // the key load waits for the run event
    ASSERT_TRUE(rig.engine->Insert_Wireless_Key(0, Key_A));
    EXPECT_TRUE(wireless_meter(rig, 0).Enable_Key);
    // While the key load runs, another key is refused.
    EXPECT_FALSE(rig.engine->Insert_Wireless_Key(0, Key_B));
    rig.engine->Set_Run_Event();
    ASSERT_TRUE(rig.wait_listening(Telit_Listening));
    EXPECT_EQ(wireless_meter(rig, 0).Key, Key_A);
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
}

const Bytes Rc_Config_C = hex_bytes("03 0A 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01");

struct Dump_Case {
    const char* name;
    int dump_size; // bytes before the prompt
    bool listens;
};

// clang-format off
const Dump_Case dump_cases[] = {
    {"dump_256", 256, true},
    {"dump_255", 255, false},
    {"dump_257", 257, false},
};
// clang-format on

class RadioCrafts_Setup : public ::testing::TestWithParam<Dump_Case> {};

TEST_P(RadioCrafts_Setup, NeedsTheWholeMemoryDump) {
    const auto& c = GetParam();
    auto options = converter(sim::Radio_Module::RadioCrafts);
    options.memory_dump_size = c.dump_size;
    Rig rig(options);
    ASSERT_TRUE(rig.start_wireless(Mode_C));
    if (c.listens) {
        ASSERT_TRUE(rig.wait_listening(RadioCrafts_Listening));
        EXPECT_TRUE(rig.sim->listening());
        EXPECT_EQ(rig.sim->radiocrafts_configuration(), Rc_Config_C);
        rig.engine->Stop_Scan();
    }
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), c.listens ? 1 : 2);
    EXPECT_FALSE(rig.sim->configuration_mode());

    const auto sent = rig.sent_to(Wireless);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[2], Bytes{0x00});
    EXPECT_EQ(sent[3], Bytes{'0'});
    if (!c.listens) {
        EXPECT_EQ(sent[4], text_bytes(Leave));
        return;
    }
    // "M", the configuration, the end of the write, then positions 1 to 63 erased, "X".
    ASSERT_EQ(sent.size(), 4u + 3u + 63u * 3u + 1u + 1u);
    EXPECT_EQ(sent[4], Bytes{'M'});
    EXPECT_EQ(sent[5], Rc_Config_C);
    EXPECT_EQ(sent[6], Bytes{0xFF});
    for (int p = 1; p <= 63; ++p) {
        const std::size_t at = 7 + 3 * static_cast<std::size_t>(p - 1);
        EXPECT_EQ(sent[at], Bytes{'B'});
        EXPECT_EQ(sent[at + 1], Bytes{static_cast<std::uint8_t>(p)});
        EXPECT_EQ(sent[at + 2], Bytes(8, 0x00));
    }
    EXPECT_EQ(sent[sent.size() - 2], Bytes{'X'});
    EXPECT_EQ(sent.back(), text_bytes(Leave));
    const auto table = rig.sim->radiocrafts_key_table();
    EXPECT_EQ(table.size(), 63u);
    EXPECT_EQ(table.count(64), 0u);
}

INSTANTIATE_TEST_SUITE_P(WirelessScan, RadioCrafts_Setup, ::testing::ValuesIn(dump_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Loads a key and waits until the scan listens again.
void load_key(Rig& rig, int index, const AES_Key& key) {
    ASSERT_TRUE(rig.engine->Insert_Wireless_Key(index, key));
    ASSERT_TRUE(rig.wait_listening(RadioCrafts_Listening));
}

TEST(WirelessScan, RadiocraftsKeyLoadFillsTheMetersPosition) {
    Rig rig(converter(sim::Radio_Module::RadioCrafts));
    rig.meters.lock().List_Slave_Wireless.push_back(listed_meter(0x12345678));
    rig.meters.lock().List_Slave_Wireless.push_back(listed_meter(0x12345679));
    ASSERT_TRUE(rig.start_wireless(Mode_S));
    ASSERT_TRUE(rig.wait_listening(RadioCrafts_Listening));
    const std::size_t before = rig.sent_to(Wireless).size();

    load_key(rig, 0, Key_A);
    const auto sent = rig.sent_to(Wireless);
    const std::vector<Bytes> load = {{0x00},
                                     {'B'},
                                     {0x01},
                                     hex_bytes("78 56 34 12 93 15 33 07"),
                                     {'K'},
                                     {0x01},
                                     Bytes(Key_A.begin(), Key_A.end()),
                                     {'A'},
                                     {0x01},
                                     {0x00, 0x40},
                                     {'X'}};
    EXPECT_EQ(std::vector<Bytes>(sent.begin() + static_cast<long>(before), sent.end()), load);
    auto table = rig.sim->radiocrafts_key_table();
    EXPECT_EQ(table[1].address, hex_bytes("78 56 34 12 93 15 33 07"));
    EXPECT_EQ(table[1].key, Bytes(Key_A.begin(), Key_A.end()));
    EXPECT_EQ(table[1].attribute, hex_bytes("00 40"));
    EXPECT_EQ(wireless_meter(rig, 0).RadioCrafts_Ind_Tab_Decript, 1);

    // The same meter keeps its position; another meter takes the next one.
    load_key(rig, 0, Key_B);
    load_key(rig, 1, Key_A);
    table = rig.sim->radiocrafts_key_table();
    EXPECT_EQ(table[1].key, Bytes(Key_B.begin(), Key_B.end()));
    EXPECT_EQ(table[2].address, hex_bytes("79 56 34 12 93 15 33 07"));
    EXPECT_EQ(wireless_meter(rig, 1).RadioCrafts_Ind_Tab_Decript, 2);
    EXPECT_EQ(wireless_meter(rig, 0).Key, Key_B);

    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
}

TEST(WirelessScan, The65thRadiocraftsKeyIsRefused) {
    Rig rig(converter(sim::Radio_Module::RadioCrafts));
    list_meters(rig, 65);
    ASSERT_TRUE(rig.start_wireless(Mode_S));
    ASSERT_TRUE(rig.wait_listening(RadioCrafts_Listening));
    for (int i = 0; i < 64; ++i)
        load_key(rig, i, Key_A);
    EXPECT_FALSE(rig.engine->Insert_Wireless_Key(64, Key_B));
    const TSlave_wMBus last = wireless_meter(rig, 64);
    EXPECT_FALSE(last.Enable_Key);
    EXPECT_LT(last.RadioCrafts_Ind_Tab_Decript, 1);
    EXPECT_EQ(wireless_meter(rig, 63).RadioCrafts_Ind_Tab_Decript, 64);
    EXPECT_EQ(rig.sim->radiocrafts_key_table().at(64).key, Bytes(Key_A.begin(), Key_A.end()));
    EXPECT_EQ(rig.engine->Step_Scan(), RadioCrafts_Listening);
    rig.engine->Abort_Scan();
    ASSERT_TRUE(rig.finished());
}

struct Module_Failure_Case {
    const char* name;
    sim::Radio_Module module;
    std::vector<sim::Fault> faults;
};

// clang-format off
const Module_Failure_Case module_failures[] = {
    {"configuration_refused", sim::Radio_Module::Telit,
        {{.kind = sim::Fault_Kind::Wrong_Answer, .match = text_bytes(Enter)}}},
    {"no_module_named",       sim::Radio_Module::Unknown, {}},
    {"telit_silent",          sim::Radio_Module::Telit,
        {{.kind = sim::Fault_Kind::No_Answer, .match = text_bytes("ATS430")}}},
    {"telit_error",           sim::Radio_Module::Telit,
        {{.kind = sim::Fault_Kind::Wrong_Answer, .match = text_bytes("ATS401")}}},
    {"telit_late",            sim::Radio_Module::Telit,
        {{.kind = sim::Fault_Kind::Late_Answer, .match = text_bytes("ATR")}}},
    {"radiocrafts_no_prompt", sim::Radio_Module::RadioCrafts,
        {{.kind = sim::Fault_Kind::Wrong_Answer, .match = Bytes{'M'}, .reply = Bytes{'?'}}}},
    {"radiocrafts_other_address", sim::Radio_Module::RadioCrafts,
        {{.kind = sim::Fault_Kind::Other_Address, .match = Bytes{0x00}}}},
};
// clang-format on

class Module_Failure : public ::testing::TestWithParam<Module_Failure_Case> {};

TEST_P(Module_Failure, EndsTheScanWithResultTwoAndLeavesConfigurationMode) {
    const auto& c = GetParam();
    auto options = converter(c.module);
    options.faults = c.faults;
    Rig rig(options);
    ASSERT_TRUE(rig.start_wireless(Mode_S));
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 2);
    EXPECT_EQ(texts(rig.sent_to(Wireless)).back(), Leave);
}

INSTANTIATE_TEST_SUITE_P(WirelessScan, Module_Failure, ::testing::ValuesIn(module_failures),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain telegram (CI 0x7A, no encryption) of meter 12345678 with one volume record.
Bytes plain_telegram() {
    return plain_short_telegram({}, 0x21, hex_bytes("04 13 39300000"));
}

struct Heard_Case {
    const char* name;
    sim::Radio_Module module;
    std::int32_t listening_state;
    std::int8_t rssi; // from the raw signal byte 0xC0
};

// clang-format off
const Heard_Case heard_cases[] = {
    {"telit",       sim::Radio_Module::Telit,       Telit_Listening,       62},
    {"radiocrafts", sim::Radio_Module::RadioCrafts, RadioCrafts_Listening, -31},
};
// clang-format on

class Heard : public ::testing::TestWithParam<Heard_Case> {};

TEST_P(Heard, TelegramsReachTheWirelessList) {
    const auto& c = GetParam();
    Rig rig(converter(c.module, {plain_telegram(), plain_telegram()}));
    ASSERT_TRUE(rig.start_wireless(Mode_T));
    ASSERT_TRUE(rig.wait_listening(c.listening_state));
    // A datagram whose length does not fit its L field is dropped first.
    ASSERT_TRUE(rig.sim->send_raw(Wireless, hex_bytes("05 44 93 15")));
    ASSERT_TRUE(rig.sim->send_telegrams());
    ASSERT_TRUE(rig.reports.wait_heard(2));
    const auto heard = rig.reports.heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, 0);
    EXPECT_EQ(heard[1].first, 0); // the same meter again
    const TSlave_wMBus m = wireless_meter(rig, 0);
    EXPECT_EQ(m.ALA_Address, 0x12345678);
    EXPECT_EQ(m.RSSI, c.rssi);
    EXPECT_FALSE(m.Cripted);
    ASSERT_FALSE(m.List_Var.empty());
    EXPECT_EQ(m.List_Var.front().ValueStr, "12.345");
    EXPECT_FALSE(rig.engine->link_counts().read == 0);
    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    // The answer to the closing command is taken as an answer, not as a telegram.
    EXPECT_EQ(texts(rig.sent_to(Wireless)).back(), Leave);
    const auto sent = rig.sent_to(Wireless);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), text_bytes(Leave)), 1);
}

INSTANTIATE_TEST_SUITE_P(WirelessScan, Heard, ::testing::ValuesIn(heard_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every telegram that the module forwarded around the answers of the set-up: one
// before and one after the answers to each datagram that the chatter matches.
std::size_t forwarded(const Rig& rig, const sim::Chatter& chatter) {
    std::size_t matching = 0;
    for (const Bytes& d : rig.sent_to(Wireless))
        if (d.size() >= chatter.match.size() &&
            std::equal(chatter.match.begin(), chatter.match.end(), d.begin()))
            ++matching;
    return matching * ((chatter.before ? 1u : 0u) + (chatter.after ? 1u : 0u));
}

struct Chatter_Case {
    const char* name;
    sim::Radio_Module module;
    std::int32_t listening_state;
    sim::Chatter chatter;
    bool key_load;
    milliseconds step_period = 1ms; // the engine's own is 40 ms
};

// clang-format off
const Chatter_Case chatter_cases[] = {
    // The Telit module answers "OK" CR to ATO and starts forwarding at once.
    {"telit_0ms_after_the_ok_to_ato",  sim::Radio_Module::Telit, Telit_Listening,
        {.match = text_bytes("ATO\r")}, false},
    {"telit_1ms_after_the_ok_to_ato",  sim::Radio_Module::Telit, Telit_Listening,
        {.match = text_bytes("ATO\r"), .delay = 1ms}, false},
    // At the engine's own pace the telegram is there before the step that looks for the OK.
    {"telit_1ms_after_the_ok_to_ato_40ms_steps", sim::Radio_Module::Telit, Telit_Listening,
        {.match = text_bytes("ATO\r"), .delay = 1ms}, false, 40ms},
    // Around every answer: the converter's texts before the module is known, every AT
    // command of the set-up and of the key load.
    {"telit_around_every_answer",      sim::Radio_Module::Telit, Telit_Listening,
        {.before = true, .after = true}, true},
    {"telit_1ms_after_every_answer",   sim::Radio_Module::Telit, Telit_Listening,
        {.delay = 1ms}, true},
    {"radiocrafts_around_every_answer", sim::Radio_Module::RadioCrafts, RadioCrafts_Listening,
        {.before = true, .after = true}, true},
    {"radiocrafts_after_leaving_configuration", sim::Radio_Module::RadioCrafts,
        RadioCrafts_Listening, {.match = Bytes{'X'}}, false},
};
// clang-format on

class Chatter : public ::testing::TestWithParam<Chatter_Case> {};

TEST_P(Chatter, TelegramsAroundTheAnswersAreDecodedAndTheSetUpGoesOn) {
    const auto& c = GetParam();
    auto options = converter(c.module, {plain_telegram()});
    options.chatter = {c.chatter};
    Rig rig(options, [&c](Engine_Profile& p) { p.step_period = c.step_period; });
    ASSERT_TRUE(rig.start_wireless(Mode_T));
    ASSERT_TRUE(rig.wait_listening(c.listening_state));
    if (c.key_load) {
        ASSERT_TRUE(rig.reports.wait_heard(1));
        ASSERT_TRUE(rig.engine->Insert_Wireless_Key(0, Key_A));
        ASSERT_TRUE(rig.wait_listening(c.listening_state));
        if (c.module == sim::Radio_Module::Telit) {
            const auto keys = rig.sim->telit_keys();
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].registers.at(463), 0x78);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(keys[0].registers.at(470 + i), Key_A[static_cast<std::size_t>(i)]);
        } else {
            EXPECT_EQ(rig.sim->radiocrafts_key_table()[1].key, Bytes(Key_A.begin(), Key_A.end()));
        }
    }

    // Nothing the module forwarded was lost or taken for an answer.
    const std::size_t expected = forwarded(rig, c.chatter);
    ASSERT_GE(expected, 1u);
    ASSERT_TRUE(rig.reports.wait_heard(expected));
    EXPECT_EQ(rig.reports.heard().size(), expected);
    EXPECT_EQ(rig.sim->telegrams_sent(), expected);
    EXPECT_EQ(rig.engine->answer_counts().unmatched, 0u);
    EXPECT_EQ(rig.engine->answer_counts().overflow, 0u);
    ASSERT_EQ(rig.meters.lock().List_Slave_Wireless.size(), 1u);
    const TSlave_wMBus m = wireless_meter(rig, 0);
    EXPECT_EQ(m.ALA_Address, 0x12345678);
    EXPECT_FALSE(m.Cripted);
    ASSERT_FALSE(m.List_Var.empty());
    EXPECT_EQ(m.List_Var.front().ValueStr, "12.345");
    EXPECT_EQ(m.Enable_Key, c.key_load);

    rig.engine->Stop_Scan();
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.engine->FResult(), 1);
    EXPECT_EQ(texts(rig.sent_to(Wireless)).back(), Leave);
    EXPECT_FALSE(rig.sim->configuration_mode());
}

INSTANTIATE_TEST_SUITE_P(WirelessScan, Chatter, ::testing::ValuesIn(chatter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
