#include "conversion/RunSession.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "conversion/FormatSupport.h"
#include "conversion/RunSummaryText.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/ErrorLog.h"
#include "text/LangChecks.h"
#include "text/LangConversion.h"
#include "text/LangMonitor.h"

namespace cw {

namespace {

using std::chrono::milliseconds;

// The echo of the file shown, several at once, changes this often at most.
constexpr milliseconds kEchoInterval{200};
// The front end's messages are handled at least this often while encoders
// run, and during the pauses; either keeps an Abort click well under 0.1 s.
constexpr milliseconds kPumpInterval{20};
constexpr milliseconds kPauseSlice{50};
// The run's counts, bar and time left change this often at most.
constexpr milliseconds kProgressInterval{250};

int TickedRows(const std::vector<FileRow>& rows) {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const FileRow& r) { return r.Checked; }));
}

// Why a script cannot hold the path, with the path in quotes.
std::string ScriptPathWarning(const std::string& path, Language lang) {
    const LangText& why = ScriptCanHoldPath(path) ? txt::ScriptPathQuote : txt::ScriptPathLineBreak;
    return std::string(why(lang)) + "\"" + path + "\"";
}

// The frame rate of the output's picture: the one asked for, else the
// input's; 0 for a sound file or an input without a picture.
double OutputFpsOf(const TMediaInfo& probe, const EncoderSettings& settings) {
    if (!IsVideoFormat(settings.OutputFormat) || probe.FPS <= 0)
        return 0;
    double asked = 0;
    if (TryStrToFloat(ReplaceAll(Trim(settings.VideoFPS), ",", "."), '.', asked) && asked > 0)
        return asked;
    return probe.FPS;
}

} // namespace

RunSession::RunSession(const SessionParts& parts, RunResult& result)
    : p_(parts), rq_(parts.Request), lang_(parts.Request.Lang), result_(result),
      atOnce_(parts.Script ? 1 : static_cast<size_t>(std::max(1, parts.Request.FilesAtOnce))),
      files_(TickedRows(parts.Request.Rows)), finished_(rq_.Rows.size(), false), logs_(rq_.Rows.size()),
      numbers_(rq_.Rows.size(), 0), abortStops_(atOnce_ > 1), readBacks_(parts.Program, parts.Control) {}

RunSession::~RunSession() {
    for (size_t row = 0; row < result_.Rows.size(); ++row)
        result_.Rows[row].CutShort = result_.Rows[row].Touched && !finished_[row];
    readBacks_.StopAndWait(); // its thread may hold encodes about to go
    running_.clear();
    if (probes_)
        probes_->Stop();
}

bool RunSession::ConvertAll() {
    // A script needs the probes only for groups fitted to each file.
    if (p_.Script == nullptr || PerFile())
        ProbeAll();
    if (p_.Script == nullptr)
        PublishProgress(RunClock::now(), true); // the run's first report: it begins
    size_t next = 0;
    for (;;) {
        SyncPause();
        if (!StartRowsDue(next))
            return false;
        if (running_.empty()) {
            const bool rowsLeft = std::any_of(rq_.Rows.begin() + static_cast<std::ptrdiff_t>(next),
                                              rq_.Rows.end(), [](const FileRow& r) { return r.Checked; });
            if (paused_ && !Aborted() && rowsLeft) {
                Pause(static_cast<int>(kPauseSlice.count()));
                continue;
            }
            FlushLogs(true);
            PublishProgress(RunClock::now(), true);
            return true;
        }
        Watch();
    }
}

// Starts rows while there is room, no abort or pause stops them, and the
// next row's probe is in (a row still waiting for it waits with the running
// encoders watched, not beside them).
bool RunSession::StartRowsDue(size_t& next) {
    while (EncodesHoldingASlot() < atOnce_ && !(Aborted() && abortStops_) && !paused_) {
        while (next < rq_.Rows.size() && !rq_.Rows[next].Checked)
            ++next;
        if (next == rq_.Rows.size())
            break;
        if (!running_.empty() && probes_ && (!probes_->Ready(next) || !MemoryHolds(next)))
            break;
        if (!BeginRow(static_cast<int>(next++)))
            return false;
        SyncPause();
    }
    return true;
}

