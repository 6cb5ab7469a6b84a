#include "conversion/BatchConverter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

#include "conversion/ArgumentBuilder.h"
#include "conversion/OutputMonitor.h"
#include "conversion/RunSummaryText.h"
#include "conversion/ScriptExport.h"
#include "process/ConRun.h"
#include "process/Escalation.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/ErrorLog.h"
#include "text/LangConversion.h"
#include "text/LangMonitor.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The screen gets the monitor's readings at most this often (and once at the
// end of every file); every line is still read and parsed.
constexpr milliseconds kScreenInterval{30};
// The echo is the costly part of an update (text layout and painting); a few
// times a second is as fast as anybody reads it.
constexpr milliseconds kEchoInterval{200};
// Window messages are handled at least this often while encoders run, and
// during the pauses; either keeps an Abort click well under 0.1 s.
constexpr milliseconds kPumpInterval{20};
constexpr milliseconds kPauseSlice{50};
// The run's counts, bar and time left change this often at most.
constexpr milliseconds kProgressInterval{250};

ParamGroups Trimmed(ParamGroups groups) {
    for (std::string* g : {&groups.InputParams, &groups.VCodec, &groups.VParams, &groups.ACodec,
                           &groups.AParams, &groups.AdvParams, &groups.AddParams})
        *g = Trim(*g);
    return groups;
}

// Why a script cannot hold the path, with the path in quotes.
std::string ScriptPathWarning(const std::string& path, Language lang) {
    const LangText& why = ScriptCanHoldPath(path) ? txt::ScriptPathQuote : txt::ScriptPathLineBreak;
    return std::string(why(lang)) + "\"" + path + "\"";
}

// Runs the clean-up of the Convert action on every way out.
class CleanUp {
public:
    CleanUp(TConversionState& state, ConversionView& view) : state_(state), view_(view) {}
    ~CleanUp() { Now(); }
    void Now() {
        if (done_)
            return;
        done_ = true;
        state_.Converting = false;
        view_.EnableAll();
    }
    CleanUp(const CleanUp&) = delete;
    CleanUp& operator=(const CleanUp&) = delete;

private:
    TConversionState& state_;
    ConversionView& view_;
    bool done_ = false;
};

