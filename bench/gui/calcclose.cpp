// The Calculation dialog closed while it computes the parameters of the day-long recording
// (10.8 million records), offscreen: how long the close takes, the argument ms after the showing.
// Goal: at most a tenth of a second (worst/goal at most 1); for scale, the whole computation.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <thread>

#include "analysis/forms/Calculate.h"
#include "support/BigRecording.h"
#include "support/CancelLatency.h"
#include "support/SilentPrompts.h"
#include "support/WindowBenchMain.h"

namespace {

velmora::bench::SilentPrompts prompts;

void Prepare(velmora::TCalculFrm& dialog) {
    dialog.option.SetDefault();
    dialog.dataFile = QString::fromStdString(velmora::bench::BigRecording());
    dialog.begTime = 0.0;
    dialog.endTime = 1e9;
}

void BM_CloseWhileComputing(benchmark::State& state) {
    double worst = 0.0;
    for (auto _ : state) {
        velmora::TCalculFrm dialog(prompts);
        Prepare(dialog);
        dialog.show();  // starts the computation
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        dialog.reject();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (dialog.Busy()) state.SkipWithError("still computing after the close");
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worstMs"] = 1e3 * worst;
    state.counters["worst/goal"] = worst / velmora::bench::kCancelGoalSeconds;
}
BENCHMARK(BM_CloseWhileComputing)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_WholeComputation(benchmark::State& state) {
    for (auto _ : state) {
        velmora::TCalculFrm dialog(prompts);
        Prepare(dialog);
        dialog.show();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dialog.Busy() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (dialog.Busy()) state.SkipWithError("no result within a minute");
        benchmark::DoNotOptimize(dialog.quant.drift);
    }
}
BENCHMARK(BM_WholeComputation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return velmora::bench::RunWindowBenchmarks(argc, argv); }
