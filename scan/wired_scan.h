#pragma once

#include "scan/scan_context.h"

#include <array>
#include <cstdint>

namespace scan {

enum class TScanType { saPrimaryAddress, saSecondaryAddress };

// The wired scan's options, set by the start while no step runs.
struct Wired_Options {
    TScanType ScanType = TScanType::saPrimaryAddress;
    std::int32_t Baudrate = 2400;
    std::int32_t Parity = 1; // 0 NONE, 1 EVEN, 2 ODD
    bool App_Reset = false;
    bool SND_NKE = false;
    std::int32_t Cut_After = 0; // most frames read from one meter
    Fixed_C_Field C;
    std::int32_t Add_TimeOut = 0; // milliseconds added to every time-out
    Wired_Callback Update_Slave_List;
};

// The wired scan (`Scan_Decode`): analyzer mode on, line parameters, then the primary
// search (addresses 0 to 250) or the secondary search (the identification number digit
// by digit with wildcards), each meter read frame by frame, then analyzer mode off.
// One call is one step; the state is `Step_Scan`.
class Wired_Scan {
public:
    // States with a name of their own; the others are numbered as in the table.
    enum State : std::int32_t {
        Start = 0,
        Primary_Start = 2,
        Next_Address = 4,
        Read_Frame = 9,
        Line_Parameters = 300,
        Secondary_Start = 100,
        All_Wildcards = 107,
        Level_A = 108, // level L (0 = A ... 7 = H) is state 108 + 2 L; its answer 109 + 2 L
        Read_Selected = 124,
        End = 200,
        Close = 203,
    };
    static constexpr std::uint8_t First_Primary = 0;
    static constexpr std::uint8_t Last_Primary = 250;

    explicit Wired_Scan(Scan_Context& context) : ctx_(context) {}

    // Called by the start before the first step.
    void reset(const Wired_Options& options);
    void Scan_Decode();

private:
    void go(std::int32_t state) { ctx_.flags.Step_Scan = state; }
    void report(int Kind, int Value, int Found, int Scan_Type);
    std::uint32_t text_timeout() const;
    std::uint32_t short_timeout() const;
    std::uint32_t long_timeout() const;
    void send_frame(Bytes frame);
    void send_text(Command_Text text);

    void command_answer(Command_Text expected, std::int32_t next);
    void primary_start();
    void next_address();
    void after_e5(std::int32_t next, bool any = false);
    void primary_frame(std::int32_t state);
    void primary_answer();
    void secondary_start();
    void secondary_frame(std::int32_t state);
    void search_level(int level);
    void selection_answer(int level);
    void selected_answer();
    void end();
    void disable_analyzer();
    void disabled_answer();
    void close();

    // Decodes one valid RSP_UD of the current meter; true when its reading has ended.
    bool read_frame(const Bytes& frame);
    std::int32_t identification_number_of_last_meter() const;

    Scan_Context& ctx_;
    Wired_Options opt_;
    std::int32_t ID_Dev_Primary = -1;
    std::int32_t Num_Frame_Read = 0;
    std::int32_t Index_Device = -1;
    bool ID_Dev_Found = false;
    std::array<std::int32_t, 8> Index{-1, -1, -1, -1, -1, -1, -1, -1}; // Index_A ... Index_H
    std::int32_t Sec_Add_Next_Step = Level_A;
    std::int32_t Count_Disable_Analyzer = 0;
    bool Enable_Send_In_Last_Step = false;
    std::uint32_t Type_To_Send_In_Last_Step = 0;
};

// An answer of more than 21 bytes framed as a long frame (68 L L 68 ... CS 16) whose
// check sum matches.
bool is_valid_rsp_ud(const Bytes& answer);

} // namespace scan
