#pragma once
// Byte-at-a-time models of the two stream assemblers, written for clarity, against which the
// fast assembler is checked.

#include <cstdint>
#include <vector>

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

}  // namespace velmora::fuzz
