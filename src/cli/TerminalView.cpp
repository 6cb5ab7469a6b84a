/*
 * Shows the progress of a batch run on the terminal, in the form the output mode asks for.
 * SetInputFile resets the figures and opens a file, SetProgress and SetReadings store new ones,
 * and FileEnded prints the result; in between, Update decides whether anything is drawn. The live
 * line has no line end, so results and messages clear it before they print. PumpMessages keeps the
 * display moving and carries a stop request back to its caller.
 */
#include "TerminalView.h"

#include <cmath>
#include <utility>

#include "Console.h"
#include "Json.h"
#include "conversion/BatchConverter.h"
#include "support/TL_FileSystem.h"
#include "text/ErrorLog.h"
#include "text/LangCli.h"

namespace cw::cli {

namespace {

// The screen is redrawn at most this often; every reading is still taken.
constexpr std::chrono::milliseconds kDrawInterval{100};

// These words go into the JSON field "outcome" and do not depend on the language, unlike the
// status text beside it. Programs that read the output may rely on them.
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
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    char buf[32];
    // Minutes are padded only behind hours: 75 gives "1:15", 3675 gives "1:01:15".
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
    // Continuation bytes (10xxxxxx) are left out, so a two-byte letter counts once.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string FileTag(const TConversionState& state) {
    return "[" + std::to_string(state.FileNumber) + "/" + std::to_string(state.FileCount) + "]";
}

} // namespace

TerminalView::TerminalView(const TConversionState& state, OutputMode mode, Language lang)
    : state_(state), mode_(mode), lang_(lang) {}

double TerminalView::FileSeconds() const {
    return std::chrono::duration<double>(Clock::now() - fileStart_).count();
}

void TerminalView::SetInputFile(const std::string& path) {
    // In script mode no file counts as open, so SetProgress drops its figure and PumpMessages only
    // reports a stop request.
    inFile_ = !scriptMode_;
    input_ = path;
    output_.clear();
    percent_ = 0;
    readings_ = {};
    // The reset above cleared this flag too; it decides whether frame and speed are shown, so it
    // is taken again from the state.
    readings_.ShortStatus = state_.ShortStatus;
    // Only the estimate for the file is dropped; the one for the whole run carries over to the
    // next file.
    runProgress_.FileLeftSec = -1;
    fileStart_ = Clock::now();
    // The zero time and the -1 values match nothing drawn so far, so the first Update of the file
    // is neither held back by the interval nor taken for a repeat.
    lastDraw_ = {};
    drawnPercent_ = -1;
    drawnSecond_ = -1;
    drawnFrame_ = -1;
    if (scriptMode_)
        return;
    switch (mode_) {
    case OutputMode::Json:
        std::printf("%s\n", JsonLine()
                                .Str("event", "start")
                                .Int("file", state_.FileNumber)
                                .Int("files", state_.FileCount)
                                .Str("input", path)
                                .Text()
                                .c_str());
        // Output into a pipe is buffered in blocks, so without the flush a reader would get the
        // events late.
        std::fflush(stdout);
        break;
    case OutputMode::Plain:
        std::printf("%s %s\n", FileTag(state_).c_str(), path.c_str());
        std::fflush(stdout);
        break;
    case OutputMode::Live:
        DrawLive();
        break;
    case OutputMode::Quiet:
        break;
    }
}

void TerminalView::SetProgress(int percent) {
    // A figure that arrives before the first file or after FileEnded is dropped.
    if (!inFile_)
        return;
    // Within a file the figure only grows: a stale line never sets it back.
    if (percent < percent_)
        return;
    percent_ = percent;
    // 100 is forced, as it may come within 100 ms of the last drawing and would be held back.
    Update(percent_ == 100);
}

void TerminalView::SetReadings(const ProgressReadings& readings) {
    readings_ = readings;
    Update(false);
}

// Works without new readings as well, so the elapsed time of the live line goes on while the
// encoder is silent.
bool TerminalView::PumpMessages() {
    if (inFile_)
        Update(false);
    return !StopRequested();
}

// `force` lifts only the interval, not the check for a repeat: a forced call with nothing new
// still prints nothing.
void TerminalView::Update(bool force) {
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kDrawInterval)
        return;
    const int64_t second = static_cast<int64_t>(FileSeconds());
    // A new second counts as a change only for the live line, which shows a clock. In JSON mode
    // the same percentage and frame give no further event, however much time passes.
    if (percent_ == drawnPercent_ && readings_.Frame == drawnFrame_ &&
        (mode_ != OutputMode::Live || second == drawnSecond_))
        return;
    lastDraw_ = now;
    drawnPercent_ = percent_;
    drawnFrame_ = readings_.Frame;
    drawnSecond_ = second;
    if (mode_ == OutputMode::Live)
        DrawLive();
    else if (mode_ == OutputMode::Json)
        EmitProgress();
}

