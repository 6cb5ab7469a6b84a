#include "conversion/BatchConverter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "conversion/ArgumentBuilder.h"
#include "process/ConRun.h"
#include "conversion/OutputMonitor.h"
#include "conversion/ScriptExport.h"
#include "text/ErrorLog.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Processes.h"
#include "support/TL_Strings.h"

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
// Window messages are handled at least this often while the encoder runs, and
// during the pauses; either keeps an Abort click well under 0.1 s.
constexpr milliseconds kPumpInterval{20};
constexpr milliseconds kPauseSlice{50};
// An aborted encoder that has not ended this long after the request is killed:
// its output is thrown away, so its orderly end (which can take seconds while
// it drains its encoders) gains nothing.
constexpr milliseconds kAbortGrace{300};

bool SomethingAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The input files of a run, every row of the list: an output may replace none
// of them, not even under "Overwrite it" (a clip.avi beside a listed clip.mp4
// would otherwise destroy the original clip.mp4 before its own turn).
class ListedInputs {
public:
    explicit ListedInputs(const std::vector<FileRow>& rows) {
        for (const FileRow& row : rows) {
            const std::string path = RunInputPath(row.Rec);
            names_.insert(LowerCase(path));
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0)
                files_.insert({st.st_dev, st.st_ino});
        }
    }
    bool Holds(const std::string& path) const {
        if (names_.count(LowerCase(path)) != 0)
            return true;
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && files_.count({st.st_dev, st.st_ino}) != 0;
    }

private:
    std::set<std::string> names_;
    std::set<std::pair<dev_t, ino_t>> files_;
};

std::string InsertBeforeExt(const std::string& path, const std::string& part) {
    const std::string ext = ExtractFileExt(path);
    return path.substr(0, path.size() - ext.size()) + part + ext;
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

} // namespace

std::string FileStatusText(const FileResult& result, Language lang) {
    switch (result.Outcome) {
    case FileOutcome::Converted:
        return txt::Done(lang);
    case FileOutcome::Renamed:
        return txt::Renamed(lang);
    case FileOutcome::Overwritten:
        return txt::Overwritten(lang);
    case FileOutcome::Skipped:
        return txt::Skipped(lang);
    case FileOutcome::Failed:
        return std::string(txt::FailureWord(lang)) + " (" + std::to_string(result.ExitCode) + ")";
    case FileOutcome::Aborted:
        return txt::AbortWord(lang);
    }
    return {};
}

