// SLIP assembly (Normal, One command) on any byte stream cut into any pieces: the same frames as the byte-at-a-time
// model, whatever the cuts, and never a frame longer than the limit.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AssemblerModel.h"
#include "acquisition/FrameAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // First byte: the length of the pieces the stream arrives in (0: whole).
    const std::size_t piece = data[0];
    const uint8_t* stream = data + 1;
    const std::size_t n = size - 1;

    std::vector<velmora::fuzz::Frame> expected, got;
    velmora::fuzz::SlipModel model;
    model.Feed(stream, n, expected);

    velmora::TFrameAssembler assembler;
    auto collect = [&](const uint8_t* f, int32_t length) {
        if (length < 1 || length > velmora::kMaxFrameSize) std::abort();
        got.emplace_back(f, f + length);
    };
    const std::size_t step = piece == 0 ? (n == 0 ? 1 : n) : piece;
    for (std::size_t at = 0; at < n; at += step) assembler.FeedSlip(stream + at, n - at < step ? n - at : step, collect);
    if (got != expected) std::abort();
    if (assembler.frameCount < 0 || assembler.frameCount > velmora::kMaxFrameSize) std::abort();
    return 0;
}
