// What happens in watched folders, as the system reports it (inotify on
// Linux): no polling, so a large tree costs nothing while it is quiet.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cw::cli {

struct DirEvent {
    std::string Path; // the folder's path joined with the entry's name
    bool IsDir = false;
    // The system dropped events: whatever may have changed must be looked at again.
    bool Overflow = false;
};

class DirEvents {
public:
    virtual ~DirEvents() = default;
    // Reports entries created, written, closed after writing or moved in.
    // False with `error` set when the folder cannot be watched.
    virtual bool Add(const std::string& dir, std::string& error) = 0;
    // Waits at most timeoutMs; returns what happened meanwhile (maybe nothing).
    virtual std::vector<DirEvent> Wait(int timeoutMs) = 0;
};

// Nothing where folders cannot be watched: `error` says why, or is empty
// where this system has no way of watching them.
std::unique_ptr<DirEvents> OpenDirEvents(std::string& error);

} // namespace cw::cli
