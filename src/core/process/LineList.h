// The encoder's line list, shared by the console runner (which appends and
// replaces the last entry) and the output monitor (which deletes entries and
// echoes the list). It remembers the lowest index changed since the monitor
// last looked, so that a call per line costs the same with ten entries or a
// hundred thousand.
//
// The list is bounded: an encoder may print without end. Past kTailLines
// entries or kTailBytes bytes the oldest entries are dropped in one go (down
// to three quarters of either bound, so that it happens seldom); the first
// kHeadLines of them are kept aside as the head of the output, the rest only
// counted. The reader that looks after every line (the monitor) still sees
// every one of them before it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class LineList {
public:
    static constexpr size_t kTailLines = 5000;
    static constexpr size_t kTailBytes = 2 * 1024 * 1024;
    static constexpr size_t kHeadLines = 40;
    static constexpr size_t kHeadBytes = 64 * 1024;

    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](size_t i) const { return lines_[i]; }
    // The entries kept at the end of the output.
    const std::vector<std::string>& Lines() const { return lines_; }
    // The first entries that were dropped from the front, and how many
    // entries after them are gone for good.
    const std::vector<std::string>& Head() const { return head_; }
    uint64_t Omitted() const { return omitted_; }
    // Counts the drops from the front: a reader that keeps the value can tell
    // that the indexes it remembers have moved.
    uint64_t Drops() const { return drops_; }

    void Append(std::string line);
    // Replaces the last entry; appends when the list is empty.
    void ReplaceLast(std::string line);
    // The same as ReplaceLast, reusing the entry's storage (the runner's way:
    // a progress line rewritten in place costs no allocation).
    void AssignLast(std::string_view line);
    // Deletes entry i; an index past the end is ignored.
    void Delete(size_t i);
    // Empties the list, its head and its count of omitted entries.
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
    void DropOldest();

    std::vector<std::string> lines_;
    size_t bytes_ = 0;
    std::vector<std::string> head_;
    size_t headBytes_ = 0;
    uint64_t omitted_ = 0;
    uint64_t drops_ = 0;
    size_t dirtyFrom_ = 0;
    uint64_t revision_ = 0;
};

} // namespace cw
