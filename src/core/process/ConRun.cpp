#include "process/ConRun.h"

#include "process/LineAssembler.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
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

uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return kSignalExitBase + static_cast<uint32_t>(WTERMSIG(status));
    return kStillRunning;
}

// Ends the child's group: SIGTERM, a grace period, then SIGKILL; the child is
// reaped before this returns. `onIdle` (may be empty) runs during the grace
// period.
void EndChild(pid_t pid, const std::function<void()>& onIdle = {}) {
    ::kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
    int status = 0;
    while (Clock::now() < deadline) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (onIdle)
            onIdle();
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Everything the child does between fork and exec is async-signal-safe: the
// argument and environment arrays are built before the fork.
pid_t Spawn(const std::string& exePath, const std::vector<std::string>& args, int writeFd) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(exePath.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it (close-on-exec) without a byte.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        ThrowErrno(errno, "pipe2");
    UniqueFd reportRead(report[0]);
    UniqueFd reportWrite(report[1]);

    // No handler of ours may run in the child before its signals are reset.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so that ending the encoder ends whatever it
        // started; default signal handling whatever this process uses.
        ::setpgid(0, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &dfl, nullptr);
        // The encoder dies with the program, also when the program is killed:
        // otherwise it would finish a temporary file nobody renames. The signal
        // follows the thread that forked, which is the one that waits for it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127); // the program died before the line above
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(writeFd, STDOUT_FILENO) < 0 ||
            ::dup2(writeFd, STDERR_FILENO) < 0) {
            const int err = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        // Only the three standard descriptors reach the encoder; the report
        // pipe moves to 3 and closes at the exec.
        if (report[1] != 3 && ::dup3(report[1], 3, O_CLOEXEC) < 0)
            ::_exit(127);
        ::closefrom(4);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(exePath.c_str(), argv.data(), environ);
        const int err = errno;
        [[maybe_unused]] const ssize_t n = ::write(3, &err, sizeof err);
        ::_exit(127);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        ThrowErrno(forkError, "Cannot start " + exePath);
    // Also here, so that the group exists before anybody signals it.
    ::setpgid(pid, pid);
    reportWrite.Reset();

    int childError = 0;
    ssize_t got;
    while ((got = ::read(reportRead.Get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ThrowErrno(childError, "Cannot start " + exePath);
    }
    return pid;
}

} // namespace

uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle) {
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
                // Its output is over but it goes on: it must not run beside the
                // next file, so it is ended like an aborted encoder.
                EndChild(pid, idleIfDue);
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
