// The updater's pauses: never shorter than asked, on whatever clock they are given.
#include "updater/steady_wait.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;
using updater::call_after;
using updater::Steady_Clock;

struct Wait_Case {
    const char* name;
    std::chrono::milliseconds delay;
    int clock_slowdown; // the clock runs this many times slower than real time
};

// clang-format off
const Wait_Case wait_cases[] = {
    {"one_millisecond",                   1ms,    1},
    {"step_pause",                        500ms,  1},
    {"boot_jump_pause",                   2000ms, 1}, // where a coarse timer fires early
    {"on_a_clock_at_half_speed",          250ms,  2},
    {"on_a_clock_at_a_quarter_speed",     100ms,  4},
};
// clang-format on

class Steady_Wait : public ::testing::TestWithParam<Wait_Case> {};

TEST_P(Steady_Wait, NeverEndsBeforeTheDelayHasPassedOnItsClock) {
    const Wait_Case& c = GetParam();
    const auto origin = steady_clock::now();
    const Steady_Clock clock = [origin, k = c.clock_slowdown] {
        return origin + (steady_clock::now() - origin) / k;
    };
    QObject context;
    QEventLoop loop;
    bool called = false;
    steady_clock::duration waited{};
    const auto start = clock();
    call_after(&context, c.delay, clock, [&] {
        waited = clock() - start;
        called = true;
        loop.quit();
    });
    QTimer::singleShot(60s, &loop, &QEventLoop::quit); // only if it never comes
    loop.exec();
    ASSERT_TRUE(called);
    EXPECT_GE(waited, c.delay) << std::chrono::duration<double, std::milli>(waited).count()
                               << " ms";
}

INSTANTIATE_TEST_SUITE_P(Delays, Steady_Wait, ::testing::ValuesIn(wait_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
