// Cancel latency on the 24-hour recording: the parameters (the Calculation dialog closed) and the
// span between the cursors (the cursors moved, or the window closed, during a read). The argument
// is the time into the job at which the flag is set, ms. Goal: worst/goal at most 1.

#include <benchmark/benchmark.h>

#include "analysis/CursorSpan.h"
#include "analysis/Generalquantities.h"
#include "support/BigRecording.h"
#include "support/CancelLatency.h"

namespace {

using velmora::SpanRead;

SpanRead Calc(const std::string& path, const std::atomic<bool>* cancel) {
    velmora::TGeneralQuant quant;
    return velmora::CalculateRecording(path, 0.0, 1e9, velmora::TOptionPro(), quant, cancel);
}

SpanRead CursorSpan(const std::string& path, const std::atomic<bool>* cancel) {
    velmora::TCursorSpan span;
    return velmora::ReadCursorSpan(path, 0.0, 1e9, velmora::TOptionPro(), span, cancel);
}

void BM_Cancel(benchmark::State& state, SpanRead (*job)(const std::string&, const std::atomic<bool>*)) {
    const std::string path = velmora::bench::BigRecording();
    velmora::bench::CancelLatency(state, [&](const std::atomic<bool>* cancel) {
        return job(path, cancel) == SpanRead::Cancelled;
    });
}
BENCHMARK_CAPTURE(BM_Cancel, calc, Calc)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK_CAPTURE(BM_Cancel, cursorSpan, CursorSpan)
    ->Arg(10)
    ->Arg(40)
    ->Arg(150)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// For scale: the whole jobs, which a close or a move used to wait for.
void BM_Whole(benchmark::State& state, SpanRead (*job)(const std::string&, const std::atomic<bool>*)) {
    const std::string path = velmora::bench::BigRecording();
    for (auto _ : state)
        if (job(path, nullptr) != SpanRead::Ok) state.SkipWithError("no recording");
}
BENCHMARK_CAPTURE(BM_Whole, calc, Calc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_Whole, cursorSpan, CursorSpan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
