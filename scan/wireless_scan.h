#pragma once

#include "scan/scan_context.h"

#include <cstdint>
#include <optional>
#include <string>

namespace scan {

// The wireless scan's options, set by the start while no step runs.
struct Wireless_Options {
    std::int32_t wMBusMode = 1;         // 1 S, 5 T, 15 N1, 17 N2, 11 C
    std::int32_t wMBusRadioChannel = 0; // channel index 0 to 8
    std::uint16_t Port_Wireless = 502;
    std::int32_t Add_TimeOut = 0;
};

// The wireless scan (`Scan_Decode_Wireless`): configuration mode on, the radio module
// asked for and set up (a Telit module by AT commands, a Radiocrafts module by byte
// commands, its key table erased), then listening; a key handed in while listening
// is loaded into the module and the scan listens again. Stop or abort leaves
// configuration mode. One call is one step; the state is `Step_Scan`.
class Wireless_Scan {
public:
    enum State : std::int32_t {
        Start = 0,
        Telit_Setup = 100,
        Telit_Restart = 132, // "ATO": back to receiving
        Telit_Listening = 134,
        Telit_Key_Load = 200,
        RadioCrafts_Setup = 300,
        RadioCrafts_Leave = 318,
        RadioCrafts_Listening = 320,
        RadioCrafts_Key_Load = 400,
        End = 500,
        Close = 503,
    };
    static constexpr std::int32_t Key_Table_Positions = 64;

    explicit Wireless_Scan(Scan_Context& context) : ctx_(context) {}

    void reset(const Wireless_Options& options);
    void Scan_Decode_Wireless();

    // The window's key for the meter at Index of List_Slave_Wireless; true when the
    // scan listens and the key goes into the module. Never while a step runs.
    bool Insert_Wireless_Key(std::int32_t Index, const AES_Key& Key);

private:
    enum class Wait { Pending, Passed, Failed };

    void go(std::int32_t state) { ctx_.flags.Step_Scan = state; }
    void fail();
    // Tests an arrived answer, then the time-out, which fails the scan unless it moves
    // on like an answer; a failure is acted on here.
    Wait await(const Answer_Test& passes, bool time_out_moves_on = false);
    void send_text(std::string_view text, std::uint32_t timeout);
    void send_bytes(Bytes bytes, std::uint32_t timeout);
    std::uint32_t timeout(milliseconds base) const;

    void start_and_module(std::int32_t state);
    void telit_command(std::int32_t state);
    void telit_answer(std::int32_t state);
    std::string telit_text(std::int32_t state) const;
    void radiocrafts(std::int32_t state);
    void radiocrafts_key(std::int32_t state);
    void closing(std::int32_t state);
    // The meter whose key is loaded, copied when the key load starts.
    bool take_key_meter();

    Scan_Context& ctx_;
    Wireless_Options opt_;
    AES_Key Wireless_Key{};
    std::int32_t Wireless_Key_Index = -1;
    std::int32_t Index_Key_Send = 0;
    std::int32_t Index_RadioCrafts_Position_Used = 1;
    std::int32_t Index_RadioCrafts_Erase_Position = 0;
    std::int32_t Count_Disable_Analyzer = 0;
    std::optional<TSlave_wMBus> key_meter_;
};

} // namespace scan