// Announces the row, and then ends it (skipped, refused by its plan), or
// goes on to convert it. False when the script cannot hold its paths.
bool RunSession::BeginRow(int row) {
    const bool scriptMode = p_.Script != nullptr;
    // The pauses give a one-at-a-time run's window time to settle; a script
    // runs nothing, several at once need no settling, and an output already
    // up to date starts nothing.
    if (Single() && !scriptMode && !p_.Plans[row].UpToDate) {
        Pause(PauseBeforeFile());
        lastEncoderEnd_ = {};
    }
    const int number = ++fileNumber_;
    p_.State.FileNumber = number;
    numbers_[row] = number;
    const PlannedOutput& plan = p_.Plans[row];
    RunResult::Row& record = result_.Rows[row];
    record.Touched = true;
    record.OutputPath = plan.Path;
    RowEnd end;
    end.Plan = &plan;
    // After a full disk no further file of the run is started into its directory.
    end.DiskFull = std::find(fullDirs_.begin(), fullDirs_.end(), OutputDirOf(plan.Path)) != fullDirs_.end();
    if (plan.Skip || plan.Problem != FileProblem::None || end.DiskFull) {
        AnnounceFile(row, number, false);
        EndRow(row, end);
        return true;
    }
    if (scriptMode && !ScriptCanHold(row))
        return false;
    AnnounceFile(row, number, true);
    if (Single())
        Pump();
    ConvertRow(row, number, end);
    return true;
}

// A row that will be encoded: its probe, the checks it makes possible, its
// groups, then its script line or its encoder.
void RunSession::ConvertRow(int row, int number, RowEnd& end) {
    const bool scriptMode = p_.Script != nullptr;
    const PlannedOutput& plan = *end.Plan;
    // The probe was made at the start of the run; an encoder that never
    // answered it fails the file.
    p_.State.Probe = ProbeOf(row);
    end.ProbeTimedOut = ProbeTimedOut(row);
    // What the probe shows cannot be converted is refused before the
    // encoder starts (a script holds what the user asked for).
    if (!scriptMode)
        end.Refusal =
            CheckSource(p_.State.Probe, RunInputPath(rq_.Rows[row].Rec), rq_.Settings.OutputFormat, rq_.Caps);
    if (end.ProbeTimedOut || end.Refusal.Problem != FileProblem::None) {
        EndRow(row, end);
        return;
    }
    // Today's encoders get the groups fitted to the file's streams and
    // playing time, in a script as in a run.
    BuilderInput fileInput{&rq_.Settings,  rq_.ResolutionItems, rq_.VolumeEnabled,
                           rq_.DecimalSep, rq_.Dialect,         lang_,
                           nullptr}; // every warning has been shown
    fileInput.Source = &p_.State.Probe;
    fileInput.Caps = &rq_.Caps;
    if (!scriptMode && PerFile() && !FileCanBeMade(row, fileInput, end)) {
        EndRow(row, end);
        return;
    }
    const ParamGroups groups = PerFile() ? TrimmedGroups(BuildParamGroups(fileInput)) : p_.Groups;
    const CopiedStreams copied = PerFile() ? StreamsCopied(fileInput) : CopiedStreams{};
    SizeLimitPlan limit = PerFile() ? PlanSizeLimit(fileInput) : SizeLimitPlan{};
    // A copied picture fits the limit as it is: no lowered rate decides it.
    if (copied.Video)
        limit.VideoKbps = -1;
    if (scriptMode) {
        p_.Script->AddFile(RunInputPath(rq_.Rows[row].Rec), plan.Path, groups);
        end.Scripted = true;
    }
    // One at a time the pause after the probe stays.
    if (!scriptMode && Single())
        Pause(p_.PauseMs);
    end.Aborted = Aborted();
    // No encoder starts once the run is aborted, also for a row that was
    // waiting for its probe.
    if (scriptMode || end.Aborted) {
        EndRow(row, end);
        return;
    }
    OutputExpectation expected = ExpectedOutput(p_.State.Probe, rq_.Settings);
    expected.Limits = OutputLimitsFor(fileInput);
    StartEncode(row, number, groups, limit, expected);
    running_.back()->SetCopied(copied);
}