// Removes the encoder's temporary file unless it was renamed over the output.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty())
            ForceDeleteFile(path_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// When the monitor's readings and the echo go to the screen.
class ScreenThrottle {
public:
    // The first update waits like the others, so that the encoder's opening
    // lines reach the screen together.
    void Start(Clock::time_point now) { lastScreen_ = lastEcho_ = now; }
    void Take(const MonitorUpdate& update) {
        if (update.DisplayFrozen)
            return;
        shown_ = update;
        pending_ = true;
    }
    bool Due(Clock::time_point now, bool echoPending) const {
        return (pending_ && now - lastScreen_ >= kScreenInterval) ||
               (echoPending && now - lastEcho_ >= kEchoInterval);
    }
    bool EchoDue(Clock::time_point now, bool final) const {
        return final || now - lastEcho_ >= kEchoInterval;
    }
    const MonitorUpdate& Shown() const { return shown_; }
    bool Pending() const { return pending_; }
    void Shown(Clock::time_point now, bool echoShown) {
        pending_ = false;
        lastScreen_ = now;
        if (echoShown)
            lastEcho_ = now;
    }

private:
    MonitorUpdate shown_;
    bool pending_ = false;
    Clock::time_point lastScreen_{};
    Clock::time_point lastEcho_{};
};

// One file's conversion: its encoder, the monitor of its output, when the
// screen hears of it, and how an abort ends it.
class FileEncode {
public:
    FileEncode(int row, std::string in, PlannedOutput plan, LineList& lines, int64_t durationSec)
        : row_(row), in_(std::move(in)), plan_(std::move(plan)), temp_(plan_.Temp), lines_(lines),
          durationSec_(durationSec) {}

    // The percentage the row's status shows.
    int RowPercent = -1;

    // `pausedSoFar`: the run's paused time until now.
    void Start(Encoder& encoder, const ParamGroups& groups, const MonitorSetup& setup,
               const SizeLimitPlan& limit, Clock::duration pausedSoFar) {
        pausedAtStart_ = pausedSoFar;
        setup_ = setup;
        limit_ = limit;
        monitor_.Setup(setup);
        lines_.Clear();
        started_ = Clock::now();
        throttle_.Start(started_);
        process_ = encoder.Start(BuildConversionArgs(groups, in_, temp_.Path()), &lines_,
                                 [this](const std::string&) { throttle_.Take(monitor_.OnLine(lines_)); });
    }

    int Row() const { return row_; }
    const std::string& Input() const { return in_; }
    const PlannedOutput& Plan() const { return plan_; }
    int64_t DurationSec() const { return durationSec_; }
    int64_t PositionSec() const { return std::max<int64_t>(0, monitor_.ElapsedSec()); }
    uint64_t LinesRevision() const { return lines_.Revision(); }
    // From the position and the pace so far; -1 while either is unknown.
    // `paused` is the run's paused time, of which the part before the start
    // is not this file's.
    int64_t SecondsLeft(Clock::time_point at, Clock::duration paused) const {
        const double active =
            std::chrono::duration<double>(at - started_ - (paused - pausedAtStart_)).count();
        const int64_t position = PositionSec();
        if (active < 1.0 || position <= 0 || durationSec_ <= 0)
            return -1;
        const double rate = static_cast<double>(position) / active;
        return static_cast<int64_t>(std::max<double>(0, static_cast<double>(durationSec_ - position) / rate) +
                                    0.5);
    }
    ConsoleProcess& Process() { return *process_; }
    bool Finished() const { return process_->Finished(); }
    const OutputMonitor& Monitor() const { return monitor_; }
    const ScreenThrottle& Throttle() const { return throttle_; }
    bool ScreenDue(Clock::time_point now) const { return throttle_.Due(now, monitor_.EchoPending(lines_)); }

    // The progress window's single-file view: bar, status, and the echo now and then.
    void Show(ConversionView& view, Clock::time_point now, bool final) {
        view.SetProgress(throttle_.Shown().Percent);
        view.SetStatus(throttle_.Shown().Status);
        view.SetReadings({throttle_.Shown().Percent, monitor_.FrameCount(), setup_.ProbeFrameCount,
                          monitor_.SpeedText(), setup_.ShortStatus});
        const bool echo = throttle_.EchoDue(now, final) && monitor_.EchoPending(lines_);
        if (echo) {
            const EchoDelta delta = monitor_.TakeEchoDelta(lines_);
            view.UpdateEcho(delta.KeepLines, delta.Text);
        }
        throttle_.Shown(now, echo);
    }
    bool ShowPending() const { return throttle_.Pending() || monitor_.EchoPending(lines_); }
    // Several at once the driver shows the run instead; the readings count as shown.
    void MarkShown(Clock::time_point now) { throttle_.Shown(now, true); }

    // Called while the run is being aborted: SIGTERM, then SIGKILL after the grace.
    void Escalate(Clock::time_point now) { process_->Apply(abort_.Next(now)); }

    // The finished file replaces the output; an empty one is dropped, and
    // after a failure or an abort whatever was at the output stays.
    // False when the finished file could not be renamed: the directory
    // changed during the encode (it was checked before).
    bool Commit(bool aborted) {
        if (process_->ExitCode() != 0 || aborted || FileSizeByName(temp_.Path()) <= 0)
            return true;
        limitReached_ =
            limit_.VideoKbps > 0 ||
            (limit_.StopBytes > 0 && static_cast<int64_t>(FileSizeByName(temp_.Path())) >= limit_.StopBytes);
        std::error_code ec;
        std::filesystem::rename(FsPath(temp_.Path()), FsPath(plan_.Path), ec);
        if (ec)
            return false;
        temp_.Release();
        return true;
    }

    std::string Echo() const { return EchoText(lines_, setup_.Lang); }
    // After Commit: the size limit decided the output.
    bool LimitReached() const { return limitReached_; }

private:
    int row_;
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
    bool limitReached_ = false;
    int64_t durationSec_;
    Clock::time_point started_{};
    Clock::duration pausedAtStart_{};
    std::unique_ptr<ConsoleProcess> process_;
};

} // namespace

std::string FileStatusText(const FileResult& result, Language lang) {
    switch (result.Outcome) {
    case FileOutcome::Converted:
        return txt::Done(lang);
    case FileOutcome::Renamed:
        return txt::Renamed(lang);
    case FileOutcome::Overwritten:
        return txt::Overwritten(lang);
    case FileOutcome::SizeLimitReached:
        return txt::SizeLimitReached(lang);
    case FileOutcome::Skipped:
        return txt::Skipped(lang);
    case FileOutcome::Failed:
        switch (result.Problem) {
        case FileProblem::None:
            break;
        case FileProblem::NameTooLong:
            return txt::NameTooLong(lang);
        case FileProblem::DirectoryInTheWay:
            return txt::DirectoryInTheWay(lang);
        case FileProblem::CannotWrite:
            return txt::CannotWriteTo(lang) + result.Dir;
        case FileProblem::EncoderSilent:
            return txt::FailureWord(lang);
        }
        return std::string(txt::FailureWord(lang)) + " (" + std::to_string(result.ExitCode) + ")";
    case FileOutcome::Aborted:
        return txt::AbortWord(lang);
    }
    return {};
}

FileResult ProblemResult(FileProblem problem, const std::string& dir) {
    FileResult result{FileOutcome::Failed, 0};
    result.Problem = problem;
    result.Dir = dir;
    return result;
}

