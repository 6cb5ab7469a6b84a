// The encoder's line list, shared by the console runner (which appends and
// replaces the last entry) and the output monitor (which deletes entries and
// echoes the list). It remembers the lowest index changed since the monitor
// last looked, so that a call per line costs the same with ten entries or a
// hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class LineList {
public:
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](size_t i) const { return lines_[i]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Append(std::string line);
    // Replaces the last entry; appends when the list is empty.
    void ReplaceLast(std::string line);
    // The same as ReplaceLast, reusing the entry's storage (the runner's way:
    // a progress line rewritten in place costs no allocation).
    void AssignLast(std::string_view line);
    // Deletes entry i; an index past the end is ignored.
    void Delete(size_t i);
    void Clear();

    // Entries from DirtyFrom() on were added, replaced or moved down by a
    // deletion since the last MarkClean(); entries before it are as they were.
    // Equal to size() when nothing changed (after a deletion at the end it is
    // size() too, but IsDirty() tells that the list changed).
    size_t DirtyFrom() const { return dirtyFrom_ < lines_.size() ? dirtyFrom_ : lines_.size(); }
    bool IsDirty() const { return dirtyFrom_ != kClean; }
    void MarkClean() { dirtyFrom_ = kClean; }

    // Counts every change; a reader that keeps the value can tell whether the
    // list changed since.
    uint64_t Revision() const { return revision_; }

private:
    static constexpr size_t kClean = static_cast<size_t>(-1);
    void Touch(size_t index);

    std::vector<std::string> lines_;
    size_t dirtyFrom_ = 0;
    uint64_t revision_ = 0;
};

} // namespace cw
