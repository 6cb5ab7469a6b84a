#include "process/LineList.h"

#include <algorithm>
#include <utility>

namespace cw {

void LineList::Touch(size_t index) {
    dirtyFrom_ = std::min(dirtyFrom_, index);
    ++revision_;
}

void LineList::Append(std::string line) {
    Touch(lines_.size());
    lines_.push_back(std::move(line));
}

void LineList::ReplaceLast(std::string line) {
    if (lines_.empty()) {
        Append(std::move(line));
        return;
    }
    Touch(lines_.size() - 1);
    lines_.back() = std::move(line);
}

void LineList::AssignLast(std::string_view line) {
    if (lines_.empty()) {
        Append(std::string(line));
        return;
    }
    Touch(lines_.size() - 1);
    lines_.back().assign(line);
}

void LineList::Delete(size_t i) {
    if (i >= lines_.size())
        return;
    Touch(i);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::Clear() {
    Touch(0);
    lines_.clear();
}

} // namespace cw
