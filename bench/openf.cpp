// Loading the 24-hour recording into the chart's columns with the average curves.
// The GUI's budget is 1 GB peak on this file; the columns take 8 floats a record.

#include <benchmark/benchmark.h>

#include "recording/Openf.h"
#include "support/BigRecording.h"

namespace {

void BM_LoadFile(benchmark::State& state) {
    velmora::TOpenFile reader;
    reader.option.meanTime = 50;
    reader.openName = velmora::bench::BigRecording();
    velmora::TRecordingColumns columns;
    for (auto _ : state) {
        if (!reader.LoadFile(columns)) state.SkipWithError("no recording");
        benchmark::DoNotOptimize(columns.meanX.data());
    }
    state.counters["records"] = static_cast<double>(columns.size());
    state.counters["peakRssMB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(columns.size()));
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
