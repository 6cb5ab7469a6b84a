// Which files of a watched folder are ready: a file is taken once its size
// and modification time have held still for a while (a camera or a copy still
// writing it is never read half-way), and taken again only after it changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cw {

class SettleTracker {
public:
    using Clock = std::chrono::steady_clock;

    explicit SettleTracker(std::chrono::milliseconds settle) : settle_(settle) {}

    // Something happened to the file (created, written, moved in).
    void Seen(const std::string& path, Clock::time_point now);
    // The file as it is now needs nothing: it was there before the watch
    // began, it was converted, or it is an output of ours. A later change
    // makes it new again.
    void Handled(const std::string& path);

    // The files that have not changed for the settle time, in name order,
    // no longer tracked; a file that is gone or unchanged since it was
    // handled is dropped.
    std::vector<std::string> Settled(Clock::time_point now);

    bool Waiting() const { return !waiting_.empty(); }

private:
    struct Stamp {
        uint64_t Size = 0;
        int64_t Sec = 0;
        int64_t Nsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp Last;
        bool Known = false; // Last has been read
        Clock::time_point Since{};
    };
    static bool Read(const std::string& path, Stamp& stamp);

    std::chrono::milliseconds settle_;
    std::map<std::string, Entry> waiting_;
    std::map<std::string, Stamp> handled_;
};

} // namespace cw
