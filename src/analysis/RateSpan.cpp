#include "analysis/RateSpan.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "recording/RecordingCheck.h"
#include "recording/SpanReader.h"

namespace velmora {

TSample TakenInDegPerHour(TSample p) {
    p.rateX = static_cast<float>(p.rateX * 3600.0);
    p.rateY = static_cast<float>(p.rateY * 3600.0);
    p.rateZ = static_cast<float>(p.rateZ * 3600.0);
    return p;
}

namespace {

// Zeroing a day's span page by page costs more than reading it; in 2 MB pages it is a few times
// faster. Only advice: where the system declines, nothing changes.
void AdviseHugePages(void* data, std::size_t bytes) {
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    const auto p = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (p + kHuge - 1) & ~(kHuge - 1), to = (p + bytes) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The whole span at once, in parallel: each thread reads its share of the records, counting the
// samples the span holds up to the first past its end; then each copies them to its place in the
// span, the shares after the one that met the end left out.
// Read, not mapped: the file's pages would count twice in the memory a job is seen to take. Once
// `cancel` is set, each reader stops after its chunk and the reading fails.
bool ReadParallel(const std::string& path, uint64_t total, TimeSpan span, const std::atomic<bool>* cancel,
                  RateSpan& out) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    auto share = [&](std::size_t t) { return total * t / threads; };
    std::atomic<bool> failed{false};
    auto inParallel = [&](const std::function<bool(std::size_t)>& job) {
        std::vector<std::thread> helpers;
        auto run = [&](std::size_t t) {
            if (!job(t)) failed = true;
        };
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run, t);
        run(0);
        for (auto& h : helpers) h.join();
        return !failed;
    };
    // A reader of share t; false when the file cannot be read again.
    auto open = [&](SpanReader& reader, std::size_t t, uint64_t to) {
        return reader.Open(path, span) && reader.Range(share(t), to);
    };
    ReadProgress goOn;
    if (cancel != nullptr) goOn = [cancel](uint64_t, uint64_t) { return !cancel->load(std::memory_order_relaxed); };
    std::vector<uint64_t> stop(threads, total);
    std::vector<std::size_t> offset(threads + 1, 0);
    const bool counted = inParallel([&](std::size_t t) {
        SpanReader reader;
        if (!open(reader, t, share(t + 1))) return false;
        std::size_t n = 0;
        if (reader.ReadAll([&](const TSample&, uint64_t) { ++n; }, goOn) == SpanEnd::Cancelled) return false;
        if (reader.Stop() < share(t + 1)) stop[t] = reader.Stop();
        offset[t + 1] = n;
        return reader.Position() == std::min(share(t + 1), reader.Info().records) || stop[t] < total;
    });
    if (!counted) return false;
    std::size_t last = threads - 1;  // the share that holds the end of the span
    for (std::size_t t = 0; t < threads; ++t)
        if (stop[t] < total) {
            last = t;
            break;
        }
    for (std::size_t t = last + 1; t < threads; ++t) offset[t + 1] = 0;
    for (std::size_t t = 0; t < threads; ++t) offset[t + 1] += offset[t];
    out.points.reserve(offset[threads]);
    AdviseHugePages(out.points.data(), offset[threads] * sizeof(TSample));
    // Cleared a few chunks at a time: clearing a day's span takes up to a fifth of a second when
    // its pages are new, and a cancel is not to wait for it.
    constexpr std::size_t kClearRecords = 16 * SpanReader::kChunkRecords;
    while (out.points.size() < offset[threads]) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
        out.points.resize(std::min(offset[threads], out.points.size() + kClearRecords));
    }
    return inParallel([&](std::size_t t) {
        if (t > last) return true;
        SpanReader reader;
        if (!open(reader, t, std::min(stop[t], share(t + 1)))) return false;
        TSample* to = out.points.data() + offset[t];
        return reader.ReadAll([&](const TSample& s, uint64_t) { *to++ = TakenInDegPerHour(s); }, goOn) == SpanEnd::Done &&
               to == out.points.data() + offset[t + 1];
    });
}

}  // namespace

