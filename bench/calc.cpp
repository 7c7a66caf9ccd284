// Basic parameters over the whole 24-hour recording, as `velmora-cli calc` computes them.
// Goals: at most 0.11 s a run (time/goal at most 1), peak memory at most 1.2 x the span's 20-byte
// samples; the resident size includes the mapped file's pages, which the page cache holds anyway.

#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/Generalquantities.h"
#include "recording/RecordFile.h"
#include "support/BigRecording.h"

namespace {

void BM_CalcWholeSpan(benchmark::State& state) {
    const std::string path = velmora::bench::BigRecording();
    const velmora::TOptionPro option;
    velmora::TGeneralQuant quant;
    std::size_t samples = 0;
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (velmora::CalculateRecording(path, 0.0, 1e9, option, quant) != velmora::SpanRead::Ok)
            state.SkipWithError("no recording");
        spent += std::chrono::steady_clock::now() - start;
        samples = quant.samples;
        benchmark::DoNotOptimize(quant.drift);
        quant.Clear();
    }
    const double spanBytes = static_cast<double>(samples) * velmora::kRecordSize;
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["time/goal"] = spent.count() / static_cast<double>(state.iterations()) / 0.11;
    state.counters["peakRssMB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
    state.counters["peakRss/span"] = static_cast<double>(velmora::bench::PeakRssBytes()) / spanBytes;
}
BENCHMARK(BM_CalcWholeSpan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
