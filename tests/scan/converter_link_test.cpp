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
using scan_test::text_bytes;

namespace {

// The table calls each builder while it is initialised, before a test runs, and keeps the finished
// frame. Where a frame ends in a checksum and 16, the checksum is the low byte of the sum from the
// C field on: 7B + FD = 178 gives 78, and 73 + FF + 50 = 1C2 gives C2.
struct Frame_Case {
    const char* name;
    Bytes frame;
    // Spaced hex text. In the line_ rows the rate takes four bytes, high byte first, then comes 2C
    // and the parity byte. For 300 that reads 00 00 01 2C 2C 00, where the first 2C belongs to the
    // rate. Parity arguments 1 and 2 come out as 02 and 01, the other way round.
    const char* expected;
};

// With no fixed C field, REQ_UD2 alternates with the frame number: 0 and 2 give 7B, 1 gives 5B.
constexpr Fixed_C_Field Free{};
// A fixed C field overrides the alternation. The second member picks the variant, 0 for 5B or 53
// and 1 for 7B or 73, so frame 1 with Fix_7X still expects 7B.
constexpr Fixed_C_Field Fix_5X{true, 0};
constexpr Fixed_C_Field Fix_7X{true, 1};
// Eight digits, the most significant first, with -1 for an open digit, which is sent as the nibble
// F. The frame carries them low byte first, so a leading 1 and seven open digits become FF FF FF
// 1F.
constexpr std::array<std::int32_t, 8> Only_A_Is_1{1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::array<std::int32_t, 8> Number_12345678{1, 2, 3, 4, 5, 6, 7, 8};
// Only the last digit is open. It shares its byte with the 7, which gives 7F 56 34 12 where the
// full number gives 78 56 34 12.
constexpr std::array<std::int32_t, 8> Seven_Digits{1, 2, 3, 4, 5, 6, 7, -1};
// A digit 0 is a real digit and must not be mistaken for an open one: the fourth byte is 0F here,
// not FF.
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

// Both sides pass through the same formatter, so the texts differ only where the bytes do,
// whatever the spacing of the expected literal.
TEST_P(Frames, AreTheBytesOfTheFormatTables) {
    // Compared as hex text, so a failure shows both frames readably.
    EXPECT_EQ(platform::hex_text(GetParam().frame).toStdString(),
              platform::hex_text(hex_bytes(GetParam().expected)).toStdString());
}

// GoogleTest takes the case name as the suffix of the test name, so names have to be unique and
// made of letters, digits and underscores. The same holds for the other tables here.
INSTANTIATE_TEST_SUITE_P(Link, Frames, ::testing::ValuesIn(frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test beside the parameterised ones: those are registered under Link/Frames, so the two
// suites do not clash.
TEST(Frames, RadiocraftsKeyAddressIsTheApplicationLayerIdentity) {
    TSlave_wMBus meter;
    // Fields of more than one byte go out low byte first: 0x12345678 becomes 78 56 34 12 and
    // 0x1593 becomes 93 15. Version and device type follow as one byte each.
    meter.ALA_Address = 0x12345678;
    meter.ALA_Manufacturer = 0x1593;
    meter.ALA_Version = 0x33;
    meter.ALA_DeviceType = 0x07;
    meter.LLA_Address = 0x11111111; // not the link layer's
    EXPECT_EQ(Build_RC_Key_Address(meter), hex_bytes("78 56 34 12 93 15 33 07"));
}

// The rows pin the rule at its edges. Without a wrap, a tick past start + time_out or below start
// is overdue. When the end wraps, a tick below the start is measured against the time-out itself:
// 2^32 - 295 + 1000 wraps to 705, yet 1000 is still in time and 1001 is overdue.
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
    // The function takes the present tick first, unlike the order of the struct. All three are
    // 32-bit unsigned numbers, so the compiler would not notice swapped arguments.
    EXPECT_EQ(Check_TimeOut(c.now, c.start, c.time_out), c.overdue);
}

INSTANTIATE_TEST_SUITE_P(Link, Time_Out, ::testing::ValuesIn(time_out_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The receive path without a socket: datagrams handed in as the listener would.
struct Receiver {
    // The body runs after the members are built, so link already exists. This callback and the
    // clock below both capture this, so a Receiver has to stay where it was made and not be copied
    // or moved.
    Receiver() {
        link.set_wireless_callback([this](int, const TSlave_wMBus&) { ++decoded; });
    }
    // Declared before link because link is constructed with it. Members are built in the order of
    // declaration and destroyed in reverse, so the list also outlives the link.
    Scanned_Meters meters;
    // The tick the link sees. Tests move time by assigning to it, so no test has to wait.
    std::uint32_t now = 0;
    int decoded = 0; // telegrams that reached the decoder and named a meter
    Converter_Link link{meters, scan_test::fixed_environment(), [this] { return now; }};
    // Counts meters, while decoded counts telegrams: three telegrams of the same meter give
    // decoded 3 and listed 1.
    std::size_t listed() { return meters.lock().List_Slave_Wireless.size(); }
};

// An answer matches only when length and bytes both agree. A text that is merely the beginning of
// the answer fails, and so does an answer with one extra 00 after the text or one that differs in
// a single letter's case.
struct Text_Case {
    const char* name;
    const char* answer; // hex
    std::string_view text;
    bool same;
};

// clang-format off
const Text_Case text_cases[] = {
    {"done_whole",          "0A 0D 44 6F 6E 65 21 0A 0D", "\n\rDone!\n\r", true},
    {"done_shorter_text",   "0A 0D 44 6F 6E 65 21 0A 0D", "\n\rDone!",       false},
    {"done_other_case",     "0A 0D 44 6F 6E 65 21 0A 0D", "\n\rdone!\n\r", false},
    {"no_slave_ten_bytes",  "4E 4F 5F 53 4C 41 56 45 0A 0D",    No_Slave_Answer, true},
    {"no_slave_and_more",   "4E 4F 5F 53 4C 41 56 45 0A 0D 00", No_Slave_Answer, false},
    {"empty_answer",        "",                           "OK\r",            false},
};
// clang-format on

class Answer_Text : public ::testing::TestWithParam<Text_Case> {};

TEST_P(Answer_Text, IsComparedWhole) {
    const auto& c = GetParam();
    EXPECT_EQ(is_answer_text(hex_bytes(c.answer), c.text), c.same);
    // answer_text wraps the same comparison as a predicate over the bytes, the form take_answer
    // accepts, so both ways have to give the same verdict.
    EXPECT_EQ(answer_text(c.text)(hex_bytes(c.answer)), c.same);
}

INSTANTIATE_TEST_SUITE_P(Receive, Answer_Text, ::testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Receive, SendStartsTheTimeOutOnTheTick) {
    Receiver r;
    r.now = 5000;
    // This is the limit that counts: sent at 5000 with 100 allowed, 5100 is still in time and 5101
    // is overdue. The 10000 passed to Send_Command does not stretch it.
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

// The telegram as each module forwards it: Telit adds two bytes that L does not count,
// Radiocrafts adds the signal byte and counts it.
const Bytes Telit_Telegram = scan_test::concat({hex_bytes(Plain_Telegram), hex_bytes("00 C0")});
// Appends the signal byte and raises L from 0x14 to 0x15. The result has 22 bytes, which is L + 1.
// The Telit form has 23 bytes with L still 20, which is L + 3.
Bytes radiocrafts_telegram() {
    Bytes d = scan_test::concat({hex_bytes(Plain_Telegram), hex_bytes("C0")});
    ++d[0];
    return d;
}
// take_cases copies both telegrams during static initialisation, which runs from top to bottom
// within a source file, so they have to stay defined above that table.
const Bytes RadioCrafts_Telegram = radiocrafts_telegram();

// The module decides which length is right. The plain telegram with C0 added has 22 bytes and L =
// 20: Telit needs 23 and Radiocrafts 21, so the same bytes fail for both. Raising L to 21 makes
// them fit Radiocrafts.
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
    r.link.begin_scan(TMBusType::mtWireless);
    // Has to come after begin_scan, which forgets the module of the scan before.
    r.link.set_radio_module(c.module);
    r.link.Wireless_Receive_Message = true;
    Bytes d = scan_test::concat({hex_bytes(Plain_Telegram), hex_bytes(c.trailer)});
    // The sum is computed as an int, so it is cast back to the single byte of the L field.
    d[0] = static_cast<std::uint8_t>(d[0] + c.l_adjust);
    r.link.UDPRead(d);
    // While listening nothing is an answer.
    EXPECT_EQ(r.link.take_answer([](const Bytes&) { return true; }).kind, Taken_Answer::Kind::None);
    // A decoded telegram puts its meter on the list, so an empty list shows that the datagram was
    // dropped and not merely refused as an answer.
    EXPECT_EQ(r.listed(), c.to_decoder ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Receive, Listening, ::testing::ValuesIn(listening_cases),
                         [](const auto& info) { return std::string(info.param.name); });

const Bytes Ok = text_bytes("OK\r");
const Bytes Error = text_bytes("ERROR\r");
const Bytes Prompt{'>'};
const Bytes Configuration_Enabled = text_bytes("\n\rConfiguration_Mode Enabled!\n\r");

// Each row hands in all its datagrams and then asks once for an answer. A match is taken even when
// others arrived before it. When nothing matches, the oldest answer comes back as Other, so Error
// followed by Prompt yields Error. With no answer at all the kind is None and the bytes are empty.
struct Take_Case {
    const char* name;
    TMBusType type;
    std::optional<TRadioModule> module; // named by the converter
    bool listening;
    std::vector<Bytes> arrived;
    // Empty braces in a row leave this optional without a value, which means any answer will do.
    // They do not mean that an empty answer is expected.
    std::optional<Bytes> expected; // the state's answer; none: any answer
    Taken_Answer::Kind kind;
    Bytes taken;
    int decoded; // telegrams decoded by the time the answer is taken
};

// clang-format off
const Take_Case take_cases[] = {
    {"wired_expected_after_another", TMBusType::mtWired, {}, false,
        {Error, Ok, Error},                     Ok,  Taken_Answer::Kind::Expected, Ok, 0},
    {"wired_other_when_none_passes", TMBusType::mtWired, {}, false,
        {Error, Prompt},                        Ok,  Taken_Answer::Kind::Other, Error, 0},
    {"wired_nothing_yet",            TMBusType::mtWired, {}, false,
        {},                                     Ok,  Taken_Answer::Kind::None, {}, 0},
    // On the wired line a datagram of a telegram's form is an answer like any other.
    {"wired_telegram_form_answers",  TMBusType::mtWired, {}, false,
        {Telit_Telegram},                       {},  Taken_Answer::Kind::Expected, Telit_Telegram, 0},
    {"telit_ok_between_telegrams",   TMBusType::mtWireless, TRadioModule::rmTelit, false,
        {Telit_Telegram, Ok, Telit_Telegram},   Ok,  Taken_Answer::Kind::Expected, Ok, 2},
    {"telit_ok_after_telegrams",     TMBusType::mtWireless, TRadioModule::rmTelit, false,
        {Telit_Telegram, Telit_Telegram, Ok},   Ok,  Taken_Answer::Kind::Expected, Ok, 2},
    {"telit_error_among_telegrams",  TMBusType::mtWireless, TRadioModule::rmTelit, false,
        {Telit_Telegram, Error, Telit_Telegram}, Ok, Taken_Answer::Kind::Other, Error, 2},
    // A state that takes any answer does not take a telegram for one.
    {"telit_telegram_is_no_answer",  TMBusType::mtWireless, TRadioModule::rmTelit, false,
        {Telit_Telegram},                       {},  Taken_Answer::Kind::None, {}, 1},
    {"radiocrafts_prompt_between",   TMBusType::mtWireless, TRadioModule::rmRadioCrafts, false,
        {RadioCrafts_Telegram, Prompt, RadioCrafts_Telegram}, Prompt, Taken_Answer::Kind::Expected, Prompt, 2},
    {"radiocrafts_any_answer",       TMBusType::mtWireless, TRadioModule::rmRadioCrafts, false,
        {RadioCrafts_Telegram, Error},          {},  Taken_Answer::Kind::Expected, Error, 1},
    // Before the converter names its module, telegrams of either form wait.
    {"module_unknown_holds",         TMBusType::mtWireless, {}, false,
        {Telit_Telegram, Configuration_Enabled, RadioCrafts_Telegram},
        Configuration_Enabled, Taken_Answer::Kind::Expected, Configuration_Enabled, 0},
    {"module_unknown_any_answer",    TMBusType::mtWireless, {}, false,
        {RadioCrafts_Telegram, Telit_Telegram}, {},  Taken_Answer::Kind::None, {}, 0},
    // Listening takes telegrams only.
    {"listening_drops_answers",      TMBusType::mtWireless, TRadioModule::rmTelit, true,
        {Ok, Telit_Telegram},                   {},  Taken_Answer::Kind::None, {}, 1},
};
// clang-format on

class Take_Answer : public ::testing::TestWithParam<Take_Case> {};

TEST_P(Take_Answer, FindsTheStatesAnswerAmongWhatArrived) {
    const auto& c = GetParam();
    Receiver r;
    // Comes first because it clears what the previous scan knew. Module and listening state must
    // then be set before the datagrams arrive, since they decide whether a telegram is decoded,
    // held or treated as an answer.
    r.link.begin_scan(c.type);
    if (c.module)
        r.link.set_radio_module(*c.module);
    r.link.Wireless_Receive_Message = c.listening;
    for (const Bytes& d : c.arrived)
        r.link.UDPRead(d);
    const auto expected = c.expected;
    const Taken_Answer taken =
        r.link.take_answer([&](const Bytes& a) { return !expected || a == *expected; });
    EXPECT_EQ(taken.kind, c.kind);
    EXPECT_EQ(taken.bytes, c.taken);
    // Telegrams that arrived behind the taken answer count too: with Ok between two Telit
    // telegrams, both are decoded and the count is 2.
    EXPECT_EQ(r.decoded, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Receive, Take_Answer, ::testing::ValuesIn(take_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Accepts whatever it is offered, so take_answer returns the oldest answer, and None means that no
// answer is waiting.
bool any(const Bytes&) {
    return true;
}

TEST(Receive, AnswersStayInOrderUntilTakenAndASendDropsTheRest) {
    Receiver r;
    r.link.begin_scan(TMBusType::mtWired);
    r.link.UDPRead(hex_bytes("E5"));
    // 300 bytes, more than one byte can count, still come back as a single answer: each datagram
    // stays whole.
    r.link.UDPRead(Bytes(300, 0x68));
    // An empty datagram is queued like the others. It is the one left over after two answers are
    // taken, so the send drops it and counts it as unanswered.
    r.link.UDPRead({});
    EXPECT_EQ(r.link.take_answer(any).bytes, hex_bytes("E5"));
    EXPECT_EQ(r.link.take_answer(any).bytes, Bytes(300, 0x68));
    r.link.Send_Command("Korvex_Enable_Analyzer_Mode", 10000); // not active: goes nowhere
    EXPECT_EQ(r.link.take_answer(any).kind, Taken_Answer::Kind::None);
    EXPECT_EQ(r.link.answer_counts().unanswered, 1u); // the empty datagram
}

TEST(Receive, HeldTelegramsAreDecodedOnceTheModuleIsNamed) {
    Receiver r;
    r.link.begin_scan(TMBusType::mtWireless);
    r.link.UDPRead(Telit_Telegram);
    r.link.UDPRead(Configuration_Enabled);
    r.link.UDPRead(RadioCrafts_Telegram);
    r.link.Send_Command(502); // drops the answer, keeps the telegrams
    EXPECT_EQ(r.link.answer_counts().unanswered, 1u);
    r.link.UDPRead(Telit_Telegram);
    r.link.UDPRead(Ok);
    EXPECT_EQ(r.decoded, 0);
    // Naming the module sorts the held telegrams by its length rule. Both Telit telegrams are
    // decoded. The Radiocrafts one has 22 bytes where L = 21 would need 24 for Telit, so it is
    // counted as unmatched.
    r.link.set_radio_module(TRadioModule::rmTelit);
    EXPECT_EQ(r.decoded, 2);
    EXPECT_EQ(r.link.answer_counts().unmatched, 1u); // the Radiocrafts form
    EXPECT_EQ(r.link.take_answer(any).bytes, Ok);
    r.link.UDPRead(Telit_Telegram); // from now on decoded as it arrives
    EXPECT_EQ(r.decoded, 3);
    EXPECT_EQ(r.listed(), 1u);
    // A new scan knows no module and keeps nothing.
    r.link.begin_scan(TMBusType::mtWireless);
    EXPECT_EQ(r.link.RadioModule(), std::nullopt);
    // Held again, since the new scan has no module yet, so the decoded count stays at 3.
    r.link.UDPRead(Telit_Telegram);
    EXPECT_EQ(r.decoded, 3);
}

// Three bytes that tell the datagrams apart: numbered(258) is AA 01 02. Read as an L field, 0xAA
// would call for far more than three bytes, so neither module's telegram form fits and they count
// as answers.
Bytes numbered(std::size_t n) {
    return {0xAA, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

// Two more than fit: numbers 0 and 1 are pushed out, the overflow count is 2, and number 2 is the
// oldest left.
TEST(Receive, FullQueueDropsItsOldestAnswerAndCountsIt) {
    Receiver r;
    r.link.begin_scan(TMBusType::mtWired);
    for (std::size_t i = 0; i < Answer_Queue_Capacity + 2; ++i)
        r.link.UDPRead(numbered(i));
    EXPECT_EQ(r.link.answer_counts().overflow, 2u);
    EXPECT_EQ(r.link.take_answer(any).bytes, numbered(2));
}

TEST(Receive, FullQueueDropsAHeldTelegramBeforeAnyAnswer) {
    Receiver r;
    r.link.begin_scan(TMBusType::mtWireless);
    r.link.UDPRead(Configuration_Enabled);
    r.link.UDPRead(Telit_Telegram);
    // With the two datagrams above this makes one more than the queue holds. The answer that came
    // first is older than the telegram, yet it is the telegram that gives way.
    for (std::size_t i = 0; i < Answer_Queue_Capacity - 1; ++i)
        r.link.UDPRead(numbered(i));
    EXPECT_EQ(r.link.answer_counts().overflow, 1u);
    EXPECT_EQ(r.link.take_answer(any).bytes, Configuration_Enabled);
    // Naming the module would decode a telegram still held, so a count of 0 proves that it is
    // gone.
    r.link.set_radio_module(TRadioModule::rmTelit);
    EXPECT_EQ(r.decoded, 0);
}

} // namespace
