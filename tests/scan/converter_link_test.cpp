// Frames, byte commands and the time-out test of the converter link, each expected
// frame typed from the EN 13757-2 and converter format tables.
#include "decode_test_support.h"
#include "platform/hex.h"
#include "scan/converter_link.h"
#include "support/hex.h"
#include "support/meter_frames.h"

#include <gtest/gtest.h>

using namespace scan;
using scan_test::hex_bytes;

namespace {

struct Frame_Case {
    const char* name;
    Bytes frame;
    const char* expected;
};

constexpr Fixed_C_Field Free{};
constexpr Fixed_C_Field Fix_5X{true, 0};
constexpr Fixed_C_Field Fix_7X{true, 1};
constexpr std::array<std::int32_t, 8> Only_A_Is_1{1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::array<std::int32_t, 8> Number_12345678{1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<std::int32_t, 8> Seven_Digits{1, 2, 3, 4, 5, 6, 7, -1};
constexpr std::array<std::int32_t, 8> Only_A_Is_0{0, -1, -1, -1, -1, -1, -1, -1};

// clang-format off
const Frame_Case frame_cases[] = {
    {"snd_nke_5",                Build_SND_NKE(5),                    "10 40 05 45 16"},
    {"snd_nke_selected",         Build_SND_NKE(253),                  "10 40 FD 3D 16"},
    {"snd_nke_broadcast",        Build_SND_NKE(255),                  "10 40 FF 3F 16"},
    {"req_ud2_253_frame_0",      Build_REQ_UD2(253, 0, Free),         "10 7B FD 78 16"},
    {"req_ud2_253_frame_1",      Build_REQ_UD2(253, 1, Free),         "10 5B FD 58 16"},
    {"req_ud2_253_frame_2",      Build_REQ_UD2(253, 2, Free),         "10 7B FD 78 16"},
    {"req_ud2_5_frame_0",        Build_REQ_UD2(5, 0, Free),           "10 7B 05 80 16"},
    {"req_ud2_fixed_5x",         Build_REQ_UD2(253, 0, Fix_5X),       "10 5B FD 58 16"},
    {"req_ud2_fixed_7x_odd",     Build_REQ_UD2(253, 1, Fix_7X),       "10 7B FD 78 16"},
    {"app_reset_broadcast",      Build_App_Reset(255, Free),          "68 03 03 68 73 FF 50 C2 16"},
    {"app_reset_fixed_5x",       Build_App_Reset(255, Fix_5X),        "68 03 03 68 53 FF 50 A2 16"},
    {"app_reset_fixed_7x",       Build_App_Reset(255, Fix_7X),        "68 03 03 68 73 FF 50 C2 16"},
    {"app_reset_7",              Build_App_Reset(7, Free),            "68 03 03 68 73 07 50 CA 16"},
    {"select_a_1",               Build_Sel_Secondary(Only_A_Is_1, Free),
        "68 0B 0B 68 73 FD 52 FF FF FF 1F FF FF FF FF DA 16"},
    {"select_a_0",               Build_Sel_Secondary(Only_A_Is_0, Free),
        "68 0B 0B 68 73 FD 52 FF FF FF 0F FF FF FF FF CA 16"},
    {"select_12345678",          Build_Sel_Secondary(Number_12345678, Free),
        "68 0B 0B 68 73 FD 52 78 56 34 12 FF FF FF FF D2 16"},
    {"select_seven_digits",      Build_Sel_Secondary(Seven_Digits, Free),
        "68 0B 0B 68 73 FD 52 7F 56 34 12 FF FF FF FF D9 16"},
    {"select_fixed_5x",          Build_Sel_Secondary(Number_12345678, Fix_5X),
        "68 0B 0B 68 53 FD 52 78 56 34 12 FF FF FF FF B2 16"},
    {"line_2400_even",           Build_Set_MBus_Param(2400, 1),
        "4B 6F 72 76 65 78 5F 53 5F 4D 3A 00 00 09 60 2C 02"},
    {"line_300_none",            Build_Set_MBus_Param(300, 0),
        "4B 6F 72 76 65 78 5F 53 5F 4D 3A 00 00 01 2C 2C 00"},
    {"line_38400_odd",           Build_Set_MBus_Param(38400, 2),
        "4B 6F 72 76 65 78 5F 53 5F 4D 3A 00 00 96 00 2C 01"},
    {"rc_config_s",              Build_RC_Config(1),  "03 03 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_config_t",              Build_RC_Config(5),  "03 01 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_config_c",              Build_RC_Config(11), "03 0A 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_config_n1",             Build_RC_Config(15), "03 11 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_config_n2",             Build_RC_Config(17), "03 10 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_config_other_is_s",     Build_RC_Config(99), "03 03 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01"},
    {"rc_empty_entry",           Build_RC_Empty_Entry(), "00 00 00 00 00 00 00 00"},
    {"rc_key",                   Build_RC_Key({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}),
        "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
};
// clang-format on

class Frames : public ::testing::TestWithParam<Frame_Case> {};

TEST_P(Frames, AreTheBytesOfTheFormatTables) {
    // Compared as hex text, so a failure shows both frames readably.
    EXPECT_EQ(platform::hex_text(GetParam().frame).toStdString(),
              platform::hex_text(hex_bytes(GetParam().expected)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Link, Frames, ::testing::ValuesIn(frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Frames, RadiocraftsKeyAddressIsTheApplicationLayerIdentity) {
    TSlave_wMBus meter;
    meter.ALA_Address = 0x12345678;
    meter.ALA_Manufacturer = 0x1593;
    meter.ALA_Version = 0x33;
    meter.ALA_DeviceType = 0x07;
    meter.LLA_Address = 0x11111111; // not the link layer's
    EXPECT_EQ(Build_RC_Key_Address(meter), hex_bytes("78 56 34 12 93 15 33 07"));
}

struct Time_Out_Case {
    const char* name;
    std::uint32_t start;
    std::uint32_t time_out;
    std::uint32_t now;
    bool overdue;
};

// clang-format off
const Time_Out_Case time_out_cases[] = {
    {"at_the_end",                 1000,        500,  1500,        false},
    {"one_past_the_end",           1000,        500,  1501,        true},
    {"at_the_send",                1000,        500,  1000,        false},
    {"counter_below_the_send",     1000,        500,  999,         true},
    // The send 295 ms before the wrap, a time-out of 1000 ms: overdue only after the
    // wrap and past 1000.
    {"wrap_before_the_wrap",       0xFFFFFED9u, 1000, 0xFFFFFFFFu, false},
    {"wrap_just_wrapped",          0xFFFFFED9u, 1000, 0,           false},
    {"wrap_past_the_true_end",     0xFFFFFED9u, 1000, 705,         false},
    {"wrap_at_1000",               0xFFFFFED9u, 1000, 1000,        false},
    {"wrap_past_1000",             0xFFFFFED9u, 1000, 1001,        true},
    // An end of exactly 2^32 - 1 counts as wrapping.
    {"end_at_the_top",             0xFFFFFC17u, 1000, 0xFFFFFFFFu, false},
    {"end_at_the_top_wrapped",     0xFFFFFC17u, 1000, 1001,        true},
    // An end one below the top does not wrap: past it, or below the send, is overdue.
    {"end_below_the_top",          0xFFFFFC16u, 1000, 0xFFFFFFFFu, true},
    {"end_below_the_top_wrapped",  0xFFFFFC16u, 1000, 3,           true},
};
// clang-format on

class Time_Out : public ::testing::TestWithParam<Time_Out_Case> {};

TEST_P(Time_Out, FollowsTheWrappingCounter) {
    const auto& c = GetParam();
    EXPECT_EQ(Check_TimeOut(c.now, c.start, c.time_out), c.overdue);
}

INSTANTIATE_TEST_SUITE_P(Link, Time_Out, ::testing::ValuesIn(time_out_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The receive path without a socket: datagrams handed in as the listener would.
struct Receiver {
    Scanned_Meters meters;
    std::uint32_t now = 0;
    Converter_Link link{meters, scan_test::fixed_environment(), [this] { return now; }};
    std::size_t listed() { return meters.lock().List_Slave_Wireless.size(); }
};

TEST(Receive, AnAnswerIsComparedWhole) {
    Receiver r;
    EXPECT_FALSE(r.link.Answer_Arrived());
    r.link.UDPRead(hex_bytes("0A 0D 44 6F 6E 65 21 0A 0D")); // LF CR "Done!" LF CR
    ASSERT_TRUE(r.link.Answer_Arrived());
    EXPECT_FALSE(r.link.Answer_Is("\n\rDone!"));
    EXPECT_TRUE(r.link.Answer_Is("\n\rDone!\n\r"));
    EXPECT_FALSE(r.link.Answer_Is("\n\rdone!\n\r"));
}

TEST(Receive, ALaterDatagramReplacesTheAnswerAndASendClearsTheFlag) {
    Receiver r;
    r.link.UDPRead(Bytes(300, 0x68));
    r.link.UDPRead(hex_bytes("E5"));
    EXPECT_EQ(r.link.Answer(), hex_bytes("E5"));
    r.link.UDPRead({});
    EXPECT_TRUE(r.link.Answer_Arrived());
    EXPECT_TRUE(r.link.Answer().empty());
    r.link.Send_Command("Korvex_Enable_Analyzer_Mode", 10000); // not active: goes nowhere
    EXPECT_FALSE(r.link.Answer_Arrived());
}

TEST(Receive, SendStartsTheTimeOutOnTheTick) {
    Receiver r;
    r.now = 5000;
    r.link.TimeOut_Calc = 100;
    r.link.Send_Command(10000);
    r.now = 5100;
    EXPECT_FALSE(r.link.Check_TimeOut());
    r.now = 5101;
    EXPECT_TRUE(r.link.Check_TimeOut());
}

// A plain telegram of a meter 12345678 (CI 0x7A, no encryption, one volume record),
// L = 0x14 counting the 20 bytes after it.
const char* const Plain_Telegram = "14 44 93 15 78 56 34 12 33 03 7A 21 00 00 00 04 13 39 30 00 00";

struct Listening_Case {
    const char* name;
    TRadioModule module;
    const char* trailer; // what the module adds after the telegram
    int l_adjust;        // added to the L field
    bool to_decoder;     // the length matches: the telegram goes to the decoder
};

// clang-format off
const Listening_Case listening_cases[] = {
    // Telit: L + 3 bytes, the signal byte last.
    {"telit_l_plus_3",       TRadioModule::rmTelit,       "00 C0", 0,  true},
    {"telit_one_short",      TRadioModule::rmTelit,       "C0",    0,  false},
    {"telit_one_long",       TRadioModule::rmTelit,       "00 00 C0", 0, false},
    // Radiocrafts: L + 1 bytes, L counting the signal byte, which comes last.
    {"radiocrafts_l_plus_1", TRadioModule::rmRadioCrafts, "C0",    1,  true},
    {"radiocrafts_l_uncounted", TRadioModule::rmRadioCrafts, "C0", 0,  false},
};
// clang-format on

class Listening : public ::testing::TestWithParam<Listening_Case> {};

TEST_P(Listening, TelegramsOfTheModulesLengthGoToTheDecoderOthersAreDropped) {
    const auto& c = GetParam();
    Receiver r;
    r.link.MBusType = TMBusType::mtWireless;
    r.link.RadioModule = c.module;
    r.link.Wireless_Receive_Message = true;
    Bytes d = scan_test::concat({hex_bytes(Plain_Telegram), hex_bytes(c.trailer)});
    d[0] = static_cast<std::uint8_t>(d[0] + c.l_adjust);
    r.link.UDPRead(d);
    EXPECT_FALSE(r.link.Answer_Arrived()); // while listening nothing is an answer
    EXPECT_EQ(r.listed(), c.to_decoder ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Receive, Listening, ::testing::ValuesIn(listening_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Receive, OutsideListeningEveryDatagramIsAnAnswer) {
    Receiver r;
    const Bytes d = scan_test::concat({hex_bytes(Plain_Telegram), hex_bytes("00 C0")});
    r.link.MBusType = TMBusType::mtWireless;
    r.link.UDPRead(d); // the wireless scan, not listening
    EXPECT_TRUE(r.link.Answer_Arrived());
    EXPECT_EQ(r.link.Answer(), d);
    EXPECT_EQ(r.listed(), 0u);
    r.link.Send_Command(502);
    r.link.MBusType = TMBusType::mtWired;
    r.link.Wireless_Receive_Message = true; // ignored by the wired scan
    r.link.UDPRead(d);
    EXPECT_TRUE(r.link.Answer_Arrived());
    EXPECT_EQ(r.listed(), 0u);
}

} // namespace
