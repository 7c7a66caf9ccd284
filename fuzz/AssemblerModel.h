#pragma once
// Byte-at-a-time models of the two stream assemblers, written for clarity, against which the
// fast assembler is checked.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "acquisition/FrameAssembler.h"
#include "acquisition/Paket.h"

namespace velmora::fuzz {

using Frame = std::vector<uint8_t>;

class SlipModel {
public:
    void Feed(const uint8_t* data, std::size_t n, std::vector<Frame>& out) {
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t b = data[i];
            if (frame_.size() == static_cast<std::size_t>(kMaxFrameSize)) {
                frame_.clear();  // overlong: dropped with this byte
            } else if (b == kEnd) {
                if (frame_.empty()) {
                    frame_.push_back(b);
                } else if (frame_.size() > 1) {
                    frame_.push_back(b);
                    out.push_back(frame_);
                    frame_.clear();
                }
            } else if (!frame_.empty()) {
                frame_.push_back(b);
            }
        }
    }

private:
    Frame frame_;
};

class TriggerModel {
public:
    void Feed(const uint8_t* data, std::size_t n, std::vector<Frame>& out) {
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t b = data[i];
            if (frame_.size() < 2) {
                if (b == kTriggerSync) frame_.push_back(b);
                else frame_.clear();
            } else if (!(frame_.size() == 2 && b == kTriggerSync)) {
                frame_.push_back(b);
                if (frame_.size() == static_cast<std::size_t>(kTriggerFrameSize)) {
                    out.push_back(frame_);
                    frame_.clear();
                }
            }
        }
    }

private:
    Frame frame_;
};

// One fuzz input: the first byte gives the length of the pieces the stream arrives in (0: whole),
// the rest is the stream. The assembler fed in those pieces must give the model's frames.
template <typename Model, typename Feed>
void CheckAssembler(const uint8_t* data, std::size_t size, Feed feed) {
    if (size < 1) return;
    const std::size_t piece = data[0];
    const uint8_t* stream = data + 1;
    const std::size_t n = size - 1;

    std::vector<Frame> expected, got;
    Model model;
    model.Feed(stream, n, expected);

    TFrameAssembler assembler;
    auto collect = [&](const uint8_t* f, int32_t length) {
        if (length < 1 || length > kMaxFrameSize) std::abort();
        got.emplace_back(f, f + length);
    };
    const std::size_t step = piece == 0 ? (n == 0 ? 1 : n) : piece;
    for (std::size_t at = 0; at < n; at += step) feed(assembler, stream + at, n - at < step ? n - at : step, collect);
    if (got != expected) std::abort();
    if (assembler.frameCount < 0 || assembler.frameCount > kMaxFrameSize) std::abort();
}

}  // namespace velmora::fuzz
