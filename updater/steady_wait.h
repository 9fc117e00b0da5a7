#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace updater {

// The clock the updater's waits are measured on; tests give one of their own.
using Steady_Clock = std::function<std::chrono::steady_clock::time_point()>;

// Calls `done` on `context`'s thread once `delay` has passed on `clock`, never before:
// Qt's timers may fire early (a coarse timer by up to 5 % of its interval), so the
// precise timer is armed again for whatever is left when it fires. Nothing is called
// once `context` is gone.
void call_after(QObject* context, std::chrono::milliseconds delay, Steady_Clock clock,
                std::function<void()> done);

} // namespace updater
