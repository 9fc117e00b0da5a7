#pragma once

#include "platform/udp_link.h"
#include "scan/decode_environment.h"
#include "scan/record_decoder.h"
#include "scan/scan_callbacks.h"
#include "scan/scanned_meters.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace scan {

using Bytes = std::vector<std::uint8_t>;

enum class TRadioModule { rmTelit, rmRadioCrafts };
enum class TSelectHard { shEthernet, shSerial };

// The converter's command interface, in its order: commands and the answers expected.
enum Command_Text : int {
    Enable_Analyzer = 0,
    Analyzer_Enabled = 1,
    Disable_Analyzer = 2,
    Analyzer_Disabled = 3,
    Line_Parameters_Done = 4,
    Enable_Configuration = 5,
    Configuration_Enabled = 6,
    Type_Radio_Module = 7,
    Module_Telit = 8,
    Module_RadioCrafts = 9,
    Disable_Configuration = 10,
    Configuration_Disabled = 11,
    Telit_OK = 12,
};

inline constexpr std::array<std::string_view, 13> Command_Texts = {
    "Korvex_Enable_Analyzer_Mode",
    "\n\rAnalyzer_Mode Enabled!\n\r",
    "Korvex_Disable_Analyzer_Mode",
    "\n\rAnalyzer_Mode Disabled!\n\r",
    "\n\rDone!",
    "Korvex_Enable_Configuration_Mode",
    "\n\rConfiguration_Mode Enabled!\n\r",
    "Korvex_Type_Radio_Module",
    "\n\rTELIT\n\r",
    "\n\rRADIOCRAFTS\n\r",
    "Korvex_Disable_Configuration_Mode",
    "\n\rConfiguration_Mode Disabled!\n\r",
    "OK\r",
};

// The converter's answer when no meter answered a selection.
inline constexpr std::string_view No_Slave_Answer = "NO_SLAVE\n\r";

// UDP port of the wired scan's commands and frames.
inline constexpr std::uint16_t Wired_Port = 10000;
// The longest datagram taken; a longer one is dropped, not cut.
inline constexpr std::size_t Answer_Capacity = 2051;

// True when the answer to a send at Start_Send is overdue at now, on the wrapping 32-bit
// millisecond counter.
bool Check_TimeOut(std::uint32_t now, std::uint32_t Start_Send, std::uint32_t TimeOut_Calc);

// The scan option "Use Fix C Field" and its choice (0: "0x5X", 1: "0x7X").
struct Fixed_C_Field {
    bool Fix_C_Field = false;
    std::uint8_t Fix_C_Field_Value = 0;
};

// Link-layer frames of the wired scan (EN 13757-2). A is the primary address; 253 the
// selected meter, 255 every meter.
Bytes Build_SND_NKE(std::uint8_t A);
Bytes Build_REQ_UD2(std::uint8_t A, std::int32_t Frame_Number, Fixed_C_Field C);
Bytes Build_App_Reset(std::uint8_t A, Fixed_C_Field C);
// Index holds the digits A to H of the identification number, A the most significant;
// a digit below 0 is a wildcard.
Bytes Build_Sel_Secondary(const std::array<std::int32_t, 8>& Index, Fixed_C_Field C);
// The converter's set-line-parameters command; Parity is the list index 0 NONE, 1 EVEN,
// 2 ODD.
Bytes Build_Set_MBus_Param(std::int32_t Baudrate, std::int32_t Parity);

// Byte commands of the Radiocrafts module.
Bytes Build_RC_Config(std::int32_t wMBusMode);
Bytes Build_RC_Empty_Entry();
Bytes Build_RC_Key_Address(const TSlave_wMBus& Meter);
Bytes Build_RC_Key(const AES_Key& Key);

// A datagram of the form in which a radio module forwards a telegram: L + 3 bytes from
// a Telit module, L + 1 from a Radiocrafts module, L being its first byte.
bool is_module_telegram(std::span<const std::uint8_t> datagram, TRadioModule module);

// Datagrams kept for the waiting states. A full queue drops its oldest datagram that
// may be a telegram, else its oldest answer, and counts it; the listener never waits.
inline constexpr std::size_t Answer_Queue_Capacity = 1024;

// What became of datagrams that no waiting state took.
struct Answer_Counts {
    std::uint64_t overflow = 0;   // dropped from a full queue
    std::uint64_t unanswered = 0; // answers that no state took, dropped by the next send
    std::uint64_t unmatched = 0;  // held as telegrams, but the module named has another
                                  // form, or none was named
};

