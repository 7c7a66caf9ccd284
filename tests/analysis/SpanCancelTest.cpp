// The long readers of a recording stop on their cancel flag at the next chunk of records and hand
// back "cancelled" with nothing of a result, whichever way they read.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/CursorSpan.h"
#include "analysis/Generalquantities.h"
#include "analysis/RateSpan.h"
#include "recording/SpanReader.h"
#include "report/Evaluation.h"
#include "support/NoisySpans.h"
#include "support/TestFiles.h"

namespace velmora {
namespace {

struct Reader {
    const char* name;
    // Reads the whole of `path`; `empty` tells whether the reader's output holds nothing.
    std::function<SpanRead(const std::string& path, const std::atomic<bool>* cancel, const ProgressFn& progress,
                           bool& empty)>
        run;
    bool takesProgress;
};

const Reader kReaders[] = {
    {"CalculateRecording",
     [](const std::string& path, const std::atomic<bool>* cancel, const ProgressFn& progress, bool& empty) {
         TOptionPro option;
         option.driftTime = 20.0f;
         option.randomWalkTime = 5.0f;
         TGeneralQuant q;
         // A span with a finite begin: an open one has no windows.
         const SpanRead read = CalculateRecording(path, 0.0, 1e9, option, q, cancel, progress);
         empty = q.samples == 0 && !q.averageValid && !q.driftValid && !q.randomWalkValid && q.average[0] == 0.0;
         return read;
     },
     true},
    // With a progress the span is read by one reader in order, without one by a reader a core.
    {"ReadRateSpan",
     [](const std::string& path, const std::atomic<bool>* cancel, const ProgressFn& progress, bool& empty) {
         RateSpan span;
         const SpanRead read = ReadRateSpan(path, kSpanOpenBegin, kSpanOpenEnd, span, cancel, progress);
         empty = span.points.empty();
         return read;
     },
     true},
    {"ReadCursorSpan",
     [](const std::string& path, const std::atomic<bool>* cancel, const ProgressFn&, bool& empty) {
         TCursorSpan c;
         const SpanRead read = ReadCursorSpan(path, kSpanOpenBegin, kSpanOpenEnd, TOptionPro(), c, cancel);
         empty = c.samples == 0 && !c.valid;
         return read;
     },
     false},
    {"EvaluateRecording",
     [](const std::string& path, const std::atomic<bool>* cancel, const ProgressFn&, bool& empty) {
         EvaluationRequest request;
         request.recording = path;
         request.cancel = cancel;
         RunEvaluation run;
         const bool done = EvaluateRecording(request, run);
         empty = run.samples == 0 && !run.averageValid && run.adev.points.empty() && run.traces[0].time.empty();
         if (done) return SpanRead::Ok;
         return run.cancelled ? SpanRead::Cancelled : SpanRead::NotARecording;
     },
     false},
};

class SpanCancel : public ::testing::Test {
protected:
    // Ten chunks at 125 Hz: every reader passes several gates, and the parallel ones one each.
    void SetUp() override {
        const std::size_t n = 10 * SpanReader::kChunkRecords;
        test::WriteRecording(path, 125, test::NoisySamples(test::RegularTimes(n, 0.008, 0.008), 3));
    }

    test::TempDir dir;
    std::string path = dir.File("long.tra");
};

TEST_F(SpanCancel, WithoutACancelEachReaderGivesItsResult) {
    for (const Reader& r : kReaders) {
        std::atomic<bool> cancel{false};
        bool empty = true;
        EXPECT_EQ(r.run(path, &cancel, {}, empty), SpanRead::Ok) << r.name;
        EXPECT_FALSE(empty) << r.name;
    }
}

// Each of the parameters' nine walks (three quantities of three axes) passes a gate every chunk,
// however short its windows (here a fraction of a chunk), and the progress, which follows the
// slowest walk, reaches the last chunk.
TEST_F(SpanCancel, EveryWalkOfTheParametersPassesItsGates) {
    double furthest = 0.0;
    int reports = 0;
    bool empty = true;
    const ProgressFn progress = [&](double f) {
        furthest = std::max(furthest, f);
        ++reports;
    };
    ASSERT_EQ(kReaders[0].run(path, nullptr, progress, empty), SpanRead::Ok);
    EXPECT_GE(reports, 9 * 9);  // ten chunks: nine gates a walk
    EXPECT_GE(furthest, 0.9 - 1e-9);
}

// Set before the start, the flag is met at the first gate: no reader reports or gives anything.
TEST_F(SpanCancel, ACancelBeforeTheStartStopsAtTheFirstGate) {
    for (const Reader& r : kReaders)
        for (bool withProgress : {false, true}) {
            if (withProgress && !r.takesProgress) continue;
            const std::string name = std::string(r.name) + (withProgress ? " with a progress" : "");
            std::atomic<bool> cancel{true};
            int reports = 0;
            ProgressFn progress;
            if (withProgress) progress = [&](double) { ++reports; };
            bool empty = false;
            EXPECT_EQ(r.run(path, &cancel, progress, empty), SpanRead::Cancelled) << name;
            EXPECT_TRUE(empty) << name;
            EXPECT_EQ(reports, 0) << name;
        }
}

// The progress of the first gate cancels: the reading stops there, no gate after it reports, and
// what was read up to it is dropped.
TEST_F(SpanCancel, ACancelAtAGateStopsTheReadingThere) {
    for (const Reader& r : kReaders) {
        if (!r.takesProgress) continue;
        std::atomic<bool> cancel{false};
        int reports = 0;
        double at = -1.0;
        const ProgressFn progress = [&](double fraction) {
            if (reports++ == 0) at = fraction;
            cancel = true;
        };
        bool empty = false;
        EXPECT_EQ(r.run(path, &cancel, progress, empty), SpanRead::Cancelled) << r.name;
        EXPECT_TRUE(empty) << r.name;
        EXPECT_EQ(reports, 1) << r.name;
        EXPECT_GE(at, 0.0) << r.name;
        EXPECT_LT(at, 1.0) << r.name;  // mid-way: the end of the reading was never reached
    }
}

}  // namespace
}  // namespace velmora
