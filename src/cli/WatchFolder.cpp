#include "WatchFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Console.h"
#include "Json.h"
#include "RunEnd.h"
#include "conversion/BatchConverter.h"
#include "conversion/RunSummaryText.h"
#include "media/FileList.h"
#include "media/FolderScan.h"
#include "media/SettleTracker.h"
#include "platform/DirEvents.h"
#include "support/TL_FileSystem.h"
#include "text/LangCli.h"
#include "text/LangWatch.h"

namespace cw::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal's listener with the files numbered across the whole watch, so
// that every file's row and number stay its own in the lines and JSON events.
class WatchListener final : public RunListener, public MessageSink {
public:
    WatchListener(TerminalListener& terminal, int before, Language lang)
        : terminal_(terminal), before_(before), lang_(lang) {}

    void RunStarted(const RunStart& start) override { terminal_.RunStarted(start); }
    void RunProgressed(const RunProgress& progress) override { terminal_.RunProgressed(progress); }
    void FileStarted(const FileStart& file) override { terminal_.FileStarted(Shifted(file)); }
    void FileProgressed(const FileProgress& file) override { terminal_.FileProgressed(Shifted(file)); }
    void FileEnded(const FileEnd& file) override { terminal_.FileEnded(Shifted(file)); }
    void LogEntryAdded(const LogEntry& entry) override { terminal_.LogEntryAdded(entry); }
    void NoteAdded(const std::string& note) override { terminal_.NoteAdded(note); }
    void RunEnded(const RunEnd& end) override { terminal_.RunEnded(end); }
    void ShowWarning(const std::string& text) override { terminal_.ShowWarning(text); }
    // The first stop signal ends the watch, not the files under way.
    bool PumpMessages() override {
        terminal_.PumpMessages();
        if (StopSignalCount() == 1 && !told_) {
            told_ = true;
            terminal_.ShowWarning(txt::WatchFinishing(lang_));
        }
        return StopSignalCount() < 2;
    }

private:
    template <class Event> Event Shifted(Event e) const {
        e.Row += before_;
        e.Number += before_;
        e.Files += before_;
        return e;
    }
    TerminalListener& terminal_;
    int before_;
    Language lang_;
    bool told_ = false;
};

bool Hidden(const std::string& path) {
    // Our own unfinished outputs, and the partial files of most copying tools.
    const std::string name = ExtractFileName(path);
    return name.empty() || name[0] == '.';
}

void Warn(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, text.c_str());
    std::fflush(stderr);
}

class Watch {
public:
    Watch(const RunRequest& base, const WatchOptions& options, OutputMode mode)
        : base_(base), options_(options), mode_(mode), terminal_(mode, base.Lang),
          tracker_(std::chrono::milliseconds(options.SettleMs)) {
        // The rows and outputs are absolute paths: so are the events'.
        options_.Dir = ExpandFileName(options_.Dir);
    }

    int Run();

private:
    bool AddTree(const std::string& dir, bool filesAreNew);
    void Take(const std::vector<DirEvent>& events);
    bool Convert(const std::vector<std::string>& ready);
    void Announce();

    const RunRequest& base_;
    WatchOptions options_;
    OutputMode mode_;
    TerminalListener terminal_;
    SettleTracker tracker_;
    std::unique_ptr<DirEvents> events_;
    // Every file converted so far, as one run for the summary.
    RunRequest all_;
    RunResult allResult_;
    bool aborted_ = false;
};

// Watches `dir` (and the folders below it, recursively) and takes its files:
// as new ones for a folder that appears, as old ones when the watch begins.
bool Watch::AddTree(const std::string& dir, bool filesAreNew) {
    const FolderScan tree = ScanFolder(dir, options_.Recursive);
    const bool root = dir == options_.Dir;
    std::string error;
    for (size_t i = 0; i < tree.Dirs.size(); ++i)
        if (!events_->Add(tree.Dirs[i], error)) {
            Warn(txt::WatchCannot(base_.Lang) + error);
            if (root && i == 0)
                return false;
        }
    for (const std::string& u : tree.Unreadable)
        Warn(txt::WatchCannot(base_.Lang) + u);
    if (root && tree.Dirs.empty())
        return false;
    const auto now = Clock::now();
    for (const FolderFile& f : tree.Files) {
        if (filesAreNew)
            tracker_.Seen(f.Path, now);
        else
            tracker_.Handled(f.Path);
    }
    return true;
}

