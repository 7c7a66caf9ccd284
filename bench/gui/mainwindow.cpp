// The main window on the day-long 125 Hz recording (10.8 million records), offscreen: open to
// drawn, redraw at several zooms, window statistics of a zoom, and the peak memory; the live
// chart's window; then the four-day recording (43.2 million records), open to drawn and peak
// memory against their goals.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "display/SeriesPoints.h"
#include "platform/gui/BackgroundTask.h"
#include "platform/gui/ChartAdapter.h"
#include "support/BigRecording.h"
#include "support/SilentPrompts.h"
#include "support/WindowBenchMain.h"

namespace {

using velmora::TMainFrm;

velmora::bench::SilentPrompts prompts;
std::unique_ptr<TMainFrm> window;

TMainFrm& Window() {
    if (!window) {
        window = std::make_unique<TMainFrm>(prompts);
        window->SetSettingsPath(QStringLiteral("/tmp/velmora-bench-settings.ini"));
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();
        // Every series visible, the temperature too: the heaviest drawing.
        for (const char* name : {"ch_x", "ch_y", "ch_z", "ch_ax", "ch_ay", "ch_az"})
            window->findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(true);
    }
    return *window;
}

void Open(TMainFrm& w, const std::string& path = velmora::bench::BigRecording()) {
    w.View().shownFile = QString::fromStdString(path);
    w.ShowRecording(TMainFrm::ShowForm::Open);
    // The load runs on its own threads and hands the columns back through the event loop.
    while (w.Loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    w.findChild<QCheckBox*>(QStringLiteral("ch_temp"))->setChecked(true);
    w.Chart().RedrawNow();
}

// Lets the work that an open starts in the background (the cursors' readout) run to its end, so
// that its memory counts once for each open and never overlaps the next one.
void WaitForBackgroundWork(TMainFrm& w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto tasks = w.findChildren<velmora::BackgroundTask*>();
    auto busy = [&] {
        return std::any_of(tasks.begin(), tasks.end(), [](const velmora::BackgroundTask* t) { return t->Busy(); });
    };
    while (busy() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Opens `records` records to drawn; the mean time and the peak memory so far, also as ratios to
// their goals (at most 1 meets the goal).
void OpenToDrawn(benchmark::State& state, uint64_t records, double goalSeconds, double goalBytes) {
    const std::string path = velmora::bench::BigRecording(records);  // made before timing
    TMainFrm& w = Window();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Open(w, path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        WaitForBackgroundWork(w);
        state.ResumeTiming();
    }
    seconds /= static_cast<double>(state.iterations());
    const auto peak = static_cast<double>(velmora::bench::PeakRssBytes());
    state.counters["records"] = static_cast<double>(w.Chart().Series(0).Count());
    state.counters["peakRssMB"] = peak / 1e6;
    state.counters["timeGoalRatio"] = seconds / goalSeconds;
    if (goalBytes > 0) state.counters["rssGoalRatio"] = peak / goalBytes;
}

void BM_OpenToDrawn(benchmark::State& state) { OpenToDrawn(state, velmora::bench::kDayRecords, 0.3, 0.0); }
BENCHMARK(BM_OpenToDrawn)->Unit(benchmark::kMillisecond)->Iterations(2);

// The time range of 1/2^level of the recording, around its middle.
std::pair<double, double> ZoomRange(const velmora::ChartSeries& s, int64_t level) {
    const double first = s.X(0), last = s.X(s.Count() - 1);
    const double width = (last - first) / static_cast<double>(1ull << level);
    const double mid = 0.5 * (first + last);
    return {mid - width / 2, mid + width / 2};
}

// Redraw with the time axis showing 1/2^range(0) of the recording, from its middle.
void BM_Redraw(benchmark::State& state) {
    TMainFrm& w = Window();
    if (w.Chart().Series(0).Count() == 0) Open(w);
    velmora::ChartAdapter& chart = w.Chart();
    const auto [from, to] = ZoomRange(chart.Series(0), state.range(0));
    chart.Bottom().SetRange(from, to);
    for (auto _ : state) chart.RedrawNow();
    chart.Bottom().SetAutomatic(true);
    state.counters["peakRssMB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(4)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);

// The chart's own part of that redraw: the per-pixel envelope of every series, without painting.
void BM_Envelope(benchmark::State& state) {
    TMainFrm& w = Window();
    if (w.Chart().Series(0).Count() == 0) Open(w);
    const velmora::ChartAdapter& chart = w.Chart();
    const auto [from, to] = ZoomRange(chart.Series(0), state.range(0));
    const int columns = chart.Widget()->width();
    std::vector<std::size_t> bounds;
    std::vector<double> keys, values;
    for (auto _ : state) {
        velmora::ColumnBounds(chart.Series(0).View(), from, to, columns, bounds);
        for (int i = 0; i < velmora::ChartAdapter::kSeries; ++i) {
            velmora::Envelope(chart.Series(i).View(), bounds, keys, values);
            benchmark::DoNotOptimize(values.data());
        }
    }
}
BENCHMARK(BM_Envelope)->Arg(0)->Arg(4)->Arg(12)->Arg(20)->Unit(benchmark::kMicrosecond);

// A zoom onto the middle half: the chart redrawn and the statistics of that window in the labels.
void BM_ZoomStatistics(benchmark::State& state) {
    TMainFrm& w = Window();
    if (w.Chart().Series(0).Count() == 0) Open(w);
    const velmora::ChartSeries& s = w.Chart().Series(0);
    const double first = s.X(0), last = s.X(s.Count() - 1), quarter = (last - first) / 4;
    for (auto _ : state) w.Chart().Zoom(first + quarter, last - quarter, -1e9, 1e9);
}
BENCHMARK(BM_ZoomStatistics)->Unit(benchmark::kMillisecond);

// The live chart's window of range(0) points: one point appended, the oldest deleted and the
// bounds read, as each refresh does per series. The cost per point should not grow with the window.
void BM_LiveWindow(benchmark::State& state) {
    const auto window = static_cast<std::size_t>(state.range(0));
    velmora::SeriesPoints s;
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    float x = 0.0f;
    for (std::size_t i = 0; i < window; ++i) s.Add(x += 0.008f, noise(rng));
    double mn = 0.0, mx = 0.0;
    for (auto _ : state) {
        s.Add(x += 0.008f, noise(rng));
        s.DeleteFirst();
        benchmark::DoNotOptimize(s.YBounds(mn, mx));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LiveWindow)->Arg(1000)->Arg(100000)->Arg(1000000);

// Last, so that the process's peak memory is this case's own: 1.5 s and 1.5 GB at most. The
// window's 8 float columns alone take 1.38 GB of it.
void BM_OpenFourDays(benchmark::State& state) {
    OpenToDrawn(state, velmora::bench::kFourDayRecords, 1.5, 1.5e9);
}
BENCHMARK(BM_OpenFourDays)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return velmora::bench::RunWindowBenchmarks(argc, argv, [] { window.reset(); });
}
