/*
 * Edits a list of lines and notes the lowest index touched, so that entries below it are known to
 * be unchanged; each edit also raises a revision number.
 */
#include "conversion/LineList.h"

#include <algorithm>
#include <utility>

namespace cw {

void TLineList::Touch(size_t index) {
    dirtyFrom_ = std::min(dirtyFrom_, index);
    ++revision_;
}

void TLineList::Append(std::string line) {
    Touch(lines_.size());
    lines_.push_back(std::move(line));
}

void TLineList::ReplaceLast(std::string line) {
    if (lines_.empty()) {
        Append(std::move(line));
        return;
    }
    Touch(lines_.size() - 1);
    lines_.back() = std::move(line);
}

void TLineList::AssignLast(std::string_view line) {
    if (lines_.empty()) {
        Append(std::string(line));
        return;
    }
    Touch(lines_.size() - 1);
    lines_.back().assign(line);
}

void TLineList::Delete(size_t i) {
    if (i >= lines_.size())
        return;
    // The entries after i move down by one, so everything from i on counts as changed.
    Touch(i);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TLineList::Clear() {
    Touch(0);
    lines_.clear();
}

} // namespace cw
