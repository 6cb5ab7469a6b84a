/*
 * Turns the events of a run into output whose form depends on the mode given at construction. A
 * file's start makes an entry keyed by its row, progress readings update it, and its end writes
 * the closing line and removes it; readings for a row without an entry are ignored. The live line
 * is built from these entries, drawn in place without a newline, and remembered by text and width.
 * Whatever else is printed must therefore clear that line first, and a later draw brings it back.
 * Two throttles limit output: one per file for JSON progress, one shared by the whole live line.
 */
#include "TerminalListener.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Console.h"
#include "Json.h"
#include "support/TL_FileSystem.h"
#include "text/ErrorLog.h"
#include "text/LangCli.h"

namespace cw::cli {

namespace {

// The screen is redrawn at most this often; every reading is still taken.
constexpr std::chrono::milliseconds kDrawInterval{100};

// These words are the "outcome" values of the JSON file-end event, so changing one changes what
// readers of that output see. The empty string is reached only by a value outside the listed
// cases.
const char* OutcomeName(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Converted:
        return "done";
    case FileOutcome::Renamed:
        return "renamed";
    case FileOutcome::Overwritten:
        return "overwritten";
    case FileOutcome::Skipped:
        return "skipped";
    case FileOutcome::Failed:
        return "failed";
    case FileOutcome::Aborted:
        return "aborted";
    case FileOutcome::SizeLimitReached:
        return "size-limit-reached";
    }
    return "";
}

// "0:12", "1:02:03".
std::string ClockText(int64_t seconds) {
    // 3723 seconds give h = 1, m = 62 % 60 = 2 and s = 3, shown as "1:02:03"; 12 seconds have no
    // hour part and give "0:12".
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    char buf[32];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(s));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
    return buf;
}

// Characters, not bytes: the line is padded over what it replaces.
size_t Utf8Chars(const std::string& text) {
    size_t n = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
    // counted: a two-byte "é" adds 1.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string FileTag(int number, int files) {
    return "[" + std::to_string(number) + "/" + std::to_string(files) + "]";
}

// Several files at once share the live line; it is kept within the width of
// the smallest usual terminal, so that it never wraps (a wrapped line cannot
// be redrawn in place).
constexpr size_t kSharedLiveChars = 79;

} // namespace

TerminalListener::TerminalListener(OutputMode mode, Language lang) : mode_(mode), lang_(lang) {}

// Measured on the steady clock, so setting the system time during a run does not disturb the
// elapsed figure.
double TerminalListener::Seconds(const Running& file) {
    return std::chrono::duration<double>(Clock::now() - file.Start).count();
}

void TerminalListener::FileStarted(const FileStart& f) {
    Running& file = running_[f.Row];
    // The row may still hold an entry; starting afresh keeps its old percentage and shown values
    // from leaking into this file.
    file = Running{};
    file.Number = f.Number;
    file.Files = f.Files;
    file.Input = f.Input;
    file.Start = Clock::now();
    switch (mode_) {
    case OutputMode::Json:
        std::printf("%s\n", JsonLine()
                                .Str("event", "start")
                                .Int("file", f.Number)
                                .Int("files", f.Files)
                                .Int("row", f.Row)
                                .Str("input", f.Input)
                                .Str("path_b64", Base64(f.Input))
                                .Text()
                                .c_str());
        std::fflush(stdout);
        break;
    case OutputMode::Plain:
        std::printf("%s %s\n", FileTag(f.Number, f.Files).c_str(), TerminalText(f.Input).c_str());
        std::fflush(stdout);
        break;
    case OutputMode::Live:
        // Forced, so that a new file appears at once even if the line was drawn a moment ago.
        DrawLive(true);
        break;
    case OutputMode::Quiet:
        break;
    }
}

void TerminalListener::FileProgressed(const FileProgress& f) {
    const auto it = running_.find(f.Row);
    if (!f.HasReadings || it == running_.end())
        return;
    Running& file = it->second;
    // Within a file the figure only grows: a stale line never sets it back.
    const int percent = std::max(file.Percent, f.Readings.Percent);
    // The readings are kept as they came, so their own percentage may be lower than the one kept
    // beside them; output uses the latter.
    file.Readings = f.Readings;
    file.Percent = percent;
    file.LeftSec = f.LeftSec;
    // Due records the reading as shown when it returns true, so it is asked only in the mode that
    // then writes it.
    if (mode_ == OutputMode::Json && Due(file, false))
        EmitProgress(f.Row, file);
    else if (mode_ == OutputMode::Live)
        DrawLive(false);
}