void Watch::Take(const std::vector<DirEvent>& events) {
    const auto now = Clock::now();
    for (const DirEvent& e : events) {
        if (e.Overflow) {
            // Events were lost: every file is looked at again; the unchanged
            // ones are known to the tracker and stay as they are.
            AddTree(options_.Dir, true);
            continue;
        }
        if (Hidden(e.Path))
            continue;
        if (e.IsDir) {
            if (options_.Recursive)
                AddTree(e.Path, true);
            continue;
        }
        tracker_.Seen(e.Path, now);
    }
}

// Converts the files that are ready as one run; false when it was aborted.
bool Watch::Convert(const std::vector<std::string>& ready) {
    FileList files;
    for (const std::string& path : ready)
        if (IsSupportedFile(path))
            files.AddToList(path, base_.Lang);
    if (files.Count() == 0)
        return true;
    RunRequest rq = base_;
    rq.Rows = files.Rows();
    TConversionState state;
    RunControl control;
    int errorCount = 0;
    WatchListener listener(terminal_, static_cast<int>(all_.Rows.size()), base_.Lang);
    BatchConverter driver(state, errorCount, listener, listener, control);
    driver.SetPauseMs(0);
    RunResult result;
    try {
        result = driver.Run(rq);
    } catch (const std::system_error& e) {
        Warn(e.what());
        result.Rows.assign(rq.Rows.size(), RunResult::Row{});
    }
    result.Rows.resize(rq.Rows.size());
    for (size_t i = 0; i < rq.Rows.size(); ++i) {
        // Converted once: the input as it is now, and the output, are not new.
        tracker_.Handled(RowFullPath(rq.Rows[i].Rec));
        if (!result.Rows[i].OutputPath.empty())
            tracker_.Handled(RealPathOf(result.Rows[i].OutputPath));
        all_.Rows.push_back(rq.Rows[i]);
        allResult_.Rows.push_back(result.Rows[i]);
    }
    return !result.Aborted;
}

void Watch::Announce() {
    if (mode_ == OutputMode::Json) {
        std::printf("%s\n", JsonLine()
                                .Str("event", "watch")
                                .Str("dir", options_.Dir)
                                .Int("recursive", options_.Recursive ? 1 : 0)
                                .Num("settle", options_.SettleMs / 1000.0)
                                .Text()
                                .c_str());
        std::fflush(stdout);
    } else {
        terminal_.PrintLine(txt::WatchWatching(base_.Lang) + options_.Dir + txt::WatchStopsHow(base_.Lang));
    }
}

int Watch::Run() {
    InstallStopSignals();
    std::string error;
    events_ = OpenDirEvents(error);
    if (!events_) {
        Warn(error.empty() ? std::string(txt::WatchUnsupported(base_.Lang))
                           : txt::WatchCannot(base_.Lang) + error);
        return kExitUsage;
    }
    if (!AddTree(options_.Dir, false))
        return kExitUsage;
    all_ = base_;
    all_.Rows.clear();
    allResult_.Completed = true;
    const auto started = Clock::now();
    Announce();
    while (!StopRequested()) {
        Take(events_->Wait(tracker_.Waiting() ? 200 : 1000));
        const std::vector<std::string> ready = tracker_.Settled(Clock::now());
        if (ready.empty())
            continue;
        // As many as convert at once go together, so that a stop signal
        // finishes the files under way and starts no more.
        const size_t step = static_cast<size_t>(std::max(1, base_.FilesAtOnce));
        for (size_t at = 0; at < ready.size() && !StopRequested() && !aborted_; at += step) {
            const auto end = ready.begin() + static_cast<std::ptrdiff_t>(std::min(ready.size(), at + step));
            aborted_ =
                !Convert(std::vector<std::string>(ready.begin() + static_cast<std::ptrdiff_t>(at), end));
        }
        if (aborted_)
            break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const RunSummary counts = SummarizeRun(all_, allResult_, std::llround(seconds * 1000), base_.Lang);
    int exitCode = kExitOk;
    if (aborted_)
        exitCode = StopExitCode();
    else if (counts.Failed > 0)
        exitCode = kExitFailed;
    PrintEnd(all_, counts, seconds, exitCode, true, mode_, terminal_);
    return exitCode;
}

} // namespace

int RunWatch(const RunRequest& base, const WatchOptions& watch, OutputMode mode) {
    return Watch(base, watch, mode).Run();
}

} // namespace cw::cli
