// The console runner on POSIX: clone and exec, a pipe read through poll(),
// and a process group that stands for the program and all it starts.
#include "process/ConRun.h"

#include "process/LineAssembler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace cw {
namespace {

// This thread's read buffer. A line handler may run another program (a
// short look at a file between two probes); that program's reads get a
// buffer of their own, or they would overwrite the lines still being
// handed out from this one.
class ReadBuffer {
public:
    ReadBuffer() : outer_(!Busy()) {
        if (outer_)
            Busy() = true;
        else
            own_.resize(kReadBufferSize);
    }
    ~ReadBuffer() {
        if (outer_)
            Busy() = false;
    }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    char* Data() { return outer_ ? Shared().data() : own_.data(); }

private:
    static std::string& Shared() {
        thread_local std::string buffer(kReadBufferSize, '\0');
        return buffer;
    }
    static bool& Busy() {
        thread_local bool busy = false;
        return busy;
    }
    bool outer_;
    std::string own_;
};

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

// The program was started as leader of a group of its own.
void SignalGroup(pid_t leader, int sig) {
    if (leader > 0)
        ::kill(-leader, sig);
}

uint32_t ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return kSignalExitBase + static_cast<uint32_t>(WTERMSIG(status));
    return kStillRunning;
}

// What the child needs, all of it prepared before the clone.
struct ChildStart {
    const char* exePath;
    char* const* argv;
    int writeFd;  // becomes its standard output and error
    int reportFd; // where it writes errno when it cannot exec
    pid_t parent;
};

// The child between the clone and the exec. It runs in this process's memory
// (CLONE_VM) on a stack of its own while this process waits for its exec
// (CLONE_VFORK): system calls only, nothing written outside its own stack.
// Unlike a fork, nothing of this process's memory is copied, which on a busy
// machine makes a start take well under a millisecond instead of several.
__attribute__((no_sanitize("address"))) int StartChild(void* arg) {
    const ChildStart& c = *static_cast<const ChildStart*>(arg);
    // A group of its own, so that ending the encoder ends whatever it
    // started; default signal handling whatever this process uses.
    ::setpgid(0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);
    // The encoder dies with the program, also when the program is killed:
    // otherwise it would finish a temporary file nobody renames. The signal
    // follows the thread that started it, which is the one that waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != c.parent)
        ::_exit(127); // the program died before the line above
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(c.writeFd, STDOUT_FILENO) < 0 ||
        ::dup2(c.writeFd, STDERR_FILENO) < 0) {
        const int err = errno;
        [[maybe_unused]] const ssize_t n = ::write(c.reportFd, &err, sizeof err);
        ::_exit(127);
    }
    // Only the three standard descriptors reach the encoder; the report
    // pipe moves to 3 and closes at the exec.
    if (c.reportFd != 3 && ::dup3(c.reportFd, 3, O_CLOEXEC) < 0)
        ::_exit(127);
    ::closefrom(4);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(c.exePath, c.argv, environ);
    const int err = errno;
    [[maybe_unused]] const ssize_t n = ::write(3, &err, sizeof err);
    ::_exit(127);
}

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
    ChildStart start{exePath.c_str(), argv.data(), writeFd, report[1], ::getpid()};
    constexpr size_t kChildStack = 64 * 1024;
    const std::unique_ptr<char[]> stack(new char[kChildStack]);
    const pid_t pid =
        ::clone(StartChild, stack.get() + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int startError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        ThrowErrno(startError, "Cannot start " + exePath);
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

// The process id and the pipe's descriptor are all that POSIX needs.
struct ConsoleProcess::SystemHandles {};

ConsoleProcess::ConsoleProcess(const std::string& exePath, const std::vector<std::string>& args,
                               LineList* lines, LineAssembler::LineSink onLine)
    : assembler_(lines, std::move(onLine)) {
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

bool ConsoleProcess::ReadAvailable() {
    if (readFd_ < 0)
        return false;
    ReadBuffer buffer;
    const ssize_t n = ::read(readFd_, buffer.Data(), kReadBufferSize);
    if (n > 0) {
        assembler_.Feed(std::string_view(buffer.Data(), static_cast<size_t>(n)));
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        EndOutput(); // the output has ended
        return true;
    }
    return false;
}

bool ConsoleProcess::TryReap() {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exitCode_ = outlived_ ? kStillRunning : ExitCodeOf(status);
        reaped_ = true;
    } else if (r < 0 && errno != EINTR) {
        reaped_ = true; // nothing of ours to wait for
    } else if (std::chrono::steady_clock::now() >= exitDeadline_) {
        // Its output is over but it goes on: it must not run beside the
        // next file, so it is ended as an aborted encoder is, and its exit
        // code stays "still running".
        if (!outlived_)
            Resume();
        outlived_ = true;
        Apply(outlivedEnd_.Next());
    }
    return reaped_;
}

void ConsoleProcess::Pause() {
    if (!reaped_)
        SignalGroup(pid_, SIGSTOP);
}

void ConsoleProcess::Resume() {
    if (!reaped_)
        SignalGroup(pid_, SIGCONT);
}

void ConsoleProcess::Terminate() {
    if (!reaped_)
        SignalGroup(pid_, SIGTERM);
}

void ConsoleProcess::Kill() {
    if (!reaped_)
        SignalGroup(pid_, SIGKILL);
}

void ConsoleProcess::EndAndReap(EscalationPolicy policy) {
    if (reaped_)
        return;
    // A stopped group must run again to act on SIGTERM.
    Resume();
    Escalation escalation(policy);
    for (;;) {
        Apply(escalation.Next());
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

} // namespace cw
