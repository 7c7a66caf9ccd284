#pragma once
// The high-resolution counter behind the software time source: the steady clock in nanoseconds.

#include <chrono>
#include <cstdint>

namespace velmora {

inline int64_t PerfCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline constexpr int64_t kPerfFrequency = 1'000'000'000;  // counts per second

}  // namespace velmora