SpanRead ReadRateSpan(const std::string& path, double begin, double end, RateSpan& span,
                      const std::atomic<bool>* cancel, const ProgressFn& progress) {
    span.points.clear();
    const TimeSpan rule{begin, end};
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    if (!progress) {
        // Nobody waits on progress: the whole span at once, on every core.
        RecordingInfo info;
        if (RegularFileProblem(path).empty() && ReadRecordingInfo(path, info)) {
            std::vector<TSample>().swap(span.points);
            if (ReadParallel(path, info.records, rule, cancel, span)) return SpanRead::Ok;
            std::vector<TSample>().swap(span.points);
            if (cancelled()) return SpanRead::Cancelled;
        }
    }
    SpanReader reader;
    if (!reader.Open(path, rule)) return SpanRead::NotARecording;
    span.points.reserve(static_cast<std::size_t>(reader.Info().records));
    const SpanEnd read = reader.ReadAll([&](const TSample& s, uint64_t) { span.points.push_back(TakenInDegPerHour(s)); },
                                        [&](uint64_t done, uint64_t total) {
                                            if (cancelled()) return false;
                                            if (progress) progress(static_cast<double>(done) / static_cast<double>(total));
                                            return true;
                                        });
    if (read == SpanEnd::Cancelled) {
        std::vector<TSample>().swap(span.points);  // never part of a span
        return SpanRead::Cancelled;
    }
    // A short span of a long recording should not keep the whole file's room.
    if (span.points.size() < span.points.capacity() / 2) span.points.shrink_to_fit();
    return SpanRead::Ok;
}

namespace {

// Spacing of float times around t: a 24-hour run at 125 Hz cannot store its intervals exactly.
double FloatSpacing(float a, float b) {
    const float big = std::max(std::fabs(a), std::fabs(b));
    return static_cast<double>(std::nextafter(big, std::numeric_limits<float>::infinity()) - big);
}

std::string GapWarning(const SpanTiming& t) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%llu gap(s) in the sample times, the first before %.6g s, the largest %.6g s; "
                  "tau is based on the mean interval",
                  static_cast<unsigned long long>(t.gaps), t.firstGapAt, t.largestGap);
    return buf;
}

std::string FallBackWarning(const SpanTiming& t) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%llu interval(s) where the sample time stands still or falls back, the first at %.6g s",
                  static_cast<unsigned long long>(t.fallBacks), t.firstFallBackAt);
    return buf;
}

}  // namespace

double MeanInterval(const std::vector<TSample>& points) {
    const std::size_t n = points.size();
    if (n < 2) return 0.0;
    const double tau0 =
        (static_cast<double>(points[n - 1].time) - static_cast<double>(points[0].time)) / static_cast<double>(n - 1);
    return tau0 > 0.0 && std::isfinite(tau0) ? tau0 : 0.0;
}

SpanTiming AnalyseTiming(const std::vector<TSample>& points) {
    SpanTiming out;
    const std::size_t n = points.size();
    auto time = [&](std::size_t i) { return points[i].time; };
    if (n < 2) return out;
    out.tau0 = MeanInterval(points);
    if (out.tau0 == 0.0) {
        out.warnings.push_back("the sample times do not advance over the span; no sample interval");
        return out;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const double dt = static_cast<double>(time(i)) - static_cast<double>(time(i - 1));
        if (dt > 0.0 && dt <= 1.5 * out.tau0) continue;  // the usual case, decided without the spacing
        const double spacing = FloatSpacing(time(i - 1), time(i));
        if (dt > 1.5 * out.tau0 + spacing) {
            if (out.gaps++ == 0) out.firstGapAt = time(i);
            out.largestGap = std::max(out.largestGap, dt);
        } else if (dt < 0.0 || (dt == 0.0 && spacing < 0.5 * out.tau0)) {
            if (out.fallBacks++ == 0) out.firstFallBackAt = time(i);
        }
    }
    if (out.gaps > 0) out.warnings.push_back(GapWarning(out));
    if (out.fallBacks > 0) out.warnings.push_back(FallBackWarning(out));
    return out;
}

bool RunPerAxis(const std::function<void(int)>& work, const std::function<double()>& fractionDone,
                const ProgressFn& progress) {
    return RunParallel(
        3, [&](std::size_t axis) { work(static_cast<int>(axis)); }, fractionDone, progress, 3);
}

bool RunParallel(std::size_t count, const std::function<void(std::size_t)>& work,
                 const std::function<double()>& fractionDone, const ProgressFn& progress, std::size_t threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(count, threads);
    if (threads == 1) {  // small jobs: a thread would cost more than it saves
        try {
            for (std::size_t j = 0; j < count; ++j) work(j);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> outOfMemory{false};
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = threads;
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            try {
                for (std::size_t j; (j = next++) < count;) work(j);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                next = count;
            }
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            ended.notify_one();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ended.wait_for(lock, std::chrono::milliseconds(40), [&] { return running == 0; })) {
            if (progress) {
                lock.unlock();
                progress(fractionDone());
                lock.lock();
            }
        }
    }
    for (std::thread& t : pool) t.join();
    return !outOfMemory;
}

}  // namespace velmora
