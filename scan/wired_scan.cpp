/*
 * Finds M-Bus meters on a wired line with a state machine that sends a frame in one step and looks
 * for its answer in a later one. Control goes from the converter's set-up commands to the primary
 * or the secondary search and ends in the closing states, which a refusal, an abort or an unknown
 * state also reaches. go() only stores the next state, so a step may call it twice and the last
 * call wins; several answer steps rely on that. Valid frames go through read_frame() into the
 * shared meter list, and progress goes out through report().
 */
#include "scan/wired_scan.h"

#include "platform/hex.h"
#include "scan/record_decoder.h"

#include <algorithm>

namespace scan {

namespace {

// In M-Bus, 253 addresses the meter chosen beforehand by a secondary selection, so frames to it
// make sense only after a selection was acknowledged.
constexpr std::uint8_t Selected_Meter = 253;
constexpr std::uint8_t Broadcast = 255;

// The length must be exactly one: an E5 with further bytes behind it is not taken as an
// acknowledgement.
bool is_e5(const Bytes& answer) {
    return answer.size() == 1 && answer[0] == 0xE5;
}

// The value of a text of one to eight hex digits; 0 for any other text.
std::uint32_t hex_text_value(const QString& text) {
    // Eight hex digits are the most that fit into 32 bits, so the multiplication below cannot
    // overflow.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    std::uint32_t value = 0;
    for (const QChar c : text) {
        // Characters from 0x80 up become '\0' instead of being cut to a char: U+0131, for one,
        // would be cut to 0x31 and pass for the digit 1.
        const int digit = platform::hex_digit_value(c.unicode() < 0x80 ? char(c.unicode()) : '\0');
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::int32_t level_state(int level) {
    return Wired_Scan::Level_A + 2 * level;
}

} // namespace

bool is_valid_rsp_ud(const Bytes& answer) {
    const std::size_t n = answer.size();
    // The length is tested first, which keeps every index used here and below inside the answer.
    if (n <= 21 || answer[0] != 0x68 || answer[3] != 0x68 || answer[1] != answer[2] ||
        answer[n - 1] != 0x16)
        return false;
    std::uint8_t sum = 0;
    // The sum runs modulo 256 from the byte after the second 68 up to the one before the check
    // sum; the four header bytes, the check sum and the closing 16 stay out.
    for (std::size_t i = 4; i < n - 2; ++i)
        sum = static_cast<std::uint8_t>(sum + answer[i]);
    return answer[n - 2] == sum;
}

// Step_Scan is not touched here, so the caller has to set the first state itself.
void Wired_Scan::reset(const Wired_Options& options) {
    opt_ = options;
    ID_Dev_Primary = -1;
    Num_Frame_Read = 0;
    Index_Device = -1;
    ID_Dev_Found = false;
    Index.fill(-1);
    Sec_Add_Next_Step = Level_A;
    Count_Disable_Analyzer = 0;
    Enable_Send_In_Last_Step = false;
    Type_To_Send_In_Last_Step = 0;
}

// Kind is 1 when a search starts, 2 for a result and 3 from close(). Value carries the primary
// address or the identification number of a result, and Scan_Type is 1 for the primary and 2 for
// the secondary search.
void Wired_Scan::report(int Kind, int Value, int Found, int Scan_Type) {
    Update_Wired_List(opt_.Update_Slave_List, Kind, Value, Found, Scan_Type);
}

std::uint32_t Wired_Scan::text_timeout() const {
    return static_cast<std::uint32_t>(ctx_.profile.command_timeout.count() + opt_.Add_TimeOut);
}

// The slower the line, the longer the wait, as the factor is divided by the baud rate; Baudrate
// must therefore not be 0. Used for selections and for frames answered by an acknowledgement.
std::uint32_t Wired_Scan::short_timeout() const {
    const auto& p = ctx_.profile;
    return static_cast<std::uint32_t>(p.short_answer_factor / opt_.Baudrate + p.line_base.count() +
                                      p.line_margin.count() + opt_.Add_TimeOut);
}

// Same sum as short_timeout() with the factor for long answers; used while a meter's data frame is
// awaited.
std::uint32_t Wired_Scan::long_timeout() const {
    const auto& p = ctx_.profile;
    return static_cast<std::uint32_t>(p.long_answer_factor / opt_.Baudrate + p.line_base.count() +
                                      p.line_margin.count() + opt_.Add_TimeOut);
}

void Wired_Scan::send_frame(Bytes frame) {
    // Req_Array has to be filled before Send_Command(), which in this form gets only the port.
    ctx_.link.Req_Array = std::move(frame);
    ctx_.link.Send_Command(Wired_Port);
}

void Wired_Scan::send_text(Command_Text text) {
    ctx_.link.Send_Command(Command_Texts[text], Wired_Port);
}

void Wired_Scan::Scan_Decode() {
    // The state is changed before it is read below, so an abort runs end() in this same call, and
    // end() clears the flag.
    if (ctx_.flags.FAbortScan)
        go(End);
    const std::int32_t state = ctx_.flags.Step_Scan;
    // The sixteen states 108 to 123 are handled by arithmetic. State 115 gives (115 - 108) / 2 =
    // level 3, and the odd difference 7 marks it as the answer state.
    if (state >= Level_A && state <= level_state(7) + 1) {
        const int level = (state - Level_A) / 2;
        if ((state - Level_A) % 2 == 0)
            search_level(level);
        else
            selection_answer(level);
        return;
    }
    switch (state) {
    case Start:
        Enable_Send_In_Last_Step = false;
        ctx_.flags.FResult = 1;
        ctx_.link.TimeOut_Calc = text_timeout();
        send_text(Enable_Analyzer);
        go(1);
        break;
    case 1:
        ID_Dev_Primary = -1;
        command_answer(Analyzer_Enabled, Line_Parameters);
        break;
    case Line_Parameters:
        ctx_.flags.FResult = 1;
        ctx_.link.TimeOut_Calc = text_timeout();
        send_frame(Build_Set_MBus_Param(opt_.Baudrate, opt_.Parity));
        go(301);
        break;
    case 301:
        command_answer(Line_Parameters_Done, opt_.ScanType == TScanType::saPrimaryAddress
                                                 ? Primary_Start
                                                 : Secondary_Start);
        break;
    case Primary_Start:
        primary_start();
        break;
    case 3:
        // Any answer will do after the frame to address 255, and silence moves on as well once the
        // time-out has passed.
        after_e5(Next_Address, true);
        break;
    case Next_Address:
        next_address();
        break;
    case 5:
    case 7:
    case Read_Frame:
        primary_frame(state);
        break;
    case 6:
        after_e5(opt_.SND_NKE ? 7 : Read_Frame);
        break;
    case 8:
        after_e5(Read_Frame);
        break;
    case 10:
        primary_answer();
        break;
    case Secondary_Start:
        secondary_start();
        break;
    case 101:
    case 103:
    case 105:
    case Read_Selected:
        secondary_frame(state);
        break;
    case 102:
        after_e5(opt_.App_Reset ? 103 : 105);
        break;
    case 104:
        after_e5(105);
        break;
    case 106:
        after_e5(All_Wildcards, true);
        break;
    case All_Wildcards:
        // With every digit at -1 the search starts from scratch: search_level(0) raises the first
        // digit to 0 and leaves the other seven as wildcards.
        Index.fill(-1);
        go(Level_A);
        break;
    case 125:
        selected_answer();
        break;
    case End:
        end();
        break;
    case 201:
        disable_analyzer();
        break;
    case 202:
        disabled_answer();
        break;
    case Close:
        close();
        break;
    default: // no such state: close down
        go(End);
        break;
    }
}

// States 1 and 301: the converter's answer to a command; anything but the expected
// text, or none in time, is a refusal. A time-out wins over an answer.
void Wired_Scan::command_answer(Command_Text expected, std::int32_t next) {
    auto& link = ctx_.link;
    // When nothing has arrived yet and the time-out still runs, neither branch is taken and the
    // same state is run again by the next call.
    const auto answer = link.take_answer(answer_text(Command_Texts[expected]));
    if (answer.kind == Taken_Answer::Kind::Expected) {
        go(next);
    } else if (answer.kind == Taken_Answer::Kind::Other) {
        ctx_.flags.FResult = 2;
        go(End);
    }
    if (link.Check_TimeOut()) {
        ctx_.flags.FResult = 2;
        go(End);
    }
}

void Wired_Scan::primary_start() {
    ctx_.link.TimeOut_Calc = short_timeout();
    ID_Dev_Primary = -1;
    report(1, 0, 0, 1);
    if (!ctx_.pause(ctx_.profile.primary_pause))
        return;
    send_frame(Build_SND_NKE(Broadcast));
    go(3);
}

// A state that waits for E5 (or, with any, for anything) and goes to next on it or once
// the time-out has passed. Any other answer leaves it waiting.
void Wired_Scan::after_e5(std::int32_t next, bool any) {
    auto& link = ctx_.link;
    const auto answer = link.take_answer(any ? any_answer : is_e5);
    if (answer.kind == Taken_Answer::Kind::Expected || link.Check_TimeOut())
        go(next);
}

// Moves on to the next meter and picks its first frame. With both options on, the path is 5, 6, 7,
// 8, 9; with neither, it goes straight to Read_Frame. Counting starts from -1, so the first
// address is 0.
void Wired_Scan::next_address() {
    ctx_.link.TimeOut_Calc = short_timeout();
    Num_Frame_Read = 0;
    ++ID_Dev_Primary;
    // A stop is noticed here, between two meters, so a meter whose reading has begun is finished
    // first. Both ways out enable the closing report of type 1.
    if (ID_Dev_Primary > Last_Primary || ctx_.flags.FStopScan) {
        Type_To_Send_In_Last_Step = 1;
        Enable_Send_In_Last_Step = true;
        ctx_.flags.FResult = 1;
        go(End);
    } else if (opt_.App_Reset) {
        go(5);
    } else if (opt_.SND_NKE) {
        go(7);
    } else {
        go(Read_Frame);
    }
}

// States 5, 7 and 9: a frame to the meter at ID_Dev_Primary after the pause.
void Wired_Scan::primary_frame(std::int32_t state) {
    if (state == Read_Frame)
        ctx_.link.TimeOut_Calc = long_timeout();
    if (!ctx_.pause(ctx_.profile.primary_pause))
        return;
    const auto a = static_cast<std::uint8_t>(ID_Dev_Primary);
    if (state == 5)
        send_frame(Build_App_Reset(a, opt_.C));
    else if (state == 7)
        send_frame(Build_SND_NKE(a));
    else
        send_frame(Build_REQ_UD2(a, Num_Frame_Read, opt_.C));
    // Each sending state is followed by its own answer state: 5 by 6, 7 by 8 and 9 by 10.
    go(state + 1);
}

// Num_Frame_Read must be 0 when a new meter begins, because the first frame is decoded with index
// -1 and later ones with the index the previous decoding returned. A limit of 3 ends the reading
// after the third frame even if more would follow; a limit of 0 or 1 ends it after the first.
bool Wired_Scan::read_frame(const Bytes& frame) {
    bool last = true;
    Index_Device = Decode_Wired_Frame(ctx_.meters, Num_Frame_Read == 0 ? -1 : Index_Device, frame,
                                      last, ctx_.env);
    ++Num_Frame_Read;
    return last || Num_Frame_Read >= opt_.Cut_After;
}

// State 10: the meter's answer to REQ_UD2.
void Wired_Scan::primary_answer() {
    auto& link = ctx_.link;
    ID_Dev_Found = false;
    bool reported = false;
    const auto answer = link.take_answer(is_valid_rsp_ud);
    if (answer.kind == Taken_Answer::Kind::Expected) {
        if (read_frame(answer.bytes)) {
            ID_Dev_Found = true;
            report(2, ID_Dev_Primary, 1, 1);
            go(Next_Address);
        } else {
            // Num_Frame_Read is not reset on this way back, so the next request and the next
            // decoding continue the same meter.
            go(Read_Frame);
        }
    } else if (answer.kind == Taken_Answer::Kind::Other) {
        report(2, ID_Dev_Primary, 0, 1);
        reported = true;
        go(Next_Address);
    }
    // A wrong answer already reported the address; the time-out does not report it again.
    if (link.Check_TimeOut() && !ID_Dev_Found && !reported) {
        report(2, ID_Dev_Primary, 0, 1);
        go(Next_Address);
    }
}

void Wired_Scan::secondary_start() {
    // The level states set no time-out of their own; they rely on this value and on
    // selected_answer() putting it back after each reading.
    ctx_.link.TimeOut_Calc = short_timeout();
    report(1, 0, 0, 2);
    // The order differs from the primary search: SND_NKE comes before the application reset, and
    // state 105 is reached on every path.
    go(opt_.SND_NKE ? 101 : opt_.App_Reset ? 103 : 105);
}

// States 101, 103, 105 and 124: a frame to the selected meter or to every meter.
void Wired_Scan::secondary_frame(std::int32_t state) {
    if (state == Read_Selected)
        ctx_.link.TimeOut_Calc = long_timeout();
    if (!ctx_.pause(ctx_.profile.secondary_pause))
        return;
    if (state == 101)
        send_frame(Build_SND_NKE(Selected_Meter));
    else if (state == 103)
        send_frame(Build_App_Reset(Broadcast, opt_.C));
    else if (state == 105)
        send_frame(Build_SND_NKE(Broadcast));
    else
        send_frame(Build_REQ_UD2(Selected_Meter, Num_Frame_Read, opt_.C));
    go(state + 1);
}

// A level state: the digits before the level are fixed, the level's digit counts up,
// the digits after it are wildcards.
void Wired_Scan::search_level(int level) {
    if (ctx_.flags.FStopScan) {
        go(End);
        return;
    }
    // Trace: 0 with seven wildcards collides, so level 1 tries 00, 01 and so on to 09, each with
    // six wildcards. The next count gives 10, level 0 takes over with 1, and the fill below turns
    // the digit of level 1 back into a wildcard.
    auto& digit = Index[static_cast<std::size_t>(level)];
    ++digit;
    std::fill(Index.begin() + level + 1, Index.end(), -1);
    if (digit > 9) {
        if (level == 0) {
            // Level 0 has used up its ten digits, so the whole number range is covered; close()
            // will report type 2.
            Type_To_Send_In_Last_Step = 2;
            Enable_Send_In_Last_Step = true;
            go(End);
        } else {
            go(level_state(level - 1));
        }
        return;
    }
    if (!ctx_.pause(ctx_.profile.secondary_pause))
        return;
    send_frame(Build_Sel_Secondary(Index, opt_.C));
    go(level_state(level) + 1);
}

// The answer to a selection; the time-out is tested first, so an answer decides.
void Wired_Scan::selection_answer(int level) {
    auto& link = ctx_.link;
    // Silence means no meter matches: the same level is run again and counts its digit up. An
    // answer found below overrides this state.
    if (link.Check_TimeOut())
        go(level_state(level));
    // The first answer decides: E5, NO_SLAVE and a collision are all answers.
    const auto taken = link.take_answer(any_answer);
    if (taken.kind == Taken_Answer::Kind::None)
        return;
    const Bytes& answer = taken.bytes;
    if (is_e5(answer)) { // exactly one meter matches
        Num_Frame_Read = 0;
        // Once the meter is read, the search resumes at this level with the next digit.
        Sec_Add_Next_Step = level_state(level);
        go(Read_Selected);
    } else if (is_answer_text(answer, No_Slave_Answer)) {
        go(level_state(level));
    } else { // several meters answered at once
        // The digit that collided stays fixed while the next level splits its meters further.
        // Level 7 has nothing below it, so there the search goes on with the next digit.
        go(level_state(std::min(level + 1, 7)));
    }
}

std::int32_t Wired_Scan::identification_number_of_last_meter() const {
    auto lists = ctx_.meters.lock();
    if (lists.List_Slave.empty())
        return 0;
    // The text is read as hex, so the decimal digits survive as they are written: "12345678"
    // becomes 0x12345678. An empty list gives 0.
    return static_cast<std::int32_t>(hex_text_value(lists.List_Slave.back().Secondary_Addresss));
}

// State 125: the selected meter's answer; the time-out is tested first.
void Wired_Scan::selected_answer() {
    auto& link = ctx_.link;
    ID_Dev_Found = false;
    // Here too an answer found below overrides the move made on a time-out.
    if (link.Check_TimeOut()) {
        link.TimeOut_Calc = short_timeout();
        go(Sec_Add_Next_Step);
    }
    const auto answer = link.take_answer(is_valid_rsp_ud);
    if (answer.kind == Taken_Answer::Kind::None)
        return;
    if (answer.kind == Taken_Answer::Kind::Expected) {
        if (read_frame(answer.bytes)) {
            link.TimeOut_Calc = short_timeout();
            ID_Dev_Found = true;
            report(2, identification_number_of_last_meter(), 1, 2);
            go(Sec_Add_Next_Step);
        } else {
            go(Read_Selected);
        }
    } else { // taken as a collision: one level deeper
        link.TimeOut_Calc = short_timeout();
        // Adding 2 to the state is one level, as each level owns two states; at level 7 the state
        // stays as it is.
        Sec_Add_Next_Step = std::min(Sec_Add_Next_Step + 2, level_state(7));
        go(Sec_Add_Next_Step);
    }
}

void Wired_Scan::end() {
    Count_Disable_Analyzer = 0;
    // Left set, the flag would send every following call back to End and the closing would never
    // get further.
    ctx_.flags.FAbortScan = false;
    go(201);
}

void Wired_Scan::disable_analyzer() {
    // Disabled_answer() comes back here on a wrong answer or a time-out. After three commands the
    // scan closes without a confirmation, so a silent converter cannot hold it for ever.
    if (Count_Disable_Analyzer > 2) {
        go(Close);
        return;
    }
    ++Count_Disable_Analyzer;
    ctx_.link.TimeOut_Calc = text_timeout();
    send_text(Disable_Analyzer);
    go(202);
}

void Wired_Scan::disabled_answer() {
    auto& link = ctx_.link;
    const auto answer = link.take_answer(answer_text(Command_Texts[Analyzer_Disabled]));
    if (answer.kind != Taken_Answer::Kind::None)
        go(answer.kind == Taken_Answer::Kind::Expected ? Close : 201);
    if (link.Check_TimeOut())
        go(201);
}

void Wired_Scan::close() {
    ctx_.link.deactivate();
    ctx_.flags.FInScan = false;
    // The flag is set only where a search reached its regular end, so a refused command or an
    // abort during set-up closes without this report.
    if (Enable_Send_In_Last_Step)
        report(3, 0, 0, static_cast<int>(Type_To_Send_In_Last_Step));
}

} // namespace scan
