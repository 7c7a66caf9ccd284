#include "platform/MMTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(Timer, TicksOnItsOwnThreadOnAnAbsoluteGrid) {
    TMMTimer timer;
    timer.SetDelay(5);
    std::vector<TMMTimer::Clock::time_point> deadlines;
    std::atomic<int> ticks{0};
    std::thread::id tickThread;
    timer.SetOnTimer([&] {
        tickThread = std::this_thread::get_id();
        deadlines.push_back(timer.CurrentDeadline());
        if (ticks == 2) std::this_thread::sleep_for(12ms);  // one late tick must not shift the rest
        ++ticks;
    });
    timer.SetEnabled(true);
    while (ticks < 10) std::this_thread::sleep_for(1ms);
    timer.SetEnabled(false);
    EXPECT_NE(tickThread, std::this_thread::get_id());
    ASSERT_GE(deadlines.size(), 2u);
    const auto first = deadlines.front();
    for (const auto& d : deadlines) {
        const auto offset = d - first;
        EXPECT_EQ(offset % 5ms, TMMTimer::Clock::duration::zero());
    }
}

TEST(Timer, DisableReturnsOnlyAfterARunningTick) {
    TMMTimer timer;
    timer.SetDelay(1);
    std::atomic<bool> inTick{false};
    std::atomic<int> ticks{0};
    timer.SetOnTimer([&] {
        inTick = true;
        ++ticks;
        std::this_thread::sleep_for(20ms);
        inTick = false;
    });
    timer.SetEnabled(true);
    while (!inTick) std::this_thread::sleep_for(100us);
    timer.SetEnabled(false);
    EXPECT_FALSE(inTick);
    EXPECT_FALSE(timer.Enabled());
    const int after = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, after);

    timer.SetEnabled(true);  // and it starts again
    while (ticks == after) std::this_thread::sleep_for(1ms);
    timer.SetEnabled(false);
}

TEST(Timer, TickMaySwitchItsOwnTimerOff) {
    TMMTimer timer;
    timer.SetDelay(1);
    std::atomic<int> ticks{0};
    timer.SetOnTimer([&] {
        ++ticks;
        timer.SetEnabled(false);
    });
    timer.SetEnabled(true);
    while (ticks == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Timer, StallSkipsMissedTicksInsteadOfBursting) {
    TMMTimer timer;
    timer.SetDelay(2);
    std::vector<TMMTimer::Clock::time_point> deadlines;
    std::atomic<int> ticks{0};
    timer.SetOnTimer([&] {
        deadlines.push_back(timer.CurrentDeadline());
        if (ticks == 0) std::this_thread::sleep_for(30ms);
        ++ticks;
    });
    timer.SetEnabled(true);
    while (ticks < 3) std::this_thread::sleep_for(1ms);
    timer.SetEnabled(false);
    EXPECT_GE(timer.Skipped(), 10u);
    // The tick after the stall is due after the stall ended, not at the missed deadlines.
    EXPECT_GE(deadlines[1] - deadlines[0], 28ms);
}

}  // namespace
}  // namespace velmora