std::string ProblemLogText(const FileResult& result, const std::string& inputPath,
                           const std::string& outputPath, Language lang) {
    const std::string crlf = "\r\n";
    if (result.Problem == FileProblem::EncoderSilent)
        return std::string(txt::EncoderSilentLog(lang)) + crlf + txt::LogInputFile(lang) + inputPath;
    std::string text = FileStatusText(result, lang) + crlf + txt::LogInputFile(lang) + inputPath;
    // The directory the user can act on, not the hidden file the encoder would write.
    if (result.Problem == FileProblem::CannotWrite)
        return text + crlf + txt::LogOutputDir(lang) + result.Dir;
    return text + crlf + txt::LogOutputFile(lang) + outputPath;
}

FileResult Decide(uint32_t exitCode, bool aborted, FileOutcome planned) {
    FileResult result{planned, exitCode};
    if (exitCode != 0)
        result.Outcome = FileOutcome::Failed;
    if (aborted)
        result.Outcome = FileOutcome::Aborted;
    return result;
}

// Probes the rows of a run on threads of their own, in list order, while the
// run goes on: a row waits for its own probe only, and the run's total playing
// time is known soon after the start. One run of the encoder describes up to
// kMaxGroup rows, each row ready as soon as its description is in: the
// encoder's start-up costs as much as a short sound file's conversion, and
// starting one per row kept the first encodes of a large run waiting. Runs of
// several groups go side by side, one per processor at most.
class Prober {
public:
    // The most rows one run of the encoder is asked about.
    static constexpr size_t kMaxGroup = 16;

    // `inputs`: one path per row, "" for a row that needs no probe.
    Prober(Encoder& encoder, std::vector<std::string> inputs)
        : encoder_(encoder), inputs_(std::move(inputs)), infos_(inputs_.size()),
          ends_(inputs_.size(), ProbeEnd::Answered), ready_(new std::atomic<bool>[inputs_.size()]) {
        for (size_t i = 0; i < inputs_.size(); ++i) {
            ready_[i] = inputs_[i].empty();
            if (!inputs_[i].empty())
                order_.push_back(i);
        }
        const size_t groups = (order_.size() + kMaxGroup - 1) / kMaxGroup;
        group_ = groups == 0 ? 1 : (order_.size() + groups - 1) / groups;
        const size_t workers = std::min(groups, static_cast<size_t>(std::clamp(ProcessorCount(), 2, 16)));
        for (size_t w = 0; w < workers; ++w)
            threads_.emplace_back([this] { Work(); });
    }
    ~Prober() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    Prober(const Prober&) = delete;
    Prober& operator=(const Prober&) = delete;

    bool Ready(size_t row) const { return ready_[row].load(std::memory_order_acquire); }
    bool AllReady() const { return done_.load(std::memory_order_acquire) == threads_.size(); }
    // Only once Ready(row).
    const TMediaInfo& Info(size_t row) const { return infos_[row]; }
    ProbeEnd End(size_t row) const { return ends_[row]; }
    // Raises on this thread what a probe raised on its own.
    void RethrowError() {
        std::lock_guard<std::mutex> lock(errorMutex_);
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }
    void Stop() { stop_ = true; }

private:
    void Work() {
        for (;;) {
            const size_t first = next_.fetch_add(group_);
            if (stop_ || first >= order_.size())
                break;
            const size_t last = std::min(first + group_, order_.size());
            std::vector<std::string> paths;
            for (size_t k = first; k < last; ++k)
                paths.push_back(inputs_[order_[k]]);
            try {
                // An abort ends a probe under way too; one that never answers
                // gives up after its time limit. A row is ready as soon as its
                // description is in, while the encoder describes the next.
                std::vector<TMediaInfo> infos;
                encoder_.ProbeMany(
                    paths, infos, [this] { return !stop_; },
                    [this, first](size_t k, const TMediaInfo& info, ProbeEnd end) {
                        const size_t row = order_[first + k];
                        infos_[row] = info;
                        ends_[row] = end;
                        ready_[row].store(true, std::memory_order_release);
                    });
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex_);
                if (!error_)
                    error_ = std::current_exception();
                stop_ = true;
            }
            for (size_t k = first; k < last; ++k)
                ready_[order_[k]].store(true, std::memory_order_release);
        }
        ++done_;
    }

    Encoder& encoder_;
    const std::vector<std::string> inputs_;
    std::vector<size_t> order_; // the rows to probe, in list order
    size_t group_ = 1;          // rows per run of the encoder
    std::vector<TMediaInfo> infos_;
    std::vector<ProbeEnd> ends_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> done_{0};
    std::atomic<bool> stop_{false};
    std::mutex errorMutex_;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

// The state of one run once its checks have passed: the plan, the probes,
// the encodes under way, and the rows finished.
class BatchConverter::Session {
public:
    Session(BatchConverter& owner, const RunRequest& rq, Encoder& encoder, const ParamGroups& groups,
            ScriptBuilder* script, RunResult& result)
        : o_(owner), rq_(rq), lang_(rq.Lang), encoder_(encoder), groups_(groups), script_(script),
          result_(result), atOnce_(script ? 1 : static_cast<size_t>(std::max(1, rq.FilesAtOnce))),
          finished_(rq.Rows.size(), false), logs_(rq.Rows.size()) {}

