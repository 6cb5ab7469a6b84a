#include "conversion/BatchConverter.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FormatSupport.h"
#include "conversion/RunRecord.h"
#include "conversion/RunSession.h"
#include "conversion/RunSummaryText.h"
#include "conversion/ScriptExport.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

using Clock = std::chrono::steady_clock;

// Why a script cannot hold the path, with the path in quotes.
std::string ScriptPathWarning(const std::string& path, Language lang) {
    const LangText& why = ScriptCanHoldPath(path) ? txt::ScriptPathQuote : txt::ScriptPathLineBreak;
    return std::string(why(lang)) + "\"" + path + "\"";
}

// "this FFmpeg has no MPEG-4 encoder" as a sentence of its own.
std::string Sentence(std::string clause) {
    if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z')
        clause[0] = static_cast<char>(clause[0] - 'a' + 'A');
    return clause + ".";
}

int TickedRows(const RunRequest& rq) {
    int n = 0;
    for (const FileRow& row : rq.Rows)
        n += row.Checked ? 1 : 0;
    return n;
}

// The output directory exists, or is made with its parents.
bool MakeOutputDir(const RunRequest& rq) {
    if (rq.OutDirIsInDir || DirExists(rq.OutDir))
        return true;
    std::error_code ec;
    std::filesystem::create_directories(FsPath(rq.OutDir), ec);
    return DirExists(rq.OutDir);
}

// The folders of a mirrored tree below the output directory; one that
// cannot be made fails its rows through their plans.
void MakeTreeDirs(const RunRequest& rq) {
    if (rq.OutDirIsInDir || !rq.KeepTree)
        return;
    const OutputPolicy policy = OutputPolicyOf(rq, false);
    std::set<std::string> made;
    for (const FileRow& row : rq.Rows) {
        if (!row.Checked || row.TreeDir.empty())
            continue;
        const std::string dir = OutputDirFor(row, policy);
        if (!made.insert(dir).second || DirExists(dir))
            continue;
        std::error_code ec;
        std::filesystem::create_directories(FsPath(dir), ec);
    }
}

// Files a killed run of this program left beside the outputs.
void RemoveTemporariesOfDeadRuns(const std::vector<PlannedOutput>& plans) {
    std::vector<std::string> dirs;
    for (const PlannedOutput& plan : plans)
        if (!plan.Skip && plan.Problem == FileProblem::None)
            dirs.push_back(OutputDirOf(plan.Temp));
    std::vector<std::string> exts;
    for (int format = kFormatMp4H264; format <= kFormatLast; ++format)
        exts.push_back(LowerCase(GetExt(format, true)));
    RemoveStaleTemporaries(dirs, exts);
}

} // namespace

// Ends the run for the front end on every way out, an error unwinding it
// included: the record's run flags are cleared and RunEnded is sent with
// whatever the run got to.
class BatchConverter::EndNotice {
public:
    EndNotice(RunListener& listener, TConversionState& state, const RunRequest& rq, const RunResult& result)
        : listener_(listener), state_(state), rq_(rq), result_(result) {}
    ~EndNotice() {
        state_.Converting = false;
        state_.ScriptMode = false;
        if (end_.Converted) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
            end_.Summary = SummarizeRun(rq_, result_, ms, rq_.Lang);
            end_.Summary.AbortedRun = end_.Aborted;
            for (size_t row = 0; row < rq_.Rows.size(); ++row)
                if (rq_.Rows[row].Checked && (row >= result_.Rows.size() || !result_.Rows[row].Touched))
                    end_.NotStartedRows.push_back(static_cast<int>(row));
            if (!end_.NotStartedRows.empty())
                end_.NotStartedStatus = txt::RowNotStarted(rq_.Lang);
        }
        listener_.RunEnded(end_);
    }
    EndNotice(const EndNotice&) = delete;
    EndNotice& operator=(const EndNotice&) = delete;

    // The conversion has come to its files; its summary counts from now.
    void Converting() {
        end_.Converted = true;
        start_ = Clock::now();
    }
    RunEnd& End() { return end_; }

private:
    RunListener& listener_;
    TConversionState& state_;
    const RunRequest& rq_;
    const RunResult& result_;
    RunEnd end_;
    Clock::time_point start_{};
};

BatchConverter::BatchConverter(TConversionState& state, int& errorCount, RunListener& listener,
                               MessageSink& sink, RunControl& control)
    : state_(state), errorCount_(errorCount), listener_(listener), sink_(sink), control_(control) {}

RunResult BatchConverter::Run(const RunRequest& rq) {
    ProgramEncoder encoder(rq.EncoderPath, rq.DecimalSep);
    return Run(rq, encoder);
}