bool TerminalListener::PumpMessages() {
    // The terminal of the live line gone is a hang-up, as closing it would be.
    if (mode_ == OutputMode::Live && StdoutHungUp())
        StopForHangUp();
    // Redrawn without a new reading too, so that the elapsed time keeps moving while a file
    // reports nothing.
    if (mode_ == OutputMode::Live && !running_.empty())
        DrawLive(false);
    // False tells the caller that a stop was requested.
    return !StopRequested();
}

// Something new to show, and not too soon after the last time.
bool TerminalListener::Due(Running& file, bool force) {
    const auto now = Clock::now();
    if (!force && now - file.LastShown < kDrawInterval)
        return false;
    // Applies even when forced: force lifts the time limit, not the ban on repeats. The shown
    // percentage starts at -1, so a file's first reading always counts as new.
    if (file.Percent == file.ShownPercent && file.Readings.Frame == file.ShownFrame)
        return false;
    file.LastShown = now;
    file.ShownPercent = file.Percent;
    file.ShownFrame = file.Readings.Frame;
    return true;
}

void TerminalListener::EmitProgress(int row, const Running& file) {
    JsonLine line;
    line.Str("event", "progress").Int("file", file.Number).Int("row", row).Int("percent", file.Percent);
    if (!file.Readings.ShortStatus) {
        line.Int("frame", file.Readings.Frame);
        line.Str("fps", file.Readings.Speed);
    }
    line.Num("elapsed", Seconds(file));
    // A negative time means it is not known. The key is still written, as null, so each progress
    // event carries both "left" and "run_left".
    for (const auto& [key, seconds] : {std::pair{"left", file.LeftSec}, std::pair{"run_left", runLeftSec_}}) {
        if (seconds >= 0)
            line.Int(key, seconds);
        else
            line.Null(key);
    }
    std::printf("%s\n", line.Text().c_str());
    std::fflush(stdout);
}

// One file: "[2/7] clip.avi  45 %  120 fps  frame 300/600  0:12 elapsed
// 0:15 left"; several: "[2/7] a.avi 45 %  [3/7] b.avi 12 %", cut to fit.
std::string TerminalListener::LiveText() const {
    // A single file gets the full details and is not cut to a width; the limit below applies only
    // to a shared line.
    if (running_.size() == 1) {
        const Running& file = running_.begin()->second;
        const ProgressReadings& r = file.Readings;
        std::string text = FileTag(file.Number, file.Files) + " " +
                           TerminalText(ExtractFileName(file.Input)) + "  " + std::to_string(file.Percent) +
                           " %";
        if (!r.ShortStatus && !r.Speed.empty())
            text += "  " + r.Speed + txt::CliFps(lang_);
        if (!r.ShortStatus && r.Frame > 0) {
            text += "  " + std::string(txt::CliFrame(lang_)) + std::to_string(r.Frame);
            if (r.FrameTotal > 0)
                text += "/" + std::to_string(r.FrameTotal);
        }
        text += "  " + ClockText(static_cast<int64_t>(Seconds(file))) + txt::CliElapsed(lang_);
        if (file.LeftSec >= 0)
            text += "  " + ClockText(file.LeftSec) + txt::CliLeft(lang_);
        return text;
    }
    std::string text;
    for (const auto& [row, file] : running_) {
        (void)row;
        const std::string part = FileTag(file.Number, file.Files) + " " +
                                 TerminalText(ExtractFileName(file.Input)) + " " +
                                 std::to_string(file.Percent) + " %";
        text += (text.empty() ? "" : "  ") + part;
    }
    if (Utf8Chars(text) > kSharedLiveChars) {
        // Cut at a character's start, and say that more follows.
        size_t bytes = 0;
        // Stops once 76 characters have been started, which leaves room for the three dots within
        // 79. The loop after it takes in the remaining bytes of the last character, so that none
        // is split.
        for (size_t chars = 0; bytes < text.size() && chars + 3 < kSharedLiveChars; ++bytes)
            chars += (static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 ? 1 : 0;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
        text = text.substr(0, bytes) + "...";
    }
    return text;
}

void TerminalListener::DrawLive(bool force) {
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kDrawInterval)
        return;
    std::string text = LiveText();
    // Leaves the time of the last draw alone, so a change that comes next need not wait for a draw
    // that never happened.
    if (text == drawn_)
        return;
    lastDraw_ = now;
    // Kept before the padding is added; with trailing spaces it would not match the next text and
    // the check above would fail.
    drawn_ = text;
    const size_t width = Utf8Chars(text);
    // Blanks out the rest of a longer line: going from 40 characters to 33 adds 7 spaces. The
    // width kept is 33, as the remainder is then already blank.
    if (width < liveWidth_)
        text.append(liveWidth_ - width, ' ');
    liveWidth_ = width;
    std::fputs(("\r" + text).c_str(), stdout);
    // Without a newline the text could stay in the output buffer, so it is flushed explicitly.
    std::fflush(stdout);
}

