#include "conversion/BatchConverter.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

#include "conversion/ArgumentBuilder.h"
#include "conversion/OutputMonitor.h"
#include "conversion/ScriptExport.h"
#include "process/ConRun.h"
#include "process/Escalation.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/ErrorLog.h"
#include "text/LangConversion.h"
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
    bool EchoDue(Clock::time_point now, bool final) const { return final || now - lastEcho_ >= kEchoInterval; }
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
    FileEncode(int row, std::string in, PlannedOutput plan, LineList& lines)
        : row_(row), in_(std::move(in)), plan_(std::move(plan)), temp_(TemporaryOutputPath(plan_.Path)),
          lines_(lines) {}

    void Start(Encoder& encoder, const ParamGroups& groups, const MonitorSetup& setup,
               const SizeLimitPlan& limit) {
        setup_ = setup;
        limit_ = limit;
        monitor_.Setup(setup);
        lines_.Clear();
        throttle_.Start(Clock::now());
        process_ = encoder.Start(BuildConversionArgs(groups, in_, temp_.Path()), &lines_,
                                 [this](const std::string&) { throttle_.Take(monitor_.OnLine(lines_)); });
    }

    int Row() const { return row_; }
    const PlannedOutput& Plan() const { return plan_; }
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

    // Called while the run is being aborted: SIGTERM, then SIGKILL after the grace.
    void Escalate(Clock::time_point now) {
        if (const int sig = abort_.Next(now))
            process_->Signal(sig);
    }

    // The finished file replaces the output; an empty one is dropped, and
    // after a failure or an abort whatever was at the output stays.
    void Commit(bool aborted) {
        if (process_->ExitCode() != 0 || aborted || FileSizeByName(temp_.Path()) <= 0)
            return;
        limitReached_ = limit_.VideoKbps > 0 ||
                        (limit_.StopBytes > 0 && static_cast<int64_t>(FileSizeByName(temp_.Path())) >= limit_.StopBytes);
        std::error_code ec;
        std::filesystem::rename(temp_.Path(), plan_.Path, ec);
        if (ec)
            throw std::system_error(ec, plan_.Path);
        temp_.Release();
    }

    std::string Echo() const { return EchoText(lines_); }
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
        return std::string(txt::FailureWord(lang)) + " (" + std::to_string(result.ExitCode) + ")";
    case FileOutcome::Aborted:
        return txt::AbortWord(lang);
    }
    return {};
}

FileResult Decide(uint32_t exitCode, bool aborted, FileOutcome planned) {
    FileResult result{planned, exitCode};
    if (exitCode != 0)
        result.Outcome = FileOutcome::Failed;
    if (aborted)
        result.Outcome = FileOutcome::Aborted;
    return result;
}

std::string TemporaryOutputPath(const std::string& outputPath) {
    const std::string dir = ExtractFileDir(outputPath);
    const std::string tail = ".part-" + std::to_string(::getpid()) + ExtractFileExt(outputPath);
    // A directory entry holds at most 255 bytes: a long output name gives up
    // the end of its copy here, never the temporary file.
    constexpr size_t kMaxName = 255;
    const size_t room = kMaxName - std::min(kMaxName, tail.size() + 1);
    const std::string name = "." + CutUtf8(ExtractFileName(outputPath), room) + tail;
    if (outputPath.find('/') == std::string::npos)
        return name;
    return (dir.empty() ? std::string("/") : dir + "/") + name;
}

// The state of one run once its checks have passed: the plan, the encodes
// under way, and the rows finished.
class BatchConverter::Session {
public:
    Session(BatchConverter& owner, const RunRequest& rq, Encoder& encoder, const ParamGroups& groups,
            ScriptBuilder* script, RunResult& result)
        : o_(owner), rq_(rq), lang_(rq.Lang), encoder_(encoder), groups_(groups), script_(script),
          result_(result), atOnce_(script ? 1 : std::max(1, rq.FilesAtOnce)) {}

    // False when a refusal (a script that cannot hold a path) ended the run.
    bool ConvertAll(const std::vector<PlannedOutput>& plans) {
        plans_ = &plans;
        size_t next = 0;
        for (;;) {
            while (running_.size() < atOnce_ && !o_.state_.AbortRequested) {
                while (next < rq_.Rows.size() && !rq_.Rows[next].Checked)
                    ++next;
                if (next == rq_.Rows.size())
                    break;
                if (!BeginRow(static_cast<int>(next++)))
                    return false;
            }
            if (running_.empty())
                return true;
            Watch();
        }
    }

private:
    bool Single() const { return atOnce_ == 1; }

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