    ~Session() {
        // An error on the way out: the encoders go before their files, the
        // probes end with their current file.
        running_.clear();
        if (prober_)
            prober_->Stop();
    }

    // False when a refusal (a script that cannot hold a path) ended the run.
    bool ConvertAll(const std::vector<PlannedOutput>& plans) {
        plans_ = &plans;
        // A script needs the probes only for groups fitted to each file.
        if (script_ == nullptr || PerFile())
            ProbeAll();
        size_t next = 0;
        for (;;) {
            SyncPause();
            while (running_.size() < atOnce_ && !(Aborted() && abortStops_) && !paused_) {
                while (next < rq_.Rows.size() && !rq_.Rows[next].Checked)
                    ++next;
                if (next == rq_.Rows.size())
                    break;
                // A row whose probe is still under way waits with the running
                // encoders watched, not beside them.
                if (!running_.empty() && prober_ && !prober_->Ready(next))
                    break;
                if (!BeginRow(static_cast<int>(next++)))
                    return false;
                SyncPause();
            }
            if (running_.empty()) {
                const bool rowsLeft = std::any_of(rq_.Rows.begin() + static_cast<std::ptrdiff_t>(next),
                                                  rq_.Rows.end(), [](const FileRow& r) { return r.Checked; });
                if (paused_ && !Aborted() && rowsLeft) {
                    Pause(static_cast<int>(kPauseSlice.count()));
                    continue;
                }
                FlushLogs(true);
                PublishProgress(Clock::now(), true);
                return true;
            }
            Watch();
        }
    }

private:
    bool Single() const { return atOnce_ == 1; }
    bool PerFile() const { return rq_.Dialect == EncoderDialect::Modern; }
    bool Aborted() const { return o_.state_.AbortRequested; }

