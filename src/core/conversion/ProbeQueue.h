// Probes the rows of a run on threads of their own, in list order, while the
// run goes on: a row waits for its own probe only, and the run's total playing
// time is known soon after the start. One run of the encoder describes up to
// kMaxGroup rows, each row ready as soon as its description is in: the
// encoder's start-up costs as much as a short sound file's conversion, and
// starting one per row kept the first encodes of a large run waiting. Runs of
// several groups go side by side, one per processor at most, and at least as
// many as the files converted at once: a file that keeps its probe waiting
// then holds up only its own group.
//
// A probe that never answers costs its time limit. Once kHurryAfter probes
// of the run have run out of time, an encoder that hangs on a file is likely
// to hang on every one: a row whose probe has not answered within
// kHurriedLimit from then on ends as timed out too.
#pragma once

#include <atomic>
#include <chrono>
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

    static constexpr int kHurryAfter = 2;
    static constexpr std::chrono::milliseconds kHurriedLimit{3000};

    // `inputs`: one path per row, "" for a row that needs no probe;
    // `sideBySide`: the files the run converts at once; `levels`: the level
    // of each picture is read too (a stream copy needs it).
    ProbeQueue(Encoder& encoder, std::vector<std::string> inputs, size_t sideBySide = 1, bool levels = false);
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
    // One run of the encoder over `rows`; the rows it left unprobed because
    // a hurried probe before them was cut short. Rows whose level is still to
    // be read go to `later`.
    std::vector<size_t> ProbeRows(const std::vector<size_t>& rows, std::vector<size_t>& later);
    void Settle(size_t row, const TMediaInfo& info, ProbeEnd end, std::vector<size_t>& later);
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
    std::atomic<int> timedOut_{0};
    bool levels_ = false;
    std::mutex errorMutex_;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

} // namespace cw
