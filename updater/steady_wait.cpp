#include "steady_wait.h"

#include <QTimer>

namespace updater {
namespace {

void arm(QObject* context, std::chrono::steady_clock::time_point deadline,
         std::chrono::milliseconds interval, Steady_Clock clock, std::function<void()> done) {
    QTimer::singleShot(
        interval, Qt::PreciseTimer, context,
        [context, deadline, clock = std::move(clock), done = std::move(done)]() mutable {
            const auto left = deadline - clock();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                done();
                return;
            }
            arm(context, deadline, std::chrono::ceil<std::chrono::milliseconds>(left),
                std::move(clock), std::move(done));
        });
}

} // namespace

void call_after(QObject* context, std::chrono::milliseconds delay, Steady_Clock clock,
                std::function<void()> done) {
    const auto deadline = clock() + delay;
    arm(context, deadline, delay, std::move(clock), std::move(done));
}

} // namespace updater
