// Lateness of the polling timer's ticks against their absolute deadlines at 125 Hz, and the drift
// that would add up over a long run.
//   bench_timer [--seconds S] [--rate HZ]     (defaults: 10 s at 125 Hz; --seconds 60 for the full run)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/MMTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

double Mean(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double s = 0.0;
    for (std::size_t i = from; i < to; ++i) s += v[i];
    return to > from ? s / static_cast<double>(to - from) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    int rate = 125;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rate") == 0) rate = std::atoi(argv[i + 1]);
    }
    if (seconds <= 0.0 || rate <= 0 || rate > 1000) {
        std::fprintf(stderr, "usage: bench_timer [--seconds S] [--rate HZ]\n");
        return 2;
    }
    const int delay = 1000 / rate;
    const std::size_t expected = static_cast<std::size_t>(seconds * 1000.0 / delay);

    velmora::TMMTimer timer;
    std::vector<double> lateness(expected + 16);  // allocated before the run: the tick allocates nothing
    std::vector<Clock::time_point> deadlines(expected + 16), actual(expected + 16);
    std::atomic<std::size_t> count{0};
    timer.SetDelay(delay);
    timer.SetOnTimer([&] {
        const Clock::time_point now = Clock::now();
        const std::size_t i = count.load(std::memory_order_relaxed);
        if (i >= lateness.size()) return;
        lateness[i] = Micro(now - timer.CurrentDeadline());
        deadlines[i] = timer.CurrentDeadline();
        actual[i] = now;
        count.store(i + 1, std::memory_order_release);
    });
    timer.SetEnabled(true);
    while (count.load(std::memory_order_acquire) < expected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer.SetEnabled(false);

    const std::size_t n = std::min(count.load(), lateness.size());
    lateness.resize(n);
    // Drift: how far the last tick is from where n-1 periods after the first tick would put it.
    const double drift = Micro((actual[n - 1] - actual[0]) - (n - 1) * std::chrono::milliseconds(delay));
    const std::size_t second = std::min<std::size_t>(n / 2, static_cast<std::size_t>(rate));
    std::printf("timer %d Hz (delay %d ms), %.0f s, %zu ticks, %llu skipped\n", rate, delay, seconds, n,
                static_cast<unsigned long long>(timer.Skipped()));
    std::printf("lateness us: p50 %.1f  p99 %.1f  max %.1f\n", Percentile(lateness, 0.50), Percentile(lateness, 0.99),
                *std::max_element(lateness.begin(), lateness.end()));
    std::printf("drift us: last tick vs first + (n-1) periods %.1f; mean lateness first second %.1f, last second %.1f\n",
                drift, Mean(lateness, 0, second), Mean(lateness, n - second, n));
    std::printf("grid: last deadline - first = %.3f ms for %zu periods\n",
                std::chrono::duration<double, std::milli>(deadlines[n - 1] - deadlines[0]).count(), n - 1);
    return 0;
}
