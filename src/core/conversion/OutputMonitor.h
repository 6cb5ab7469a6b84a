// The logic of the encoder output monitor: after every completed line it tidies
// the shared line list (blank and noise entries go), reads the progress (frame
// count, speed, elapsed time), works out the percentage and the status text,
// and tells the screen what changed. Only entries changed since the previous
// call are examined, so the cost per line does not grow with the list.
#pragma once

#include "process/LineList.h"
#include "text/Lang.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cw {

// What the monitor needs to know about the file under conversion.
struct MonitorSetup {
    int64_t ProbeDurationSec = 0; // TMediaInfo::DurationSec of the input
    int32_t ProbeFrameCount = 0;  // TMediaInfo::FrameCount of the input
    bool DurationLimitOn = false; // the duration limit replaces the probe's duration
    int64_t DurationLimit = 0;    // seconds
    bool StartOffsetOn = false;   // the encoder seeks first: "Seeking start position..."
    bool ShortStatus = false;     // formats without speed and frame counts in the status
    int FileNumber = 1;           // from 1
    int FileCount = 1;
    Language Lang = Language::English;
    char DecimalSep = '.';
    // The output's frames per second (the rate asked for, else the input's);
    // 0 for a file without a picture. With it the percentage never runs ahead
    // of the frames written: the sound, encoded ahead of the picture, moves
    // the encoder's time= well before the frames on a short clip.
    double OutputFps = 0;
};

struct MonitorUpdate {
    // A "Multiple frames in a packet" entry ended the call: the screen keeps
    // what it shows (Percent and Status hold the previous values).
    bool DisplayFrozen = false;
    int Percent = 0;
    std::string Status;
    // The line list changed since the previous call: the echo needs updating.
    bool EchoChanged = false;
};

// How to bring the echo up to date: keep the first KeepLines lines shown and
// replace everything after them by Text (entries each followed by CR LF).
// Once the list has dropped entries the echo starts with the mark of
// EchoText and shows the list's tail, not its head.
struct EchoDelta {
    size_t KeepLines = 0;
    std::string Text;
};

class OutputMonitor {
public:
    OutputMonitor() = default;
    explicit OutputMonitor(const MonitorSetup& setup) { Setup(setup); }

    // Starts a new file: forgets every reading and what the echo shows.
    void Setup(const MonitorSetup& setup);

    // Call after every completed line (the runner has stored it already).
    MonitorUpdate OnLine(LineList& lines);

    // The readings: the newest line that held a field decides it, even when a
    // later line has since taken its entry's place (a summary line written
    // over the last progress line).
    int32_t FrameCount() const { return frameCount_; }
    const std::string& SpeedText() const { return speedText_; }
    int64_t ElapsedSec() const { return elapsedSec_; }
    int Percent() const { return percent_; }
    const std::string& Status() const { return status_; }

    // The echo changes since the previous TakeEchoDelta (or Setup), as the
    // screen needs them; cheap when the screen is updated only now and then.
    bool EchoPending(const LineList& lines) const;
    EchoDelta TakeEchoDelta(const LineList& lines);

    // Banner and notice lines that never reach the echo.
    static bool IsNoiseLine(std::string_view line);

private:
    void ReadEntry(const std::string& entry);
    void Recompute();

    MonitorSetup setup_;
    int32_t frameCount_ = 0;
    std::string speedText_;
    int64_t elapsedSec_ = -1;
    int percent_ = 0;
    std::string status_;
    // What the status text was last built from; it is rebuilt only on a change.
    int32_t statusFrames_ = -1;
    int statusPercent_ = -1;
    std::string statusSpeed_;
    size_t echoFrom_ = 0;
    bool echoPending_ = true;
    // The list's drop count when the echo was last taken: after a drop the
    // screen's lines no longer match the list's indexes.
    uint64_t echoDrops_ = 0;
};

// What the list keeps, each entry followed by CR LF: the head of the output,
// the "[… N lines not shown …]" mark when entries were dropped, the tail.
std::string EchoText(const LineList& lines, Language lang = Language::English);

// The mark that stands for `count` dropped lines.
std::string LinesNotShownMark(uint64_t count, Language lang);

// A line as the screen shows it: one line, whatever it holds (the Unicode line
// and paragraph separators, NEL, VT and FF become U+FFFD).
void AppendScreenLine(std::string& out, std::string_view line);

// Reads a "time=" value: seconds ("11.44") or "HH:MM:SS.ss"; false for N/A,
// negative or unreadable values.
bool ReadProgressTime(std::string_view value, char decimalSep, double& seconds);

} // namespace cw