std::string RunInputPath(const TLiRec& rec) {
    std::string path = rec.Directory.empty() ? rec.VideoFile : RowFullPath(rec);
    while (path.find("//") != std::string::npos)
        path = ReplaceAll(path, "//", "/");
    return path;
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

BatchConverter::BatchConverter(TConversionState& state, int& errorCount, ConversionView& view,
                               MessageSink& sink)
    : state_(state), errorCount_(errorCount), view_(view), sink_(sink) {}

RunResult BatchConverter::Run(const RunRequest& rq) {
    RunResult result;
    result.Rows.resize(rq.Rows.size());
    const Language lang = rq.Lang;
    const EncoderSettings& set = rq.Settings;

    // 1. The size limit must be a number before anything changes.
    if (set.SizeLimit) {
        const std::string limit =
            ReplaceDecimalSeparators(RemoveChar(Trim(set.SizeLimitValue), ' '), rq.DecimalSep);
        if (limit.empty() || !IsFloat(limit, rq.DecimalSep)) {
            sink_.ShowWarning(txt::SizeLimitNotNumber(lang));
            return result;
        }
    }

    // 2.-4. The run's record and a fresh error log.
    state_.DurationLimitOn = set.TimeLimitDuration;
    state_.StartOffsetOn = set.TimeLimitStart;
    state_.DurationLimit = GetTimeLimitD(set);
    state_.AbortRequested = false;
    state_.ShortStatus = false;
    state_.Converting = true;
    errorCount_ = 0;
    view_.ClearErrorLog();
    view_.SetErrorsCaption(txt::ErrorsCaption(lang));

    // 5. From here every way out unlocks the main window.
    view_.DisableAll();
    CleanUp cleanUp(state_, view_);
    const bool scriptMode = state_.ScriptMode;
    std::optional<ScriptBuilder> script;
    if (scriptMode)
        script.emplace(ScriptKindFor(state_.ScriptFileName));

    // 6. The encoder must exist.
    const std::string& encoder = rq.EncoderPath;
    if (!FileExists(encoder)) {
        sink_.ShowWarning(EncoderMissingText(lang));
        return result;
    }
    if (scriptMode && !ScriptCanHoldPath(encoder, script->Kind())) {
        sink_.ShowWarning(ScriptPathWarning(encoder, lang));
        return result;
    }

    // 7. The groups, once; a refused setting has shown its warning already.
    const BuilderInput input{&set,  rq.ResolutionItems, rq.VolumeEnabled, rq.DecimalSep, rq.Dialect, lang,
                             &sink_};
    ParamGroups groups = BuildParamGroups(input);
    for (std::string* g : {&groups.InputParams, &groups.VCodec, &groups.VParams, &groups.ACodec,
                           &groups.AParams, &groups.AdvParams, &groups.AddParams})
        *g = Trim(*g);
    if (groups.VParams == "ERROR" || groups.AParams == "ERROR" || groups.AdvParams == "ERROR")
        return result;
    if (script)
        script->SetHeader(encoder, groups);

    // 8.-11.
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
    state_.ShortStatus = set.OutputFormat >= 2;
    const std::string ext = GetExt(set.OutputFormat, true);
    const ListedInputs inputs(rq.Rows);

    // Waits with the window alive; a window going away counts as an abort.
    const auto pump = [this] {
        if (!view_.PumpMessages())
            state_.AbortRequested = true;
    };
    const auto pause = [&](int ms) {
        const auto until = Clock::now() + milliseconds(ms);
        for (;;) {
            pump();
            const auto now = Clock::now();
            if (now >= until)
                break;
            std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kPauseSlice));
        }
    };

    for (size_t i = 0; i < rq.Rows.size(); ++i) {
        if (!rq.Rows[i].Checked)
            continue;
        const int rowIndex = static_cast<int>(i);
        pause(pauseMs_);
        ++state_.FileNumber;

        const std::string in = RunInputPath(rq.Rows[i].Rec);
        view_.SetInputFile(in);
        view_.ResetStatusColor();

        // Output path.
        std::string out;
        if (rq.OutDirIsInDir) {
            out = in;
        } else {
            if (!DirExists(rq.OutDir)) {
                std::error_code ec;
                std::filesystem::create_directories(rq.OutDir, ec);
            }
            if (!DirExists(rq.OutDir)) {
                sink_.ShowWarning(std::string(txt::CannotCreateDir(lang)) + "\"" + rq.OutDir + "\" !");
                return result;
            }
            out = NormalizeDir(rq.OutDir) + "/" + ExtractFileName(in);
        }
        out = ChangeFileExt(out, ext);
        // An output never replaces an input: neither by name nor through a link,
        // "./", ".." or a file system that ignores letter case.
        while (SameText(out, in) || IsSameFile(out, in) || inputs.Holds(out))
            out = InsertBeforeExt(out, "_NEW");

        if (!scriptMode)
            view_.SetRowStatus(rowIndex, txt::Converting(lang));
        FileResult file;
        result.Rows[i].Touched = true;

        if (SomethingAt(out)) {
            switch (rq.OutputExistsIndex) {
            case kExistsRename:
                out = GetUniqueFileName(out, "_", 3);
                file.Outcome = FileOutcome::Renamed;
                break;
            case kExistsOverwrite:
                file.Outcome = FileOutcome::Overwritten;
                break;
            case kExistsSkip:
                break;
            default: // nothing selected: no policy applies
                break;
            }
            // Every numbered name taken: nothing can be written, so the file is passed over.
            if (rq.OutputExistsIndex == kExistsSkip || out.empty()) {
                file.Outcome = FileOutcome::Skipped;
                result.Rows[i].Result = file;
                result.Rows[i].OutputPath = out;
                const std::string status = FileStatusText(file, lang);
                if (!scriptMode)
                    view_.SetRowStatus(rowIndex, status);
                view_.SetStatus(status);
                view_.SetOutputFile(out);
                continue;
            }
        }
        result.Rows[i].OutputPath = out;

        view_.SetProgress(0);
        view_.SetOutputFile(out);
        view_.SetBarColor(rq.ProgressColor);

        if (scriptMode &&
            (!ScriptCanHoldPath(in, script->Kind()) || !ScriptCanHoldPath(out, script->Kind()))) {
            sink_.ShowWarning(ScriptPathWarning(ScriptCanHoldPath(in, script->Kind()) ? out : in, lang));
            return result;
        }

        view_.SetEcho({});
        view_.SetStatus(txt::PleaseWait(lang));
        pump();

        state_.Probe = TMediaInfo{};
        uint32_t exitCode = 0;
        std::string echo;
        if (scriptMode) {
            script->AddFile(in, out);
        } else {
            GetMediaInfo(in, encoder, state_.Probe, rq.DecimalSep);
            pause(pauseMs_);

            TempFile temp(TemporaryOutputPath(out));
            OutputMonitor monitor(MonitorSetup{state_.Probe.DurationSec, state_.Probe.FrameCount,
                                                state_.DurationLimitOn, state_.DurationLimit,
                                                state_.StartOffsetOn, state_.ShortStatus, state_.FileNumber,
                                                state_.FileCount, lang, rq.DecimalSep});
            MonitorUpdate shown;
            bool pending = false;
            // The first screen update waits like the others, so that the
            // encoder's opening lines reach the screen together.
            Clock::time_point lastScreen = Clock::now();
            Clock::time_point lastPump = Clock::now();
            Clock::time_point abortSince{};
            int encoderPid = 0;
            Clock::time_point lastEcho = lastScreen;
            const auto push = [&](bool final) {
                const auto now = Clock::now();
                view_.SetProgress(shown.Percent);
                view_.SetStatus(shown.Status);
                if ((final || now - lastEcho >= kEchoInterval) && monitor.EchoPending(state_.Lines)) {
                    const EchoDelta delta = monitor.TakeEchoDelta(state_.Lines);
                    view_.UpdateEcho(delta.KeepLines, delta.Text);
                    lastEcho = now;
                }
                pending = false;
                lastScreen = now;
            };
            const auto keepAlive = [&](Clock::time_point now) {
                if (now - lastPump >= kPumpInterval) {
                    lastPump = now;
                    pump();
                }
                if (!state_.AbortRequested)
                    return;
                TerminateApp(encoder);
                if (abortSince == Clock::time_point{})
                    abortSince = now;
                else if (now - abortSince >= kAbortGrace)
                    KillProcessGroup(encoderPid);
            };
            // The monitor's line callback: keeps the window alive, carries out an
            // abort, reads the progress and updates the screen now and then.
            const TConsoleLineEvent conev = [&](int pid, const std::string&) {
                encoderPid = pid;
                const auto now = Clock::now();
                keepAlive(now);
                const MonitorUpdate update = monitor.OnLine(state_.Lines);
                if (!update.DisplayFrozen) {
                    shown = update;
                    pending = true;
                }
                if (pending && now - lastScreen >= kScreenInterval)
                    push(false);
            };
            const IdleEvent onIdle = [&] {
                const auto now = Clock::now();
                keepAlive(now);
                if ((pending && now - lastScreen >= kScreenInterval) ||
                    (now - lastEcho >= kEchoInterval && monitor.EchoPending(state_.Lines)))
                    push(false);
            };

            state_.Lines.Clear();
            exitCode = RunConsoleApp(encoder, BuildConversionArgs(groups, in, temp.Path()), &state_.Lines,
                                     conev, onIdle);
            if (pending || monitor.EchoPending(state_.Lines))
                push(true);
            echo = EchoText(state_.Lines, lang);

            // The finished file replaces the output; an empty one is dropped, and
            // after a failure or an abort whatever was at the output stays.
            if (exitCode == 0 && !state_.AbortRequested && FileSizeByName(temp.Path()) > 0) {
                std::error_code ec;
                std::filesystem::rename(temp.Path(), out, ec);
                if (!ec)
                    temp.Release();
                else
                    throw std::system_error(ec, out);
            }
        }

        if (exitCode != 0) {
            file.Outcome = FileOutcome::Failed;
            file.ExitCode = exitCode;
            ++errorCount_;
            view_.AddErrorLogEntry(ErrorLogExitCodeText(exitCode, echo), errorCount_);
        }
        if (!state_.AbortRequested)
            view_.SetProgress(100);
        else
            file.Outcome = FileOutcome::Aborted;
        result.Rows[i].Result = file;

        const std::string status = FileStatusText(file, lang);
        const bool success = !state_.AbortRequested && exitCode == 0;
        view_.SetStatusColor(success ? rq.SuccessColor : rq.FailureColor);
        view_.SetStatus(status);
        if (!scriptMode)
            view_.SetRowStatus(rowIndex, status);

        if (state_.AbortRequested)
            break;
    }

    // Run end.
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