// Whether the encoder has the parts this file needs beyond the run's (for
// its subtitles, an HDR picture): false with the refusal in `end` when one
// is missing; the stand-ins only this file takes are noted.
bool RunSession::FileCanBeMade(int row, const BuilderInput& fileInput, RowEnd& end) {
    const FormatDecision file = FormatDecisionFor(fileInput);
    if (!file.Possible) {
        end.Refusal = {FileProblem::FormatRefused, FormatRefusalText(file, lang_)};
        return false;
    }
    BuilderInput runInput = fileInput;
    runInput.Source = nullptr;
    const FormatDecision run = FormatDecisionFor(runInput);
    for (FormatFallback fallback : file.Fallbacks)
        if (!run.Uses(fallback))
            p_.Listener.NoteAdded(ExtractFileName(RunInputPath(rq_.Rows[row].Rec)) + ": " +
                                  FallbackNote(fallback, lang_));
    return true;
}

bool RunSession::ScriptCanHold(int row) {
    const std::string in = RunInputPath(rq_.Rows[row].Rec);
    const std::string& out = p_.Plans[row].Path;
    const ScriptKind kind = p_.Script->Kind();
    if (ScriptCanHoldPath(in, kind) && ScriptCanHoldPath(out, kind))
        return true;
    p_.Sink.ShowWarning(ScriptPathWarning(ScriptCanHoldPath(in, kind) ? out : in, lang_));
    return false;
}

// A script run names no file as it goes.
void RunSession::AnnounceFile(int row, int number, bool encodes) {
    if (p_.Script != nullptr)
        return;
    FileStart f;
    f.Row = row;
    f.Number = number;
    f.Files = files_;
    f.Input = RunInputPath(rq_.Rows[row].Rec);
    f.Output = p_.Plans[row].Path;
    f.Encodes = encodes;
    f.RowStatus = txt::Converting(lang_);
    f.Status = txt::PleaseWait(lang_);
    p_.Listener.FileStarted(f);
}

void RunSession::StartEncode(int row, int number, const ParamGroups& groups, const SizeLimitPlan& limit,
                             const OutputExpectation& expected) {
    const TConversionState& st = p_.State;
    const TMediaInfo& probe = st.Probe;
    const MonitorSetup setup{probe.DurationSec,
                             probe.FrameCount,
                             st.DurationLimitOn,
                             st.DurationLimit,
                             st.StartOffsetOn,
                             st.ShortStatus,
                             number,
                             files_,
                             lang_,
                             rq_.DecimalSep,
                             OutputFpsOf(probe, rq_.Settings)};
    // One at a time the run's record holds the encoder's lines; several at
    // once each file keeps its own.
    LineList& lines = Single() ? p_.State.Lines : ownLines_.emplace_back();
    auto encode = std::make_unique<FileEncode>(row, number, files_, RunInputPath(rq_.Rows[row].Rec),
                                               p_.Plans[row], lines, DurationOf(row));
    encode->Start(p_.Program, groups, setup, limit, expected, pausedTotal_);
    if (firstStart_ == RunClock::time_point{})
        firstStart_ = RunClock::now();
    running_.push_back(std::move(encode));
}

// Whether the encode's output is still being read back; the first look
// after its encoder ended queues it (after an abort nothing is read back).
bool RunSession::ReadingBack(FileEncode& e) {
    if (!e.ReadBackDecided()) {
        if (Aborted() || !e.WantsReadBack())
            return false;
        readBacks_.Add(e);
        readBacks_.Turn();
    }
    return e.ReadBackPending();
}

// Several at once, an encode whose encoder has ended leaves its place to the
// next file while its output is read back; one at a time the file is
// shown to its end first.
size_t RunSession::EncodesHoldingASlot() const {
    if (Single())
        return running_.size();
    return static_cast<size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& e) { return !e->Finished(); }));
}

// At Auto, whether the row's encode fits in memory beside those running.
bool RunSession::MemoryHolds(size_t row) const {
    const PlannedOutput& plan = p_.Plans[row];
    if (rq_.EncodeMemoryBudgetMB < 0 || plan.Skip || plan.Problem != FileProblem::None)
        return true;
    int64_t runningMB = 0;
    for (const auto& e : running_)
        if (!e->Finished())
            runningMB += EncodeMemoryOf(rq_, probes_->Info(static_cast<size_t>(e->Row())));
    return MemoryHoldsAnother(rq_.EncodeMemoryBudgetMB, runningMB, EncodeMemoryOf(rq_, probes_->Info(row)));
}

