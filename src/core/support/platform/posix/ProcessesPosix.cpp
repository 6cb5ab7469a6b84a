#include "support/TL_Processes.h"

#include "process/Escalation.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;

std::string ResolvePath(const std::string& path) {
    std::string full = path;
    if (full.find('/') == std::string::npos) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr)
            full = std::string(cwd) + "/" + full;
    }
    char resolved[PATH_MAX];
    if (::realpath(full.c_str(), resolved) != nullptr)
        return resolved;
    return full;
}

// Each signalled child's way from SIGTERM to SIGKILL: a later call escalates
// only after the grace period, so the encoder may finish its output file.
std::map<int, Escalation>& TermSent() {
    static std::map<int, Escalation> sent;
    return sent;
}

void Signal(int pid, EscalationStep step) {
    if (step == EscalationStep::Wait)
        return;
    const int sig = step == EscalationStep::Kill ? SIGKILL : SIGTERM;
    // The runner starts the encoder as leader of its own group; anything else
    // is signalled alone.
    if (::getpgid(pid) == pid)
        ::kill(-pid, sig);
    else
        ::kill(pid, sig);
}

} // namespace

std::string GetProcessExePath(int pid) {
    if (pid <= 0)
        return {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

int GetParentProcessId(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat))
        return -1;
    // The command name in parentheses may hold blanks and parentheses itself.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int ppid = -1;
    if (!(rest >> state >> ppid))
        return -1;
    return ppid;
}

bool TerminateApp(const std::string& exePath) {
    const int self = static_cast<int>(::getpid());
    const std::string target = ResolvePath(exePath);
    auto& sent = TermSent();
    const auto now = Clock::now();

    // Forget children that are gone, so a reused process id starts afresh.
    for (auto it = sent.begin(); it != sent.end();) {
        if (GetParentProcessId(it->first) != self)
            it = sent.erase(it);
        else
            ++it;
    }

    bool result = false;
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid > INT_MAX)
            continue;
        const int child = static_cast<int>(pid);
        if (GetParentProcessId(child) != self)
            continue;
        const std::string exe = GetProcessExePath(child);
        if (exe.empty() || exe != target)
            continue;
        auto it = sent.try_emplace(child, kOrderlyEnd).first;
        Signal(child, it->second.Next(now));
        result = true;
    }
    ::closedir(dir);
    return result;
}

bool KillProcessGroup(int pid) {
    return pid > 0 && ::kill(-pid, SIGKILL) == 0;
}

bool ProcessIsGone(int pid) {
    // A live process, also one that is not ours to signal, is no ESRCH.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace cw
