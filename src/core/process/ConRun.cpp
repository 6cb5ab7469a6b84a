#include "process/ConRun.h"

#include "process/LineAssembler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <mutex>
#include <thread>
#include <utility>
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
    int Release() { return std::exchange(fd_, -1); }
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
// they do not linger as zombies once they end. Probes may run on other threads.
std::mutex& UnreapedMutex() {
    static std::mutex m;
    return m;
}
std::vector<pid_t>& Unreaped() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapFinished() {
    std::lock_guard<std::mutex> lock(UnreapedMutex());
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

void KeepForLater(pid_t pid) {
    std::lock_guard<std::mutex> lock(UnreapedMutex());
    Unreaped().push_back(pid);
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

ConsoleProcess::ConsoleProcess(const std::string& exePath, const std::vector<std::string>& args,
                               LineList* lines, LineAssembler::LineSink onLine)
    : assembler_(lines, std::move(onLine)) {
    ReapFinished();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ThrowErrno(errno, "pipe2");
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    pid_ = Spawn(exePath, args, writeEnd.Get());
    // Without our copy of the writing end the pipe ends as soon as the
    // program and everything that inherited it have closed it.
    writeEnd.Reset();
    readFd_ = readEnd.Release();
}

ConsoleProcess::~ConsoleProcess() {
    if (!reaped_)
        EndAndReap(kAbortEnd);
    EndOutput();
}

void ConsoleProcess::EndOutput() {
    if (readFd_ >= 0) {
        ::close(readFd_);
        readFd_ = -1;
        exitDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
    }
}

void ConsoleProcess::ReadAvailable() {
    if (readFd_ < 0)
        return;
    thread_local std::string buffer(kReadBufferSize, '\0');
    const ssize_t n = ::read(readFd_, buffer.data(), buffer.size());
    if (n > 0)
        assembler_.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        EndOutput(); // the output has ended
}

bool ConsoleProcess::TryFinish() {
    if (finished_)
        return true;
    if (readFd_ >= 0)
        return false;
    if (!reaped_) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exitCode_ = ExitCodeOf(status);
            reaped_ = true;
        } else if (r < 0 && errno != EINTR) {
            reaped_ = true; // nothing of ours to wait for
        } else if (std::chrono::steady_clock::now() >= exitDeadline_) {
            KeepForLater(pid_);
            reaped_ = true;
        } else {
            return false;
        }
    }
    finished_ = true;
    // The final completion; a callback that throws here finds the child reaped
    // (or, when it outlived the wait, on the list of children to reap).
    assembler_.Finish();
    return true;
}

void ConsoleProcess::Signal(int sig) {
    if (!reaped_ && pid_ > 0)
        ::kill(-pid_, sig);
}

void ConsoleProcess::EndAndReap(EscalationPolicy policy) {
    if (reaped_)
        return;
    // A stopped group must run again to act on SIGTERM.
    ::kill(-pid_, SIGCONT);
    Escalation escalation(policy);
    for (;;) {
        if (const int sig = escalation.Next())
            ::kill(-pid_, sig);
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            if (r == pid_)
                exitCode_ = ExitCodeOf(status);
            reaped_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PollOutputs(const std::vector<ConsoleProcess*>& processes, int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<ConsoleProcess*> open;
    bool waitingForExit = false;
    for (ConsoleProcess* p : processes) {
        if (p->Finished())
            continue;
        if (p->OutputFd() >= 0) {
            fds.push_back(pollfd{p->OutputFd(), POLLIN, 0});
            open.push_back(p);
        } else {
            waitingForExit = true;
        }
    }
    // A program whose output has ended is looked at every few milliseconds.
    const int timeout = waitingForExit ? std::min(timeoutMs, 2) : timeoutMs;
    if (!fds.empty()) {
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            for (ConsoleProcess* p : open) // nothing more can be read
                p->EndOutput();
        } else if (ready > 0) {
            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents != 0)
                    open[i]->ReadAvailable();
        }
    } else if (waitingForExit && timeout > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    }
    for (ConsoleProcess* p : processes)
        if (!p->Finished() && p->OutputFd() < 0)
            p->TryFinish();
}

uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle) {
    auto lastCallback = Clock::now();
    const auto idleInterval = std::chrono::milliseconds(kIdleIntervalMs);
    int pid = 0;
    ConsoleProcess process(exePath, args, lines, [&](const std::string& line) {
        lastCallback = Clock::now();
        if (onLine)
            onLine(pid, line);
    });
    pid = process.Pid();
    try {
        while (!process.Finished()) {
            PollOutputs({&process}, kIdleIntervalMs);
            if (onIdle && Clock::now() - lastCallback >= idleInterval) {
                lastCallback = Clock::now();
                onIdle();
            }
        }
    } catch (...) {
        process.EndAndReap(kOrderlyEnd);
        throw;
    }
    return process.ExitCode();
}

} // namespace cw
