// One file's conversion: its encoder process, the monitor of its output, when
// the screen hears of it, how an abort ends it, and the hidden file it writes
// until that is renamed over the output.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "conversion/ArgumentBuilder.h"
#include "conversion/EncoderAccess.h"
#include "conversion/FileChecks.h"
#include "conversion/OutputMonitor.h"
#include "conversion/OutputPlan.h"
#include "conversion/RunEvents.h"
#include "conversion/StreamCopy.h"
#include "process/ConRun.h"
#include "process/Escalation.h"
#include "process/LineList.h"

namespace cw {

using RunClock = std::chrono::steady_clock;

// Removes the encoder's temporary file unless it was renamed over the output.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// When the monitor's readings and the echo go to the screen: every line is
// read and parsed, but the screen hears of them a few dozen times a second.
class ScreenThrottle {
public:
    // The first update waits like the others, so that the encoder's opening
    // lines reach the screen together.
    void Start(RunClock::time_point now) { lastScreen_ = lastEcho_ = now; }
    void Take(const MonitorUpdate& update);
    bool Due(RunClock::time_point now, bool echoPending) const;
    bool EchoDue(RunClock::time_point now, bool final) const;
    const MonitorUpdate& Shown() const { return shown_; }
    bool Pending() const { return pending_; }
    void Shown(RunClock::time_point now, bool echoShown);

private:
    MonitorUpdate shown_;
    bool pending_ = false;
    RunClock::time_point lastScreen_{};
    RunClock::time_point lastEcho_{};
};

// What the end of an encode leaves for the row's decision.
struct EncodeFinish {
    uint32_t ExitCode = 0;
    bool RenameFailed = false;
    bool LimitReached = false;
    std::string Shortfall; // what the output read back lacks
};

class FileEncode {
public:
    // `number` of `files`: the file's place among the run's ticked rows.
    FileEncode(int row, int number, int files, std::string in, PlannedOutput plan, LineList& lines,
               int64_t durationSec);

    // Starts the encoder on the hidden file. `pausedSoFar`: the run's paused
    // time until now. A start that fails raises std::system_error.
    // `expected`: what the output must hold to count as whole.
    void Start(Encoder& encoder, const ParamGroups& groups, const MonitorSetup& setup,
               const SizeLimitPlan& limit, const OutputExpectation& expected, RunClock::duration pausedSoFar);

    // The streams its arguments copy, for the row's status at the end.
    void SetCopied(const CopiedStreams& copied) { copied_ = copied; }
    const CopiedStreams& Copied() const { return copied_; }

    int Row() const { return row_; }
    const std::string& Input() const { return in_; }
    const PlannedOutput& Plan() const { return plan_; }
    int64_t DurationSec() const { return durationSec_; }
    int64_t PositionSec() const { return std::max<int64_t>(0, monitor_.ElapsedSec()); }
    int ShownPercent() const { return throttle_.Shown().Percent; }
    uint64_t LinesRevision() const { return lines_.Revision(); }
    // From the position and the pace so far; -1 while either is unknown.
    // `paused` is the run's paused time, of which the part before the start
    // is not this file's.
    int64_t SecondsLeft(RunClock::time_point at, RunClock::duration paused) const;
    ConsoleProcess& Process() { return *process_; }
    bool Finished() const { return process_->Finished(); }

    // New readings (or, with `withEcho`, new echo) are due on the screen.
    bool ScreenDue(RunClock::time_point now, bool withEcho) const;
    // Something not shown yet.
    bool ShowPending() const { return throttle_.Pending() || monitor_.EchoPending(lines_); }
    // The readings as the screen gets them, with the echo's changes when
    // `withEcho` (one file at a time) and they are due, or `final`.
    FileProgress TakeProgress(RunClock::time_point now, bool withEcho, bool final);
    // The whole echo, for a screen that switches to this file.
    std::string Echo() const { return EchoText(lines_, setup_.Lang); }

    // Called while the run is being aborted: terminate, then kill after the grace.
    void Escalate(RunClock::time_point now);

    // Once the encoder has ended: whether its output is to be read back
    // before the row is decided (it ended well, and something is known to
    // check); decided by the first call, which also marks when the encoder
    // was seen to have ended.
    bool WantsReadBack();
    bool ReadBackDecided() const { return readBackDecided_; }
    // Its output is being read back: the row waits.
    bool ReadBackPending() const { return readBackWanted_ && !ReadBackIn(); }
    RunClock::time_point EncoderEnded() const { return encoderEnded_; }
    const std::string& WrittenFile() const { return temp_.Path(); }
    // The output as read back, handed over from the thread that probed it.
    void ReadBackArrived(const TMediaInfo& output);
    bool ReadBackIn() const { return readBackIn_.load(std::memory_order_acquire); }

    // The finished file replaces the output when it is whole; an empty or
    // incomplete one is dropped, and after a failure or an abort whatever
    // was at the output stays.
    EncodeFinish Commit(bool aborted);

private:
    int row_;
    int number_;
    int files_;
    std::string in_;
    PlannedOutput plan_;
    // Declared before the process, so that the encoder has ended before its
    // temporary file is removed.
    TempFile temp_;
    LineList& lines_;
    MonitorSetup setup_;
    OutputMonitor monitor_;
    ScreenThrottle throttle_;
    Escalation abort_{kAbortEnd};
    SizeLimitPlan limit_;
    OutputExpectation expected_;
    bool readBackDecided_ = false;
    bool readBackWanted_ = false;
    std::atomic<bool> readBackIn_{false};
    TMediaInfo output_; // the output as read back, once readBackIn_
    RunClock::time_point encoderEnded_{};
    int64_t durationSec_;
    CopiedStreams copied_;
    int rowPercent_ = -1; // the percentage the row's status shows
    RunClock::time_point started_{};
    RunClock::duration pausedAtStart_{};
    std::unique_ptr<ConsoleProcess> process_;
};

} // namespace cw
