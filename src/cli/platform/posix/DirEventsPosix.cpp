// Watched folders through inotify.
#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/DirEvents.h"
#include "support/TL_FileSystem.h"

namespace cw::cli {

namespace {

// Turns the kernel's queue of inotify records into DirEvent values. Add and Wait share a map from
// watch number to folder path, because a record carries only that number and the entry's bare
// name. A watch does not reach into subfolders, so each one needs its own Add.
constexpr uint32_t kMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

class InotifyEvents final : public DirEvents {
public:
    explicit InotifyEvents(int fd) : fd_(fd) {}
    ~InotifyEvents() override { ::close(fd_); }
    InotifyEvents(const InotifyEvents&) = delete;
    InotifyEvents& operator=(const InotifyEvents&) = delete;

    bool Add(const std::string& dir, std::string& error) override {
        const int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask);
        if (wd < 0) {
            error = dir + ": " + std::strerror(errno);
            return false;
        }
        dirs_[wd] = dir;
        return true;
    }

    std::vector<DirEvent> Wait(int timeoutMs) override {
        std::vector<DirEvent> events;
        pollfd p{fd_, POLLIN, 0};
        // A timeout or an interrupting signal ends the wait with an empty list.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return events;
        alignas(inotify_event) char buf[64 * 1024];
        // Drains the queue until read fails with EAGAIN; on a blocking descriptor the last read
        // would hang.
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                // Records vary in length: a 16-byte header and a padded name, so "a.mp4" with len
                // 16 advances 32 bytes.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                // Tested before the lookup, as an overflow record has watch number -1 and no
                // folder.
                if ((e->mask & IN_Q_OVERFLOW) != 0) {
                    events.push_back(DirEvent{{}, false, true});
                    continue;
                }
                // The kernel has removed this watch, for instance because the folder was deleted.
                if ((e->mask & IN_IGNORED) != 0) {
                    dirs_.erase(e->wd);
                    continue;
                }
                const auto dir = dirs_.find(e->wd);
                // Without a name the event concerns the watched folder itself.
                if (dir == dirs_.end() || e->len == 0)
                    continue;
                events.push_back(DirEvent{JoinPath(dir->second, e->name), (e->mask & IN_ISDIR) != 0, false});
            }
        }
        return events;
    }

private:
    int fd_;
    std::map<int, std::string> dirs_;
};

} // namespace

std::unique_ptr<DirEvents> OpenDirEvents(std::string& error) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<InotifyEvents>(fd);
}

} // namespace cw::cli
