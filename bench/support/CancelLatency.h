#pragma once
// How long a long job takes to return once its cancel flag is set: the wait of a window that is
// closed, or of a cursor moved, while the job runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace velmora::bench {

// A tenth of a second: well within what a user sees as immediate.
inline constexpr double kCancelGoalSeconds = 0.1;

// Runs job(cancel) on a thread, sets the flag state.range(0) milliseconds after the start and
// times the join. job returns true when it came back "cancelled", false when it ended first.
inline void CancelLatency(benchmark::State& state, const std::function<bool(const std::atomic<bool>*)>& job) {
    const auto after = std::chrono::milliseconds(state.range(0));
    double worst = 0.0, total = 0.0;
    int runs = 0, cancelled = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        bool stopped = false;
        std::thread worker([&] { stopped = job(&cancel); });
        std::this_thread::sleep_for(after);
        const auto start = std::chrono::steady_clock::now();
        cancel = true;
        worker.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        total += seconds;
        ++runs;
        cancelled += stopped ? 1 : 0;
    }
    state.counters["meanMs"] = 1e3 * total / runs;
    state.counters["worstMs"] = 1e3 * worst;
    state.counters["worst/goal"] = worst / kCancelGoalSeconds;
    // 1 when every run was still going when the flag was set, so that the figure means something.
    state.counters["cancelled"] = static_cast<double>(cancelled) / runs;
}

}  // namespace velmora::bench
