#include "analysis/Generalquantities.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/RateSpan.h"
#include "settings/NumberText.h"

namespace velmora {
namespace {

constexpr double kDegPerHour = 3600.0;

struct AxisSums {
    long double v[3] = {0.0L, 0.0L, 0.0L};
};

AxisSums SumRates(const std::vector<TSample>& points, std::size_t first, std::size_t last) {
    AxisSums s;
    for (std::size_t i = first; i < last; ++i)
        for (int a = 0; a < 3; ++a) s.v[a] += Rate(points[i], a);
    return s;
}

AxisSums MeanRates(const std::vector<TSample>& points, std::size_t first, std::size_t last) {
    AxisSums m = SumRates(points, first, last);
    for (auto& v : m.v) v /= static_cast<long double>(last - first);
    return m;
}

// Cuts the span into windows of trunc(length) seconds after begTime; the sample that reaches a
// window's end closes it and starts the next one. Calls onClose(first, last) for each closed window
// [first, last). False when a window closes empty, which leaves its statistic undefined.
template <typename OnClose>
bool WalkWindows(const std::vector<TSample>& points, double begTime, float length, OnClose onClose) {
    double end = std::trunc(static_cast<double>(length));
    std::size_t first = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (begTime + end > static_cast<double>(points[i].time)) continue;
        if (i == first) return false;
        onClose(first, i);
        first = i;
        end = std::trunc(end + static_cast<double>(length));
    }
    return true;
}

// Number of windows closed over a span long enough for `minWindows` windows; 0 when the quantity
// is not defined (span too short, no sample, an empty window, or no window closed).
template <typename OnClose>
long long WalkSpan(const TGeneralQuant& q, float length, double minWindows, OnClose onClose) {
    if (!q.averageValid || minWindows * length >= q.endTime - q.begTime) return 0;
    long long windows = 0;
    const bool defined = WalkWindows(q.points, q.begTime, length, [&](std::size_t first, std::size_t last) {
        onClose(first, last);
        ++windows;
    });
    return defined ? windows : 0;
}

double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

}  // namespace

void TGeneralQuant::SetOption(const TOptionPro& settings) {
    option.Assign(settings);
    pastEnd = false;
    averageValid = driftValid = randomWalkValid = false;
    std::vector<TSample>().swap(points);
}

void TGeneralQuant::AddPoint(TSample sample) {
    point = sample;
    point.rateX = static_cast<float>(sample.rateX * kDegPerHour);
    point.rateY = static_cast<float>(sample.rateY * kDegPerHour);
    point.rateZ = static_cast<float>(sample.rateZ * kDegPerHour);
    const double t = point.time;
    if (begTime <= t && t <= endTime)
        points.push_back(point);
    else if (t > endTime)
        pastEnd = true;
}

void TGeneralQuant::CalcAverage() {
    averageValid = !points.empty();
    if (!averageValid) return;
    const AxisSums s = SumRates(points, 0, points.size());
    const auto n = static_cast<long double>(points.size());
    long double squares = 0.0L;
    for (int a = 0; a < 3; ++a) {
        average[a] = static_cast<double>(s.v[a] / n);
        bias[a] = average[a] - Sign(average[a]) * option.earthRate;
        squares += static_cast<long double>(average[a]) * average[a];
    }
    vectorU = static_cast<double>(std::sqrt(squares));
}

void TGeneralQuant::CalcDrift() {
    long double acc[3] = {0.0L, 0.0L, 0.0L};
    const long long windows = WalkSpan(*this, option.driftTime, 3.0, [&](std::size_t first, std::size_t last) {
        const AxisSums mean = MeanRates(points, first, last);
        for (int a = 0; a < 3; ++a) acc[a] += (mean.v[a] - average[a]) * (mean.v[a] - average[a]);
    });
    driftValid = windows > 0;
    if (!driftValid) return;
    for (int a = 0; a < 3; ++a) drift[a] = static_cast<double>(std::sqrt(acc[a] / windows));
}

