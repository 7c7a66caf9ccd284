#pragma once
// The one loop that reads a recording's records for a computation: the load, the noise analysis,
// the export, the procedures and the parameters of a file that cannot be mapped take their samples
// through it, a chunk at a time, with the time-span rule of common/TimeSpan.h. (The parameters of a
// plain file walk its mapping with the same rule.)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Progress.h"
#include "common/TimeSpan.h"
#include "recording/RecordFile.h"

namespace velmora {

// Records read so far and the records the reading covers; returning false cancels the reading.

enum class SpanEnd { Done, Cancelled };

class SpanReader {
public:
    // Records per read: 80 KB, so that a chunk and its decoded samples stay in a core's cache and
    // the readers of a parallel read add little to the memory a job takes.
    static constexpr std::size_t kChunkRecords = 4096;

    // Every record, whatever its time; or only those of `span`, ending at the first past its end.
    // False when the file is no recording.
    bool Open(const std::string& path, std::optional<TimeSpan> span = std::nullopt);
    // Narrows the reading to the records [from, to) of the file (clamped to it), so that threads
    // can share a recording out; false when the file refuses the seek.
    bool Range(uint64_t from, uint64_t to);

    const RecordingInfo& Info() const { return reader_.Info(); }
    uint64_t Position() const { return reader_.Position(); }  // records read so far
    // The record that ended the span (the first past its end), once met; else the end of the range.
    uint64_t Stop() const { return stop_; }
    bool AtEnd() const { return done_; }

    // Reads the next chunk and calls take(sample, index) for each of its records the span holds,
    // in file order. False once nothing was left to read.
    template <typename Take>
    bool Next(Take&& take);

    // Reads to the end, calling progress after every chunk.
    template <typename Take>
    SpanEnd ReadAll(Take&& take, const ReadProgress& progress = {});

private:
    RecordReader reader_;
    std::optional<TimeSpan> span_;
    uint64_t to_ = 0;
    uint64_t stop_ = 0;
    bool done_ = true;
    std::vector<TSample> chunk_;
};

template <typename Take>
bool SpanReader::Next(Take&& take) {
    if (done_) return false;
    const uint64_t first = reader_.Position();
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kChunkRecords, to_ - first));
    const std::size_t got = want == 0 ? 0 : reader_.Read(chunk_.data(), want);
    if (got == 0) {
        done_ = true;
        return false;
    }
    if (!span_) {
        for (std::size_t i = 0; i < got; ++i) take(chunk_[i], first + i);
    } else {
        const TimeSpan span = *span_;  // a local, so that the loop keeps its ends in registers
        for (std::size_t i = 0; i < got; ++i) {
            const double t = chunk_[i].time;
            if (span.Holds(t)) {
                take(chunk_[i], first + i);
            } else if (span.EndsBefore(t)) {
                stop_ = first + i;
                done_ = true;
                return true;
            }
        }
    }
    if (got < want || reader_.Position() >= to_) done_ = true;
    return true;
}

template <typename Take>
SpanEnd SpanReader::ReadAll(Take&& take, const ReadProgress& progress) {
    const uint64_t total = Info().records;
    while (Next(take))
        if (progress && !progress(Position(), total)) return SpanEnd::Cancelled;
    return SpanEnd::Done;
}

}  // namespace velmora
