// A run's events in a terminal: a live line of the running files on a
// terminal, plain start and end lines otherwise, or one JSON object per line;
// error-log entries and warnings on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "conversion/RunEvents.h"
#include "text/Lang.h"
#include "text/MessageSink.h"

namespace cw::cli {

enum class OutputMode { Live, Plain, Json, Quiet };

class TerminalListener : public RunListener, public MessageSink {
public:
    TerminalListener(OutputMode mode, Language lang);

    void RunStarted(const RunStart&) override {}
    void RunProgressed(const RunProgress& progress) override { runLeftSec_ = progress.RunLeftSec; }
    void FileStarted(const FileStart& file) override;
    void FileProgressed(const FileProgress& file) override;
    void FileEnded(const FileEnd& file) override;
    void LogEntryAdded(const LogEntry& entry) override;
    void NoteAdded(const std::string& note) override;
    void RunEnded(const RunEnd& end) override;
    bool PumpMessages() override;

    void ShowWarning(const std::string& text) override;

    // The driver's own summary of the run, when it converted.
    const std::optional<RunSummary>& Summary() const { return summary_; }

    // A line of its own on standard output (nothing in quiet and JSON modes).
    void PrintLine(const std::string& text);

private:
    using Clock = std::chrono::steady_clock;
    // A running file as the terminal shows it.
    struct Running {
        int Number = 0;
        int Files = 0;
        std::string Input;
        int Percent = 0;
        ProgressReadings Readings;
        int64_t LeftSec = -1;
        Clock::time_point Start{};
        // What was last drawn or written, so that nothing is repeated.
        Clock::time_point LastShown{};
        int ShownPercent = -1;
        int32_t ShownFrame = -1;
    };
    static double Seconds(const Running& file);
    bool Due(Running& file, bool force);
    void EmitProgress(int row, const Running& file);
    void DrawLive(bool force);
    std::string LiveText() const;
    void ClearLive();

    OutputMode mode_;
    Language lang_;
    std::optional<RunSummary> summary_;
    int64_t runLeftSec_ = -1;
    std::map<int, Running> running_; // by row, so in list order
    Clock::time_point lastDraw_{};
    std::string drawn_;    // the live line now on the screen
    size_t liveWidth_ = 0; // its characters
};

} // namespace cw::cli