    // Waits with the window alive; a window going away counts as an abort.
    void Pump() {
        lastPump_ = Clock::now();
        if (!o_.view_.PumpMessages())
            o_.state_.AbortRequested = true;
    }
    void Pause(int ms) {
        const auto until = Clock::now() + milliseconds(ms);
        for (;;) {
            Pump();
            const auto now = Clock::now();
            if (now >= until)
                break;
            std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kPauseSlice));
        }
    }

    // Every ticked row's probe, several at a time on threads of their own,
    // beginning before the first encode.
    void ProbeAll() {
        std::vector<std::string> inputs(rq_.Rows.size());
        for (size_t i = 0; i < rq_.Rows.size(); ++i)
            if (rq_.Rows[i].Checked && !(*plans_)[i].Skip)
                inputs[i] = RunInputPath(rq_.Rows[i].Rec);
        prober_ = std::make_unique<Prober>(encoder_, std::move(inputs));
    }

    // The row's probe, waited for with the window alive (an empty one after
    // an abort).
    TMediaInfo ProbeOf(int row) {
        if (!prober_)
            return {};
        while (!prober_->Ready(static_cast<size_t>(row))) {
            prober_->RethrowError();
            if (Aborted()) {
                prober_->Stop();
                return {};
            }
            std::this_thread::sleep_for(milliseconds(2));
            if (Clock::now() - lastPump_ >= kPumpInterval)
                Pump();
        }
        prober_->RethrowError();
        return prober_->Info(static_cast<size_t>(row));
    }

    // Once every probe is in: the run's playing time.
    void SumDurations() {
        if (totalKnown_ || !prober_ || !prober_->AllReady())
            return;
        prober_->RethrowError();
        totalKnown_ = true;
        for (size_t i = 0; i < rq_.Rows.size(); ++i)
            if (rq_.Rows[i].Checked && !(*plans_)[i].Skip)
                totalMediaSec_ += DurationOf(static_cast<int>(i));
    }

    int64_t DurationOf(int row) const {
        const TConversionState& st = o_.state_;
        if (st.DurationLimitOn)
            return st.DurationLimit;
        return prober_ && prober_->Ready(static_cast<size_t>(row))
                   ? prober_->Info(static_cast<size_t>(row)).DurationSec
                   : 0;
    }

    // Shows the row, and then skips it, adds it to the script, or starts its
    // encoder.
    bool BeginRow(int row) {
        ConversionView& view = o_.view_;
        const bool scriptMode = script_ != nullptr;
        // The pauses give a one-at-a-time run's window time to settle; a
        // script runs nothing, and several at once need no settling.
        if (Single() && !scriptMode)
            Pause(o_.pauseMs_);
        ++o_.state_.FileNumber;
        const std::string in = RunInputPath(rq_.Rows[row].Rec);
        const PlannedOutput& plan = (*plans_)[row];
        if (Single()) {
            view.SetInputFile(in);
            view.ResetStatusColor();
        }
        if (!scriptMode)
            view.SetRowStatus(row, txt::Converting(lang_));
        RunResult::Row& record = result_.Rows[row];
        record.Touched = true;
        record.OutputPath = plan.Path;
        if (plan.Skip) {
            if (Single())
                view.SetOutputFile(plan.Path);
            EndRow(row, FileResult{FileOutcome::Skipped, 0}, 0, {});
            return true;
        }
        if (plan.Problem != FileProblem::None) {
            view.SetOutputFile(plan.Path);
            EndRow(row, ProblemResult(plan.Problem, plan.Dir), 0, {});
            return true;
        }

        if (Single()) {
            view.SetProgress(0);
            view.SetOutputFile(plan.Path);
            view.SetBarColor(rq_.ProgressColor);
        }
        if (scriptMode) {
            const ScriptKind kind = script_->Kind();
            if (!ScriptCanHoldPath(in, kind) || !ScriptCanHoldPath(plan.Path, kind)) {
                o_.sink_.ShowWarning(ScriptPathWarning(ScriptCanHoldPath(in, kind) ? plan.Path : in, lang_));
                return false;
            }
        }
        if (Single()) {
            view.SetEcho({});
            view.SetStatus(txt::PleaseWait(lang_));
            Pump();
        }
        // The probe was made at the start of the run.
        o_.state_.Probe = ProbeOf(row);
        // Today's encoders get the groups fitted to the file's streams and
        // playing time, in a script as in a run.
        // An encoder that never answered the probe fails the file.
        if (prober_ && prober_->Ready(static_cast<size_t>(row)) &&
            prober_->End(static_cast<size_t>(row)) == ProbeEnd::TimedOut) {
            EndRow(row, ProblemResult(FileProblem::EncoderSilent, {}), 0, {});
            return true;
        }
        BuilderInput fileInput{&rq_.Settings,  rq_.ResolutionItems, rq_.VolumeEnabled,
                               rq_.DecimalSep, rq_.Dialect,         lang_,
                               nullptr}; // every warning has been shown
        fileInput.Source = &o_.state_.Probe;
        const ParamGroups fileGroups = PerFile() ? Trimmed(BuildParamGroups(fileInput)) : groups_;
        const SizeLimitPlan limit = PerFile() ? PlanSizeLimit(fileInput) : SizeLimitPlan{};
        if (scriptMode) {
            script_->AddFile(in, plan.Path, fileGroups);
            EndRow(row, Decide(0, Aborted(), plan.Outcome), 0, {});
            return true;
        }
        // One at a time the pause after the probe stays.
        if (Single())
            Pause(o_.pauseMs_);

        const TConversionState& st = o_.state_;
        const TMediaInfo& probe = o_.state_.Probe;
        const MonitorSetup setup{probe.DurationSec, probe.FrameCount, st.DurationLimitOn,
                                 st.DurationLimit,  st.StartOffsetOn, st.ShortStatus,
                                 st.FileNumber,     st.FileCount,     lang_,
                                 rq_.DecimalSep};
        // One at a time the run's record holds the encoder's lines; several
        // at once each file keeps its own.
        LineList& lines = Single() ? o_.state_.Lines : ownLines_.emplace_back();
        auto encode = std::make_unique<FileEncode>(row, in, plan, lines, DurationOf(row));
        encode->Start(encoder_, fileGroups, setup, limit, pausedTotal_);
        if (firstStart_ == Clock::time_point{})
            firstStart_ = Clock::now();
        running_.push_back(std::move(encode));
        return true;
    }

    // Stops or continues every running encoder when the user's choice changed.
    void SyncPause() {
        const bool want = o_.state_.PauseRequested && !Aborted();
        if (want == paused_)
            return;
        paused_ = want;
        const auto now = Clock::now();
        for (const auto& e : running_)
            want ? e->Process().Pause() : e->Process().Resume();
        if (want) {
            pausedSince_ = now;
            o_.view_.SetStatus(txt::Paused(lang_));
        } else {
            pausedTotal_ += now - pausedSince_;
        }
        PublishProgress(now, true);
    }

    // One turn of the watch over the running encoders: their output, the
    // screen, the window's messages, a pause and an abort.
    void Watch() {
        std::vector<ConsoleProcess*> processes;
        for (const auto& e : running_)
            processes.push_back(&e->Process());
        PollOutputs(processes, static_cast<int>(kPumpInterval.count()));

        auto now = Clock::now();
        if (!paused_)
            ShowEncodes(now);
        if (now - lastPump_ >= kPumpInterval)
            Pump();
        SyncPause();
        if (Aborted())
            for (const auto& e : running_)
                if (!e->Finished())
                    e->Escalate(now);

        for (size_t i = 0; i < running_.size();) {
            if (!running_[i]->Finished()) {
                ++i;
                continue;
            }
            FinishEncode(*running_[i]);
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        PublishProgress(Clock::now(), false);
    }

    void ShowEncodes(Clock::time_point now) {
        for (const auto& e : running_) {
            if (!e->ScreenDue(now))
                continue;
            const int percent = e->Throttle().Shown().Percent;
            if (percent != e->RowPercent) {
                e->RowPercent = percent;
                o_.view_.SetRowStatus(e->Row(), std::string(txt::ConvertingPercent(lang_)) +
                                                    std::to_string(percent) + " %");
            }
            if (Single())
                e->Show(o_.view_, now, false);
            else
                e->MarkShown(now);
        }
        if (!Single())
            ShowEcho(now);
    }

    // Several at once: the echo and the file names of the chosen file.
    void ShowEcho(Clock::time_point now) {
        FileEncode* chosen = nullptr;
        const int wanted = o_.view_.EchoRow();
        for (const auto& e : running_)
            if (e->Row() == wanted)
                chosen = e.get();
        if (chosen == nullptr && !running_.empty())
            chosen = running_.back().get();
        if (chosen == nullptr)
            return;
        const bool switched = chosen->Row() != echoRow_;
        if (!switched && (now - lastEcho_ < kEchoInterval || chosen->LinesRevision() == echoRevision_))
            return;
        if (switched) {
            o_.view_.SetInputFile(chosen->Input());
            o_.view_.SetOutputFile(chosen->Plan().Path);
        }
        o_.view_.SetEcho(chosen->Echo());
        echoRow_ = chosen->Row();
        echoRevision_ = chosen->LinesRevision();
        lastEcho_ = now;
    }

    // The run's counts, bar, speed and time left, a few times a second.
    void PublishProgress(Clock::time_point now, bool force) {
        if (!force && now - lastProgress_ < kProgressInterval)
            return;
        lastProgress_ = now;
        SumDurations();
        RunProgress p;
        p.Paused = paused_;
        p.Running = static_cast<int>(running_.size());
        p.Done = doneRows_;
        p.Waiting = std::max(0, o_.state_.FileCount - p.Done - p.Running);

        // Time stands still while paused.
        const auto at = paused_ ? pausedSince_ : now;
        double encoded = finishedMediaSec_;
        double filesDone = doneRows_;
        for (const auto& e : running_) {
            encoded += static_cast<double>(std::min(e->PositionSec(), e->DurationSec()));
            filesDone += e->Throttle().Shown().Percent / 100.0;
        }
        const int files = std::max(1, o_.state_.FileCount);
        p.Percent = totalMediaSec_ > 0
                        ? static_cast<int>(100.0 * encoded / static_cast<double>(totalMediaSec_))
                        : static_cast<int>(100.0 * filesDone / files);
        p.Percent = std::clamp(p.Percent, 0, 100);
        const double active = firstStart_ == Clock::time_point{}
                                  ? 0
                                  : std::chrono::duration<double>(at - firstStart_ - pausedTotal_).count();
        if (active >= 1.0 && encoded > 0) {
            p.Speed = encoded / active;
            if (totalMediaSec_ > 0)
                p.RunLeftSec = static_cast<int64_t>(
                    std::max(0.0, (static_cast<double>(totalMediaSec_) - encoded) / p.Speed) + 0.5);
        }
        if (Single() && running_.size() == 1)
            p.FileLeftSec = running_.front()->SecondsLeft(at, pausedTotal_);
        if (p.RunLeftSec >= 0) {
            p.TimeLeft = std::string(txt::TimeLeft(lang_)) + DurationText(p.RunLeftSec, lang_);
            if (p.FileLeftSec >= 0)
                p.TimeLeft +=
                    " (" + std::string(txt::ThisFile(lang_)) + DurationText(p.FileLeftSec, lang_) + ")";
        }
        if (!Single()) {
            if (!paused_) {
                o_.view_.SetProgress(p.Percent);
                std::string status = FileCountsText(p.Done, p.Running, p.Waiting, lang_);
                if (p.Speed > 0) {
                    char speed[32];
                    std::snprintf(speed, sizeof speed, "%.1fx", p.Speed);
                    status += std::string(kStatusSeparator) + kStatusSpeed(lang_) + speed;
                }
                o_.view_.SetStatus(status);
            }
        }
        o_.view_.SetRunProgress(p);
    }

    void FinishEncode(FileEncode& e) {
        if (Single() && e.ShowPending())
            e.Show(o_.view_, Clock::now(), true);
        const bool aborted = Aborted();
        if (!e.Commit(aborted)) {
            EndRow(e.Row(), ProblemResult(FileProblem::CannotWrite, OutputDirOf(e.Plan().Path)), 0, {});
            return;
        }
        const uint32_t exitCode = e.Process().ExitCode();
        finishedMediaSec_ += static_cast<double>(e.DurationSec());
        FileResult file = Decide(exitCode, aborted, e.Plan().Outcome);
        if (e.LimitReached() && file.Outcome != FileOutcome::Failed && file.Outcome != FileOutcome::Aborted)
            file.Outcome = FileOutcome::SizeLimitReached;
        EndRow(e.Row(), file, exitCode, exitCode != 0 ? e.Echo() : "");
    }

    // The one place a row's outcome is recorded and shown.
    void EndRow(int row, const FileResult& file, uint32_t exitCode, const std::string& echo) {
        ConversionView& view = o_.view_;
        result_.Rows[row].Result = file;
        finished_[row] = true;
        ++doneRows_;
        // One at a time an abort is noticed once a row has been converted (or
        // written to the script): an abort during the first pause still
        // takes the first file, as it always has, and a skipped row does not
        // count.
        abortStops_ = !Single() || file.Outcome != FileOutcome::Skipped;
        if (file.Problem != FileProblem::None)
            logs_[row] =
                ProblemLogText(file, RunInputPath(rq_.Rows[row].Rec), result_.Rows[row].OutputPath, lang_);
        if (exitCode != 0) {
            logs_[row] = ErrorLogExitCodeText(exitCode, echo);
            if (rq_.Dialect == EncoderDialect::Modern && HasOwnFilterGraph(rq_.Settings))
                logs_[row] += std::string("\r\n") + txt::OwnFilterGraphNote(lang_);
        }
        FlushLogs();
        if (Single() && file.Outcome != FileOutcome::Skipped) {
            if (file.Outcome != FileOutcome::Aborted)
                view.SetProgress(100);
            const bool success =
                file.Outcome != FileOutcome::Aborted && exitCode == 0 && file.Problem == FileProblem::None;
            view.SetStatusColor(success ? rq_.SuccessColor : rq_.FailureColor);
        }
        const std::string status = FileStatusText(file, lang_);
        if (script_ == nullptr)
            view.SetRowStatus(row, status);
        if (Single())
            view.SetStatus(status);
        view.FileEnded(row, file, result_.Rows[row].OutputPath);
    }

    // Error log entries go in list order, whichever encoder ended first, so
    // that a run logs the same at any number of files at once. At the end the
    // rows an abort kept from finishing are passed over.
    void FlushLogs(bool final = false) {
        for (; nextLog_ < rq_.Rows.size(); ++nextLog_) {
            if (rq_.Rows[nextLog_].Checked && !finished_[nextLog_] && !final)
                return;
            if (!logs_[nextLog_].empty()) {
                ++o_.errorCount_;
                o_.view_.AddErrorLogEntry(logs_[nextLog_], o_.errorCount_);
            }
        }
    }

    BatchConverter& o_;
    const RunRequest& rq_;
    const Language lang_;
    Encoder& encoder_;
    const ParamGroups& groups_;
    ScriptBuilder* script_;
    RunResult& result_;
    const size_t atOnce_;
    const std::vector<PlannedOutput>* plans_ = nullptr;
    std::unique_ptr<Prober> prober_;
    bool totalKnown_ = false;
    std::vector<bool> finished_;
    std::vector<std::string> logs_;
    size_t nextLog_ = 0;
    int doneRows_ = 0;
    std::deque<LineList> ownLines_;
    std::vector<std::unique_ptr<FileEncode>> running_;
    Clock::time_point lastPump_ = Clock::now();
    Clock::time_point lastProgress_{};
    Clock::time_point firstStart_{};
    bool paused_ = false;
    bool abortStops_ = atOnce_ > 1;
    Clock::time_point pausedSince_{};
    Clock::duration pausedTotal_{};
    int64_t totalMediaSec_ = 0;
    double finishedMediaSec_ = 0;
    int echoRow_ = -1;
    uint64_t echoRevision_ = 0;
    Clock::time_point lastEcho_{};
};

