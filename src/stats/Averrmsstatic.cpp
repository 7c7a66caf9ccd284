#include "stats/Averrmsstatic.h"

#include <cmath>

namespace velmora {
namespace {

constexpr std::size_t kMinPoints = 3;

}  // namespace

void TAverRmsStatic::AddPoint(TSample p) {
    if (pastEnd) return;
    if (InWindow(p.time))
        points.push_back(p);
    else if (p.time > endTime)
        pastEnd = true;
}

void TAverRmsStatic::ZeroResults() {
    for (int a = 0; a < 3; ++a) {
        average[a] = rms[a] = 0.0;
        sum[a] = sumSq[a] = 0.0L;
    }
    averageTemp = 0.0;
}

template <typename PointAt, typename Include>
bool TAverRmsStatic::Compute(std::size_t count, PointAt pointAt, Include include) {
    ZeroResults();
    std::size_t n = 0;
    long double sumTemp = 0.0L;
    for (std::size_t i = 0; i < count; ++i) {
        if (!include(i)) continue;
        const TSample p = pointAt(i);
        sum[0] += p.rateX;
        sum[1] += p.rateY;
        sum[2] += p.rateZ;
        sumTemp += p.temperature;
        ++n;
    }
    if (n < kMinPoints) {
        ZeroResults();
        return false;
    }
    const double k = static_cast<double>(1.0L / static_cast<long double>(n));
    for (int a = 0; a < 3; ++a) average[a] = static_cast<double>(sum[a] * k);
    averageTemp = static_cast<double>(sumTemp * k);
    for (std::size_t i = 0; i < count; ++i) {
        if (!include(i)) continue;
        const TSample p = pointAt(i);
        const float rate[3] = {p.rateX, p.rateY, p.rateZ};
        for (int a = 0; a < 3; ++a) {
            const long double d = rate[a] - average[a];
            sumSq[a] += d * d;
        }
    }
    for (int a = 0; a < 3; ++a) rms[a] = static_cast<double>(std::sqrt(sumSq[a] * k));
    return true;
}

bool TAverRmsStatic::Calculate() {
    const bool ok = Compute(
        points.size(), [this](std::size_t i) { return points[i]; }, [](std::size_t) { return true; });
    std::vector<TSample>().swap(points);
    pastEnd = false;
    return ok;
}

bool TAverRmsStatic::CalculateColumns(const TStatColumns& c) {
    std::size_t stop = 0;  // the first point past the window ends it, as in AddPoint
    while (stop < c.size && !(c.time[stop] > endTime)) ++stop;
    return Compute(
        stop,
        [&c](std::size_t i) { return TSample{c.time[i], c.rateX[i], c.rateY[i], c.rateZ[i], c.temperature[i]}; },
        [this, &c](std::size_t i) { return InWindow(c.time[i]); });
}

}  // namespace velmora
