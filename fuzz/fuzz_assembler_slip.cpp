// SLIP assembly (Normal, One command) on any byte stream cut into any pieces: the same frames as the byte-at-a-time
// model, whatever the cuts, and never a frame longer than the limit.

#include <cstdint>

#include "AssemblerModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    velmora::fuzz::CheckAssembler<velmora::fuzz::SlipModel>(
        data, size, [](velmora::TFrameAssembler& a, const uint8_t* bytes, std::size_t n, auto& onFrame) {
            a.FeedSlip(bytes, n, onFrame);
        });
    return 0;
}
