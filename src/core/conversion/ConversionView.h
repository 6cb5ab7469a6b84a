// How the batch driver reaches the screen: the file list's row statuses, the
// progress window, the error log and the message pump. The GUI implements it;
// tests fake it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/AppParams.h"

namespace cw {

struct FileResult;

// The monitor's readings behind the status text, for a front end that lays
// them out its own way.
struct ProgressReadings {
    int Percent = 0;
    int32_t Frame = 0;
    int32_t FrameTotal = 0;   // the probe's estimate, 0 when unknown
    std::string Speed;        // frames per second as the encoder wrote it
    bool ShortStatus = false; // formats 2 to 7: no speed and frame counts
};

// How a conversion run ended, counted over its ticked rows.
struct RunSummary {
    int Files = 0;
    int Done = 0; // converted under their own name
    int Renamed = 0;
    int Overwritten = 0;
    int Skipped = 0;
    int Failed = 0;
    int Aborted = 0;
    int NotReached = 0; // rows an abort kept from starting
    bool AbortedRun = false;
    int64_t ElapsedMs = 0;
    // "20 files: 18 done, 1 renamed, 1 failed — 1 min 04 s"
    std::string Text;
};

// How far a conversion run is, for the progress window and the tray.
struct RunProgress {
    int Done = 0; // rows finished, skipped ones included
    int Running = 0;
    int Waiting = 0;
    bool Paused = false;
    // Of the run's playing time (of its files' count while durations are unknown).
    int Percent = 0;
    // Playing time converted per second, all encoders together; 0 while unknown.
    double Speed = 0;
    // Seconds; -1 while unknown. FileLeftSec: one at a time only.
    int64_t RunLeftSec = -1;
    int64_t FileLeftSec = -1;
    // "Time left: 3 min 12 s" (one at a time "... (this file: 12 s)"), "" while unknown.
    std::string TimeLeft;
};

class ConversionView {
public:
    virtual ~ConversionView() = default;

    // Lock and unlock the main window for the run (the enabling rules run again on unlock).
    virtual void DisableAll() = 0;
    virtual void EnableAll() = 0;

    virtual void SetRowStatus(int row, const std::string& status) = 0;

    // The progress window.
    virtual void ShowProgressWindow() = 0;
    virtual void SetAbortCaption(const std::string& caption) = 0;
    virtual void SetInputFile(const std::string& path) = 0;
    virtual void SetOutputFile(const std::string& path) = 0;
    virtual void SetStatus(const std::string& status) = 0;
    virtual void SetStatusColor(const Rgb& color) = 0;
    // Back to the window-text colour, as every row starts.
    virtual void ResetStatusColor() = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void SetBarColor(const Rgb& color) = 0;
    // The echo of the encoder's output: each line ended by CR LF.
    virtual void SetEcho(const std::string& text) = 0;
    // Keeps the first `keepLines` lines of the echo and replaces the rest by `text`.
    virtual void UpdateEcho(size_t keepLines, const std::string& text) = 0;

    // The error log.
    virtual void ClearErrorLog() = 0;
    virtual void AddErrorLogEntry(const std::string& text, int number) = 0;
    virtual void SetErrorsCaption(const std::string& caption) = 0;
    virtual void ShowErrorsWindow() = 0;

    // Optional: the readings with every status update, and the end state of
    // every ticked row reached (also one passed over by its policy).
    virtual void SetReadings(const ProgressReadings&) {}
    virtual void FileEnded(int /*row*/, const FileResult& /*result*/, const std::string& /*outputPath*/) {}

    // A conversion (not a script export) starts with `fileCount` ticked rows,
    // and ends; RunEnded follows every RunStarted, after an abort or an error
    // too. For whatever lasts exactly as long as the run.
    virtual void RunStarted(int fileCount) { (void)fileCount; }
    virtual void RunEnded(const RunSummary& summary) { (void)summary; }
    // Now and then during a conversion, and when a pause starts or ends.
    virtual void SetRunProgress(const RunProgress& progress) { (void)progress; }
    // Several files at once: the row whose echo and file names the progress
    // window shows, -1 for the newest file started.
    virtual int EchoRow() { return -1; }

    // Lets the application handle pending window messages. False when the run
    // may not go on (its window is going away): the driver then stops as on an abort.
    virtual bool PumpMessages() = 0;
};

} // namespace cw
