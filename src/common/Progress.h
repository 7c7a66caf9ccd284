#pragma once
// How a long job hears its caller: a cancel flag the caller may set at any time (read with relaxed
// loads: it only asks the job to stop soon), and how far the job has come.

#include <atomic>
#include <cstdint>
#include <functional>

namespace velmora {

// Fraction done in [0, 1], called on the thread that runs the computation.
using ProgressFn = std::function<void(double)>;

// A reader's progress after each chunk: records read so far and in all; false stops the reading.
using ReadProgress = std::function<bool(uint64_t read, uint64_t total)>;

// Whether the caller has asked the job to stop; no flag, no cancel.
inline bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// A reader's progress that goes on until the flag is set.
inline ReadProgress UntilCancelled(const std::atomic<bool>* cancel) {
    if (cancel == nullptr) return {};
    return [cancel](uint64_t, uint64_t) { return !Cancelled(cancel); };
}

}  // namespace velmora
