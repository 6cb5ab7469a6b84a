// The blocking runner over a ConsoleProcess, the same on every system: the
// platform's ConsoleProcess and PollOutputs do the system's part.
#include "process/ConRun.h"

#include <chrono>

#include "process/Escalation.h"

namespace cw {

using Clock = std::chrono::steady_clock;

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
