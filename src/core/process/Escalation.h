// How this program ends a child it started: SIGTERM first, so that the encoder
// may close the file it writes, and SIGKILL once a grace period has passed.
// The one rule for every place that ends a child; only the grace differs.
#pragma once

#include <chrono>
#include <csignal>

#ifdef _WIN32
// Windows has none of these; ConsoleProcess::Signal there suspends for
// SIGSTOP, resumes for SIGCONT and ends the job for any other number.
#ifndef SIGKILL
#define SIGKILL 9
#endif
#ifndef SIGCONT
#define SIGCONT 18
#endif
#ifndef SIGSTOP
#define SIGSTOP 19
#endif
#endif

namespace cw {

struct EscalationPolicy {
    std::chrono::milliseconds Grace;
};

// A child that is ended for good (a callback of the runner threw, or
// TerminateApp was asked): its orderly end is worth waiting for.
inline constexpr EscalationPolicy kOrderlyEnd{std::chrono::milliseconds(2000)};
// An aborted conversion: its output is thrown away, so an orderly end (which
// can take seconds while the encoder drains) gains nothing.
inline constexpr EscalationPolicy kAbortEnd{std::chrono::milliseconds(300)};

// The signal timeline of one child. Next() gives the signal to send now:
// SIGTERM on the first call, nothing until the grace has passed, then SIGKILL
// on every call (a child may ignore nothing after that).
class Escalation {
public:
    using Clock = std::chrono::steady_clock;
    explicit Escalation(EscalationPolicy policy) : policy_(policy) {}

    int Next(Clock::time_point now = Clock::now()) {
        if (!started_) {
            started_ = true;
            since_ = now;
            return SIGTERM;
        }
        return now - since_ >= policy_.Grace ? SIGKILL : 0;
    }
    bool Started() const { return started_; }

private:
    EscalationPolicy policy_;
    bool started_ = false;
    Clock::time_point since_{};
};

} // namespace cw