void TerminalListener::ClearLive() {
    // Does nothing when no live line is on the screen, so callers need not check the mode first.
    if (mode_ != OutputMode::Live || liveWidth_ == 0)
        return;
    std::fputs(("\r" + std::string(liveWidth_, ' ') + "\r").c_str(), stdout);
    std::fflush(stdout);
    liveWidth_ = 0;
    // Forgetting the text lets the same line be drawn again; otherwise DrawLive would take it as
    // still showing.
    drawn_.clear();
}

void TerminalListener::FileEnded(const FileEnd& f) {
    const auto it = running_.find(f.Row);
    if (it != running_.end()) {
        Running& file = it->second;
        // A file that ran to its end reaches 100.
        if (f.Result.Outcome != FileOutcome::Aborted && f.Result.Outcome != FileOutcome::Skipped)
            file.Percent = 100;
        // Writes a last progress event before the file-end event, unless the same percentage and
        // frame were already written.
        if (mode_ == OutputMode::Json && Due(file, true))
            EmitProgress(f.Row, file);
    }
    // A row that ends without an entry reports 0 seconds.
    const double seconds = it != running_.end() ? Seconds(it->second) : 0;
    switch (mode_) {
    case OutputMode::Json: {
        JsonLine line;
        line.Str("event", "file-end")
            .Int("file", f.Number)
            .Int("row", f.Row)
            .Str("input", f.Input)
            .Str("path_b64", Base64(f.Input))
            .Str("outcome", OutcomeName(f.Result.Outcome))
            .Int("exit_code", f.Result.ExitCode)
            .Str("output", f.Output)
            .Str("output_b64", Base64(f.Output))
            .Str("status", f.Status)
            .Num("seconds", seconds);
        std::printf("%s\n", line.Text().c_str());
        break;
    }
    case OutputMode::Live:
    case OutputMode::Plain:
        ClearLive();
        // A file the user stopped wrote nothing: one word says so.
        if (f.Result.Outcome == FileOutcome::Aborted)
            std::printf("%s %s: %s\n", FileTag(f.Number, f.Files).c_str(), TerminalText(f.Input).c_str(),
                        txt::CliStopped(lang_));
        else
            std::printf("%s %s: %s -> %s\n", FileTag(f.Number, f.Files).c_str(),
                        TerminalText(f.Input).c_str(), TerminalText(f.Status).c_str(),
                        TerminalText(f.Output).c_str());
        break;
    case OutputMode::Quiet:
        break;
    }
    std::fflush(stdout);
    // Removed only after its start time has been used, and before the redraw, so that the live
    // line shows just the files still running.
    if (it != running_.end())
        running_.erase(it);
    if (mode_ == OutputMode::Live && !running_.empty())
        DrawLive(true);
}

void TerminalListener::RunEnded(const RunEnd& end) {
    ClearLive();
    // Otherwise the summary stays empty, which is how a caller can tell that nothing was
    // converted.
    if (end.Converted)
        summary_ = end.Summary;
}

void TerminalListener::LogEntryAdded(const LogEntry& e) {
    // Stopping a file is no error of its: its end line says it was stopped.
    if (e.Aborted)
        return;
    // Standard error often shares the terminal with the live line, so that line is erased and
    // flushed before the entry is written.
    ClearLive();
    std::string date;
    std::string time;
    CurrentDateAndTime(date, time);
    std::string entry;
    for (const std::string& line : ErrorLogEntryLines(e.Text, e.Number, date, time))
        entry += TerminalText(line) + "\n";
    std::fputs(entry.c_str(), stderr);
    std::fflush(stderr);
}

// A stand-in the run takes: an event of its own in JSON, a note on standard error otherwise.
void TerminalListener::NoteAdded(const std::string& note) {
    if (mode_ == OutputMode::Json) {
        std::printf("%s\n", JsonLine().Str("event", "note").Str("text", note).Text().c_str());
        std::fflush(stdout);
        return;
    }
    ClearLive();
    std::fprintf(stderr, "%s: %s%s\n", txt::kCliProgramName, txt::CliNote(lang_), TerminalText(note).c_str());
    std::fflush(stderr);
}

// Written in every mode, quiet and JSON included, since it goes to standard error and leaves
// standard output to the events.
void TerminalListener::ShowWarning(const std::string& text) {
    ClearLive();
    std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, TerminalLines(text).c_str());
    std::fflush(stderr);
}

void TerminalListener::PrintLine(const std::string& text) {
    if (mode_ == OutputMode::Json || mode_ == OutputMode::Quiet)
        return;
    // The live line is not redrawn here; it returns with the next progress reading or message pump
    // that draws.
    ClearLive();
    std::printf("%s\n", TerminalText(text).c_str());
    std::fflush(stdout);
}

} // namespace cw::cli
