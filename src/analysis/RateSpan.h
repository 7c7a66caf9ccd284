#pragma once
// The rates of a recording's time span in deg/h, read the way the parameter computation reads them,
// plus what the noise analysis needs to know about the regularity of the sample times.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Sample.h"
#include "common/TimeSpan.h"

namespace velmora {

// Fraction done in [0, 1], called on the thread that runs the computation.
using ProgressFn = std::function<void(double)>;

// The span's samples in file order with the rates in deg/h, as the parameter computation takes them in.
struct RateSpan {
    std::vector<TSample> points;

    std::size_t Size() const { return points.size(); }
};

inline constexpr double kSpanOpenBegin = TimeSpan::kOpenBegin;
inline constexpr double kSpanOpenEnd = TimeSpan::kOpenEnd;

enum class SpanRead { Ok, NotARecording, Cancelled };

// A recorded sample as the parameter computation takes it in: the rates in deg/h, rounded to float.
TSample TakenInDegPerHour(TSample recorded);

// The samples with begin <= time <= end, in file order, until the first one past `end`. Once
// `cancel` is set the reading stops within a chunk of records: Cancelled, with `span` left empty.
SpanRead ReadRateSpan(const std::string& path, double begin, double end, RateSpan& span,
                      const std::atomic<bool>* cancel = nullptr, const ProgressFn& progress = {});

struct SpanTiming {
    double tau0 = 0.0;  // mean sample interval, s; 0 with fewer than two samples
    uint64_t gaps = 0;          // intervals clearly longer than tau0
    double largestGap = 0.0;    // s
    double firstGapAt = 0.0;    // time of the sample after the first gap
    uint64_t fallBacks = 0;     // intervals where the time stands still or runs backwards
    double firstFallBackAt = 0.0;
    std::vector<std::string> warnings;  // one line per kind of irregularity, for the user
};

// The mean sample interval from the first and the last time; 0 with fewer than two samples or
// when the times do not advance. AnalyseTiming's tau0.
double MeanInterval(const std::vector<TSample>& points);

// tau0 from the record times (a Trigger-mode header does not give the actual rate) and the
// intervals that make it an unreliable time base.
SpanTiming AnalyseTiming(const std::vector<TSample>& points);

}  // namespace velmora

namespace velmora {

// Runs work(axis) for axes 0, 1, 2 on threads of their own. Until all three end, the calling thread
// reports fractionDone() through progress every few tens of milliseconds. False when a thread ran out
// of memory.
bool RunPerAxis(const std::function<void(int)>& work, const std::function<double()>& fractionDone,
                const ProgressFn& progress);

// Runs work(0 .. count - 1) on `threads` threads (0: one a core) that take the next index as they
// finish; the calling thread reports as RunPerAxis does. False when a task ran out of memory.
bool RunParallel(std::size_t count, const std::function<void(std::size_t)>& work,
                 const std::function<double()>& fractionDone, const ProgressFn& progress, std::size_t threads = 0);

}  // namespace velmora