    // Shows the row, and then skips it, adds it to the script, or starts its
    // encoder.
    bool BeginRow(int row) {
        ConversionView& view = o_.view_;
        const bool scriptMode = script_ != nullptr;
        if (Single())
            Pause(o_.pauseMs_);
        ++o_.state_.FileNumber;
        const std::string in = RunInputPath(rq_.Rows[row].Rec);
        const PlannedOutput& plan = (*plans_)[row];
        view.SetInputFile(in);
        view.ResetStatusColor();
        if (!scriptMode)
            view.SetRowStatus(row, txt::Converting(lang_));
        RunResult::Row& record = result_.Rows[row];
        record.Touched = true;
        record.OutputPath = plan.Path;
        if (plan.Skip) {
            view.SetOutputFile(plan.Path);
            EndRow(row, FileResult{FileOutcome::Skipped, 0}, 0, {});
            return true;
        }

        view.SetProgress(0);
        view.SetOutputFile(plan.Path);
        view.SetBarColor(rq_.ProgressColor);
        if (scriptMode) {
            const ScriptKind kind = script_->Kind();
            if (!ScriptCanHoldPath(in, kind) || !ScriptCanHoldPath(plan.Path, kind)) {
                o_.sink_.ShowWarning(ScriptPathWarning(ScriptCanHoldPath(in, kind) ? plan.Path : in, lang_));
                return false;
            }
        }
        view.SetEcho({});
        view.SetStatus(txt::PleaseWait(lang_));
        Pump();

        o_.state_.Probe = TMediaInfo{};
        // Today's encoders get the groups fitted to the file's streams and
        // playing time, in a script as in a run.
        const bool perFile = rq_.Dialect == EncoderDialect::Modern;
        if (perFile || !scriptMode)
            encoder_.Probe(in, o_.state_.Probe);
        BuilderInput fileInput{&rq_.Settings,  rq_.ResolutionItems, rq_.VolumeEnabled, rq_.DecimalSep,
                               rq_.Dialect,    lang_,               nullptr}; // every warning has been shown
        fileInput.Source = &o_.state_.Probe;
        const ParamGroups fileGroups = perFile ? Trimmed(BuildParamGroups(fileInput)) : groups_;
        const SizeLimitPlan limit = perFile ? PlanSizeLimit(fileInput) : SizeLimitPlan{};
        if (scriptMode) {
            script_->AddFile(in, plan.Path, fileGroups);
            EndRow(row, Decide(0, o_.state_.AbortRequested, plan.Outcome), 0, {});
            return true;
        }
        if (Single())
            Pause(o_.pauseMs_);

        const TConversionState& st = o_.state_;
        const MonitorSetup setup{st.Probe.DurationSec, st.Probe.FrameCount, st.DurationLimitOn,
                                 st.DurationLimit,     st.StartOffsetOn,    st.ShortStatus,
                                 st.FileNumber,        st.FileCount,        lang_,
                                 rq_.DecimalSep};
        // One at a time the run's record holds the encoder's lines; several
        // at once each file keeps its own.
        LineList& lines = Single() ? o_.state_.Lines : ownLines_.emplace_back();
        auto encode = std::make_unique<FileEncode>(row, in, plan, lines);
        encode->Start(encoder_, fileGroups, setup, limit);
        running_.push_back(std::move(encode));
        return true;
    }

    // One turn of the watch over the running encoders: their output, the
    // screen, the window's messages and an abort.
    void Watch() {
        std::vector<ConsoleProcess*> processes;
        for (const auto& e : running_)
            processes.push_back(&e->Process());
        PollOutputs(processes, static_cast<int>(kPumpInterval.count()));

        auto now = Clock::now();
        for (const auto& e : running_)
            if (Single() && e->ScreenDue(now))
                e->Show(o_.view_, now, false);
        if (now - lastPump_ >= kPumpInterval)
            Pump();
        if (o_.state_.AbortRequested)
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
    }

    void FinishEncode(FileEncode& e) {
        if (Single() && e.ShowPending())
            e.Show(o_.view_, Clock::now(), true);
        const bool aborted = o_.state_.AbortRequested;
        e.Commit(aborted);
        const uint32_t exitCode = e.Process().ExitCode();
        FileResult file = Decide(exitCode, aborted, e.Plan().Outcome);
        if (e.LimitReached() && file.Outcome != FileOutcome::Failed && file.Outcome != FileOutcome::Aborted)
            file.Outcome = FileOutcome::SizeLimitReached;
        EndRow(e.Row(), file, exitCode, exitCode != 0 ? e.Echo() : "");
    }

    // The one place a row's outcome is recorded and shown.
    void EndRow(int row, const FileResult& file, uint32_t exitCode, const std::string& echo) {
        ConversionView& view = o_.view_;
        result_.Rows[row].Result = file;
        if (file.Outcome != FileOutcome::Skipped) {
            if (exitCode != 0) {
                ++o_.errorCount_;
                std::string entry = ErrorLogExitCodeText(exitCode, echo);
                if (rq_.Dialect == EncoderDialect::Modern && HasOwnFilterGraph(rq_.Settings))
                    entry += std::string("\r\n") + txt::OwnFilterGraphNote(lang_);
                view.AddErrorLogEntry(entry, o_.errorCount_);
            }
            if (file.Outcome != FileOutcome::Aborted)
                view.SetProgress(100);
            const bool success = file.Outcome != FileOutcome::Aborted && exitCode == 0;
            view.SetStatusColor(success ? rq_.SuccessColor : rq_.FailureColor);
        }
        const std::string status = FileStatusText(file, lang_);
        if (script_ == nullptr)
            view.SetRowStatus(row, status);
        view.SetStatus(status);
        view.FileEnded(row, file, result_.Rows[row].OutputPath);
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
    std::deque<LineList> ownLines_;
    std::vector<std::unique_ptr<FileEncode>> running_;
    Clock::time_point lastPump_ = Clock::now();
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
        std::filesystem::create_directories(rq.OutDir, ec);
        if (!DirExists(rq.OutDir)) {
            sink_.ShowWarning(std::string(txt::CannotCreateDir(lang)) + "\"" + rq.OutDir + "\" !");
            return result;
        }
    }
    const OutputPolicy policy{rq.OutDirIsInDir, rq.OutDir, GetExt(set.OutputFormat, true),
                              rq.OutputExistsIndex, !scriptMode && rq.FilesAtOnce > 1};
    // Every name is fixed before the first encode.
    const std::vector<PlannedOutput> plans = PlanRun(rq.Rows, policy);

    Session session(*this, rq, encoder, groups, script ? &*script : nullptr, result);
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