// The pause between two files, one at a time: the time since the previous
// encoder ended (its output being read back) counts towards it.
int RunSession::PauseBeforeFile() const {
    if (lastEncoderEnd_ == RunClock::time_point{})
        return p_.PauseMs;
    const auto since = std::chrono::duration_cast<milliseconds>(RunClock::now() - lastEncoderEnd_).count();
    return static_cast<int>(std::max<int64_t>(0, p_.PauseMs - since));
}

// A front end going away counts as an abort.
void RunSession::Pump() {
    lastPump_ = RunClock::now();
    if (!p_.Listener.PumpMessages())
        frontEndGone_ = true;
}

void RunSession::Pause(int ms) {
    const auto until = RunClock::now() + milliseconds(ms);
    for (;;) {
        Pump();
        const auto now = RunClock::now();
        if (now >= until)
            break;
        std::this_thread::sleep_for(std::min<RunClock::duration>(until - now, kPauseSlice));
    }
}

// Stops or continues every running encoder when the user's choice changed.
void RunSession::SyncPause() {
    const bool want = p_.Control.PauseRequested() && !Aborted();
    if (want == paused_)
        return;
    paused_ = want;
    const auto now = RunClock::now();
    for (const auto& e : running_)
        want ? e->Process().Pause() : e->Process().Resume();
    if (want)
        pausedSince_ = now;
    else
        pausedTotal_ += now - pausedSince_;
    PublishProgress(now, true);
}

// Every ticked row's probe, several at a time on threads of their own,
// beginning before the first encode.
void RunSession::ProbeAll() {
    std::vector<std::string> inputs(rq_.Rows.size());
    for (size_t i = 0; i < rq_.Rows.size(); ++i)
        if (rq_.Rows[i].Checked && !p_.Plans[i].Skip)
            inputs[i] = RunInputPath(rq_.Rows[i].Rec);
    // A copy is decided by the picture's level, which only its first header holds.
    const bool levels = rq_.Settings.CopyStreams && PerFile();
    probes_ = std::make_unique<ProbeQueue>(p_.Program, std::move(inputs), atOnce_, levels);
}

// The row's probe, waited for with the front end alive (an empty one after
// an abort).
TMediaInfo RunSession::ProbeOf(int row) {
    if (!probes_)
        return {};
    while (!probes_->Ready(static_cast<size_t>(row))) {
        probes_->RethrowError();
        if (Aborted()) {
            probes_->Stop();
            return {};
        }
        std::this_thread::sleep_for(milliseconds(2));
        if (RunClock::now() - lastPump_ >= kPumpInterval)
            Pump();
    }
    probes_->RethrowError();
    return probes_->Info(static_cast<size_t>(row));
}

bool RunSession::ProbeTimedOut(int row) const {
    return probes_ && probes_->Ready(static_cast<size_t>(row)) &&
           probes_->End(static_cast<size_t>(row)) == ProbeEnd::TimedOut;
}

// Once every probe is in: the run's playing time.
void RunSession::SumDurations() {
    if (totalKnown_ || !probes_ || !probes_->AllReady())
        return;
    probes_->RethrowError();
    totalKnown_ = true;
    for (size_t i = 0; i < rq_.Rows.size(); ++i)
        if (rq_.Rows[i].Checked && !p_.Plans[i].Skip)
            totalMediaSec_ += DurationOf(static_cast<int>(i));
}

int64_t RunSession::DurationOf(int row) const {
    const TConversionState& st = p_.State;
    if (st.DurationLimitOn)
        return st.DurationLimit;
    return probes_ && probes_->Ready(static_cast<size_t>(row))
               ? probes_->Info(static_cast<size_t>(row)).DurationSec
               : 0;
}

