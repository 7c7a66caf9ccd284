#pragma once
// main() of a window benchmark: the benchmarks inside an offscreen QApplication; `teardown` runs
// while the application still exists (windows must go before it).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

namespace velmora::bench {

inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& teardown = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (teardown) teardown();
    benchmark::Shutdown();
    return 0;
}

}  // namespace velmora::bench