BatchConverter::BatchConverter(TConversionState& state, int& errorCount, ConversionView& view,
                               MessageSink& sink)
    : state_(state), errorCount_(errorCount), view_(view), sink_(sink) {}

RunResult BatchConverter::Run(const RunRequest& rq) {
    ProgramEncoder encoder(rq.EncoderPath, rq.DecimalSep);
    return Run(rq, encoder);
}

RunResult BatchConverter::Run(const RunRequest& rq, Encoder& encoder) {
    RunResult result;
    result.Rows.resize(rq.Rows.size());
    const Language lang = rq.Lang;
    const EncoderSettings& set = rq.Settings;

    // The size limit must be a number before anything changes.
    if (set.SizeLimit) {
        const std::string limit =
            ReplaceDecimalSeparators(RemoveChar(Trim(set.SizeLimitValue), ' '), rq.DecimalSep);
        if (limit.empty() || !IsFloat(limit, rq.DecimalSep)) {
            sink_.ShowWarning(txt::SizeLimitNotNumber(lang));
            return result;
        }
    }

    state_.DurationLimitOn = set.TimeLimitDuration;
    state_.StartOffsetOn = set.TimeLimitStart;
    state_.DurationLimit = GetTimeLimitD(set);
    state_.AbortRequested = false;
    state_.PauseRequested = false;
    state_.ShortStatus = false;
    state_.Converting = true;
    errorCount_ = 0;
    view_.ClearErrorLog();
    view_.SetErrorsCaption(txt::ErrorsCaption(lang));

    // From here every way out unlocks the main window.
    view_.DisableAll();
    CleanUp cleanUp(state_, view_);
    const bool scriptMode = state_.ScriptMode;
    std::optional<ScriptBuilder> script;
    if (scriptMode)
        script.emplace(ScriptKindFor(state_.ScriptFileName));

    const std::string& encoderPath = rq.EncoderPath;
    if (!FileExists(encoderPath)) {
        sink_.ShowWarning(EncoderMissingText(lang));
        return result;
    }
    if (scriptMode && !ScriptCanHoldPath(encoderPath, script->Kind())) {
        sink_.ShowWarning(ScriptPathWarning(encoderPath, lang));
        return result;
    }

    // The groups, once; a refused setting has shown its warning already.
    const BuilderInput input{&set,  rq.ResolutionItems, rq.VolumeEnabled, rq.DecimalSep, rq.Dialect, lang,
                             &sink_};
    const ParamGroups groups = Trimmed(BuildParamGroups(input));
    if (groups.HasError())
        return result;
    if (script)
        script->SetHeader(encoderPath, groups);

    view_.SetProgress(0);
    view_.SetAbortCaption(txt::Abort(lang));
    state_.FileCount = 0;
    for (const FileRow& row : rq.Rows)
        state_.FileCount += row.Checked ? 1 : 0;
    state_.FileNumber = 0;
    if (state_.FileCount == 0)
        return result;
    if (!scriptMode)
        view_.ShowProgressWindow();
    state_.ShortStatus = HasShortStatus(set.OutputFormat);

    if (!rq.OutDirIsInDir && !DirExists(rq.OutDir)) {
        std::error_code ec;
        std::filesystem::create_directories(FsPath(rq.OutDir), ec);
        if (!DirExists(rq.OutDir)) {
            sink_.ShowWarning(std::string(txt::CannotCreateDir(lang)) + "\"" + rq.OutDir + "\" !");
            return result;
        }
    }
    const OutputPolicy policy{rq.OutDirIsInDir, rq.OutDir, GetExt(set.OutputFormat, true),
                              rq.OutputExistsIndex, !scriptMode};
    // Every name is fixed before the first encode.
    const std::vector<PlannedOutput> plans = PlanRun(rq.Rows, policy);
    if (!scriptMode) {
        // Files a killed run of this program left beside the outputs.
        std::vector<std::string> dirs;
        for (const PlannedOutput& plan : plans)
            if (!plan.Skip && plan.Problem == FileProblem::None)
                dirs.push_back(OutputDirOf(plan.Temp));
        std::vector<std::string> exts;
        for (int format = kFormatMp4H264; format <= kFormatAiff; ++format)
            exts.push_back(LowerCase(GetExt(format, true)));
        RemoveStaleTemporaries(dirs, exts);
    }

    Session session(*this, rq, encoder, groups, script ? &*script : nullptr, result);
    // RunEnded follows RunStarted on every way out.
    struct RunHooks {
        // A constructor of its own: clang 14 (the fuzz build) has no
        // parenthesised aggregate initialisation for emplace.
        RunHooks(ConversionView& v, const RunRequest& r, const RunResult& res, const bool& a)
            : view(v), rq(r), result(res), aborted(a) {}
        ConversionView& view;
        const RunRequest& rq;
        const RunResult& result;
        const bool& aborted;
        Clock::time_point start = Clock::now();
        ~RunHooks() {
            const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
            RunSummary summary = SummarizeRun(rq, result, ms, rq.Lang);
            summary.AbortedRun = aborted;
            view.RunEnded(summary);
        }
    };
    std::optional<RunHooks> hooks;
    if (!scriptMode) {
        view_.RunStarted(state_.FileCount);
        hooks.emplace(view_, rq, result, state_.AbortRequested); // in place: a copy would end the run early
    }
    if (!session.ConvertAll(plans))
        return result;

    if (script)
        SaveScript(state_.ScriptFileName, *script);
    view_.SetAbortCaption(txt::Close(lang));
    cleanUp.Now();
    result.Completed = true;
    result.Aborted = state_.AbortRequested;
    if (errorCount_ > 0) {
        if (!result.Aborted)
            view_.ShowErrorsWindow();
        view_.SetErrorsCaption(std::string(txt::ErrorsCaption(lang)) + " (" + std::to_string(errorCount_) +
                               ")");
    }
    if (!result.Aborted && errorCount_ == 0) {
        if (rq.AfterConversionIndex == kAfterCloseApp)
            result.After = AfterConversionAction::CloseApplication;
        else if (rq.AfterConversionIndex == kAfterPowerOff)
            result.After = AfterConversionAction::PowerOffAndClose;
    }
    return result;
}

} // namespace cw
