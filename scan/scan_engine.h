#pragma once

#include "scan/converter_link.h"
#include "scan/engine_profile.h"
#include "scan/scan_context.h"
#include "scan/wired_scan.h"
#include "scan/wireless_scan.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace scan {

// How a start went.
struct Start_Result {
    enum class Outcome {
        Started,
        In_Scan,    // a scan runs (or is still closing); nothing changed
        Refused,    // options the engine cannot use; `error` says which
        Link_Error, // the UDP socket did not bind; `error` says why and what to do
    };
    Outcome outcome = Outcome::Started;
    platform::Message error;

    explicit operator bool() const { return outcome == Outcome::Started; }
};

// The text of the scan window's label beside the wireless port, which the engine's
// refusal of that port names it by.
inline constexpr int Wireless_Port_Label = 736;

// The scan engine `TMBusScanDecode`: a thread that owns the link to the converter and
// runs the wired or the wireless scan one step at a time, one step every step period
// while a scan runs. It runs only while the run event is set (the scan window is
// shown), except that a scan whose window has closed runs its closing states to the
// end. The window starts, stops and aborts scans, hands in wireless keys and polls
// FInScan and FResult; the callbacks run on the engine thread (wired progress) and on
// the UDP listener thread (wireless meters) and must only pass plain values on.
class TMBusScanDecode {
public:
    explicit TMBusScanDecode(Scanned_Meters& meters, Engine_Profile profile = {},
                             Decode_Environment env = {});
    // Ends the thread: a running step is cut short at its next wait and joined.
    ~TMBusScanDecode();
    TMBusScanDecode(const TMBusScanDecode&) = delete;
    TMBusScanDecode& operator=(const TMBusScanDecode&) = delete;

    // Only the Ethernet transport is offered; the serial choice is refused.
    Start_Result Start_Scan(TScanType ScanT, TSelectHard SelHard, const QString& IP_COM,
                            std::int32_t Baud, std::int32_t Par, bool AppReset, bool SNDNKE,
                            std::int32_t CutAfter, bool FixCField, std::uint8_t FixCFieldValue,
                            bool RemoteTimeout, Wired_Callback Proc_Slave_List);
    Start_Result Start_Scan_Wireless(TSelectHard SelHard, const QString& IP_COM, std::uint16_t Port,
                                     std::int32_t wMBus_Mode, std::int32_t wMBus_Radio_Channel,
                                     bool RemoteTimeout, Wireless_Callback Proc_Wireless);
    // The wired scan finishes the current meter, with the pauses before its frames, and
    // ends; the wireless scan ends at its next step.
    void Stop_Scan();
    // Both scans go to their closing states at the next step; a pause is cut short.
    void Abort_Scan();
    // Loads the key of the meter at Index of List_Slave_Wireless while the wireless scan
    // listens; false otherwise, or when the Radiocrafts key table is full.
    bool Insert_Wireless_Key(std::int32_t Index, const AES_Key& Key);

    // The run event: set while the scan window is shown.
    void Set_Run_Event();
    void Reset_Run_Event();
    // The scan window closes: a running scan is aborted and runs its closing states to
    // the end in the background; then the engine waits for the run event again.
    void Window_Closed();

    bool FInScan() const { return flags_.FInScan.load(std::memory_order_acquire); }
    std::int32_t FResult() const { return flags_.FResult.load(); }
    std::int32_t Step_Scan() const { return flags_.Step_Scan.load(); }

    // For tests and diagnostics: waits until no scan runs and no step is under way, or
    // until a step has left the scan in state; false when limit passed first.
    bool wait_idle(milliseconds limit);
    bool wait_for_step(std::int32_t state, milliseconds limit);
    platform::Udp_Counts link_counts() const { return link_.counts(); }
    Answer_Counts answer_counts() const { return link_.answer_counts(); }
    std::uint16_t local_port() const { return link_.local_port(); }

private:
    bool pause(milliseconds duration);
    void Execute();
    void step();
    void wake();
    // The common part of the two starts; prepare checks the scan's own options, binds
    // the link and sets the machine up, with the step lock held.
    Start_Result start(TMBusType type, TSelectHard SelHard, const QString& IP_COM,
                       const std::function<Start_Result()>& prepare);
    std::int32_t add_timeout(bool RemoteTimeout) const;

    Scanned_Meters& meters_;
    const Engine_Profile profile_;
    const Decode_Environment env_;
    Converter_Link link_;
    Scan_Flags flags_;
    Scan_Context context_;
    Wired_Scan wired_;
    Wireless_Scan wireless_;
    std::uint16_t binding_ = 0; // the local port the link binds; 0: the system picks

    std::mutex step_lock_; // one step, a start, or a key insertion at a time
    std::mutex gate_lock_; // the conditions below
    std::condition_variable gate_;
    bool FExit = false;
    bool run_event_ = false;
    bool background_ = false; // the window closed during a scan
    std::condition_variable stepped_;
    std::uint64_t steps_ = 0;
    std::thread thread_; // last: starts when everything else is ready
};

} // namespace scan
