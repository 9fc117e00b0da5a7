#pragma once

// The scan engine against the simulated converter, on loopback addresses of this test
// process, with a clock that moves only while nothing is in flight between them: an
// answer that is on its way is never late, and a missing one times out as soon as
// the exchange has settled, however loaded the machine is.

#include "decode_test_support.h"
#include "scan/scan_engine.h"
#include "sim/converter_sim.h"
#include "support/hex.h"
#include "support/udp_socket.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace scan_test {

using namespace std::chrono_literals;
using Progress = std::array<int, 4>; // Kind, Value, Found, Scan_Type

class Settled_Clock {
public:
    // Starts a few seconds before the 32-bit counter wraps, so scans cross the wrap.
    static constexpr std::uint32_t Start = 0xFFFFF000u;
    static constexpr std::uint32_t Quantum = 5; // milliseconds per look while settled

    std::uint32_t tick() {
        std::lock_guard lock(mutex_);
        const auto real = std::chrono::steady_clock::now();
        if (settled()) {
            unsettled_since_.reset();
            now_ += Quantum;
        } else if (!unsettled_since_) {
            unsettled_since_ = real;
        } else if (real - *unsettled_since_ > 2s) {
            now_ += Quantum; // a datagram was lost on the way; do not stop time for good
        }
        return now_;
    }
    std::uint32_t now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void watch(const sim::Converter_Sim* sim, const scan::TMBusScanDecode* engine) {
        std::lock_guard lock(mutex_);
        sim_ = sim;
        engine_ = engine;
    }

private:
    // Everything the engine sent has been handled, everything the converter sent read.
    bool settled() const {
        if (!sim_ || !engine_)
            return true;
        const std::uint64_t engine_sent = engine_->link_counts().sent;
        const std::uint64_t handled = sim_->handled_count();
        const std::uint64_t converter_sent = sim_->sent_count();
        return engine_sent == handled && converter_sent == engine_->link_counts().read;
    }

    mutable std::mutex mutex_;
    std::uint32_t now_ = Start;
    std::optional<std::chrono::steady_clock::time_point> unsettled_since_;
    const sim::Converter_Sim* sim_ = nullptr;
    const scan::TMBusScanDecode* engine_ = nullptr;
};

// The converter's timings cut to tens of milliseconds, no pauses before frames.
inline scan::Engine_Profile fast_profile(Settled_Clock& clock) {
    scan::Engine_Profile p;
    p.step_period = 1ms;
    p.primary_pause = 0ms;
    p.secondary_pause = 0ms;
    p.command_timeout = 40ms;
    p.short_answer_factor = 0;
    p.long_answer_factor = 0;
    p.line_base = 30ms;
    p.line_margin = 0ms;
    p.rc_config_timeout = 20ms;
    p.rc_position_timeout = 20ms;
    p.tick = [&clock] { return clock.tick(); };
    p.bind_address = test_support::loopback_address(0);
    return p;
}

// What the engine's callbacks reported, for the test thread to wait for.
class Reports {
public:
    scan::Wired_Callback wired() {
        return [this](int kind, int value, int found, int type) {
            {
                std::lock_guard lock(mutex_);
                progress_.push_back({kind, value, found, type});
            }
            changed_.notify_all();
        };
    }
    scan::Wireless_Callback wireless() {
        return [this](int index, const scan::TSlave_wMBus& meter) {
            {
                std::lock_guard lock(mutex_);
                heard_.emplace_back(index, meter);
            }
            changed_.notify_all();
        };
    }
    std::vector<Progress> progress() const {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    std::vector<std::pair<int, scan::TSlave_wMBus>> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    bool wait_for_progress(const Progress& p) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] {
            return std::find(progress_.begin(), progress_.end(), p) != progress_.end();
        });
    }
    bool wait_heard(std::size_t count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return heard_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Progress> progress_;
    std::vector<std::pair<int, scan::TSlave_wMBus>> heard_;
};

// The converter and the engine; the engine goes first.
struct Rig {
    explicit Rig(sim::Converter_Options options,
                 std::function<void(scan::Engine_Profile&)> adjust = {}) {
        options.address = converter_address();
        options.other_address = test_support::loopback_address(2);
        sim = std::make_unique<sim::Converter_Sim>(std::move(options));
        scan::Engine_Profile profile = fast_profile(clock);
        if (adjust)
            adjust(profile);
        engine = std::make_unique<scan::TMBusScanDecode>(meters, profile, fixed_environment());
        clock.watch(sim.get(), engine.get());
        engine->Set_Run_Event();
    }
    ~Rig() {
        engine.reset();
        clock.watch(nullptr, nullptr);
    }
    static QString converter_address() { return test_support::loopback_address(1); }

    scan::Start_Result start_wired(scan::TScanType type, std::int32_t cut_after = 3,
                                   bool app_reset = false, bool snd_nke = false) {
        return engine->Start_Scan(type, scan::TSelectHard::shEthernet, converter_address(), 2400, 1,
                                  app_reset, snd_nke, cut_after, false, 0, false, reports.wired());
    }
    scan::Start_Result start_wireless(std::int32_t mode, std::int32_t channel = 0) {
        return engine->Start_Scan_Wireless(scan::TSelectHard::shEthernet, converter_address(),
                                           sim->options().wireless_port, mode, channel, false,
                                           reports.wireless());
    }
    // The scan has closed; true when it did so in time.
    bool finished() { return engine->wait_idle(60s); }
    // The engine has reached `step`, a listening state, and the simulated module listens
    // too: the engine takes the state as soon as it has sent the module's last command,
    // which may still be on its way.
    bool wait_listening(std::int32_t step) {
        if (!engine->wait_for_step(step, 60s))
            return false;
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!sim->listening()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The datagrams that reached the converter on port, their bytes only.
    std::vector<Bytes> sent_to(std::uint16_t port) const {
        std::vector<Bytes> out;
        for (const auto& r : sim->received())
            if (r.port == port)
                out.push_back(r.bytes);
        return out;
    }
    std::size_t meters_listed() { return meters.lock().List_Slave.size(); }

    Settled_Clock clock;
    scan::Scanned_Meters meters;
    Reports reports;
    std::unique_ptr<sim::Converter_Sim> sim;
    std::unique_ptr<scan::TMBusScanDecode> engine;
};

} // namespace scan_test
