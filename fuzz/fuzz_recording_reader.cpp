// RecordReader on any bytes: whole records only, never more than the file holds, seeks stay in range.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzFile.h"
#include "recording/RecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const velmora::fuzz::ScratchFile scratch;
    scratch.Write(data, size);

    velmora::RecordReader reader;
    const bool opened = reader.Open(scratch.Path());
    if (opened != (size >= velmora::kRecordHeaderSize)) std::abort();
    if (!opened) return 0;
    const velmora::RecordingInfo info = reader.Info();
    if (info.records * velmora::kRecordSize + info.trailingBytes + velmora::kRecordHeaderSize != size) std::abort();

    // Read in odd chunk sizes taken from the data itself, then seek somewhere and read to the end.
    std::vector<velmora::TSample> out(7);
    const std::size_t chunk = 1 + (size > 4 ? data[4] % out.size() : 0);
    uint64_t total = 0;
    while (const std::size_t got = reader.Read(out.data(), chunk)) total += got;
    if (total != info.records) std::abort();

    const uint64_t target = size > 5 ? data[5] : 0;
    if (!reader.Seek(target)) std::abort();
    const uint64_t position = reader.Position();
    if (position != std::min<uint64_t>(target, info.records)) std::abort();
    uint64_t rest = 0;
    while (const std::size_t got = reader.Read(out.data(), out.size())) rest += got;
    if (position + rest != info.records) std::abort();
    return 0;
}
