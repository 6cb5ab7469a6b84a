#include "conversion/ProbeQueue.h"

#include <algorithm>
#include <utility>

#include "settings/AppParams.h" // ProcessorCount

namespace cw {

ProbeQueue::ProbeQueue(Encoder& encoder, std::vector<std::string> inputs, size_t sideBySide, bool levels)
    : encoder_(encoder), inputs_(std::move(inputs)), infos_(inputs_.size()),
      ends_(inputs_.size(), ProbeEnd::Answered), ready_(new std::atomic<bool>[inputs_.size()]),
      levels_(levels) {
    for (size_t i = 0; i < inputs_.size(); ++i) {
        ready_[i] = inputs_[i].empty();
        if (!inputs_[i].empty())
            order_.push_back(i);
    }
    sideBySide = std::max<size_t>(sideBySide, 1);
    const size_t groups =
        std::max((order_.size() + kMaxGroup - 1) / kMaxGroup, std::min(order_.size(), sideBySide));
    group_ = groups == 0 ? 1 : (order_.size() + groups - 1) / groups;
    const size_t workers =
        std::min(groups, std::max(sideBySide, static_cast<size_t>(std::clamp(ProcessorCount(), 2, 16))));
    for (size_t w = 0; w < workers; ++w)
        threads_.emplace_back([this] { Work(); });
}

ProbeQueue::~ProbeQueue() {
    stop_ = true;
    for (std::thread& t : threads_)
        t.join();
}

void ProbeQueue::RethrowError() {
    std::lock_guard<std::mutex> lock(errorMutex_);
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void ProbeQueue::Settle(size_t row, const TMediaInfo& info, ProbeEnd end, std::vector<size_t>& later) {
    infos_[row] = info;
    if (end == ProbeEnd::TimedOut)
        ++timedOut_;
    ends_[row] = end;
    // Where each picture's level is read too, a look for nearly every row:
    // they wait for the describing run's end and then go side by side, not
    // one after another between its lines.
    if (levels_) {
        later.push_back(row);
        return;
    }
    // A picture whose header names no field order is looked at.
    if (end == ProbeEnd::Answered && !stop_)
        encoder_.LookAtFields(inputs_[row], infos_[row]);
    ready_[row].store(true, std::memory_order_release);
}

std::vector<size_t> ProbeQueue::ProbeRows(const std::vector<size_t>& rows, std::vector<size_t>& later) {
    std::vector<std::string> paths;
    for (const size_t row : rows)
        paths.push_back(inputs_[row]);
    // Both run on this thread: the probe asks keepGoing while it waits and
    // hands each row over as soon as its description is in.
    auto lastAnswer = std::chrono::steady_clock::now();
    bool cut = false;
    const auto keepGoing = [&] {
        if (stop_)
            return false;
        if (timedOut_ >= kHurryAfter && std::chrono::steady_clock::now() - lastAnswer > kHurriedLimit)
            cut = true;
        return !cut;
    };
    std::vector<size_t> again;
    const auto onReady = [&](size_t k, const TMediaInfo& info, ProbeEnd end) {
        lastAnswer = std::chrono::steady_clock::now();
        if (end == ProbeEnd::Stopped && !stop_) {
            // The row the hurry cut short timed out; the ones after it were
            // never asked about and go to a further run.
            if (!std::exchange(cut, false)) {
                again.push_back(rows[k]);
                return;
            }
            end = ProbeEnd::TimedOut;
        }
        Settle(rows[k], info, end, later);
    };
    // An abort ends a probe under way too; one that never answers gives up
    // after its time limit.
    std::vector<TMediaInfo> infos;
    encoder_.ProbeMany(paths, infos, keepGoing, onReady);
    return again;
}

// Each look is an encoder run of its own, most of it the encoder's start:
// the group's go side by side, each row ready as soon as its own is done.
void ProbeQueue::LookAtLevels(const std::vector<size_t>& rows) {
    std::atomic<size_t> next{0};
    const auto look = [this, &rows, &next] {
        for (size_t k = next++; k < rows.size(); k = next++) {
            const size_t row = rows[k];
            if (ends_[row] == ProbeEnd::Answered && !stop_) {
                encoder_.LookAtFields(inputs_[row], infos_[row]);
                encoder_.LookAtLevel(inputs_[row], infos_[row]);
            }
            ready_[row].store(true, std::memory_order_release);
        }
    };
    const size_t helpers = std::min(rows.size(), static_cast<size_t>(std::clamp(ProcessorCount(), 1, 16))) -
                           (rows.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(look);
    look();
    for (std::thread& t : threads)
        t.join();
}

void ProbeQueue::Work() {
    for (;;) {
        const size_t first = next_.fetch_add(group_);
        if (stop_ || first >= order_.size())
            break;
        const size_t last = std::min(first + group_, order_.size());
        try {
            std::vector<size_t> rows(order_.begin() + static_cast<std::ptrdiff_t>(first),
                                     order_.begin() + static_cast<std::ptrdiff_t>(last));
            std::vector<size_t> later;
            while (!rows.empty() && !stop_)
                rows = ProbeRows(rows, later);
            LookAtLevels(later);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex_);
            if (!error_)
                error_ = std::current_exception();
            stop_ = true;
        }
        // Rows a stop left unprobed are settled as stopped.
        for (size_t k = first; k < last; ++k) {
            const size_t row = order_[k];
            if (ready_[row].load(std::memory_order_acquire))
                continue;
            ends_[row] = ProbeEnd::Stopped;
            ready_[row].store(true, std::memory_order_release);
        }
    }
    ++done_;
}

} // namespace cw
