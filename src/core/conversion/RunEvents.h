// What a run tells its front end, as events in the order they happen, and the
// one interface a front end implements to hear them. The window maps them
// onto the progress window, the row statuses and the error log; the terminal
// onto its lines and JSON events; tests record them.
//
// Every run that passes its first check (the size limit) sends RunStarted and,
// on every way out (a refusal, an abort, an error), RunEnded. In between, once
// every check has passed and a conversion (not a script) has files to do, a
// first RunProgress; then per file FileStarted, any FileProgress and FileEnded
// (files overlap when several convert at once); LogEntry for each error-log
// entry, in list order; a note for each stand-in taken. A script run sends no
// file events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/RowOutcome.h"

namespace cw {

// The run holds the front end from now until RunEnded: its controls are
// locked but for the progress window's Abort (and Pause) button.
struct RunStart {
    bool Script = false;
    int AtOnce = 1;            // files converted at once; 1 shows one file at a time
    std::string ErrorsCaption; // "Errors": the error log starts empty
};

// How far a conversion run is, for the progress window and the tray.
struct RunProgress {
    int Files = 0; // the run's ticked rows
    int Done = 0;  // rows finished, skipped ones included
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
    // What the progress window's status and bar show for the run: "Paused";
    // several at once "Files: 7 done, 3 running, 10 waiting  ::::  Speed: 2.1x".
    // "" and -1 leave them to the file events.
    std::string Status;
    int BarPercent = -1;
    // The first report only: the rows the run will convert, each showing
    // QueuedStatus ("Waiting") until its FileStarted.
    std::vector<int> QueuedRows;
    std::string QueuedStatus;
};

// One file begins: the row's status is "Converting"; a file that will be
// encoded (not skipped, not refused by its plan) is being prepared.
struct FileStart {
    int Row = 0;    // in the list, from 0
    int Number = 0; // among the run's files, from 1
    int Files = 0;
    std::string Input;
    std::string Output; // the path planned
    bool Encodes = false;
    std::string RowStatus; // "Converting"
    std::string Status;    // "Please wait..." while the encoder is being started
};

// The monitor's readings behind the status text, for a front end that lays
// them out its own way.
struct ProgressReadings {
    int Percent = 0;
    int32_t Frame = 0;
    int32_t FrameTotal = 0;   // the probe's estimate, 0 when unknown
    std::string Speed;        // frames per second as the encoder wrote it
    bool ShortStatus = false; // formats 2 to 7: no speed and frame counts
};

// The encoder's output as the progress window echoes it.
struct EchoUpdate {
    enum class Kind {
        None,  // unchanged
        Delta, // keep the first KeepLines lines shown, replace the rest by Text
        Whole, // Text is the whole echo
    };
    Kind What = Kind::None;
    size_t KeepLines = 0;
    std::string Text; // each line ended by CR LF
};

// A running file's readings, at most a few dozen times a second per file.
struct FileProgress {
    int Row = 0;
    int Number = 0;
    int Files = 0;
    // False for an event that only carries the echo.
    bool HasReadings = true;
    ProgressReadings Readings;
    std::string Status;    // the monitor's status line
    std::string RowStatus; // "Converting... 45 %"; "" while the row's percentage is unchanged
    int64_t LeftSec = -1;  // this file's time left, -1 while unknown
    std::string LeftText;  // the same in words ("1 min 04 s"), "" while unknown
    EchoUpdate Echo;
    // Several at once: the echo now follows this file; its names go to the
    // progress window with it.
    bool EchoSwitched = false;
    std::string Input;
    std::string Output;
};

// A file's end state, decided once.
struct FileEnd {
    int Row = 0;
    int Number = 0;
    int Files = 0;
    std::string Input;
    std::string Output; // the path written or planned
    FileResult Result;
    std::string Status; // the row status text
    // The progress window: the bar is filled (not after an abort or a skip),
    // and the status shown in the success or the failure colour.
    bool FillBar = false;
    bool ColourStatus = false;
    bool Success = false;
};

// One entry of the error log, numbered from 1 within the program's count.
struct LogEntry {
    std::string Text;
    int Number = 0;
    bool Aborted = false; // the entry of a file the user stopped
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

// The run no longer holds the front end.
struct RunEnd {
    // A conversion got as far as its files (its first RunProgress was sent):
    // Summary counts them. False for a refusal and for a script.
    bool Converted = false;
    RunSummary Summary;
    // The run went through to its end (also after an abort), not refused or
    // ended by an error: the progress window's button closes it from now on.
    bool Completed = false;
    bool Aborted = false;
    int Errors = 0;
    // Show the error log: errors, and no abort.
    bool ShowErrorLog = false;
    // "Errors (3)" once the run has logged any; "" leaves the caption.
    std::string ErrorsCaption;
    // A conversion that ended before some of its rows began (an abort, an
    // error): those rows, and the words for them ("Not started").
    std::vector<int> NotStartedRows;
    std::string NotStartedStatus;
};

class RunListener {
public:
    virtual ~RunListener() = default;
    virtual void RunStarted(const RunStart& start) = 0;
    virtual void RunProgressed(const RunProgress& progress) = 0;
    virtual void FileStarted(const FileStart& file) = 0;
    virtual void FileProgressed(const FileProgress& file) = 0;
    virtual void FileEnded(const FileEnd& file) = 0;
    virtual void LogEntryAdded(const LogEntry& entry) = 0;
    // A stand-in the run takes for a part the encoder lacks ("MP4 written by
    // the mp4 muxer with the M4V brand"): said once per run, or per file
    // where only that file needs it.
    virtual void NoteAdded(const std::string& note) = 0;
    // Called on every way out, also while an error unwinds the run: it must not throw.
    virtual void RunEnded(const RunEnd& end) = 0;

    // Lets the front end handle what is pending (window messages, a stop
    // signal). False when the run may not go on (its window is going away):
    // the run then stops as on an abort.
    virtual bool PumpMessages() = 0;
    // Several at once: the row whose echo the front end shows, -1 for the
    // newest file started.
    virtual int EchoRow() { return -1; }
};

} // namespace cw
