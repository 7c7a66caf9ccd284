// Allan deviation and rate spectra of the 24-hour recording, all three axes. The whole-file cases
// read the recording as the command line does (the deviations one axis at a time from the file,
// the spectrum through the span's samples); the others start from a span in memory. Goals, with
// bounds and noise identification: the octave grid at most 0.3 s, ten points per decade at most
// 0.5 s (time/goal at most 1); peakRss/span is the resident peak over the span's 20-byte samples,
// at most 1.2 from the file. Run one case a process (--benchmark_filter) for its own peak.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "analysis/Allan.h"
#include "analysis/Spectrum.h"
#include "support/BigRecording.h"

namespace {

using velmora::RateSpan;

const RateSpan& DaySpan() {
    static const RateSpan span = [] {
        RateSpan s;
        velmora::ReadRateSpan(velmora::bench::BigRecording(), velmora::kSpanOpenBegin, velmora::kSpanOpenEnd, s);
        return s;
    }();
    return span;
}

constexpr double kEightPerOctave = 8.0 / 0.30102999566398120;  // points per decade

void Report(benchmark::State& state, const velmora::AdevResult& r) {
    state.counters["points"] = static_cast<double>(r.points.size());
    state.counters["samples"] = static_cast<double>(r.samples);
    state.counters["peakRSS_MB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
    state.counters["peakRss/span"] = static_cast<double>(velmora::bench::PeakRssBytes()) /
                                     (static_cast<double>(r.samples) * static_cast<double>(sizeof(velmora::TSample)));
}

// The day's deviation by compute(result), timed against a goal in seconds.
template <typename Compute>
void Timed(benchmark::State& state, double goal, Compute compute) {
    velmora::AdevResult r;
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        compute(r);
        spent += std::chrono::steady_clock::now() - start;
    }
    Report(state, r);
    state.counters["time/goal"] = spent.count() / static_cast<double>(state.iterations()) / goal;
}

void TimedAdev(benchmark::State& state, const velmora::AdevOptions& options, double goal) {
    const RateSpan& span = DaySpan();
    Timed(state, goal, [&](velmora::AdevResult& r) { r = velmora::ComputeAdev(span, options); });
}

void TimedAdevFromFile(benchmark::State& state, const velmora::AdevOptions& options, double goal) {
    const std::string path = velmora::bench::BigRecording();
    Timed(state, goal, [&](velmora::AdevResult& r) {
        const auto read = velmora::ComputeAdev(path, velmora::kSpanOpenBegin, velmora::kSpanOpenEnd, r, options);
        if (read != velmora::SpanRead::Ok) state.SkipWithError("no recording");
    });
}

void BM_ReadSpan(benchmark::State& state) {
    const std::string path = velmora::bench::BigRecording();
    for (auto _ : state) {
        RateSpan span;
        velmora::ReadRateSpan(path, velmora::kSpanOpenBegin, velmora::kSpanOpenEnd, span);
        benchmark::DoNotOptimize(span.points.data());
    }
}
BENCHMARK(BM_ReadSpan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AdevOctaveFromFile(benchmark::State& state) { TimedAdevFromFile(state, {}, 0.3); }
BENCHMARK(BM_AdevOctaveFromFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AdevTenPerDecadeFromFile(benchmark::State& state) {
    TimedAdevFromFile(state, velmora::AdevOptions{10.0, nullptr, {}}, 0.5);
}
BENCHMARK(BM_AdevTenPerDecadeFromFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AdevOctave(benchmark::State& state) { TimedAdev(state, {}, 0.3); }
BENCHMARK(BM_AdevOctave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AdevTenPerDecade(benchmark::State& state) { TimedAdev(state, velmora::AdevOptions{10.0, nullptr, {}}, 0.5); }
BENCHMARK(BM_AdevTenPerDecade)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The family of deviations on the octave grid from the file, each with bounds and noise
// identification, against the octave grid's goal.
void BM_DeviationKindOctaveFromFile(benchmark::State& state) {
    const auto kind = static_cast<velmora::DeviationKind>(state.range(0));
    velmora::AdevOptions options;
    options.kind = kind;
    state.SetLabel(velmora::DeviationKindName(kind));
    TimedAdevFromFile(state, options, 0.3);
}
BENCHMARK(BM_DeviationKindOctaveFromFile)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_AdevEightPerOctaveFromFile(benchmark::State& state) {
    const std::string path = velmora::bench::BigRecording();
    velmora::AdevResult r;
    for (auto _ : state)
        velmora::ComputeAdev(path, velmora::kSpanOpenBegin, velmora::kSpanOpenEnd, r,
                             velmora::AdevOptions{kEightPerOctave, nullptr, {}});
    Report(state, r);
}
BENCHMARK(BM_AdevEightPerOctaveFromFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SpectrumFromFile(benchmark::State& state) {
    const std::string path = velmora::bench::BigRecording();
    velmora::SpectrumResult r;
    for (auto _ : state) {
        RateSpan span;
        velmora::ReadRateSpan(path, velmora::kSpanOpenBegin, velmora::kSpanOpenEnd, span);
        r = velmora::ComputeSpectrum(span);
    }
    state.counters["segment"] = static_cast<double>(r.segment);
    state.counters["segments"] = static_cast<double>(r.segments);
    state.counters["peakRSS_MB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
}
BENCHMARK(BM_SpectrumFromFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Spectrum(benchmark::State& state) {
    const RateSpan& span = DaySpan();
    velmora::SpectrumResult r;
    for (auto _ : state) r = velmora::ComputeSpectrum(span);
    state.counters["segments"] = static_cast<double>(r.segments);
}
BENCHMARK(BM_Spectrum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