void TerminalView::EmitProgress() {
    JsonLine line;
    line.Str("event", "progress").Int("file", state_.FileNumber).Int("percent", percent_);
    if (!readings_.ShortStatus) {
        line.Int("frame", readings_.Frame);
        line.Str("fps", readings_.Speed);
    }
    const double elapsed = FileSeconds();
    line.Num("elapsed", elapsed);
    // A negative estimate stands for none and is written as null, so both keys are present in
    // every progress event.
    for (const auto& [key, seconds] :
         {std::pair{"left", runProgress_.FileLeftSec}, std::pair{"run_left", runProgress_.RunLeftSec}}) {
        if (seconds >= 0)
            line.Int(key, seconds);
        else
            line.Null(key);
    }
    std::printf("%s\n", line.Text().c_str());
    std::fflush(stdout);
}

void TerminalView::DrawLive() {
    const double elapsed = FileSeconds();
    std::string text =
        FileTag(state_) + " " + ExtractFileName(input_) + "  " + std::to_string(percent_) + " %";
    if (!readings_.ShortStatus && !readings_.Speed.empty())
        text += "  " + readings_.Speed + txt::CliFps(lang_);
    if (!readings_.ShortStatus && readings_.Frame > 0) {
        text += "  " + std::string(txt::CliFrame(lang_)) + std::to_string(readings_.Frame);
        // The total is added only when known: "120/3000", otherwise just "120".
        if (readings_.FrameTotal > 0)
            text += "/" + std::to_string(readings_.FrameTotal);
    }
    text += "  " + ClockText(static_cast<int64_t>(elapsed)) + txt::CliElapsed(lang_);
    if (runProgress_.FileLeftSec >= 0)
        text += "  " + ClockText(runProgress_.FileLeftSec) + txt::CliLeft(lang_);
    const size_t width = Utf8Chars(text);
    // The new text only overwrites as many columns as it has: if the old line had 60 characters
    // and this one has 52, 8 spaces wipe out the rest.
    if (width < liveWidth_)
        text.append(liveWidth_ - width, ' ');
    // The width without the padding is enough, since the columns behind it are blank now.
    liveWidth_ = width;
    std::fputs(("\r" + text).c_str(), stdout);
    std::fflush(stdout);
}

// Blanks the live line and puts the cursor back at its start. With the width at 0 a second call
// does nothing, and the next drawing needs no padding.
void TerminalView::ClearLive() {
    if (mode_ != OutputMode::Live || liveWidth_ == 0)
        return;
    std::fputs(("\r" + std::string(liveWidth_, ' ') + "\r").c_str(), stdout);
    std::fflush(stdout);
    liveWidth_ = 0;
}

void TerminalView::FileEnded(int, const FileResult& result, const std::string& outputPath) {
    if (scriptMode_)
        return;
    // Has to come before inFile_ is cleared and the result is printed, so that a last change still
    // held back by the interval appears ahead of the result.
    Update(true);
    inFile_ = false;
    const std::string status = FileStatusText(result, lang_);
    switch (mode_) {
    case OutputMode::Json: {
        JsonLine line;
        line.Str("event", "file-end")
            .Int("file", state_.FileNumber)
            .Str("input", input_)
            .Str("outcome", OutcomeName(result.Outcome))
            .Int("exit_code", result.ExitCode)
            .Str("output", outputPath)
            .Str("status", status)
            .Num("seconds", FileSeconds());
        std::printf("%s\n", line.Text().c_str());
        break;
    }
    case OutputMode::Live:
    case OutputMode::Plain:
        // Does nothing in plain mode, so both modes can share this branch.
        ClearLive();
        std::printf("%s %s: %s -> %s\n", FileTag(state_).c_str(), input_.c_str(), status.c_str(),
                    outputPath.c_str());
        break;
    case OutputMode::Quiet:
        break;
    }
    std::fflush(stdout);
}

void TerminalView::AddErrorLogEntry(const std::string& text, int number) {
    // Standard error often shares the terminal with standard output, so the entry would otherwise
    // start in the middle of the live line. A later Update draws that line again.
    ClearLive();
    std::string date;
    std::string time;
    CurrentDateAndTime(date, time);
    std::string entry;
    for (const std::string& line : ErrorLogEntryLines(text, number, date, time))
        entry += line + "\n";
    std::fputs(entry.c_str(), stderr);
    std::fflush(stderr);
}

// Goes to standard error in every mode, quiet included, and so stays out of the JSON on standard
// output.
void TerminalView::ShowWarning(const std::string& text) {
    ClearLive();
    std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, text.c_str());
    std::fflush(stderr);
}

void TerminalView::PrintLine(const std::string& text) {
    // Free text between the events would break a reader that expects one JSON object per line.
    if (mode_ == OutputMode::Json || mode_ == OutputMode::Quiet)
        return;
    ClearLive();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace cw::cli
