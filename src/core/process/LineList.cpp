/*
 * Keeps the list bounded while its byte total, lowest changed index and change counters stay in
 * step with the entries. Each edit first calls Touch with the index it is about to change, then
 * adjusts the total, then moves or erases text. Append is the one path that trims, so a longer
 * replacement of the last entry counts towards the bound when the next entry is added.
 */
#include "process/LineList.h"

#include <algorithm>
#include <utility>

namespace cw {

void LineList::Touch(size_t index) {
    dirtyFrom_ = std::min(dirtyFrom_, index);
    ++revision_;
}

void LineList::DropOldest() {
    if (lines_.size() <= kTailLines && bytes_ <= kTailBytes)
        return;
    size_t count = 0;
    // With 5001 short entries the loop stops at 3750 left, so count is 1251.
    size_t bytes = bytes_;
    // Down to three quarters of both bounds; the newest entry always stays.
    while (count + 1 < lines_.size() &&
           (lines_.size() - count > kTailLines / 4 * 3 || bytes > kTailBytes / 4 * 3)) {
        bytes -= lines_[count].size();
        ++count;
    }
    for (size_t i = 0; i < count; ++i) {
        std::string& line = lines_[i];
        // The head is the start of the output without a gap: once a line misses it, it is closed.
        if (omitted_ == 0 && head_.size() < kHeadLines && headBytes_ + line.size() <= kHeadBytes) {
            headBytes_ += line.size();
            head_.push_back(std::move(line));
        } else {
            ++omitted_;
        }
    }
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
    bytes_ = bytes;
    // An entry just appended at index 5000 sits at 3749 once 1251 are gone; a mark inside the
    // dropped range becomes 0.
    if (dirtyFrom_ != kClean)
        dirtyFrom_ = dirtyFrom_ > count ? dirtyFrom_ - count : 0;
    ++drops_;
    ++revision_;
}

void LineList::Append(std::string line) {
    Touch(lines_.size());
    // The size is read before the move, which leaves the string's content unspecified.
    bytes_ += line.size();
    lines_.push_back(std::move(line));
    DropOldest();
}

void LineList::ReplaceLast(std::string line) {
    if (lines_.empty()) {
        Append(std::move(line));
        return;
    }
    Touch(lines_.size() - 1);
    bytes_ = bytes_ - lines_.back().size() + line.size();
    lines_.back() = std::move(line);
}

void LineList::AssignLast(std::string_view line) {
    if (lines_.empty()) {
        Append(std::string(line));
        return;
    }
    Touch(lines_.size() - 1);
    bytes_ = bytes_ - lines_.back().size() + line.size();
    lines_.back().assign(line);
}

void LineList::Delete(size_t i) {
    if (i >= lines_.size())
        return;
    Touch(i);
    bytes_ -= lines_[i].size();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::Clear() {
    Touch(0);
    lines_.clear();
    bytes_ = 0;
    // The drop and revision counters keep running, so values a reader remembers stay comparable.
    head_.clear();
    headBytes_ = 0;
    omitted_ = 0;
}

} // namespace cw
