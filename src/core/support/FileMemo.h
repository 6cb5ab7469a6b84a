// What was learnt about a file, kept for as long as the file stays the same:
// by its path, size, modification and change times (the change time moves
// with a chmod too, so an encoder made executable after a silent answer is
// asked again). Safe to use from several threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "support/TL_System.h"

namespace cw {

template <class T> class FileMemo {
public:
    std::optional<T> Find(const std::string& path, const FileStamp& stamp) const {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(KeyOf(path, stamp));
        return it == values_.end() ? std::nullopt : std::optional<T>(it->second);
    }
    void Keep(const std::string& path, const FileStamp& stamp, T value) {
        std::lock_guard lock(mutex_);
        values_[KeyOf(path, stamp)] = std::move(value);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        values_.clear();
    }

private:
    using Key = std::tuple<std::string, uint64_t, int64_t, int64_t, int64_t, int64_t>;
    static Key KeyOf(const std::string& path, const FileStamp& s) {
        return {path, s.Size, s.ModifiedSec, s.ModifiedNsec, s.ChangedSec, s.ChangedNsec};
    }
    mutable std::mutex mutex_;
    std::map<Key, T> values_;
};

} // namespace cw
