#pragma once
// The benchmark recordings: runs at 125 Hz, a day of 10.8 million records (216 MB) unless told
// otherwise, made once and kept.

#include <cstdint>
#include <string>

namespace velmora::bench {

inline constexpr uint64_t kDayRecords = 10'800'000;
inline constexpr uint64_t kFourDayRecords = 4 * kDayRecords;  // 864 MB

// Path of a recording of `records` samples at 125 Hz with gyro-like noise; written on first use
// into $VELMORA_BENCH_DIR (default /tmp) and reused while its size matches.
std::string BigRecording(uint64_t records = kDayRecords);

// Peak resident memory of this process so far, in bytes.
uint64_t PeakRssBytes();

}  // namespace velmora::bench
