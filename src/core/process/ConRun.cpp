#include "process/ConRun.h"

#include "process/LineAssembler.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void ThrowErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnSetup {
public:
    SpawnSetup() {
        if (int err = posix_spawn_file_actions_init(&actions_))
            ThrowErrno(err, "posix_spawn_file_actions_init");
        if (int err = posix_spawnattr_init(&attr_)) {
            posix_spawn_file_actions_destroy(&actions_);
            ThrowErrno(err, "posix_spawnattr_init");
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return kSignalExitBase + static_cast<uint32_t>(WTERMSIG(status));
    return kStillRunning;
}

// Children that outlived the exit wait: reaped whenever a later run starts, so
// they do not linger as zombies once they end.
std::vector<pid_t>& Unreaped() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapFinished() {
    auto& pids = Unreaped();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        pid_t r = ::waitpid(pids[i], &status, WNOHANG);
        if (r == pids[i] || (r < 0 && errno == ECHILD))
            pids.erase(pids.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Ends the child's group after a callback threw: a grace period for SIGTERM,
// then SIGKILL, and the child is reaped before the exception goes on.
void EndChild(pid_t pid) {
    ::kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
    int status = 0;
    while (Clock::now() < deadline) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

pid_t Spawn(const std::string& exePath, const std::vector<std::string>& args, int writeFd) {
    SpawnSetup setup;
    auto check = [](int err, const char* what) {
        if (err)
            ThrowErrno(err, what);
    };
    check(posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
          "posix_spawn_file_actions_addopen");
    check(posix_spawn_file_actions_adddup2(&setup.actions_, writeFd, STDOUT_FILENO),
          "posix_spawn_file_actions_adddup2");
    check(posix_spawn_file_actions_adddup2(&setup.actions_, writeFd, STDERR_FILENO),
          "posix_spawn_file_actions_adddup2");
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Our own descriptors are close-on-exec; this also keeps out any that a
    // library or the parent of this process left inheritable.
    check(posix_spawn_file_actions_addclosefrom_np(&setup.actions_, STDERR_FILENO + 1),
          "posix_spawn_file_actions_addclosefrom_np");
#endif

    // A group of its own, so that ending the encoder ends whatever it started;
    // default signal handling and an empty mask whatever this process uses.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, sig);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    check(posix_spawnattr_setflags(&setup.attr_,
                                   POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
          "posix_spawnattr_setflags");
    check(posix_spawnattr_setpgroup(&setup.attr_, 0), "posix_spawnattr_setpgroup");
    check(posix_spawnattr_setsigdefault(&setup.attr_, &defaults), "posix_spawnattr_setsigdefault");
    check(posix_spawnattr_setsigmask(&setup.attr_, &emptyMask), "posix_spawnattr_setsigmask");

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(exePath.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int err = posix_spawn(&pid, exePath.c_str(), &setup.actions_, &setup.attr_, argv.data(), environ);
    if (err)
        ThrowErrno(err, "Cannot start " + exePath);
    return pid;
}

} // namespace

uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle) {
    ReapFinished();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ThrowErrno(errno, "pipe2");
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);

    const pid_t pid = Spawn(exePath, args, writeEnd.Get());
    // Without our copy of the writing end the pipe ends as soon as the
    // program and everything that inherited it have closed it.
    writeEnd.Reset();

    auto lastCallback = Clock::now();
    const auto idleInterval = std::chrono::milliseconds(kIdleIntervalMs);
    auto idleIfDue = [&] {
        if (onIdle && Clock::now() - lastCallback >= idleInterval) {
            lastCallback = Clock::now();
            onIdle();
        }
    };
    LineAssembler assembler(lines, [&](const std::string& line) {
        lastCallback = Clock::now();
        if (onLine)
            onLine(static_cast<int>(pid), line);
    });

    uint32_t exitCode = kStillRunning;
    try {
        std::string buffer(kReadBufferSize, '\0');
        for (;;) {
            pollfd pfd{readEnd.Get(), POLLIN, 0};
            int ready = ::poll(&pfd, 1, kIdleIntervalMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0) {
                ssize_t n = ::read(readEnd.Get(), buffer.data(), buffer.size());
                if (n > 0)
                    assembler.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
                else if (n == 0 || errno != EINTR)
                    break; // the output has ended
            }
            idleIfDue();
        }
        readEnd.Reset();

        const auto deadline = Clock::now() + std::chrono::milliseconds(kExitWaitMs);
        for (;;) {
            int status = 0;
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exitCode = ExitCodeOf(status);
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
            if (Clock::now() >= deadline) {
                Unreaped().push_back(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            idleIfDue();
        }
    } catch (...) {
        readEnd.Reset();
        EndChild(pid);
        throw;
    }
    // The final completion; a callback that throws here finds the child reaped
    // (or, when it outlived the wait, on the list of children to reap).
    assembler.Finish();
    return exitCode;
}

} // namespace cw
