#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

namespace scan {

using std::chrono::milliseconds;

// The system's millisecond tick counter, wrapping at 32 bits.
std::uint32_t system_tick();

// Timings of the scan engine. The defaults are the converter's and the meters'; tests
// shorten them and bring their own clock.
struct Engine_Profile {
    milliseconds step_period{40};      // between two steps of a running scan
    milliseconds primary_pause{500};   // before each frame of the primary search
    milliseconds secondary_pause{800}; // before each frame of the secondary search

    milliseconds command_timeout{1000}; // a text command; every radio-module command
    // M-Bus answers: factor / baud rate + line_base + line_margin milliseconds.
    std::int32_t short_answer_factor = 330000; // a single character or a selection answer
    std::int32_t long_answer_factor = 3245000; // an RSP_UD answer
    milliseconds line_base{400};
    milliseconds line_margin{50};
    milliseconds rc_config_timeout{500};   // after the Radiocrafts configuration bytes
    milliseconds rc_position_timeout{100}; // after a Radiocrafts key-table position
    milliseconds remote_extra{10000};      // added to every time-out with "Enable Remote Scan"

    std::function<std::uint32_t()> tick = system_tick;
    // Where the link binds: every interface. Tests bind one loopback address so that a
    // simulated converter can take the same port on another.
    QString bind_address;
};

} // namespace scan
