#include "analysis/CursorSpan.h"

#include <cmath>

#include "analysis/Generalquantities.h"
#include "analysis/RateSpan.h"
#include "common/NumberText.h"
#include "recording/SpanReader.h"

namespace velmora {

SpanRead ReadCursorSpan(const std::string& path, double begTime, double endTime, const TOptionPro& option,
                        TCursorSpan& out, const std::atomic<bool>* cancel) {
    out = TCursorSpan{};
    out.begTime = begTime;
    out.endTime = endTime;
    TGeneralQuant quant;
    quant.SetOption(option);
    quant.begTime = begTime;
    quant.endTime = endTime;
    RateSpan span;
    if (const SpanRead read = ReadRateSpan(path, begTime, endTime, span, cancel); read != SpanRead::Ok) return read;
    quant.points = std::move(span.points);
    quant.CalcAverage();
    const auto& p = quant.points;
    out.samples = p.size();
    out.valid = quant.averageValid;
    if (!out.valid) return SpanRead::Ok;
    // Accumulated in extended precision, like every statistic of the program. A day's span takes
    // longer here than to read, so the cancel is looked at every chunk here too.
    long double squares[3] = {0.0L, 0.0L, 0.0L}, area[3] = {0.0L, 0.0L, 0.0L}, temperature = 0.0L;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i % SpanReader::kChunkRecords == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            out = TCursorSpan{};
            return SpanRead::Cancelled;
        }
        temperature += p[i].temperature;
        for (int a = 0; a < 3; ++a) {
            const long double d = Rate(p[i], a) - quant.average[a];
            squares[a] += d * d;
            if (i > 0)
                area[a] += 0.5L * (static_cast<long double>(Rate(p[i - 1], a)) + Rate(p[i], a)) *
                           (static_cast<long double>(p[i].time) - p[i - 1].time);
        }
    }
    const auto n = static_cast<long double>(p.size());
    for (int a = 0; a < 3; ++a) {
        out.mean[static_cast<std::size_t>(a)] = quant.average[a];
        out.rms[static_cast<std::size_t>(a)] = static_cast<double>(std::sqrt(squares[a] / n));
        out.angle[static_cast<std::size_t>(a)] = static_cast<double>(area[a] / 3600.0L);  // deg/h times s
    }
    out.meanTemperature = static_cast<double>(temperature / n);
    return SpanRead::Ok;
}

// The Calculation table writes its rates with precision 10 and 6 decimals.
std::string CursorRateText(double value, char separator) { return FloatText(value, 10, 6, separator); }
std::string CursorTimeText(double value, char separator) { return FloatText(value, 10, 5, separator); }
std::string CursorTemperatureText(double value, char separator) { return FloatText(value, 10, 3, separator); }

}  // namespace velmora
