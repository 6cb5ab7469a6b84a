/*
 * Carries one file from the encoder's start to the rename of its hidden file over the output.
 * Start launches the process, whose lines pass through the monitor into the throttle, and
 * TakeProgress hands the screen what has gathered there. After the encoder has ended,
 * WantsReadBack decides whether the output is probed, ReadBackArrived delivers the probe, and
 * Commit renames the file or leaves it to be deleted by TempFile.
 */
#include "conversion/FileEncode.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "support/TL_FileSystem.h"
#include "text/LangConversion.h"

namespace cw {

namespace {

using std::chrono::milliseconds;

// The screen gets the monitor's readings at most this often (and once at the
// end of every file); every line is still read and parsed.
constexpr milliseconds kScreenInterval{30};
// The echo is the costly part of an update (text layout and painting); a few
// times a second is as fast as anybody reads it.
constexpr milliseconds kEchoInterval{200};

} // namespace

// An empty path means Release was called and the file is no longer this object's to delete.
TempFile::~TempFile() {
    if (!path_.empty())
        ForceDeleteFile(path_);
}

// A frozen update is dropped whole, so the last readings stay and nothing new becomes due.
void ScreenThrottle::Take(const MonitorUpdate& update) {
    if (update.DisplayFrozen)
        return;
    shown_ = update;
    pending_ = true;
}

bool ScreenThrottle::Due(RunClock::time_point now, bool echoPending) const {
    return (pending_ && now - lastScreen_ >= kScreenInterval) ||
           (echoPending && now - lastEcho_ >= kEchoInterval);
}

bool ScreenThrottle::EchoDue(RunClock::time_point now, bool final) const {
    return final || now - lastEcho_ >= kEchoInterval;
}

// The echo's clock moves only when the echo counts as shown; readings sent alone do not delay it.
void ScreenThrottle::Shown(RunClock::time_point now, bool echoShown) {
    pending_ = false;
    lastScreen_ = now;
    if (echoShown)
        lastEcho_ = now;
}

// temp_ is built from plan_, not from the moved-from parameter, so plan_ must stay declared before
// temp_. lines is held by reference and has to outlive this object.
FileEncode::FileEncode(int row, int number, int files, std::string in, PlannedOutput plan, LineList& lines,
                       int64_t durationSec)
    : row_(row), number_(number), files_(files), in_(std::move(in)), plan_(std::move(plan)),
      temp_(plan_.Temp), lines_(lines), durationSec_(durationSec) {}

void FileEncode::Start(Encoder& encoder, const ParamGroups& groups, const MonitorSetup& setup,
                       const SizeLimitPlan& limit, const OutputExpectation& expected,
                       RunClock::duration pausedSoFar) {
    // Everything the callback touches is set up before the process is started, as output may
    // arrive from then on.
    pausedAtStart_ = pausedSoFar;
    setup_ = setup;
    limit_ = limit;
    expected_ = expected;
    monitor_.Setup(setup);
    lines_.Clear();
    started_ = RunClock::now();
    throttle_.Start(started_);
    // The callback holds this; process_ is the last member and so is destroyed first, while the
    // monitor and throttle still exist.
    process_ = encoder.Start(BuildConversionArgs(groups, in_, temp_.Path()), &lines_,
                             [this](const std::string&) { throttle_.Take(monitor_.OnLine(lines_)); });
}

int64_t FileEncode::SecondsLeft(RunClock::time_point at, RunClock::duration paused) const {
    // Only pauses since this file's start are taken off: 70 s elapsed with 30 s paused in the run,
    // 10 s of them earlier, leaves 50 s active. At position 100 of 400 s the pace is 2, so 150 s
    // are left.
    const double active = std::chrono::duration<double>(at - started_ - (paused - pausedAtStart_)).count();
    const int64_t position = PositionSec();
    if (active < 1.0 || position <= 0 || durationSec_ <= 0)
        return -1;
    const double rate = static_cast<double>(position) / active;
    return static_cast<int64_t>(std::max<double>(0, static_cast<double>(durationSec_ - position) / rate) +
                                0.5);
}

bool FileEncode::ScreenDue(RunClock::time_point now, bool withEcho) const {
    return throttle_.Due(now, withEcho && monitor_.EchoPending(lines_));
}

FileProgress FileEncode::TakeProgress(RunClock::time_point now, bool withEcho, bool final) {
    const MonitorUpdate& shown = throttle_.Shown();
    FileProgress p;
    p.Row = row_;
    p.Number = number_;
    p.Files = files_;
    p.Readings = {shown.Percent, monitor_.FrameCount(), setup_.ProbeFrameCount, monitor_.SpeedText(),
                  setup_.ShortStatus};
    p.Status = shown.Status;
    // The row's text is filled only when the percentage changes, and stays empty otherwise.
    // rowPercent_ starts at -1, so a first reading of 0 is sent too.
    if (shown.Percent != rowPercent_) {
        rowPercent_ = shown.Percent;
        p.RowStatus = std::string(txt::ConvertingPercent(setup_.Lang)) + std::to_string(shown.Percent) + " %";
    }
    // The delta is taken only when it goes into this progress.
    const bool echo = withEcho && throttle_.EchoDue(now, final) && monitor_.EchoPending(lines_);
    if (echo) {
        const EchoDelta delta = monitor_.TakeEchoDelta(lines_);
        p.Echo = {EchoUpdate::Kind::Delta, delta.KeepLines, delta.Text};
    }
    // Without its own echo the file's echo counts as shown: another file's
    // echo, or none, is on the screen.
    throttle_.Shown(now, echo || !withEcho);
    p.Input = in_;
    p.Output = plan_.Path;
    return p;
}

// Meant to be called repeatedly: abort_ keeps its place between calls and picks the step from the
// time.
void FileEncode::Escalate(RunClock::time_point now) {
    process_->Apply(abort_.Next(now));
}

bool FileEncode::WantsReadBack() {
    // Decided once, so later calls neither move the recorded end time nor change the answer
    // ReadBackPending relies on.
    if (!readBackDecided_) {
        readBackDecided_ = true;
        encoderEnded_ = RunClock::now();
        readBackWanted_ = expected_.Any() && process_->ExitCode() == 0 && FileSizeByName(temp_.Path()) > 0;
    }
    return readBackWanted_;
}

void FileEncode::ReadBackArrived(const TMediaInfo& output) {
    // The probe is stored before the flag is raised. The release pairs with the acquire in
    // ReadBackIn, so a thread that sees the flag also sees the whole probe; the reverse order
    // would break this.
    output_ = output;
    readBackIn_.store(true, std::memory_order_release);
}

EncodeFinish FileEncode::Commit(bool aborted) {
    EncodeFinish finish;
    finish.ExitCode = process_->ExitCode();
    // Each early return leaves the path in temp_, whose destructor deletes the hidden file; the
    // existing output is not touched.
    if (finish.ExitCode != 0 || aborted || FileSizeByName(temp_.Path()) <= 0)
        return finish;
    finish.LimitReached =
        limit_.VideoKbps > 0 ||
        (limit_.StopBytes > 0 && static_cast<int64_t>(FileSizeByName(temp_.Path())) >= limit_.StopBytes);
    // Without a read-back the shortfall stays empty, and the file is renamed on its exit code and
    // size alone.
    if (ReadBackIn()) {
        finish.Shortfall = OutputShortfall(expected_, output_, finish.LimitReached, setup_.Lang);
        if (!finish.Shortfall.empty())
            return finish; // the incomplete file goes with its TempFile
    }
    std::error_code ec;
    // The rename replaces an existing output in one step, and the error code keeps a failure from
    // throwing.
    std::filesystem::rename(FsPath(temp_.Path()), FsPath(plan_.Path), ec);
    if (ec) {
        finish.RenameFailed = true;
        return finish;
    }
    // Released only after the rename succeeded, since the old name no longer belongs to this file.
    temp_.Release();
    return finish;
}

} // namespace cw