// What a waiting state found among the answers kept since the last send.
struct Taken_Answer {
    enum class Kind {
        None,     // nothing yet
        Expected, // the first answer that passed the state's test
        Other,    // no answer passed; the first other one
    };
    Kind kind = Kind::None;
    Bytes bytes;
};
using Answer_Test = std::function<bool(const Bytes&)>;

// An answer compared with a text whole and case-sensitively, each byte standing for the
// character of the same code.
bool is_answer_text(const Bytes& answer, std::string_view text);
// Tests of the waiting states: the answer is the text; any answer at all.
Answer_Test answer_text(std::string_view text);
bool any_answer(const Bytes& answer);

// The engine's link to the converter: sends commands and frames to the converter's
// address, and takes its datagrams on the UDP listener thread. Every datagram is kept in
// arrival order, and each waiting state takes the answer that it expects from that
// queue, so a peer that talks between a command and its answer loses nothing. In the
// wireless scan a datagram of the radio module's telegram form goes to the decoder as it
// arrives, whatever the state; before the converter has named its module such a datagram
// is held and decoded once the module is known. While the wireless scan listens, only
// telegrams are taken.
class Converter_Link {
public:
    using Tick = std::function<std::uint32_t()>;

    Converter_Link(Scanned_Meters& meters, Decode_Environment env, Tick tick);

    // ---- while no step runs, or on the engine thread
    // Binds the UDP socket and starts the listener; the platform's reason on failure.
    std::optional<platform::Socket_Failure> activate(const QString& bind_address,
                                                     std::uint16_t local_port);
    void deactivate() { udp_.stop(); }
    bool active() const { return udp_.active(); }
    std::uint16_t local_port() const { return udp_.local_port(); }
    // False for a text that is not an IPv4 address.
    bool set_converter(const QString& IP_Address) { return udp_.set_peer(IP_Address); }
    void set_wireless_callback(Wireless_Callback callback);
    platform::Udp_Counts counts() const { return udp_.counts(); }
    Answer_Counts answer_counts() const;

    // A new scan of the given kind: nothing kept from the last one, no module known.
    void begin_scan(TMBusType type);

    // Read by the listener thread.
    std::atomic<TMBusType> MBusType{TMBusType::mtWired};
    std::atomic<bool> Wireless_Receive_Message{false};

    // The module that the converter named in this scan, if it has.
    std::optional<TRadioModule> RadioModule() const;
    // The converter named its module: the telegrams held until now are decoded, those
    // of the other module's form dropped.
    void set_radio_module(TRadioModule module);

    // ---- engine thread
    Bytes Req_Array;
    std::uint32_t TimeOut_Calc = 0;

    // Sends a text command (its characters, no terminator) or the bytes of Req_Array.
    // The answers to earlier sends that are still kept are dropped first.
    void Send_Command(std::string_view text, std::uint16_t port);
    void Send_Command(std::uint16_t port);
    bool Check_TimeOut() const;
    // The first kept answer that passes expected, else the first other answer; either
    // leaves the queue. Held telegrams are never answers.
    Taken_Answer take_answer(const Answer_Test& expected);

    // ---- listener thread: one datagram from the converter
    void UDPRead(std::span<const std::uint8_t> datagram);

private:
    struct Kept {
        Bytes bytes;
        bool held_telegram = false; // of a telegram form, the module not yet known
    };

    void send_bytes(std::span<const std::uint8_t> bytes, std::uint16_t port);
    void keep(std::span<const std::uint8_t> datagram, bool held_telegram);    // with receive_
    void decode(std::span<const std::uint8_t> datagram, TRadioModule module); // with receive_

    Scanned_Meters& meters_;
    const Decode_Environment env_;
    const Tick tick_;
    std::uint32_t Start_Send = 0;

    // Written under receive_, read without it (the key insertion holds the lists' lock,
    // which the decoder takes under receive_).
    std::atomic<bool> module_known_{false};
    std::atomic<TRadioModule> module_{TRadioModule::rmTelit};

    mutable std::mutex receive_; // everything below
    std::deque<Kept> queue_;
    Answer_Counts answer_counts_;
    Wireless_Callback wireless_callback_;

    platform::Udp_Link udp_; // last: its listener stops before the rest goes
};

} // namespace scan
