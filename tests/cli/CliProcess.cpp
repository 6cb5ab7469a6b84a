/*
 * Starts the program under test with posix_spawn and collects its two output streams in one poll
 * loop until both have ended, then reaps it and reports exit code and duration. Argument and
 * environment strings are built first and stay in local vectors, because the spawn call takes raw
 * pointers into them. The same loop enforces the time limit and delivers the call's signal or
 * hang-up, so both can happen while the program is silent. The helpers at the end split text into
 * lines and look for files.
 */
#include "cli/CliProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cw::test {

namespace {

using Clock = std::chrono::steady_clock;

// Nothing in these tests runs this long; a hung program is killed and the test fails on its status.
constexpr std::chrono::seconds kHardLimit{180};

std::vector<std::string> ChildEnvironment(const CliCall& call) {
    // The call's own values replace the default ones.
    std::vector<std::pair<std::string, std::string>> set = {{"LC_ALL", "C.UTF-8"}};
    // A name given twice in the call keeps its last value, since the earlier pair is erased first.
    for (const auto& kv : call.Env) {
        std::erase_if(set, [&](const auto& old) { return old.first == kv.first; });
        set.push_back(kv);
    }
    // Inherited entries whose name is in `set` are dropped rather than overwritten in place, so
    // each of those names reaches the child once: an inherited LC_ALL=C gives way to
    // LC_ALL=C.UTF-8.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY")
            continue;
        bool replaced = false;
        for (const auto& kv : set)
            replaced = replaced || kv.first == name;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& kv : set)
        env.push_back(kv.first + "=" + kv.second);
    return env;
}

} // namespace

CliProgram::CliProgram() {
    exe_ = dir_.File("clipwright-cli");
    std::filesystem::copy_file(CLIPWRIGHT_CLI_PATH, exe_);
}

void CliProgram::WriteSettings(const std::string& mainLines) const {
    dir_.Write("clipwright.ini", "[MAIN]\n" + mainLines);
}

CliResult CliProgram::Run(const CliCall& call) const {
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps these descriptors out of the child; the copies that adddup2 makes as 1
    // and 2 do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (call.Terminal) {
        // The terminal's two ends take the place of the output pipe's.
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        outPipe[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (outPipe[0] < 0 || ::grantpt(outPipe[0]) != 0 || ::unlockpt(outPipe[0]) != 0)
            throw std::runtime_error("no pseudo-terminal");
        outPipe[1] = ::open(::ptsname(outPipe[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (outPipe[1] < 0)
            throw std::runtime_error("no pseudo-terminal");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<std::string> argStore{exe_};
    // `ulimit -v` counts in units of 1024 bytes, so 268435456 bytes become 262144. With `sh -c`
    // the first word after the script is $0, here the program's path.
    if (call.AddressSpaceLimit != 0) {
        // The shell sets the limit and becomes the program; the arguments
        // stay arguments ("$@"), never shell text.
        argStore = {"/bin/sh", "-c",
                    "ulimit -v " + std::to_string(call.AddressSpaceLimit / 1024) + " && exec \"$0\" \"$@\"",
                    exe_};
    }
    argStore.insert(argStore.end(), call.Args.begin(), call.Args.end());
    // The pointers lead into argStore, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = ChildEnvironment(call);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent gives up its write ends whether or not the spawn worked; while it held them, the
    // reads below would never meet the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error(std::string("cannot start clipwright-cli: ") + std::strerror(rc));
    }

    CliResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        // The loop goes on after the kill, so what the program had already written is still
        // collected.
        if (!killed && Clock::now() - start > kHardLimit) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        // The 100 ms timeout brings the loop round even without output, for the time limit and for
        // a SignalWhen that looks at files.
        if (::poll(fds, 2, 100) < 0 && errno != EINTR)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            // A pipe ends with a read of 0; a pseudo-terminal whose other side is closed can end
            // with an error instead. Both close the stream here, and only EINTR is tried again.
            if (n > 0) {
                (p.fd == outPipe[0] ? result.Out : result.Err).append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(p.fd);
                // poll ignores negative descriptors, so the array keeps its two places.
                p.fd = -1;
                --open;
            }
        }
        const bool signalDue = call.Signal != 0 || call.HangUpTerminal;
        if (signalDue && !result.Signalled && call.SignalWhen && call.SignalWhen(result.Out)) {
            if (call.HangUpTerminal && fds[0].fd >= 0) {
                ::close(fds[0].fd);
                fds[0].fd = -1;
                --open;
            } else {
                ::kill(pid, call.Signal);
            }
            result.Signalled = true;
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A program ended by SIGKILL (9) gives 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A final newline adds no empty line: "a\nb\n" gives two lines. A carriage return stays in its
    // line.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool FileThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Looks at this directory only, not below it; the directory must exist, or the iterator throws.
std::vector<std::string> PartFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.' && name.find(".part-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

} // namespace cw::test
