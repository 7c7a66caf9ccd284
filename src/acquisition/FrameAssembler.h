#pragma once
// Cuts device frames out of a received byte stream. A frame may arrive in pieces over many
// calls; whole frames go to a callback `onFrame(const uint8_t* frame, int32_t length)`.

#include <cstddef>
#include <cstdint>

#include "acquisition/Paket.h"

namespace velmora {

class TFrameAssembler {
public:
    // Normal and One command: a frame runs from its opening END to its closing END inclusive,
    // at most kMaxFrameSize bytes; a closing END does not open the next frame.
    template <typename OnFrame>
    void FeedSlip(const uint8_t* data, std::size_t n, OnFrame&& onFrame) {
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t b = data[i];
            if (frameCount == kMaxFrameSize) {
                // Overlong: the frame and this byte are dropped, never delivered cut short.
                strayBytes += static_cast<uint64_t>(frameCount) + 1;
                frameCount = 0;
            } else if (b == kEnd) {
                if (frameCount == 0) {
                    frame[frameCount++] = b;
                } else if (frameCount > 1) {
                    frame[frameCount++] = b;
                    const int32_t length = frameCount;
                    frameCount = 0;
                    onFrame(static_cast<const uint8_t*>(frame), length);
                }
                // frameCount 1: a run of END bytes keeps one opening END.
            } else if (frameCount == 0) {
                ++strayBytes;
            } else {
                frame[frameCount++] = b;
            }
        }
    }

    // Trigger: two sync bytes, then 16 bytes in which the sync value is ordinary data.
    template <typename OnFrame>
    void FeedTrigger(const uint8_t* data, std::size_t n, OnFrame&& onFrame) {
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t b = data[i];
            if (frameCount < 2) {
                if (b == kTriggerSync) {
                    frame[frameCount++] = b;
                } else {
                    // A half-matched sync is not kept: the pair must be two bytes in a row.
                    strayBytes += static_cast<uint64_t>(frameCount) + 1;
                    frameCount = 0;
                }
            } else if (frameCount == 2 && b == kTriggerSync) {
                ++strayBytes;  // a run of sync bytes keeps two
            } else {
                frame[frameCount++] = b;
                if (frameCount == kTriggerFrameSize) {
                    frameCount = 0;
                    onFrame(static_cast<const uint8_t*>(frame), kTriggerFrameSize);
                }
            }
        }
    }

    // Forgets a frame in progress (a stopped run).
    void Clear() { frameCount = 0; }

    uint8_t frame[kMaxFrameSize] = {};
    int32_t frameCount = 0;   // bytes held in `frame`; 0 = outside a frame
    uint64_t strayBytes = 0;  // bytes that were in no delivered frame
};

}  // namespace velmora
