#pragma once
// The benchmark recording: a 24-hour run at 125 Hz, 10.8 million records (216 MB), made once and kept.

#include <cstdint>
#include <string>

namespace velmora::bench {

inline constexpr uint64_t kDayRecords = 10'800'000;

// Path of a recording of `records` samples at 125 Hz with gyro-like noise; written on first use
// into $VELMORA_BENCH_DIR (default /tmp) and reused while its size matches.
std::string BigRecording(uint64_t records = kDayRecords);

// Peak resident memory of this process so far, in bytes.
uint64_t PeakRssBytes();

}  // namespace velmora::bench
