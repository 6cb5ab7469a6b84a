// What the user can do to a run while it goes on: abort it, pause it and
// resume it. The front end holds one and writes it from its buttons (or a
// signal handler); the batch driver reads it at every turn of its loop.
#pragma once

#include <atomic>

namespace cw {

class RunControl {
public:
    RunControl() = default;
    // A copy takes the other's state as it is now.
    RunControl(const RunControl& other) { *this = other; }
    RunControl& operator=(const RunControl& other) {
        abort_.store(other.AbortRequested(), std::memory_order_relaxed);
        pause_.store(other.PauseRequested(), std::memory_order_relaxed);
        return *this;
    }

    // The run stops: the running encoders end, the files after them are not
    // started. Holds until the next run starts.
    void Abort() { abort_.store(true, std::memory_order_relaxed); }
    bool AbortRequested() const { return abort_.load(std::memory_order_relaxed); }

    // Every running encoder stops where it is, and no further file starts,
    // until the pause is lifted.
    void SetPaused(bool paused) { pause_.store(paused, std::memory_order_relaxed); }
    void TogglePause() { SetPaused(!PauseRequested()); }
    bool PauseRequested() const { return pause_.load(std::memory_order_relaxed); }

    // A new run starts with neither.
    void Reset() {
        abort_.store(false, std::memory_order_relaxed);
        pause_.store(false, std::memory_order_relaxed);
    }

private:
    // Atomic: a signal handler or another thread may write them.
    std::atomic<bool> abort_{false};
    std::atomic<bool> pause_{false};
};

} // namespace cw
