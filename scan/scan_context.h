#pragma once

#include "scan/converter_link.h"
#include "scan/decode_environment.h"
#include "scan/engine_profile.h"
#include "scan/scanned_meters.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace scan {

// The flags that the window and the engine share; each is written by one thread and
// read by the other.
struct Scan_Flags {
    std::atomic<bool> FInScan{false};
    std::atomic<bool> FStopScan{false};
    std::atomic<bool> FAbortScan{false};
    std::atomic<std::int32_t> FResult{-1}; // -1 before the first scan, 1 no failure, 2 refused
    std::atomic<std::int32_t> Step_Scan{0};
};

// What the steps of a scan work with; the engine owns all of it.
struct Scan_Context {
    Converter_Link& link;
    Scan_Flags& flags;
    Scanned_Meters& meters;
    const Engine_Profile& profile;
    const Decode_Environment& env;
    // Waits the given time, less when an abort request comes (a stop keeps the line's
    // pace); false when the scan is to be aborted (or the engine ends) rather than go on.
    std::function<bool(milliseconds)> pause;
};

} // namespace scan
