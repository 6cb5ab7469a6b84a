#include "conversion/ProbeQueue.h"

#include <algorithm>
#include <utility>

#include "settings/AppParams.h" // ProcessorCount

namespace cw {

ProbeQueue::ProbeQueue(Encoder& encoder, std::vector<std::string> inputs, bool levels)
    : encoder_(encoder), inputs_(std::move(inputs)), infos_(inputs_.size()),
      ends_(inputs_.size(), ProbeEnd::Answered), ready_(new std::atomic<bool>[inputs_.size()]),
      levels_(levels) {
    for (size_t i = 0; i < inputs_.size(); ++i) {
        ready_[i] = inputs_[i].empty();
        if (!inputs_[i].empty())
            order_.push_back(i);
    }
    const size_t groups = (order_.size() + kMaxGroup - 1) / kMaxGroup;
    group_ = groups == 0 ? 1 : (order_.size() + groups - 1) / groups;
    const size_t workers = std::min(groups, static_cast<size_t>(std::clamp(ProcessorCount(), 2, 16)));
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
        std::vector<std::string> paths;
        for (size_t k = first; k < last; ++k)
            paths.push_back(inputs_[order_[k]]);
        try {
            // An abort ends a probe under way too; one that never answers
            // gives up after its time limit. A row is ready as soon as its
            // description is in, while the encoder describes the next.
            std::vector<TMediaInfo> infos;
            std::vector<size_t> later;
            encoder_.ProbeMany(
                paths, infos, [this] { return !stop_; },
                [this, first, &later](size_t k, const TMediaInfo& info, ProbeEnd end) {
                    const size_t row = order_[first + k];
                    infos_[row] = info;
                    ends_[row] = end;
                    // Where each picture's level is read too, a look for nearly
                    // every row: they wait for the describing run's end and then
                    // go side by side, not one after another between its lines.
                    if (levels_) {
                        later.push_back(row);
                        return;
                    }
                    // A picture whose header names no field order is looked at.
                    if (end == ProbeEnd::Answered && !stop_)
                        encoder_.LookAtFields(inputs_[row], infos_[row]);
                    ready_[row].store(true, std::memory_order_release);
                });
            LookAtLevels(later);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex_);
            if (!error_)
                error_ = std::current_exception();
            stop_ = true;
        }
        for (size_t k = first; k < last; ++k)
            ready_[order_[k]].store(true, std::memory_order_release);
    }
    ++done_;
}

} // namespace cw
