// The main window on the day-long 125 Hz recording (10.8 million records), offscreen: open to
// drawn, redraw at several zooms, window statistics of a zoom, and the peak memory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <memory>

#include "app/MainForm.h"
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

void Open(TMainFrm& w) {
    w.View().shownFile = QString::fromStdString(velmora::bench::BigRecording());
    w.ShowRecording(TMainFrm::ShowForm::Open);
    // The load runs on its own threads and hands the columns back through the event loop.
    while (w.Loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    w.findChild<QCheckBox*>(QStringLiteral("ch_temp"))->setChecked(true);
    w.Chart().RedrawNow();
}

void BM_OpenToDrawn(benchmark::State& state) {
    velmora::bench::BigRecording();  // made before timing
    TMainFrm& w = Window();
    for (auto _ : state) Open(w);
    state.counters["records"] = static_cast<double>(w.Chart().Series(0).Count());
    state.counters["peakRssMB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
}
BENCHMARK(BM_OpenToDrawn)->Unit(benchmark::kMillisecond)->Iterations(2);

// Redraw with the time axis showing 1/2^range(0) of the recording, from its middle.
void BM_Redraw(benchmark::State& state) {
    TMainFrm& w = Window();
    if (w.Chart().Series(0).Count() == 0) Open(w);
    velmora::ChartAdapter& chart = w.Chart();
    const velmora::ChartSeries& s = chart.Series(0);
    const double first = s.X(0), last = s.X(s.Count() - 1);
    const double width = (last - first) / static_cast<double>(1ull << state.range(0));
    const double mid = 0.5 * (first + last);
    chart.Bottom().SetRange(mid - width / 2, mid + width / 2);
    for (auto _ : state) chart.RedrawNow();
    chart.Bottom().SetAutomatic(true);
    state.counters["peakRssMB"] = static_cast<double>(velmora::bench::PeakRssBytes()) / 1e6;
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(4)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);

// A zoom onto the middle half: the chart redrawn and the statistics of that window in the labels.
void BM_ZoomStatistics(benchmark::State& state) {
    TMainFrm& w = Window();
    if (w.Chart().Series(0).Count() == 0) Open(w);
    const velmora::ChartSeries& s = w.Chart().Series(0);
    const double first = s.X(0), last = s.X(s.Count() - 1), quarter = (last - first) / 4;
    for (auto _ : state) w.Chart().Zoom(first + quarter, last - quarter, -1e9, 1e9);
}
BENCHMARK(BM_ZoomStatistics)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return velmora::bench::RunWindowBenchmarks(argc, argv, [] { window.reset(); });
}