void TGeneralQuant::CalcRandomWalk() {
    long double largest[3] = {0.0L, 0.0L, 0.0L};
    const long long windows = WalkSpan(*this, option.randomWalkTime, 10.0, [&](std::size_t first, std::size_t last) {
        const AxisSums mean = MeanRates(points, first, last);
        long double q[3] = {0.0L, 0.0L, 0.0L};
        for (std::size_t i = first; i < last; ++i)
            for (int a = 0; a < 3; ++a) {
                const long double d = Rate(points[i], a) - mean.v[a];
                q[a] += d * d;
            }
        const auto n = static_cast<long double>(last - first);
        for (int a = 0; a < 3; ++a) largest[a] = std::max(largest[a], std::sqrt(q[a] / n));
    });
    randomWalkValid = windows > 0;
    if (!randomWalkValid) return;
    const int32_t passband[3] = {option.passbandX, option.passbandY, option.passbandZ};
    for (int a = 0; a < 3; ++a)
        randomWalk[a] = static_cast<double>(largest[a] / (60.0L * std::sqrt(static_cast<long double>(passband[a]))));
}

void TGeneralQuant::Clear() {
    std::vector<TSample>().swap(points);
    for (int a = 0; a < 3; ++a) average[a] = bias[a] = drift[a] = randomWalk[a] = 0.0;
    vectorU = 0.0;
    pastEnd = averageValid = driftValid = randomWalkValid = false;
}

TCalcSpan AcceptSpan(TCalcSpan previous, std::optional<double> begTime, std::optional<double> endTime) {
    TCalcSpan span = previous;
    if (begTime && *begTime >= 0.0) span.begTime = *begTime;
    if (endTime && *endTime >= 0.0) span.endTime = *endTime;
    if (span.begTime > span.endTime) std::swap(span.begTime, span.endTime);
    return span;
}

bool CalculateRecording(const std::string& path, double begTime, double endTime, const TOptionPro& option,
                        TGeneralQuant& quant) {
    quant.SetOption(option);
    quant.begTime = begTime;
    quant.endTime = endTime;
    RateSpan span;
    if (ReadRateSpan(path, begTime, endTime, span) != SpanRead::Ok) return false;
    quant.points = std::move(span.points);
    quant.CalcAverage();
    quant.CalcDrift();
    quant.CalcRandomWalk();
    return true;
}

namespace {

const char* const kDegPerHourText = "\u00B0/h";
const char* const kRandomWalkText = "\u00B0/Vh";
const char* const kRowNames[5] = {"Average value signal", "Drift error", "Random walk", "Bias error",
                                  "Vector U=sqrt(sqr(X)+sqr(Y)+sqr(Z))"};

std::array<std::string, 3> Cells(const double (&v)[3], double factor, bool valid, int precision, char separator) {
    std::array<std::string, 3> cells;
    for (int a = 0; a < 3; ++a) cells[a] = valid ? FloatText(factor * v[a], precision, 6, separator) : "NAN";
    return cells;
}

}  // namespace

TResultTable InitialResultTable() {
    TResultTable table;
    const char* dims[5] = {"\u00B0/\u0447", kDegPerHourText, kRandomWalkText, kDegPerHourText, kDegPerHourText};
    for (int r = 0; r < 5; ++r) table[r] = TResultRow{kRowNames[r], {"0", "0", "0"}, dims[r]};
    table[4].cells = {"0", "-", "-"};
    return table;
}

TResultTable ResultTable(const TGeneralQuant& q, int sigma, char separator) {
    TResultTable table;
    table[0] = {kRowNames[0], Cells(q.average, 1.0, q.averageValid, 10, separator), kDegPerHourText};
    table[1] = {kRowNames[1], Cells(q.drift, sigma, q.driftValid, 10, separator), kDegPerHourText};
    table[2] = {kRowNames[2], Cells(q.randomWalk, 1.0, q.randomWalkValid, 6, separator), kRandomWalkText};
    table[3] = {kRowNames[3], Cells(q.bias, 1.0, q.averageValid, 10, separator), kDegPerHourText};
    const std::string u = q.averageValid ? FloatText(q.vectorU, 6, 6, separator) : "NAN";
    table[4] = {kRowNames[4], {u, "-", "-"}, kDegPerHourText};
    return table;
}

}  // namespace velmora