// One turn of the watch over the running encoders: their output, the screen,
// the front end's messages, a pause and an abort.
void RunSession::Watch() {
    std::vector<ConsoleProcess*> processes;
    for (const auto& e : running_)
        if (!e->Finished())
            processes.push_back(&e->Process());
    if (processes.empty())
        std::this_thread::sleep_for(milliseconds(2)); // every output being read back
    else
        PollOutputs(processes, static_cast<int>(kPumpInterval.count()));

    auto now = RunClock::now();
    if (!paused_)
        ShowEncodes(now);
    if (now - lastPump_ >= kPumpInterval)
        Pump();
    SyncPause();
    if (Aborted())
        for (const auto& e : running_)
            if (!e->Finished())
                e->Escalate(now);

    readBacks_.Turn();
    for (size_t i = 0; i < running_.size();) {
        FileEncode& e = *running_[i];
        if (!e.Finished() || ReadingBack(e)) {
            ++i;
            continue;
        }
        FinishEncode(*running_[i]);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    PublishProgress(RunClock::now(), false);
}

void RunSession::ShowEncodes(RunClock::time_point now) {
    for (const auto& e : running_) {
        if (!e->ScreenDue(now, Single()))
            continue;
        FileProgress p = e->TakeProgress(now, Single(), false);
        p.LeftSec = e->SecondsLeft(now, pausedTotal_);
        if (p.LeftSec >= 0)
            p.LeftText = DurationText(p.LeftSec, lang_);
        p_.Listener.FileProgressed(p);
    }
    if (!Single())
        ShowEcho(now);
}

// Several at once: the echo of the file the front end follows.
void RunSession::ShowEcho(RunClock::time_point now) {
    FileEncode* chosen = nullptr;
    const int wanted = p_.Listener.EchoRow();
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
    FileProgress p;
    p.Row = chosen->Row();
    p.HasReadings = false;
    p.Echo = {EchoUpdate::Kind::Whole, 0, chosen->Echo()};
    p.EchoSwitched = switched;
    p.Input = chosen->Input();
    p.Output = chosen->Plan().Path;
    p_.Listener.FileProgressed(p);
    echoRow_ = chosen->Row();
    echoRevision_ = chosen->LinesRevision();
    lastEcho_ = now;
}

void RunSession::FinishEncode(FileEncode& e) {
    // One at a time the last readings reach the screen first.
    if (Single() && e.ShowPending()) {
        const auto now = RunClock::now();
        FileProgress p = e.TakeProgress(now, true, true);
        p.LeftSec = e.SecondsLeft(now, pausedTotal_);
        p_.Listener.FileProgressed(p);
    }
    RowEnd end;
    end.Plan = &e.Plan();
    end.Aborted = Aborted();
    end.Encoded = true;
    lastEncoderEnd_ = e.EncoderEnded();
    const EncodeFinish finish = e.Commit(end.Aborted);
    end.ExitCode = finish.ExitCode;
    end.RenameFailed = finish.RenameFailed;
    end.LimitReached = finish.LimitReached;
    end.Shortfall = finish.Shortfall;
    end.DiskFull =
        !end.Aborted && (finish.ExitCode != 0 || !finish.Shortfall.empty()) && SaysDiskFull(e.Echo());
    if (end.DiskFull)
        fullDirs_.push_back(OutputDirOf(e.Plan().Path));
    end.Copied = e.Copied();
    if (!finish.RenameFailed)
        finishedMediaSec_ += static_cast<double>(e.DurationSec());
    const bool echoHelps = (finish.ExitCode != 0 || !finish.Shortfall.empty()) && !finish.RenameFailed;
    EndRow(e.Row(), end, echoHelps ? e.Echo() : std::string());
}

// The one place a row's end is decided, recorded and announced.
void RunSession::EndRow(int row, const RowEnd& end, const std::string& echo) {
    const FileResult file = Decide(end);
    RunResult::Row& record = result_.Rows[row];
    record.Result = file;
    finished_[row] = true;
    ++doneRows_;
    // One at a time an abort during the first pause still takes the first
    // file, as it always has; a skipped row does not count.
    abortStops_ = !Single() || file.Outcome != FileOutcome::Skipped;
    if (file.Problem != FileProblem::None)
        logs_[row] = ProblemLogText(file, RunInputPath(rq_.Rows[row].Rec), record.OutputPath, lang_);
    // What the encoder said about an output that came out short.
    if ((file.Problem == FileProblem::OutputIncomplete || file.Problem == FileProblem::DiskFull) &&
        !echo.empty())
        logs_[row] += std::string("\r\n") + txt::LogEncoderOutput(lang_) + "\r\n" + echo;
    if (file.ExitCode != 0) {
        logs_[row] = ErrorLogExitCodeText(file.ExitCode, echo);
        if (rq_.Dialect == EncoderDialect::Modern && HasOwnFilterGraph(rq_.Settings))
            logs_[row] += std::string("\r\n") + txt::OwnFilterGraphNote(lang_);
    }
    // Where the probe found an interlaced picture, its entry says so.
    if (!logs_[row].empty() && probes_ && probes_->Ready(static_cast<size_t>(row))) {
        const TMediaInfo& probe = probes_->Info(static_cast<size_t>(row));
        if (std::any_of(probe.Layout.begin(), probe.Layout.end(),
                        [](const SourceStream& st) { return IsInterlaced(st.Fields); }))
            logs_[row] += std::string("\r\n") + txt::LogInterlaced(lang_);
    }
    FlushLogs();
    if (p_.Script != nullptr)
        return;
    FileEnd f;
    f.Row = row;
    f.Number = numbers_[row];
    f.Files = files_;
    f.Input = RunInputPath(rq_.Rows[row].Rec);
    f.Output = record.OutputPath;
    f.Result = file;
    f.Status = FileStatusText(file, lang_);
    const bool shown = Single() && file.Outcome != FileOutcome::Skipped;
    f.FillBar = shown && file.Outcome != FileOutcome::Aborted;
    f.ColourStatus = shown;
    f.Success =
        file.Outcome != FileOutcome::Aborted && file.ExitCode == 0 && file.Problem == FileProblem::None;
    p_.Listener.FileEnded(f);
}

// Error log entries go in list order, whichever encoder ended first, so that
// a run logs the same at any number of files at once. At the end the rows an
// abort kept from finishing are passed over.
void RunSession::FlushLogs(bool final) {
    for (; nextLog_ < rq_.Rows.size(); ++nextLog_) {
        if (rq_.Rows[nextLog_].Checked && !finished_[nextLog_] && !final)
            return;
        if (!logs_[nextLog_].empty())
            p_.Listener.LogEntryAdded({logs_[nextLog_], ++p_.ErrorCount,
                                       result_.Rows[nextLog_].Result.Outcome == FileOutcome::Aborted});
    }
}

// The run's counts, bar, speed and time left, a few times a second.
void RunSession::PublishProgress(RunClock::time_point now, bool force) {
    if (p_.Script != nullptr || (!force && now - lastProgress_ < kProgressInterval))
        return;
    lastProgress_ = now;
    SumDurations();
    RunProgress progress = MeasureProgress(now);
    // The first report names every row the run will convert: until its turn
    // each reads "Waiting", not what an earlier run left there.
    if (!queueAnnounced_) {
        queueAnnounced_ = true;
        for (size_t row = 0; row < rq_.Rows.size(); ++row)
            if (rq_.Rows[row].Checked && !result_.Rows[row].Touched)
                progress.QueuedRows.push_back(static_cast<int>(row));
        progress.QueuedStatus = txt::RowWaiting(lang_);
    }
    p_.Listener.RunProgressed(progress);
}

RunProgress RunSession::MeasureProgress(RunClock::time_point now) const {
    RunProgress p;
    p.Files = files_;
    p.Paused = paused_;
    p.Running = static_cast<int>(running_.size());
    p.Done = doneRows_;
    p.Waiting = std::max(0, files_ - p.Done - p.Running);

    // Time stands still while paused.
    const auto at = paused_ ? pausedSince_ : now;
    double encoded = finishedMediaSec_;
    double filesDone = doneRows_;
    for (const auto& e : running_) {
        encoded += static_cast<double>(std::min(e->PositionSec(), e->DurationSec()));
        filesDone += e->ShownPercent() / 100.0;
    }
    p.Percent = totalMediaSec_ > 0 ? static_cast<int>(100.0 * encoded / static_cast<double>(totalMediaSec_))
                                   : static_cast<int>(100.0 * filesDone / std::max(1, files_));
    p.Percent = std::clamp(p.Percent, 0, 100);
    const double active = firstStart_ == RunClock::time_point{}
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
            p.TimeLeft += " (" + std::string(txt::ThisFile(lang_)) + DurationText(p.FileLeftSec, lang_) + ")";
    }
    if (paused_) {
        p.Status = txt::Paused(lang_);
    } else if (!Single()) {
        p.BarPercent = p.Percent;
        p.Status = FileCountsText(p.Done, p.Running, p.Waiting, lang_);
        if (p.Speed > 0) {
            char speed[32];
            std::snprintf(speed, sizeof speed, "%.1fx", p.Speed);
            p.Status += std::string(kStatusSeparator) + kStatusSpeed(lang_) + speed;
        }
    }
    return p;
}

} // namespace cw
