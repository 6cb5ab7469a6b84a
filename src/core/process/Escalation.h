// How this program ends a child it started: first a request to terminate, so
// that the encoder may close the file it writes (SIGTERM on POSIX), and a kill
// once a grace period has passed (SIGKILL). The one rule for every place that
// ends a child; only the grace differs.
#pragma once

#include <chrono>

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

// What to do to the child now.
enum class EscalationStep {
    Wait,      // nothing yet: the grace has not passed
    Terminate, // ask it to end
    Kill,      // end it at once
};

// The timeline of one child. Next() gives the step to take now: Terminate on
// the first call, Wait until the grace has passed, then Kill on every call (a
// child may ignore nothing after that).
class Escalation {
public:
    using Clock = std::chrono::steady_clock;
    explicit Escalation(EscalationPolicy policy) : policy_(policy) {}

    EscalationStep Next(Clock::time_point now = Clock::now()) {
        if (!started_) {
            started_ = true;
            since_ = now;
            return EscalationStep::Terminate;
        }
        return now - since_ >= policy_.Grace ? EscalationStep::Kill : EscalationStep::Wait;
    }
    bool Started() const { return started_; }

private:
    EscalationPolicy policy_;
    bool started_ = false;
    Clock::time_point since_{};
};

} // namespace cw