RunResult BatchConverter::Run(const RunRequest& rq, Encoder& encoder) {
    RunResult result;
    result.Rows.resize(rq.Rows.size());
    if (!SizeLimitIsANumber(rq))
        return result;
    StartRecord(rq);
    // From here every way out ends the run for the front end.
    EndNotice notice(listener_, state_, rq, result);
    const int atOnce = rq.ScriptMode() ? 1 : std::max(1, rq.FilesAtOnce);
    listener_.RunStarted({rq.ScriptMode(), atOnce, txt::ErrorsCaption(rq.Lang)});

    // The groups, once; a refused setting shows its warning.
    BuilderInput input{&rq.Settings, rq.ResolutionItems, rq.VolumeEnabled, rq.DecimalSep, rq.Dialect, rq.Lang,
                       &sink_};
    input.Caps = &rq.Caps;
    if (Refused(rq))
        return result;
    // A format the encoder cannot make is refused before any file is touched.
    const FormatDecision format = FormatDecisionFor(input);
    if (!format.Possible) {
        sink_.ShowWarning(Sentence(FormatRefusalText(format, rq.Lang)));
        return result;
    }
    const ParamGroups groups = TrimmedGroups(BuildParamGroups(input));
    if (groups.HasError() || TickedRows(rq) == 0)
        return result;
    if (!MakeOutputDir(rq)) {
        sink_.ShowWarning(std::string(txt::CannotCreateDir(rq.Lang)) + "\"" + rq.OutDir + "\" !");
        return result;
    }
    MakeTreeDirs(rq);
    // Every name is fixed before the first encode.
    std::vector<PlannedOutput> plans = PlanRequest(rq, !rq.ScriptMode());
    // The record skips what is up to date and keeps the run's list from here.
    RunRecorder recorder(rq, listener_);
    recorder.Begin(plans, groups);
    std::optional<ScriptBuilder> script;
    if (rq.ScriptMode()) {
        script.emplace(ScriptKindFor(rq.ScriptFile));
        script->SetHeader(rq.EncoderPath, groups);
    } else {
        RemoveTemporariesOfDeadRuns(plans);
        notice.Converting();
    }
    for (const std::string& note : FallbackNotes(format, rq.Lang))
        listener_.NoteAdded(note);

    RunSession session({rq, plans, encoder, groups, script ? &*script : nullptr, state_, errorCount_,
                        recorder, sink_, control_, pauseMs_},
                       result);
    const bool wentThrough = session.ConvertAll();
    const bool aborted = session.Aborted();
    // A run cut short by its front end going away (the window closed, a stop
    // signal) stays in the record to be resumed; one the user aborted does not.
    if (!aborted || control_.AbortRequested())
        recorder.EndRun();
    state_.AbortRequested = aborted;
    if (!wentThrough)
        return result;
    if (script)
        SaveScript(rq.ScriptFile, *script);
    Finish(rq, aborted, result, notice);
    return result;
}

// The size limit must be a number before anything changes.
bool BatchConverter::SizeLimitIsANumber(const RunRequest& rq) {
    if (!rq.Settings.SizeLimit)
        return true;
    const std::string limit =
        ReplaceDecimalSeparators(RemoveChar(Trim(rq.Settings.SizeLimitValue), ' '), rq.DecimalSep);
    double value = 0;
    if (limit.empty() || !TryStrToFloat(limit, rq.DecimalSep, value)) {
        sink_.ShowWarning(txt::SizeLimitNotNumber(rq.Lang));
        return false;
    }
    // No output fits in nothing, and a figure beyond any disk would wrap around.
    constexpr double kMaxLimitMB = 1e9;
    const double mb = rq.Settings.SizeLimitUnit == 0 ? value / 1024.0 : value;
    if (value > 0 && mb <= kMaxLimitMB)
        return true;
    sink_.ShowWarning(txt::SizeLimitOutOfRange(rq.Lang));
    return false;
}

// The run's record as it starts; the abort and the pause of the run before are forgotten.
void BatchConverter::StartRecord(const RunRequest& rq) {
    const EncoderSettings& set = rq.Settings;
    control_.Reset();
    state_.DurationLimitOn = set.TimeLimitDuration;
    state_.StartOffsetOn = set.TimeLimitStart;
    state_.DurationLimit = GetTimeLimitD(set);
    state_.AbortRequested = false;
    state_.ShortStatus = HasShortStatus(set.OutputFormat);
    state_.ScriptMode = rq.ScriptMode();
    state_.ScriptFileName = rq.ScriptFile;
    state_.FileCount = TickedRows(rq);
    state_.FileNumber = 0;
    state_.Converting = true;
    errorCount_ = 0;
}

// A missing encoder, or one whose path a script cannot hold: the warning is shown.
bool BatchConverter::Refused(const RunRequest& rq) {
    if (!FileExists(rq.EncoderPath)) {
        sink_.ShowWarning(EncoderMissingText(rq.Lang));
        return true;
    }
    if (rq.ScriptMode() && !ScriptCanHoldPath(rq.EncoderPath, ScriptKindFor(rq.ScriptFile))) {
        sink_.ShowWarning(ScriptPathWarning(rq.EncoderPath, rq.Lang));
        return true;
    }
    return false;
}

// The run's end once it went through: the error log's verdict and the
// after-conversion choice, which runs only without an abort or an error.
void BatchConverter::Finish(const RunRequest& rq, bool aborted, RunResult& result, EndNotice& notice) {
    result.Completed = true;
    result.Aborted = aborted;
    RunEnd& end = notice.End();
    end.Completed = true;
    end.Aborted = aborted;
    end.Errors = errorCount_;
    end.ShowErrorLog = errorCount_ > 0 && !aborted;
    if (errorCount_ > 0)
        end.ErrorsCaption =
            std::string(txt::ErrorsCaption(rq.Lang)) + " (" + std::to_string(errorCount_) + ")";
    if (!aborted && errorCount_ == 0)
        result.After = rq.After;
}

} // namespace cw
