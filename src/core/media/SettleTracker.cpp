#include "media/SettleTracker.h"

#include "support/TL_System.h"

namespace cw {

bool SettleTracker::Read(const std::string& path, Stamp& stamp) {
    FileStamp fs;
    if (!GetFileStamp(path, fs))
        return false;
    stamp = Stamp{fs.Size, fs.ModifiedSec, fs.ModifiedNsec};
    return true;
}

void SettleTracker::Seen(const std::string& path, Clock::time_point now) {
    Entry& e = waiting_[path];
    // Any event starts the wait again: the writer is still at it.
    e.Since = now;
    e.Known = Read(path, e.Last);
}

void SettleTracker::Handled(const std::string& path) {
    Stamp stamp;
    if (Read(path, stamp))
        handled_[path] = stamp;
    waiting_.erase(path);
}

std::vector<std::string> SettleTracker::Settled(Clock::time_point now) {
    std::vector<std::string> ready;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Entry& e = it->second;
        Stamp stamp;
        if (!Read(it->first, stamp)) {
            it = waiting_.erase(it);
            continue;
        }
        // A change that came without an event (or before the event was read)
        // also starts the wait again.
        if (!e.Known || !(stamp == e.Last)) {
            e.Last = stamp;
            e.Known = true;
            e.Since = now;
        }
        if (now - e.Since < settle_) {
            ++it;
            continue;
        }
        const auto done = handled_.find(it->first);
        if (done == handled_.end() || !(done->second == stamp))
            ready.push_back(it->first);
        it = waiting_.erase(it);
    }
    return ready;
}

} // namespace cw
