// The batch driver's screen in a terminal: a live line per file on a
// terminal, plain start and end lines otherwise, or one JSON object per line;
// error-log entries and warnings on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "conversion/ConversionState.h"
#include "conversion/ConversionView.h"
#include "text/Lang.h"
#include "text/MessageSink.h"

namespace cw::cli {

enum class OutputMode { Live, Plain, Json, Quiet };

class TerminalView : public ConversionView, public MessageSink {
public:
    TerminalView(const TConversionState& state, OutputMode mode, Language lang);

    void DisableAll() override {}
    void EnableAll() override {}
    void SetRowStatus(int, const std::string&) override {}
    void ShowProgressWindow() override {}
    void SetAbortCaption(const std::string&) override {}
    void SetInputFile(const std::string& path) override;
    void SetOutputFile(const std::string& path) override { output_ = path; }
    void SetStatus(const std::string&) override {}
    void SetStatusColor(const Rgb&) override {}
    void ResetStatusColor() override {}
    void SetProgress(int percent) override;
    void SetBarColor(const Rgb&) override {}
    void SetEcho(const std::string&) override {}
    void UpdateEcho(size_t, const std::string&) override {}
    void ClearErrorLog() override {}
    void AddErrorLogEntry(const std::string& text, int number) override;
    void SetErrorsCaption(const std::string&) override {}
    void ShowErrorsWindow() override {}
    void SetReadings(const ProgressReadings& readings) override;
    void FileEnded(int row, const FileResult& result, const std::string& outputPath) override;
    bool PumpMessages() override;
    void RunEnded(const RunSummary& summary) override { summary_ = summary; }
    void SetRunProgress(const RunProgress& progress) override { runProgress_ = progress; }

    void ShowWarning(const std::string& text) override;

    // The driver's own summary of the run, when it gave one.
    const std::optional<RunSummary>& Summary() const { return summary_; }

    // A script run names no file as it goes: nothing is converted.
    void SetScriptMode(bool on) { scriptMode_ = on; }

    // A line of its own on standard output (nothing in quiet and JSON modes).
    void PrintLine(const std::string& text);

private:
    using Clock = std::chrono::steady_clock;
    double FileSeconds() const;
    void Update(bool force);
    void DrawLive();
    void ClearLive();
    void EmitProgress();

    const TConversionState& state_;
    OutputMode mode_;
    bool scriptMode_ = false;
    std::optional<RunSummary> summary_;
    RunProgress runProgress_; // the driver's time-left figures
    Language lang_;
    bool inFile_ = false;
    std::string input_;
    std::string output_;
    int percent_ = 0;
    ProgressReadings readings_;
    Clock::time_point fileStart_{};
    Clock::time_point lastDraw_{};
    int drawnPercent_ = -1;
    int64_t drawnSecond_ = -1;
    int32_t drawnFrame_ = -1;
    size_t liveWidth_ = 0; // characters of the live line now on the screen
};

} // namespace cw::cli
