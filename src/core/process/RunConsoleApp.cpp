// The blocking runner over a ConsoleProcess, the same on every system: the
// platform's ConsoleProcess and PollOutputs do the system's part.
#include "process/ConRun.h"

#include <algorithm>
#include <chrono>
#include <system_error>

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

CapturedOutput CaptureOutput(const std::string& exePath, const std::vector<std::string>& args,
                             size_t maxBytes, std::chrono::milliseconds timeLimit) {
    // Thrown from the runner's callbacks to end a program that says too much
    // or takes too long; the runner then ends its process group.
    struct Enough {};
    CapturedOutput out;
    const auto deadline = Clock::now() + timeLimit;
    try {
        out.Started = true;
        RunConsoleApp(
            exePath, args, nullptr,
            [&out, maxBytes, deadline](int, const std::string& line) {
                out.Text.append(line, 0, maxBytes - std::min(maxBytes, out.Text.size()));
                if (out.Text.size() < maxBytes)
                    out.Text += '\n';
                if (out.Text.size() >= maxBytes || Clock::now() >= deadline)
                    throw Enough{};
            },
            [deadline] {
                if (Clock::now() >= deadline)
                    throw Enough{};
            });
        out.Whole = true;
    } catch (const Enough&) {
    } catch (const std::system_error&) {
        return {}; // it cannot be started
    }
    return out;
}

} // namespace cw
