// Probes the rows of a run on threads of their own, in list order, while the
// run goes on: a row waits for its own probe only, and the run's total playing
// time is known soon after the start. One run of the encoder describes up to
// kMaxGroup rows, each row ready as soon as its description is in: the
// encoder's start-up costs as much as a short sound file's conversion, and
// starting one per row kept the first encodes of a large run waiting. Runs of
// several groups go side by side, one per processor at most.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion/EncoderAccess.h"
#include "media/MediaProbe.h"

namespace cw {

class ProbeQueue {
public:
    // The most rows one run of the encoder is asked about.
    static constexpr size_t kMaxGroup = 16;

    // `inputs`: one path per row, "" for a row that needs no probe.
    // `levels`: the level of each picture is read too (a stream copy needs it).
    ProbeQueue(Encoder& encoder, std::vector<std::string> inputs, bool levels = false);
    // Stops the probes and waits for those under way.
    ~ProbeQueue();
    ProbeQueue(const ProbeQueue&) = delete;
    ProbeQueue& operator=(const ProbeQueue&) = delete;

    bool Ready(size_t row) const { return ready_[row].load(std::memory_order_acquire); }
    bool AllReady() const { return done_.load(std::memory_order_acquire) == threads_.size(); }
    // Only once Ready(row).
    const TMediaInfo& Info(size_t row) const { return infos_[row]; }
    ProbeEnd End(size_t row) const { return ends_[row]; }
    // Raises on this thread what a probe raised on its own.
    void RethrowError();
    // No further probe starts; one under way gives up at its next question.
    void Stop() { stop_ = true; }

private:
    void Work();
    void LookAtLevels(const std::vector<size_t>& rows);

    Encoder& encoder_;
    const std::vector<std::string> inputs_;
    std::vector<size_t> order_; // the rows to probe, in list order
    size_t group_ = 1;          // rows per run of the encoder
    std::vector<TMediaInfo> infos_;
    std::vector<ProbeEnd> ends_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> done_{0};
    std::atomic<bool> stop_{false};
    bool levels_ = false;
    std::mutex errorMutex_;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

} // namespace cw
