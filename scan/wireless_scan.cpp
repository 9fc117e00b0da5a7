/*
 * Sets up a radio module through its converter, lets it listen for telegrams and loads decryption
 * keys into it, one small step per call of Scan_Decode_Wireless(). The start states find out
 * whether a Telit or a RadioCrafts module answers, and each has its own set-up, listening state
 * and key states. Sending states mostly have even numbers, and the odd one after each waits
 * through await(), which itself leads to the closing states on failure. Insert_Wireless_Key()
 * leaves a key and a meter index behind and moves a listening scan to the key states, which return
 * to listening when done. Wireless_Receive_Message is on only while listening, so that the steps
 * get the answers at other times.
 */
#include "scan/wireless_scan.h"

#include <string_view>

namespace scan {

namespace {

constexpr std::uint8_t Prompt = '>';

bool is_prompt(const Bytes& a) {
    return a.size() == 1 && a[0] == Prompt;
}

// Weaker than is_prompt(): further bytes may follow the prompt, as is accepted after a table entry
// or a key was written.
bool starts_with_prompt(const Bytes& a) {
    return !a.empty() && a[0] == Prompt;
}

// The configuration memory: 256 bytes, then the prompt.
bool is_memory_dump(const Bytes& a) {
    return a.size() == 257 && a.back() == Prompt;
}

bool is_ok(const Bytes& a) {
    return is_answer_text(a, Command_Texts[Telit_OK]);
}

// The Telit set-up, one command per sending state 100, 102, ... 132; a command that
// ends in "=" takes the mode or the channel.
constexpr std::string_view telit_setup[] = {
    "+++",        "ATR\r",      "ATS400=",    "ATS401=0\r", "ATS402=191\r", "ATS420=",
    "ATS421=0\r", "ATS422=3\r", "ATS430=5\r", "ATS431=5\r", "ATS440=0\r",   "ATS441=0\r",
    "ATS442=0\r", "ATS452=0\r", "ATS453=0\r", "ATS454=0\r", "ATO\r",
};

bool is_narrow_band(std::int32_t mode) {
    return mode == 15 || mode == 17; // N1, N2
}

} // namespace

void Wireless_Scan::reset(const Wireless_Options& options) {
    opt_ = options;
    Wireless_Key = {};
    // No meter is chosen yet, and take_key_meter() refuses a negative index.
    Wireless_Key_Index = -1;
    Index_Key_Send = 0;
    Index_RadioCrafts_Position_Used = 1;
    Index_RadioCrafts_Erase_Position = 0;
    Count_Disable_Analyzer = 0;
    key_meter_.reset();
}

// A failure still passes through the closing states, so the converter is told to leave
// configuration mode.
void Wireless_Scan::fail() {
    ctx_.flags.FResult = 2;
    go(End);
}

// Callers act on Passed alone: Pending leaves the state for the next call, and Failed has already
// gone to End. With time_out_moves_on, silence counts as Passed.
Wireless_Scan::Wait Wireless_Scan::await(const Answer_Test& passes, bool time_out_moves_on) {
    auto& link = ctx_.link;
    Wait result = Wait::Pending;
    const auto answer = link.take_answer(passes);
    if (answer.kind != Taken_Answer::Kind::None)
        result = answer.kind == Taken_Answer::Kind::Expected ? Wait::Passed : Wait::Failed;
    // Tested after the answer and overriding it: a right answer found in the same call as the
    // time-out still fails, unless the time-out is allowed to move on.
    if (link.Check_TimeOut())
        result = time_out_moves_on ? Wait::Passed : Wait::Failed;
    if (result == Wait::Failed)
        fail();
    return result;
}

std::uint32_t Wireless_Scan::timeout(milliseconds base) const {
    return static_cast<std::uint32_t>(base.count() + opt_.Add_TimeOut);
}

void Wireless_Scan::send_text(std::string_view text, std::uint32_t time_out) {
    ctx_.link.TimeOut_Calc = time_out;
    ctx_.link.Send_Command(text, opt_.Port_Wireless);
}

void Wireless_Scan::send_bytes(Bytes bytes, std::uint32_t time_out) {
    // Time-out and bytes are both set before Send_Command(), which gets only the port.
    ctx_.link.TimeOut_Calc = time_out;
    ctx_.link.Req_Array = std::move(bytes);
    ctx_.link.Send_Command(opt_.Port_Wireless);
}

void Wireless_Scan::Scan_Decode_Wireless() {
    auto& flags = ctx_.flags;
    // A stop acts like an abort here, as listening has no end of its own. The state is read
    // afterwards, so closing begins in this same call, and it clears both flags.
    if (flags.FAbortScan || flags.FStopScan)
        go(End);
    const std::int32_t state = flags.Step_Scan;
    if (state >= Start && state <= 3)
        start_and_module(state);
    else if (state >= Telit_Setup && state < Telit_Listening)
        state % 2 == 0 ? telit_command(state) : telit_answer(state);
    else if (state == Telit_Listening || state == RadioCrafts_Listening)
        return; // telegrams are decoded on the listener thread
    else if (state >= Telit_Key_Load && state <= 221)
        state % 2 == 0 ? telit_command(state) : telit_answer(state);
    else if (state >= RadioCrafts_Setup && state < RadioCrafts_Listening)
        radiocrafts(state);
    else if (state >= RadioCrafts_Key_Load && state <= 419)
        radiocrafts_key(state);
    else if (state >= End && state <= Close)
        closing(state);
    else
        go(End); // no such state: close down
}

void Wireless_Scan::start_and_module(std::int32_t state) {
    auto& link = ctx_.link;
    switch (state) {
    case Start:
        // Off until set-up is done, so that what the converter and the module send is taken as
        // answers.
        link.Wireless_Receive_Message = false;
        ctx_.flags.FResult = 1;
        send_text(Command_Texts[Enable_Configuration], timeout(ctx_.profile.command_timeout));
        go(1);
        break;
    case 1:
        if (await(answer_text(Command_Texts[Configuration_Enabled])) == Wait::Passed)
            go(2);
        break;
    case 2:
        ctx_.flags.FResult = 1;
        send_text(Command_Texts[Type_Radio_Module], timeout(ctx_.profile.command_timeout));
        go(3);
        break;
    default: {
        std::optional<TRadioModule> module;
        // The test does double duty: it accepts either module's name and notes which one it was.
        // The value may be used only after await() has returned Passed.
        const auto names_module = [&](const Bytes& a) {
            if (is_answer_text(a, Command_Texts[Module_Telit]))
                module = TRadioModule::rmTelit;
            else if (is_answer_text(a, Command_Texts[Module_RadioCrafts]))
                module = TRadioModule::rmRadioCrafts;
            return module.has_value();
        };
        if (await(names_module) != Wait::Passed)
            break;
        // Insert_Wireless_Key() later asks the link for the module to decide whether a table
        // position is needed.
        link.set_radio_module(*module);
        go(*module == TRadioModule::rmTelit ? Telit_Setup : RadioCrafts_Setup);
        break;
    }
    }
}

std::string Wireless_Scan::telit_text(std::int32_t state) const {
    if (state < Telit_Key_Load) {
        // State 104 gives (104 - 100) / 2 = 2, which is "ATS400=" and takes the mode; state 110
        // gives 5, which is "ATS420=" and takes the channel. These are the two entries left open.
        const std::string_view text = telit_setup[(state - Telit_Setup) / 2];
        if (!text.ends_with('='))
            return std::string(text);
        const std::int32_t value = state == 104 ? opt_.wMBusMode : opt_.wMBusRadioChannel;
        return std::string(text) + std::to_string(value) + "\r";
    }
    // Needs a meter: telit_command() fetches it in the first key state and gives up if there is
    // none.
    const TSlave_wMBus& m = *key_meter_;
    const auto address = static_cast<std::uint32_t>(m.ALA_Address);
    const auto reg = [](int number, unsigned value) {
        return "ATS" + std::to_string(number) + "=" + std::to_string(value) + "\r";
    };
    switch (state) {
    case Telit_Key_Load:
        return "+++";
    case 202:
        // Low byte first: a manufacturer code of 0x2C2D is sent as 45 to register 461 and as 44 to
        // register 462.
        return reg(461, m.ALA_Manufacturer & 0xFFu);
    case 204:
        return reg(462, m.ALA_Manufacturer >> 8);
    case 206:
    case 208:
    case 210:
    case 212: {
        // The address is also split from its lowest byte up. For 0x12345678, state 206 sends 0x78
        // as 120 to register 463, and state 212 sends 0x12 as 18 to register 466.
        const int n = (state - 206) / 2;
        return reg(463 + n, (address >> (8 * n)) & 0xFFu);
    }
    case 214:
        return reg(467, m.ALA_Version);
    case 216:
        return reg(468, m.ALA_DeviceType);
    case 218:
        // One key byte per round: Index_Key_Send runs from 0 to 15, which fills registers 470 to
        // 485. telit_answer() moves the index on.
        return reg(470 + Index_Key_Send, Wireless_Key[static_cast<std::size_t>(Index_Key_Send)]);
    default: // 220
        return "ATS460=5\r";
    }
}

void Wireless_Scan::telit_command(std::int32_t state) {
    if (state == Telit_Key_Load) {
        ctx_.link.Wireless_Receive_Message = false;
        // The meter is fetched once, before the first command, and the later key states work from
        // that copy.
        if (!take_key_meter()) {
            fail();
            return;
        }
    }
    send_text(telit_text(state), timeout(ctx_.profile.command_timeout));
    go(state + 1);
}

void Wireless_Scan::telit_answer(std::int32_t state) {
    if (await(is_ok) != Wait::Passed)
        return;
    const bool skip = is_narrow_band(opt_.wMBusMode);
    switch (state) {
    case 111: // "ATS421=0" is not sent for N1 and N2, nor "ATS442=0", nor "ATS454=0"
    case 123:
    case 129:
        // Each command takes two states, so adding 3 passes over one of them: from 111 the
        // narrow-band modes go to 114, the others to 112.
        go(skip ? state + 3 : state + 1);
        break;
    case 133:
        // The last set-up command was confirmed; from here on, what arrives is meant as telegrams.
        ctx_.link.Wireless_Receive_Message = true;
        go(Telit_Listening);
        break;
    case 217:
        // The key bytes follow next, and their index must start at 0 even if an earlier key load
        // was broken off halfway.
        Index_Key_Send = 0;
        go(218);
        break;
    case 219:
        ++Index_Key_Send;
        // States 218 and 219 alternate until all sixteen bytes are confirmed, then 220 follows.
        go(Index_Key_Send < 16 ? 218 : 220);
        break;
    case 221:
        Index_Key_Send = 0;
        go(Telit_Restart);
        break;
    default:
        go(state + 1);
        break;
    }
}

void Wireless_Scan::radiocrafts(std::int32_t state) {
    const auto command = timeout(ctx_.profile.command_timeout);
    auto& erase = Index_RadioCrafts_Erase_Position;
    switch (state) {
    case RadioCrafts_Setup: // enter configuration
        // The set-up clears entries of the key table, so positions are handed out from 1 again.
        Index_RadioCrafts_Position_Used = 1;
        send_bytes({0x00}, command);
        go(301);
        break;
    case 302: // read configuration memory
        send_bytes({'0'}, command);
        go(303);
        break;
    case 303:
        if (await(is_memory_dump) == Wait::Passed)
            go(304);
        break;
    case 304: // write configuration memory
        send_bytes({'M'}, command);
        go(305);
        break;
    case 306:
        send_bytes(Build_RC_Config(opt_.wMBusMode), timeout(ctx_.profile.rc_config_timeout));
        go(307);
        break;
    case 307:
        // Neither the content of an answer nor its absence matters here; the time-out simply
        // limits the wait.
        if (await(any_answer, true) == Wait::Passed)
            go(308);
        break;
    case 308: // end of memory write
        send_bytes({0xFF}, command);
        go(309);
        break;
    case 309:
        if (await(is_prompt) == Wait::Passed) {
            // States 310 to 317 form a loop with one table position per round, and the count
            // starts below the first position because 313 raises it before 314 sends it.
            erase = 0;
            go(310);
        }
        break;
    case 310: // erase the address entries of the key table
        if (erase < Key_Table_Positions - 1) {
            send_bytes({'B'}, command);
            go(311);
        } else {
            go(RadioCrafts_Leave);
        }
        break;
    case 311:
        if (await(is_prompt) == Wait::Passed)
            go(313);
        break;
    case 313:
        if (erase >= Key_Table_Positions) {
            go(RadioCrafts_Leave);
        } else {
            ++erase;
            go(314);
        }
        break;
    case 314:
        send_bytes({static_cast<std::uint8_t>(erase)}, timeout(ctx_.profile.rc_position_timeout));
        go(315);
        break;
    case 315:
        if (await(any_answer, true) == Wait::Passed)
            go(316);
        break;
    case 316:
        send_bytes(Build_RC_Empty_Entry(), command);
        go(317);
        break;
    case 317:
        // Back to the head of the loop, which decides whether another position follows.
        if (await(starts_with_prompt) == Wait::Passed)
            go(310);
        break;
    case RadioCrafts_Leave:
        send_bytes({'X'}, command);
        go(319);
        break;
    // Reached after the set-up and after a key load alike. No answer to the 'X' is awaited; the
    // next call starts listening.
    case 319:
        ctx_.link.Wireless_Receive_Message = true;
        go(RadioCrafts_Listening);
        break;
    default: // 301 and 305: a prompt
        if (await(is_prompt) == Wait::Passed)
            go(state + 1);
        break;
    }
}

// Sending cases break out of the switch and share the go() at the end, while waiting cases return
// and move on by themselves. The meter's table position is sent three times: after 'B' for its
// address, after 'K' for its key and after 'A' for the final two bytes.
void Wireless_Scan::radiocrafts_key(std::int32_t state) {
    const auto command = timeout(ctx_.profile.command_timeout);
    const auto position = timeout(ctx_.profile.rc_position_timeout);
    if (state == RadioCrafts_Key_Load) {
        ctx_.link.Wireless_Receive_Message = false;
        if (!take_key_meter()) {
            fail();
            return;
        }
    }
    // Insert_Wireless_Key() has given the meter its position before this load starts, and the copy
    // in key_meter_ carries it.
    const auto P =
        static_cast<std::uint8_t>(key_meter_ ? key_meter_->RadioCrafts_Ind_Tab_Decript : 0);
    switch (state) {
    case RadioCrafts_Key_Load:
        send_bytes({0x00}, command);
        break;
    case 402:
        send_bytes({'B'}, command);
        break;
    case 404:
    case 410:
    case 416:
        send_bytes({P}, position);
        break;
    case 406:
        send_bytes(Build_RC_Key_Address(*key_meter_), command);
        break;
    case 408:
        send_bytes({'K'}, command);
        break;
    case 412:
        send_bytes(Build_RC_Key(Wireless_Key), command);
        break;
    case 414:
        send_bytes({'A'}, command);
        break;
    case 418:
        send_bytes({0x00, 0x40}, command);
        break;
    case 405:
    case 411:
    case 417:
        if (await(any_answer, true) == Wait::Passed)
            go(state + 1);
        return;
    case 407:
    case 413:
        if (await(starts_with_prompt) == Wait::Passed)
            go(state + 1);
        return;
    case 419:
        // The key is in place; leaving configuration this way also turns listening back on.
        if (await(is_prompt) == Wait::Passed)
            go(RadioCrafts_Leave);
        return;
    default: // 401, 403, 409, 415: a prompt
        if (await(is_prompt) == Wait::Passed)
            go(state + 1);
        return;
    }
    go(state + 1);
}

void Wireless_Scan::closing(std::int32_t state) {
    auto& link = ctx_.link;
    switch (state) {
    case End:
        Count_Disable_Analyzer = 0;
        // Both flags must be cleared here, or each later call would be sent back to End and
        // closing would never finish.
        ctx_.flags.FAbortScan = false;
        ctx_.flags.FStopScan = false;
        // The closing states take answers again.
        link.Wireless_Receive_Message = false;
        go(501);
        break;
    case 501:
        // State 502 returns here on a wrong answer or a time-out, so the command goes out at most
        // three times before the scan closes anyway.
        if (Count_Disable_Analyzer > 2) {
            go(Close);
            break;
        }
        ++Count_Disable_Analyzer;
        send_text(Command_Texts[Disable_Configuration], timeout(ctx_.profile.command_timeout));
        go(502);
        break;
    case 502: {
        const auto answer = link.take_answer(answer_text(Command_Texts[Configuration_Disabled]));
        if (answer.kind != Taken_Answer::Kind::None)
            go(answer.kind == Taken_Answer::Kind::Expected ? Close : 501);
        if (link.Check_TimeOut())
            go(501);
        break;
    }
    default: // 503
        link.deactivate();
        // The state stays at Close; the cleared flag is what shows that the scan is over.
        ctx_.flags.FInScan = false;
        break;
    }
}

// Copies the meter under the lock, so the key states can use it over many calls without holding
// the list. With an index outside the list, an older copy is dropped too.
bool Wireless_Scan::take_key_meter() {
    auto lists = ctx_.meters.lock();
    const auto& meters = lists.List_Slave_Wireless;
    if (Wireless_Key_Index < 0 || static_cast<std::size_t>(Wireless_Key_Index) >= meters.size()) {
        key_meter_.reset();
        return false;
    }
    key_meter_ = meters[static_cast<std::size_t>(Wireless_Key_Index)];
    return true;
}

// Returns true only if loading the key into the module has been started. The lock is held to the
// end, so the list cannot change between the index check and the last write to the meter.
bool Wireless_Scan::Insert_Wireless_Key(std::int32_t Index, const AES_Key& Key) {
    Wireless_Key = Key;
    const std::int32_t step = ctx_.flags.Step_Scan;
    // Loading may begin only from a listening state, since a set-up or another load would
    // otherwise be cut off in the middle of its commands.
    const bool listening = step == Telit_Listening || step == RadioCrafts_Listening;
    const bool radiocrafts = ctx_.link.RadioModule() == TRadioModule::rmRadioCrafts;
    auto lists = ctx_.meters.lock();
    auto& meters = lists.List_Slave_Wireless;
    if (Index < 0 || static_cast<std::size_t>(Index) >= meters.size())
        return false;
    TSlave_wMBus& meter = meters[static_cast<std::size_t>(Index)];
    bool has_position = true;
    // A meter keeps the position it was once given, so a second key for it reuses the same place.
    // Values below 1 mean it has none yet; the first meter gets 1, the next 2, until the table is
    // used up.
    if (radiocrafts && meter.RadioCrafts_Ind_Tab_Decript < 1) {
        if (Index_RadioCrafts_Position_Used <= Key_Table_Positions)
            meter.RadioCrafts_Ind_Tab_Decript = Index_RadioCrafts_Position_Used++;
        else
            has_position = false;
    }
    Wireless_Key_Index = Index;
    if (!has_position || !listening)
        return false;
    // Written only when the load really starts, so a refused call leaves the meter's own key and
    // its flag as they were.
    meter.Enable_Key = true;
    meter.Key = Key;
    go(step == Telit_Listening ? Telit_Key_Load : RadioCrafts_Key_Load);
    return true;
}

} // namespace scan
