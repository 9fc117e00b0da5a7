#pragma once

#include "updater/link_profile.h"
#include "updater/steady_wait.h"

#include <QString>

namespace updater {

// Timings of the update sequence and of the window. Defaults are the updater's own;
// tests shorten them. The pauses are never shorter than given, measured on `clock`.
struct Sequence_Profile {
    milliseconds start_delay{300};       // the window is on screen before the update starts
    milliseconds port_open_wait{1200};   // Init waits at most this long for the port
    milliseconds boot_jump_pause{2000};  // a USB converter restarts into its boot loader
    milliseconds step_pause{500};        // between the steps of the sequence
    milliseconds wait_poll{10};          // looks at the link while an operation runs
    milliseconds progress_interval{100}; // progress window
    milliseconds diagnostic_interval{1000};
    Steady_Clock clock = &std::chrono::steady_clock::now;
};

struct Updater_Profile {
    Link_Profile link;
    Sequence_Profile sequence;
    QString readback_folder; // empty: the system's temporary folder
};

} // namespace updater
