/*
 * Turns the encoder's text output into progress readings, a status text and updates for the echo
 * on screen. OnLine deletes blank and noise entries among the changed ones and passes the rest to
 * ReadEntry; Recompute then derives percentage and status from the stored readings. A line without
 * a field leaves the last reading standing until Setup resets it. The echo runs at its own pace:
 * OnLine lowers echoFrom_ to the first changed index, and TakeEchoDelta later sends everything
 * from there and moves it to the list's end.
 */
#include "conversion/OutputMonitor.h"

#include "support/TL_Strings.h"
#include "text/LangMonitor.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace cw {
namespace {

// Banner and notice lines of the encoder, old and new; matched at the start of
// an entry ignoring case (leading blanks included).
constexpr std::array<std::string_view, 17> kNoisePrefixes = {
    "FFmpeg version",
    "  configuration:",
    "  libavutil ",
    "  libavcodec ",
    "  libavformat ",
    "  libavdevice ",
    "  built on ",
    "Unable to parse option value",
    "Multiple frames in a packet from stream",
    "[mpeg4 @ 01478BD0]",
    "Press [q] to stop encoding",
    "  built with",
    "  libavfilter",
    "  libswscale",
    "  libswresample",
    "  libpostproc",
    "Press [q] to stop, [?] for help",
};

// OnLine tests for this inside its branch for noise lines, so the same text must stay in
// kNoisePrefixes, or the notice would no longer end the call.
constexpr std::string_view kMultipleFrames = "Multiple frames in a packet from stream";

// ASCII case-insensitive prefix test without allocating: it runs for every
// prefix on every line.
bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The casts matter: where char is signed, UTF-8 bytes from 0x80 up would be negative, compare
// below the blank and be trimmed. The result points into the caller's text and must not outlive
// it.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

void AppendNumber(std::string& out, int64_t value) {
    // An int64_t takes at most 20 characters with its sign, so to_chars cannot run out of room and
    // its error code needs no test.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

bool ReadUnsigned(std::string_view text, int64_t& value) {
    // Twelve digits stay below 10^12, so neither v nor the hours times 3600 in ReadProgressTime
    // can overflow. On failure value is left untouched.
    if (text.empty() || text.size() > 12)
        return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

} // namespace

// Digits with at most one separator ("06.03", "11,44"), the form the encoder
// prints; saves the general number test on every progress line.
bool ReadPlainDecimal(std::string_view text, char decimalSep, double& value) {
    // Eighteen digits stay below 10^18 and fit an int64_t; ReadSeconds hands longer text to the
    // general conversion.
    if (text.empty() || text.size() > 18)
        return false;
    int64_t whole = 0;
    int64_t fraction = 0;
    int64_t scale = 1;
    bool separator = false;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (separator) {
                fraction = fraction * 10 + (c - '0');
                scale *= 10;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if (!separator && (c == '.' || c == ',' || c == decimalSep)) {
            separator = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    // "11,44" arrives here as whole 11, fraction 44 and scale 100, which gives 11.44.
    value = static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(scale);
    return true;
}

bool ReadSeconds(std::string_view text, char decimalSep, double& value) {
    if (ReadPlainDecimal(text, decimalSep, value))
        return true;
    return TryStrToFloat(ReplaceDecimalSeparators(text, decimalSep), decimalSep, value);
}

bool ReadProgressTime(std::string_view value, char decimalSep, double& seconds) {
    if (value.empty() || value.front() == '-')
        return false;
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        double s = 0;
        if (!ReadSeconds(value, decimalSep, s) || s < 0)
            return false;
        seconds = s;
        return true;
    }
    // HH:MM:SS.ss
    const size_t colon2 = value.find(':', colon + 1);
    if (colon2 == std::string_view::npos)
        return false;
    int64_t h = 0;
    int64_t m = 0;
    double s = 0;
    const std::string_view secText = value.substr(colon2 + 1);
    // The seconds must start with a digit, so a sign there is refused before ReadSeconds can fall
    // back on the general conversion. The parts go into locals, leaving the caller's seconds
    // unchanged on failure.
    if (!ReadUnsigned(value.substr(0, colon), h) ||
        !ReadUnsigned(value.substr(colon + 1, colon2 - colon - 1), m) || secText.empty() ||
        secText.front() < '0' || secText.front() > '9' || !ReadSeconds(secText, decimalSep, s))
        return false;
    // "00:01:06.03" gives 0 * 3600 + 1 * 60 + 6.03 = 66.03.
    seconds = static_cast<double>(h * 3600 + m * 60) + s;
    return true;
}

bool OutputMonitor::IsNoiseLine(std::string_view line) {
    for (std::string_view prefix : kNoisePrefixes) {
        if (HasPrefixNoCase(line, prefix))
            return true;
    }
    if (line.find("Warning, extension is not") != std::string_view::npos)
        return true;
    return line.find("h263 @") != std::string_view::npos &&
           line.find("warning, clipping") != std::string_view::npos;
}

void OutputMonitor::Setup(const MonitorSetup& setup) {
    setup_ = setup;
    frameCount_ = 0;
    speedText_.clear();
    elapsedSec_ = -1;
    percent_ = 0;
    // FrameCount is 0 at this point, so -1 makes the Recompute below rebuild the status text for
    // the new file even if its numbers match the last one's.
    statusFrames_ = -1;
    statusPercent_ = -1;
    echoFrom_ = 0;
    echoPending_ = true;
    // The largest value stands for a drop count not yet seen, so the first TakeEchoDelta finds a
    // difference and sends the echo from entry 0.
    echoDrops_ = static_cast<uint64_t>(-1);
    Recompute();
}

void OutputMonitor::ReadEntry(const std::string& entry) {
    const std::string_view e = entry;
    const size_t timePos = e.find("time=");
    if (timePos == std::string_view::npos)
        return;
    if (e.find("size=") != std::string_view::npos && e.size() > 6) {
        // "frame=  287 fps= 95 q=..." : the field name is six characters long.
        const std::string_view rest = e.substr(6);
        const size_t fps = rest.find("fps=");
        if (fps != std::string_view::npos) {
            // In the example above, the frame count is the 287 before "fps=" and the speed the 95
            // after it.
            const std::string_view after = TrimView(rest.substr(fps + 4));
            const size_t blank = after.find(' ');
            if (blank != std::string_view::npos)
                speedText_.assign(after.substr(0, blank));
            int32_t frames = 0;
            if (TryStrToInt(TrimView(rest.substr(0, fps)), frames))
                frameCount_ = frames;
        }
    }
    const std::string_view after = TrimView(e.substr(timePos + 5));
    const size_t blank = after.find(' ');
    // Trailing blanks are trimmed by now, so a time that ends the entry has no blank after it and
    // is ignored, as it may be cut off.
    if (blank == std::string_view::npos)
        return;
    double seconds = 0;
    if (ReadProgressTime(after.substr(0, blank), setup_.DecimalSep, seconds))
        elapsedSec_ = RoundHalfEven(seconds);
}

void OutputMonitor::Recompute() {
    const int64_t total = setup_.DurationLimitOn ? setup_.DurationLimit : setup_.ProbeDurationSec;
    const int64_t elapsed = ElapsedSec();
    int64_t percent = 0;
    if (total > 0 && elapsed > 0)
        percent = RoundHalfEven(static_cast<double>(elapsed) * 100.0 / static_cast<double>(total));
    // The frames written bound it; after a seek the first frame counted is not the input's.
    if (total > 0 && frameCount_ > 0 && setup_.OutputFps > 0 && !setup_.StartOffsetOn) {
        // With 10 seconds at 25 frames per second, 250 frames are expected; 50 written make 20
        // percent, and a time reading that gave 60 is brought down to 20.
        const double frames = static_cast<double>(total) * setup_.OutputFps;
        percent =
            std::min<int64_t>(percent, RoundHalfEven(static_cast<double>(frameCount_) * 100.0 / frames));
    }
    // The bar never goes back within a file: a stale or garbled time (a
    // restart of the timestamps, a line the encoder cut) does not undo it.
    percent_ = std::max(percent_, static_cast<int>(std::clamp<int64_t>(percent, 0, 100)));

    const Language lang = setup_.Lang;
    const int32_t frames = FrameCount();
    // The setup's own values need no comparison: they change in Setup alone, which forces a
    // rebuild through the -1 marks.
    if (frames == statusFrames_ && percent_ == statusPercent_ && speedText_ == statusSpeed_)
        return;
    statusFrames_ = frames;
    statusPercent_ = percent_;
    statusSpeed_ = speedText_;
    // With no frame counted, 0 or 100 percent is taken as the seek still running; at 40 percent
    // the usual text appears.
    if (frames == 0 && setup_.StartOffsetOn && (percent_ == 100 || percent_ == 0)) {
        status_ = kStatusSeeking(lang);
        return;
    }
    status_.clear();
    status_ += kStatusConverting(lang);
    AppendNumber(status_, setup_.FileNumber);
    status_ += " / ";
    AppendNumber(status_, setup_.FileCount);
    status_ += kStatusSeparator;
    if (!setup_.ShortStatus) {
        status_ += kStatusSpeed(lang);
        status_ += SpeedText();
        status_ += kStatusFramesPerSec(lang);
        status_ += kStatusSeparator;
        status_ += kStatusFrame(lang);
        AppendNumber(status_, frames);
        status_ += " / ~";
        AppendNumber(status_, setup_.ProbeFrameCount);
        status_ += kStatusSeparator;
    }
    status_ += kStatusComplete(lang);
    AppendNumber(status_, percent_);
    status_ += " %";
}

MonitorUpdate OutputMonitor::OnLine(LineList& lines) {
    MonitorUpdate update;
    const bool changed = lines.IsDirty();
    const size_t from = lines.DirtyFrom();

    // Newest to oldest over the changed entries: blank and noise entries go; a
    // "Multiple frames" notice ends the call with the display as it is. The
    // entries below it stay marked as changed for the next call.
    for (size_t i = lines.size(); i-- > from;) {
        const std::string& entry = lines[i];
        if (IsBlank(entry)) {
            // Going down from the end, a deletion moves just the entries already visited, so the
            // indexes still to come stay right.
            lines.Delete(i);
            continue;
        }
        if (IsNoiseLine(entry)) {
            // Decided before the deletion, because entry refers into the list and must not be read
            // after Delete.
            const bool stop = HasPrefixNoCase(entry, kMultipleFrames);
            lines.Delete(i);
            if (stop) {
                update.DisplayFrozen = true;
                update.Percent = percent_;
                update.Status = status_;
                return update;
            }
        }
    }

    // The changed entries are the lines that arrived since the previous call
    // (the runner appends or rewrites the last entry); read oldest to newest,
    // so the newest line holding a field decides it.
    for (size_t i = from; i < lines.size(); ++i)
        ReadEntry(lines[i]);
    lines.MarkClean();

    if (changed) {
        // Several calls can pass before the screen asks. If the echo was taken at 10 entries and
        // entry 9 is then rewritten, a later append at index 10 must not lift the 9 again.
        echoFrom_ = std::min(echoFrom_, from);
        echoPending_ = true;
    }
    Recompute();
    update.Percent = percent_;
    update.Status = status_;
    update.EchoChanged = changed;
    return update;
}

bool OutputMonitor::EchoPending(const LineList& lines) const {
    return echoPending_ || lines.IsDirty();
}

EchoDelta OutputMonitor::TakeEchoDelta(const LineList& lines) {
    EchoDelta delta;
    size_t from = echoFrom_;
    if (lines.IsDirty())
        from = std::min(from, lines.DirtyFrom());
    from = std::min(from, lines.size());
    // Entries dropped from the front moved every index: the screen starts over.
    if (lines.Drops() != echoDrops_) {
        from = 0;
        echoDrops_ = lines.Drops();
    }
    const bool mark = lines.Omitted() > 0 || !lines.Head().empty();
    // The mark takes up one screen line above the entries: with from at 5, six lines stay. At 0
    // nothing stays, and the mark is written anew with its current count.
    delta.KeepLines = from == 0 ? 0 : from + (mark ? 1 : 0);
    if (from == 0 && mark) {
        // The entries of Head are counted too, as this echo does not show them: 100 omitted and 20
        // in the head make 120.
        delta.Text += LinesNotShownMark(lines.Omitted() + lines.Head().size(), setup_.Lang);
        delta.Text += "\r\n";
    }
    for (size_t i = from; i < lines.size(); ++i) {
        AppendScreenLine(delta.Text, lines[i]);
        delta.Text += "\r\n";
    }
    echoFrom_ = lines.size();
    echoPending_ = false;
    return delta;
}

std::string LinesNotShownMark(uint64_t count, Language lang) {
    std::string mark = kLinesNotShownBefore(lang);
    AppendNumber(mark, static_cast<int64_t>(count));
    mark += kLinesNotShownAfter(lang);
    return mark;
}

void AppendScreenLine(std::string& out, std::string_view line) {
    // Most lines hold none of the bytes that start a separator.
    if (line.find_first_of("\x0b\x0c\xc2\xe2") == std::string_view::npos) {
        out.append(line);
        return;
    }
    constexpr std::string_view kReplacement = "\xef\xbf\xbd";
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\x0b' || c == '\x0c') {
            out += kReplacement;
        } else if (c == '\xc2' && i + 1 < line.size() && line[i + 1] == '\x85') {
            out += kReplacement;
            // Steps over the second byte of NEL (C2 85), so one character gives one replacement;
            // other characters starting with C2 pass through byte by byte.
            ++i;
        } else if (c == '\xe2' && i + 2 < line.size() && line[i + 1] == '\x80' &&
                   (line[i + 2] == '\xa8' || line[i + 2] == '\xa9')) {
            out += kReplacement;
            i += 2;
        } else {
            out += c;
        }
    }
}

std::string EchoText(const LineList& lines, Language lang) {
    std::string text;
    size_t total = 0;
    for (const auto& l : lines.Head())
        total += l.size() + 2;
    for (const auto& l : lines.Lines())
        total += l.size() + 2;
    // An estimate: 2 bytes per entry for CR LF and 64 for the mark. Replacements can need more, as
    // a VT goes from one byte to three, and the string then grows by itself.
    text.reserve(total + 64);
    for (const auto& l : lines.Head()) {
        AppendScreenLine(text, l);
        text += "\r\n";
    }
    // The head has just been written out, so this mark counts the omitted entries alone, unlike
    // the one in TakeEchoDelta.
    if (lines.Omitted() > 0) {
        text += LinesNotShownMark(lines.Omitted(), lang);
        text += "\r\n";
    }
    for (const auto& l : lines.Lines()) {
        AppendScreenLine(text, l);
        text += "\r\n";
    }
    return text;
}

} // namespace cw
