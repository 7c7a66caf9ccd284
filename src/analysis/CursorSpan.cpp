#include "analysis/CursorSpan.h"

#include <cmath>

#include "analysis/Generalquantities.h"
#include "analysis/RateSpan.h"
#include "common/NumberText.h"
#include "recording/SpanReader.h"

namespace velmora {

namespace {

// One reading of the span, sample by sample with the rates taken in as the Calculation takes them.
template <typename Take>
SpanRead WalkSpan(const std::string& path, const TimeSpan& rule, const std::atomic<bool>* cancel, Take&& take) {
    SpanReader reader;
    if (!reader.Open(path, rule)) return SpanRead::NotARecording;
    return reader.ReadAll([&](const TSample& s, uint64_t) { take(TakenIn(s)); }, UntilCancelled(cancel)) ==
                   SpanEnd::Done
               ? SpanRead::Ok
               : SpanRead::Cancelled;
}

}  // namespace

// Two streaming passes over the file, the mean first, then what is taken about it: the memory stays
// a chunk's whatever the span, and every sum runs in file order as over the span held in memory.
SpanRead ReadCursorSpan(const std::string& path, double begTime, double endTime, const TOptionPro& option,
                        TCursorSpan& out, const std::atomic<bool>* cancel) {
    out = TCursorSpan{begTime, endTime};
    const TimeSpan rule{begTime, endTime};
    const auto failed = [&](SpanRead read) {
        out = TCursorSpan{begTime, endTime};
        return read;
    };
    TGeneralQuant quant;
    quant.SetOption(option);
    long double sums[3] = {0.0L, 0.0L, 0.0L};
    std::size_t n = 0;
    if (const SpanRead read = WalkSpan(path, rule, cancel,
                                       [&](const TSample& p) {
                                           for (int a = 0; a < 3; ++a) sums[a] += Rate(p, a);
                                           ++n;
                                       });
        read != SpanRead::Ok)
        return failed(read);
    quant.FinishAverage(sums, n);
    out.samples = n;
    out.valid = quant.averageValid;
    if (!out.valid) return SpanRead::Ok;
    // Accumulated in extended precision, like every statistic of the program.
    long double squares[3] = {0.0L, 0.0L, 0.0L}, area[3] = {0.0L, 0.0L, 0.0L}, temperature = 0.0L;
    bool first = true;
    TSample previous{};
    if (const SpanRead read = WalkSpan(path, rule, cancel, [&](const TSample& p) {
            temperature += p.temperature;
            for (int a = 0; a < 3; ++a) {
                const long double d = Rate(p, a) - quant.average[a];
                squares[a] += d * d;
                if (!first)
                    area[a] += 0.5L * (static_cast<long double>(Rate(previous, a)) + Rate(p, a)) *
                               (static_cast<long double>(p.time) - previous.time);
            }
            previous = p;
            first = false;
        });
        read != SpanRead::Ok)
        return failed(read);
    const auto count = static_cast<long double>(n);
    for (int a = 0; a < 3; ++a) {
        out.mean[static_cast<std::size_t>(a)] = quant.average[a];
        out.rms[static_cast<std::size_t>(a)] = static_cast<double>(std::sqrt(squares[a] / count));
        out.angle[static_cast<std::size_t>(a)] = static_cast<double>(area[a] / 3600.0L);  // deg/h times s
    }
    out.meanTemperature = static_cast<double>(temperature / count);
    return SpanRead::Ok;
}

// The Calculation table writes its rates with precision 10 and 6 decimals.
std::string CursorRateText(double value, char separator) { return FloatText(value, 10, 6, separator); }
std::string CursorTimeText(double value, char separator) { return FloatText(value, 10, 5, separator); }
std::string CursorTemperatureText(double value, char separator) { return FloatText(value, 10, 3, separator); }

}  // namespace velmora
