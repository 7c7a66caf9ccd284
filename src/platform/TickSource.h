#pragma once
// What the run control needs of the polling timer. The real one is TMMTimer.

#include <cstdint>
#include <functional>

namespace velmora {

class TTickSource {
public:
    virtual ~TTickSource() = default;

    virtual void SetDelay(int32_t milliseconds) = 0;
    virtual int32_t Delay() const = 0;
    // Set before the timer is enabled; the handler runs on the timer's own thread.
    virtual void SetOnTimer(std::function<void()> handler) = 0;
    // Disabling returns only when no tick runs any more (unless called from a tick itself).
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
};

}  // namespace velmora
