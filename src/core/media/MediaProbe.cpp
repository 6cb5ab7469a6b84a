#include "media/MediaProbe.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <span>

#include "process/ConRun.h"
#include "process/LineList.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

namespace cw {
namespace {

// A number as the encoder prints it, with "." or "," and an optional "k"
// (thousands, as in a 90k time base); false when it is not a number.
bool ReadRate(std::string_view text, char decimalSep, double& value) {
    std::string t = Trim(text);
    double scale = 1.0;
    if (!t.empty() && (t.back() == 'k' || t.back() == 'K')) {
        scale = 1000.0;
        t.pop_back();
    }
    if (t.empty())
        return false;
    double v = 0;
    if (!TryStrToFloat(ReplaceDecimalSeparators(t, decimalSep), decimalSep, v))
        return false;
    value = v * scale;
    return true;
}

// The number that stands right before the unit (" fps", " tbr", " tb(r)") in
// the stream's property list; the unit must end its item.
bool ReadRateBefore(std::string_view props, std::string_view unit, char decimalSep, double& value) {
    size_t from = 0;
    while (true) {
        size_t at = props.find(unit, from);
        if (at == std::string_view::npos)
            return false;
        from = at + 1;
        size_t after = at + unit.size();
        if (after < props.size() && props[after] != ',' && props[after] != ' ')
            continue;
        size_t start = props.rfind(',', at);
        start = (start == std::string_view::npos) ? 0 : start + 1;
        if (ReadRate(props.substr(start, at - start), decimalSep, value))
            return true;
    }
}

bool Plausible(double fps) {
    return fps > 0 && fps <= kMaxPlausibleFps;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

namespace {

// Hours and minutes as the encoder prints them: decimal digits only (no sign,
// no "0x"); anything else reads as 0. False when the digits are too many to be
// a time at all.
bool ReadTimeField(std::string_view text, int64_t& value) {
    value = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    if (text.size() > 12)
        return false;
    for (char c : text)
        value = value * 10 + (c - '0');
    return true;
}

} // namespace

bool IsInterlaced(FieldOrder order) {
    return order != FieldOrder::Unknown && order != FieldOrder::Progressive;
}

const char* FieldOrderWords(FieldOrder order) {
    switch (order) {
    case FieldOrder::TopFirst:
        return "top field first";
    case FieldOrder::BottomFirst:
        return "bottom field first";
    case FieldOrder::TopCodedFirst:
        return "top field coded first";
    case FieldOrder::BottomCodedFirst:
        return "bottom field coded first";
    case FieldOrder::Unknown:
    case FieldOrder::Progressive:
        break;
    }
    return "";
}

namespace {

// The field order sits among the pixel format's details:
// "yuv420p(tv, bt709, top first)", "yuv420p(top coded first (swapped))".
FieldOrder ReadFieldOrder(std::string_view rest) {
    const std::pair<std::string_view, FieldOrder> orders[] = {
        {"top coded first", FieldOrder::TopCodedFirst},
        {"bottom coded first", FieldOrder::BottomCodedFirst},
        {"top first", FieldOrder::TopFirst},
        {"bottom first", FieldOrder::BottomFirst},
        {"progressive", FieldOrder::Progressive}};
    for (const auto& [words, order] : orders)
        for (size_t at = rest.find(words); at != std::string_view::npos; at = rest.find(words, at + 1)) {
            // A whole detail: after "(" or ", ", before ")" or ",".
            const bool opens = at > 0 && (rest[at - 1] == '(' || (at > 1 && rest.substr(at - 2, 2) == ", "));
            const size_t end = at + words.size();
            const bool closes =
                end < rest.size() && (rest[end] == ')' || rest[end] == ',' || rest[end] == ' ');
            if (opens && closes)
                return order;
        }
    return FieldOrder::Unknown;
}

} // namespace

namespace {

// The items of a stream line after its kind, split at the commas that are
// not inside parentheses or brackets ("yuv420p(tv, bt709)" stays one item).
std::vector<std::string_view> TopLevelItems(std::string_view text) {
    std::vector<std::string_view> items;
    int depth = 0;
    size_t begin = 0;
    const auto add = [&](size_t end) {
        std::string_view item = text.substr(begin, end - begin);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        items.push_back(item);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            add(i);
            begin = i + 1;
        }
    }
    add(text.size());
    return items;
}

std::string ColourTag(std::string_view name) {
    return name == "unknown" || name == "reserved" ? std::string() : std::string(name);
}

// "yuv420p(tv, bt709, progressive)": the colour part is the one that is
// neither the range nor the field order; one name stands for all three tags,
// else they come as matrix/primaries/transfer.
void ReadColourTags(std::string_view pixelFormat, SourceStream& stream) {
    const size_t open = pixelFormat.find('(');
    const size_t close = pixelFormat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return;
    for (std::string_view part : TopLevelItems(pixelFormat.substr(open + 1, close - open - 1))) {
        if (part == "tv" || part == "pc" || part == "progressive" ||
            part.find(" first") != std::string_view::npos)
            continue;
        const size_t slash1 = part.find('/');
        const size_t slash2 = slash1 == std::string_view::npos ? slash1 : part.find('/', slash1 + 1);
        if (slash2 == std::string_view::npos) {
            if (slash1 != std::string_view::npos || part.empty() || part.find(' ') != std::string_view::npos)
                continue;
            stream.ColorSpace = stream.ColorPrimaries = stream.ColorTransfer = ColourTag(part);
        } else {
            stream.ColorSpace = ColourTag(part.substr(0, slash1));
            stream.ColorPrimaries = ColourTag(part.substr(slash1 + 1, slash2 - slash1 - 1));
            stream.ColorTransfer = ColourTag(part.substr(slash2 + 1));
        }
    }
}

bool ReadNumber(std::string_view& text, int& value) {
    if (text.empty() || !IsDigit(text.front()))
        return false;
    value = 0;
    while (!text.empty() && IsDigit(text.front())) {
        if (value < 1000000)
            value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
    }
    return true;
}

// "1280x720 [SAR 1:1 DAR 16:9]"; false for an item that is not a size.
bool ReadPictureSize(std::string_view item, SourceStream& stream) {
    int width = 0;
    int height = 0;
    if (!ReadNumber(item, width) || item.empty() || item.front() != 'x')
        return false;
    item.remove_prefix(1);
    if (!ReadNumber(item, height) || (!item.empty() && item.front() != ' '))
        return false;
    stream.Width = width;
    stream.Height = height;
    if (const size_t sar = item.find("SAR "); sar != std::string_view::npos) {
        std::string_view rest = item.substr(sar + 4);
        int num = 0;
        int den = 0;
        if (ReadNumber(rest, num) && !rest.empty() && rest.front() == ':') {
            rest.remove_prefix(1);
            if (ReadNumber(rest, den) && num > 0 && den > 0) {
                stream.SarNum = num;
                stream.SarDen = den;
            }
        }
    }
    return true;
}

// "h264 (High) (avc1 / 0x31637661)": the profile, then the container's tag.
void ReadCodecDetails(std::string_view item, SourceStream& stream) {
    size_t open = item.find('(');
    while (open != std::string_view::npos) {
        const size_t close = item.find(')', open);
        if (close == std::string_view::npos)
            return;
        const std::string_view group = item.substr(open + 1, close - open - 1);
        if (const size_t tag = group.find(" / 0x"); tag != std::string_view::npos)
            stream.CodecTag = std::string(group.substr(0, tag));
        else if (stream.Profile.empty() && group != "default" && group != "attached pic")
            stream.Profile = std::string(group);
        open = item.find('(', close);
    }
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// The number an item such as "48000 Hz" or "29.97 fps" begins with.
double LeadingNumber(std::string_view item) {
    double value = 0;
    const size_t blank = item.find(' ');
    return TryStrToFloat(item.substr(0, blank), '.', value) ? value : 0;
}

void ReadStreamDetails(std::string_view rest, SourceStream& stream) {
    const std::vector<std::string_view> items = TopLevelItems(rest);
    if (!items.empty())
        ReadCodecDetails(items[0], stream);
    if (stream.Kind == StreamKind::Audio) {
        for (size_t i = 1; i + 1 < items.size(); ++i)
            if (EndsWith(items[i], " Hz")) {
                // A rate no sound has (a garbled line) is unknown, never an overflow.
                const double hz = LeadingNumber(items[i]);
                stream.SampleRate = hz > 0 && hz <= 10'000'000 ? static_cast<int>(hz) : 0;
                stream.ChannelLayout = std::string(items[i + 1]);
                stream.Channels = ChannelsOfLayout(items[i + 1]);
                break;
            }
    } else if (stream.Kind == StreamKind::Video) {
        if (items.size() > 1) {
            ReadColourTags(items[1], stream);
            stream.PixelFormat = std::string(items[1].substr(0, items[1].find('(')));
        }
        for (size_t i = 1; i < items.size(); ++i)
            if (EndsWith(items[i], " fps")) {
                const double fps = LeadingNumber(items[i]);
                stream.Fps = fps > 0 && fps <= kMaxPlausibleFps ? fps : 0;
            }
        for (size_t i = 1; i < items.size(); ++i)
            if (ReadPictureSize(items[i], stream))
                break;
    }
}

} // namespace

int ChannelsOfLayout(std::string_view layout) {
    static const std::pair<std::string_view, int> kLayouts[] = {
        {"mono", 1},       {"stereo", 2},     {"2.1", 3},        {"3.0", 3},       {"3.0(back)", 3},
        {"4.0", 4},        {"quad", 4},       {"quad(side)", 4}, {"3.1", 4},       {"5.0", 5},
        {"5.0(side)", 5},  {"4.1", 5},        {"5.1", 6},        {"5.1(side)", 6}, {"6.0", 6},
        {"6.0(front)", 6}, {"hexagonal", 6},  {"6.1", 7},        {"6.1(back)", 7}, {"6.1(front)", 7},
        {"7.0", 7},        {"7.0(front)", 7}, {"7.1", 8},        {"7.1(wide)", 8}, {"7.1(wide-side)", 8},
        {"octagonal", 8},  {"downmix", 2}};
    for (const auto& [name, channels] : kLayouts)
        if (layout == name)
            return channels;
    // "3 channels", and "6 channels (FL+FR+...)" of some builds.
    int channels = 0;
    if (ReadNumber(layout, channels) && layout.rfind(" channels", 0) == 0)
        return channels;
    return 0;
}

bool ParseStreamLine(std::string_view line, SourceStream& stream) {
    std::string_view rest = line;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    // Only the first input's streams: "#0:1" today, "#0.1" from old builds.
    if (rest.rfind("Stream #0:", 0) != 0 && rest.rfind("Stream #0.", 0) != 0)
        return false;
    rest.remove_prefix(10);
    if (rest.empty() || !IsDigit(rest.front()))
        return false;
    stream = SourceStream{};
    while (!rest.empty() && IsDigit(rest.front())) {
        if (stream.Index < 100000)
            stream.Index = stream.Index * 10 + (rest.front() - '0');
        rest.remove_prefix(1);
    }
    // "[0x1]" (the container's id), then "(eng)" (the language), then ": ".
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    }
    if (!rest.empty() && rest.front() == '(') {
        const size_t close = rest.find(')');
        if (close != std::string_view::npos) {
            stream.Language = std::string(rest.substr(1, close - 1));
            rest.remove_prefix(close + 1);
        }
    }
    if (rest.rfind(": ", 0) != 0)
        return false;
    rest.remove_prefix(2);
    const std::pair<std::string_view, StreamKind> kinds[] = {
        {"Video: ", StreamKind::Video}, {"Audio: ", StreamKind::Audio}, {"Subtitle: ", StreamKind::Subtitle}};
    for (const auto& [word, kind] : kinds) {
        if (rest.rfind(word, 0) == 0)
            stream.Kind = kind;
    }
    // The kind's word ("Video: ", "Data: ", "Attachment: "), then the codec.
    if (const size_t colon = rest.find(": "); colon != std::string_view::npos)
        rest.remove_prefix(colon + 2);
    const size_t end = rest.find_first_of(" ,");
    stream.Codec = std::string(rest.substr(0, end));
    stream.Default = rest.find("(default)") != std::string_view::npos;
    stream.AttachedPic = rest.find("(attached pic)") != std::string_view::npos;
    // Some builds leave the mark off an ID3 picture; a still-image codec
    // without a frame rate is a picture all the same.
    if (stream.Kind == StreamKind::Video && !stream.AttachedPic &&
        (stream.Codec == "mjpeg" || stream.Codec == "png" || stream.Codec == "bmp") &&
        rest.find(" fps") == std::string_view::npos)
        stream.AttachedPic = true;
    stream.HdrTransfer =
        stream.Kind == StreamKind::Video && (rest.find("smpte2084") != std::string_view::npos ||
                                             rest.find("arib-std-b67") != std::string_view::npos);
    if (stream.Kind == StreamKind::Video)
        stream.Fields = ReadFieldOrder(rest);
    ReadStreamDetails(rest, stream);
    return true;
}

double TimeStrToSeconds(std::string_view text, char decimalSep) {
    const std::string t = RemoveChar(ReplaceDecimalSeparators(text, decimalSep), ' ');
    const size_t colon = t.find(':');
    if (colon == std::string::npos)
        return 0;
    int64_t hours = 0;
    if (!ReadTimeField(std::string_view(t).substr(0, colon), hours))
        return 0;
    const std::string rest = t.substr(colon + 1);
    const size_t colon2 = rest.find(':');
    int64_t minutes = 0;
    double seconds = 0;
    if (colon2 != std::string::npos) {
        if (!ReadTimeField(std::string_view(rest).substr(0, colon2), minutes))
            return 0;
        const std::string_view secText = std::string_view(rest).substr(colon2 + 1);
        // Seconds are a plain decimal number too ("1e3" and "0x1p4" are not).
        const bool plain = std::all_of(secText.begin(), secText.end(),
                                       [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; });
        if (!plain || !TryStrToFloat(secText, decimalSep, seconds) || seconds < 0)
            seconds = 0;
    }
    // A duration that does not fit the 32-bit count of seconds is no duration:
    // unknown, never a wrapped negative one.
    const double total = static_cast<double>(hours * 3600 + minutes * 60) + seconds;
    if (total > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return 0;
    return colon2 == std::string::npos ? static_cast<double>(hours * 3600) : total;
}

double ReadStreamFps(std::string_view streamLine, char decimalSep) {
    const size_t video = streamLine.find("Video:");
    if (video == std::string_view::npos)
        return 0;
    // Cover art is a single picture; its "90k tbr" is no frame rate.
    if (streamLine.find("(attached pic)") != std::string_view::npos)
        return 0;
    const std::string props = Trim(streamLine.substr(video + 6));
    if (props.find(',') == std::string::npos)
        return 0;
    double fps = 0;
    for (std::string_view unit : {" fps", " tbr", " tb(r)"}) {
        if (ReadRateBefore(props, unit, decimalSep, fps) && Plausible(fps))
            return fps;
    }
    // The old form ends the list with the rate: "..., 25.00 tb(r)".
    std::string last = Trim(std::string_view(props).substr(static_cast<size_t>(LastCharPos(props, ','))));
    const size_t blank = last.find(' ');
    if (blank != std::string::npos)
        last.resize(blank);
    if (ReadRate(last, decimalSep, fps) && Plausible(fps))
        return fps;
    return 0;
}

void ParseMediaInfo(const std::vector<std::string>& lines, TMediaInfo& info, char decimalSep) {
    size_t streamCount = 0;
    for (const std::string& line : lines) {
        const size_t dur = line.find("Duration:");
        if (dur != std::string::npos) {
            std::string_view rest = std::string_view(line).substr(dur + 9);
            const size_t comma = rest.find(',');
            if (comma != std::string_view::npos) {
                const std::string text = Trim(rest.substr(0, comma));
                info.DurationText = CutUtf8(text, kDurationTextMax);
                double d = TimeStrToSeconds(text, decimalSep);
                info.DurationSec = static_cast<int32_t>(RoundHalfEven(d));
                info.DurationSeconds = d;
                rest = rest.substr(comma + 1);
                const size_t start = rest.find("start:");
                if (start != std::string_view::npos) {
                    const std::string startText = Trim(rest.substr(start + 6));
                    const size_t comma2 = startText.find(',');
                    if (comma2 != std::string::npos) {
                        double s = 0;
                        if (TryStrToFloat(ReplaceDecimalSeparators(startText.substr(0, comma2), decimalSep),
                                          decimalSep, s))
                            d -= s;
                        if (d < 0)
                            d = 0;
                        info.DurationSec = static_cast<int32_t>(RoundHalfEven(d));
                        info.DurationSeconds = d;
                    }
                }
            }
        }
        if (line.find("Estimating duration from bitrate") != std::string::npos)
            info.DurationEstimated = true;
        if (line.find("Invalid data found when processing input") != std::string::npos)
            info.Unreadable = true;
        // A stream line starts with "Stream #"; notices that merely mention a
        // stream ("Guessed Channel Layout for Input Stream #0.0") are not one.
        if (TrimLeft(line).rfind("Stream #", 0) == 0) {
            ++streamCount;
            if (streamCount <= kStreamSlots) {
                info.Streams[streamCount - 1].Present = true;
                info.Streams[streamCount - 1].Text = CutUtf8(Trim(line), kStreamTextMax);
            }
            if (SourceStream stream; ParseStreamLine(line, stream))
                info.Layout.push_back(std::move(stream));
            const double fps = ReadStreamFps(line, decimalSep);
            if (fps > 0)
                info.FPS = fps;
        }
    }
    // A count beyond 32 bits is unknown, not a wrapped negative number.
    const double frames = static_cast<double>(info.DurationSec) * info.FPS;
    info.FrameCount = frames >= 0 && frames <= static_cast<double>(std::numeric_limits<int32_t>::max())
                          ? static_cast<int32_t>(RoundHalfEven(frames))
                          : 0;
}

namespace {

// Waits for a probe's encoder with its output read; ends it when keepGoing
// says no or when the deadline (asked anew each round) has passed.
ProbeEnd WaitForProbe(ConsoleProcess& process, const ProbeKeepGoing& keepGoing,
                      const std::function<std::chrono::steady_clock::time_point()>& deadline) {
    ProbeEnd end = ProbeEnd::Answered;
    while (!process.Finished()) {
        PollOutputs({&process}, kIdleIntervalMs);
        if (process.Finished())
            break;
        if (keepGoing && !keepGoing()) {
            end = ProbeEnd::Stopped;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline()) {
            end = ProbeEnd::TimedOut;
            break;
        }
    }
    // Its answer is of no use any more: ended without a grace to speak of.
    if (!process.Finished())
        process.EndAndReap(kAbortEnd);
    return end;
}

// The info a probe starts from: the file's path and size.
TMediaInfo FileOnly(const std::string& fileName) {
    TMediaInfo info;
    info.FilePath = CutUtf8(fileName, kMediaPathMax);
    info.FileSize = FileSizeByName(fileName);
    return info;
}

bool CanProbe(const std::string& fileName, const std::string& encoderPath) {
    return FileExists(fileName) && !encoderPath.empty() && FileExists(encoderPath);
}

} // namespace

ProbeEnd GetMediaInfo(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info,
                      char decimalSep, const ProbeKeepGoing& keepGoing, int timeLimitMs) {
    info = FileOnly(fileName);
    if (!CanProbe(fileName, encoderPath))
        return ProbeEnd::Answered;
    LineList lines;
    ProbeEnd end = ProbeEnd::Answered;
    {
        ConsoleProcess process(encoderPath, {"-i", EncoderPathArg(fileName)}, &lines, {});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
        end = WaitForProbe(process, keepGoing, [deadline] { return deadline; });
    }
    // A description too long for the list keeps its head, where the duration is.
    std::vector<std::string> kept = lines.Head();
    kept.insert(kept.end(), lines.Lines().begin(), lines.Lines().end());
    ParseMediaInfo(kept, info, decimalSep);
    return end;
}

namespace {

// The number of "Input #3, avi, from 'a.avi':", npos for any other line.
size_t InputHeadingNumber(std::string_view line) {
    constexpr std::string_view kHeading = "Input #";
    if (line.rfind(kHeading, 0) != 0)
        return std::string_view::npos;
    size_t at = kHeading.size();
    size_t number = 0;
    for (; at < line.size() && IsDigit(line[at]); ++at) {
        number = number * 10 + static_cast<size_t>(line[at] - '0');
        if (number > 1000000)
            return std::string_view::npos;
    }
    if (at == kHeading.size() || at >= line.size() || line[at] != ',')
        return std::string_view::npos;
    return number;
}

// The line as the encoder would print it for this input alone: "Input #3,",
// "Stream #3:1" and "Chapter #3:0" become "#0".
std::string AsOnlyInput(const std::string& line, size_t number) {
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || number == 0)
        return line;
    const std::string digits = std::to_string(number);
    for (std::string_view word : {"Input #", "Stream #", "Chapter #"}) {
        if (line.compare(at, word.size(), word) != 0 ||
            line.compare(at + word.size(), digits.size(), digits) != 0)
            continue;
        const size_t after = at + word.size() + digits.size();
        if (after < line.size() && (line[after] == ',' || line[after] == ':' || line[after] == '.'))
            return line.substr(0, at + word.size()) + "0" + line.substr(after);
    }
    return line;
}

} // namespace

void ProbeOutputSplitter::Add(const std::string& line) {
    if (blocks_.empty())
        return;
    const size_t heading = InputHeadingNumber(line);
    if (heading != std::string_view::npos && heading >= current_ && heading < blocks_.size() &&
        !described_[heading]) {
        if (inDescription_)
            ended_[current_] = true;
        current_ = heading;
        described_[heading] = true;
        inDescription_ = true;
        ++begun_;
    } else if (inDescription_ && !line.empty() && line[0] != ' ' && line[0] != '\t') {
        // The description has ended: what follows is about opening the next input.
        ended_[current_] = true;
        inDescription_ = false;
        if (current_ + 1 < blocks_.size())
            ++current_;
    }
    std::vector<std::string>& block = blocks_[current_];
    if (block.size() < kMaxLines)
        block.push_back(inDescription_ ? AsOnlyInput(line, current_) : line);
}

namespace {

// One GetMediaInfoOfMany call: the files, where their infos and ends go, and
// how each is probed. A file is settled once Ready has been called for it.
struct ProbeOfMany {
    const std::vector<std::string>& FileNames;
    const std::string& EncoderPath;
    std::vector<TMediaInfo>& Infos;
    std::vector<ProbeEnd>& Ends;
    char DecimalSep;
    const ProbeKeepGoing& KeepGoing;
    int TimeLimitMs;
    const ProbeReady& OnReady;

    void Ready(size_t i) const {
        if (OnReady)
            OnReady(i, Infos[i], Ends[i]);
    }

    void Alone(size_t i) const {
        Ends[i] = GetMediaInfo(FileNames[i], EncoderPath, Infos[i], DecimalSep, KeepGoing, TimeLimitMs);
        Ready(i);
    }

    // Settles the files that cannot share a run; the others, in order.
    std::vector<size_t> SettleSingles() const {
        std::vector<size_t> together;
        for (size_t i = 0; i < FileNames.size(); ++i) {
            if (!CanProbe(FileNames[i], EncoderPath))
                Ready(i);
            // A line break in the name would break the description's lines apart.
            else if (FileNames[i].find_first_of("\r\n") != std::string::npos)
                Alone(i);
            else
                together.push_back(i);
        }
        return together;
    }

    // Parses and settles the files of `run` from `parsed` on whose
    // description is complete (or, once the encoder has ended, begun); the
    // number of files of `run` settled so far.
    size_t TakeDescribed(std::span<const size_t> run, const ProbeOutputSplitter& split, size_t parsed,
                         bool encoderEnded) const {
        while (parsed < run.size() && split.Described(parsed) && (encoderEnded || split.Ended(parsed))) {
            ParseMediaInfo(split.Lines(parsed), Infos[run[parsed]], DecimalSep);
            Ready(run[parsed++]);
        }
        return parsed;
    }

    // One encoder run over every file of `run`, each settled as soon as its
    // description is complete; counts them in `parsed`.
    ProbeEnd RunEncoder(std::span<const size_t> run, ProbeOutputSplitter& split, size_t& parsed) const {
        std::vector<std::string> args;
        for (const size_t i : run) {
            args.push_back("-i");
            args.push_back(EncoderPathArg(FileNames[i]));
        }
        ConsoleProcess process(EncoderPath, args, nullptr, [&](const std::string& line) {
            split.Add(line);
            parsed = TakeDescribed(run, split, parsed, false);
        });
        // Each file has the time limit from the moment the encoder turns to it.
        const auto limit = std::chrono::milliseconds(TimeLimitMs);
        auto deadline = std::chrono::steady_clock::now() + limit;
        size_t begun = 0;
        return WaitForProbe(process, KeepGoing, [&] {
            if (split.DescriptionsBegun() != begun) {
                begun = split.DescriptionsBegun();
                deadline = std::chrono::steady_clock::now() + limit;
            }
            return deadline;
        });
    }

    // Settles the file at which a run ended early, `rest[0]`, and after a
    // stop every file after it; the number of files settled.
    size_t SettleStuck(std::span<const size_t> rest, ProbeEnd end,
                       const std::vector<std::string>& lines) const {
        const size_t stuck = rest[0];
        if (end == ProbeEnd::Stopped) {
            ParseMediaInfo(lines, Infos[stuck], DecimalSep);
            for (const size_t i : rest) {
                Ends[i] = ProbeEnd::Stopped;
                Ready(i);
            }
            return rest.size();
        }
        if (end == ProbeEnd::TimedOut) {
            // This file kept the encoder busy past its limit.
            Ends[stuck] = ProbeEnd::TimedOut;
            ParseMediaInfo(lines, Infos[stuck], DecimalSep);
            Ready(stuck);
        } else {
            // The encoder gave up at this file (or does not describe several):
            // the file's own probe says what the encoder makes of it.
            Alone(stuck);
        }
        return 1;
    }

    // Probes the files of `run` (two or more) by one encoder run; the number
    // of them settled, counted from the first. The others need a further run.
    size_t ProbeTogether(std::span<const size_t> run) const {
        ProbeOutputSplitter split(run.size());
        size_t parsed = 0; // the files of this run whose info is final
        const ProbeEnd end = RunEncoder(run, split, parsed);
        parsed = TakeDescribed(run, split, parsed, true);
        if (parsed == run.size())
            return parsed;
        return parsed + SettleStuck(run.subspan(parsed), end, split.Lines(parsed));
    }
};

} // namespace

std::vector<ProbeEnd> GetMediaInfoOfMany(const std::vector<std::string>& fileNames,
                                         const std::string& encoderPath, std::vector<TMediaInfo>& infos,
                                         char decimalSep, const ProbeKeepGoing& keepGoing, int timeLimitMs,
                                         const ProbeReady& onReady) {
    infos.clear();
    for (const std::string& name : fileNames)
        infos.push_back(FileOnly(name));
    std::vector<ProbeEnd> ends(fileNames.size(), ProbeEnd::Answered);
    const ProbeOfMany probe{fileNames, encoderPath, infos, ends, decimalSep, keepGoing, timeLimitMs, onReady};
    const std::vector<size_t> together = probe.SettleSingles();
    for (size_t next = 0; next < together.size();) {
        const std::span<const size_t> rest = std::span(together).subspan(next);
        if (rest.size() == 1) {
            probe.Alone(rest[0]);
            break;
        }
        next += probe.ProbeTogether(rest);
    }
    return ends;
}

const SourceStream* PictureOfUnknownFieldOrder(const TMediaInfo& info) {
    for (const SourceStream& st : info.Layout) {
        if (st.Kind != StreamKind::Video || st.AttachedPic)
            continue;
        const bool broadcastSize = st.Height == 480 || st.Height == 576 || st.Height == 1080;
        const bool codec = st.Codec == "mpeg2video" || st.Codec == "h264";
        return st.Fields == FieldOrder::Unknown && broadcastSize && codec ? &st : nullptr;
    }
    return nullptr;
}

FieldOrder FieldOrderFromIdet(std::string_view output) {
    const size_t at = output.rfind("Multi frame detection:");
    if (at == std::string_view::npos)
        return FieldOrder::Unknown;
    const std::string_view line = output.substr(at, output.find('\n', at) - at);
    const auto count = [&line](std::string_view key) {
        const size_t k = line.find(key);
        int32_t n = 0;
        if (k == std::string_view::npos)
            return 0;
        std::string digits = TrimLeft(line.substr(k + key.size()));
        digits.resize(std::min(digits.find(' '), digits.size()));
        return TryStrToInt(digits, n) ? static_cast<int>(n) : 0;
    };
    const int tff = count("TFF:");
    const int bff = count("BFF:");
    const int progressive = count("Progressive:");
    if (tff + bff > progressive)
        return tff >= bff ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
    if (progressive > 0)
        return FieldOrder::Progressive;
    return FieldOrder::Unknown;
}

void LookAtFieldOrder(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info) {
    const SourceStream* picture = PictureOfUnknownFieldOrder(info);
    if (picture == nullptr)
        return;
    static constexpr auto kTimeLimit = std::chrono::seconds(8);
    struct Enough {};
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    try {
        RunConsoleApp(
            encoderPath,
            {"-nostdin", "-hide_banner", "-nostats", "-t", "3", "-i", EncoderPathArg(fileName), "-map",
             "0:" + std::to_string(picture->Index), "-an", "-sn", "-vf", "idet", "-f", "null", "-"},
            nullptr,
            [&output](int, const std::string& line) {
                if (line.find("Multi frame detection:") != std::string::npos)
                    output = line;
            },
            [&deadline] {
                if (std::chrono::steady_clock::now() > deadline)
                    throw Enough{};
            });
    } catch (const Enough&) {
        return;
    } catch (const std::system_error&) {
        return;
    }
    const FieldOrder order = FieldOrderFromIdet(output);
    for (SourceStream& st : info.Layout)
        if (&st == picture)
            st.Fields = order;
}

int LevelFromTrace(std::string_view output) {
    int level = 0;
    size_t from = 0;
    while (from < output.size()) {
        size_t end = output.find('\n', from);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view line = output.substr(from, end - from);
        from = end + 1;
        // "[trace_headers @ 0x..] 24          level_idc       00110011 = 51"
        for (const std::string_view name :
             {std::string_view(" level_idc "), std::string_view(" general_level_idc ")}) {
            const size_t at = line.find(name);
            const size_t eq = line.rfind("= ");
            int32_t value = 0;
            if (at != std::string_view::npos && eq != std::string_view::npos && eq > at &&
                TryStrToInt(Trim(line.substr(eq + 2)), value) && value > 0 && value <= 255)
                level = std::max(level, static_cast<int>(value));
        }
    }
    return level;
}

void LookAtVideoLevel(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info) {
    SourceStream* picture = nullptr;
    for (SourceStream& st : info.Layout)
        if (st.Kind == StreamKind::Video && !st.AttachedPic) {
            picture = &st;
            break;
        }
    if (picture == nullptr || (picture->Codec != "h264" && picture->Codec != "hevc"))
        return;
    static constexpr auto kTimeLimit = std::chrono::seconds(5);
    struct Enough {};
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    try {
        RunConsoleApp(
            encoderPath,
            {"-nostdin", "-hide_banner", "-nostats", "-i", EncoderPathArg(fileName), "-map",
             "0:" + std::to_string(picture->Index), "-an", "-sn", "-c", "copy", "-frames:v", "1", "-bsf:v",
             "trace_headers", "-f", "null", "-"},
            nullptr,
            [&output](int, const std::string& line) {
                if (line.find("level_idc") != std::string::npos)
                    output += line + "\n";
            },
            [&deadline] {
                if (std::chrono::steady_clock::now() > deadline)
                    throw Enough{};
            });
    } catch (const Enough&) {
        return;
    } catch (const std::system_error&) {
        return;
    }
    picture->Level = LevelFromTrace(output);
}

void MeasureEstimatedDuration(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info,
                              char decimalSep) {
    if (!info.DurationEstimated || encoderPath.empty() || !FileExists(encoderPath) || !FileExists(fileName))
        return;
    for (const SourceStream& st : info.Layout)
        if (st.Kind == StreamKind::Video && !st.AttachedPic)
            return; // decoding a picture stream would take far too long here
    // Thrown from the idle callback to end a decode that takes too long.
    struct TooLong {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string lastTime;
    try {
        RunConsoleApp(
            encoderPath, {"-nostdin", "-i", EncoderPathArg(fileName), "-map", "0:a:0", "-f", "null", "-"},
            nullptr,
            [&lastTime, deadline](int, const std::string& line) {
                if (std::chrono::steady_clock::now() >= deadline)
                    throw TooLong{};
                const size_t at = line.rfind("time=");
                if (at == std::string::npos)
                    return;
                std::string value = line.substr(at + 5);
                value.resize(std::min(value.find(' '), value.size()));
                if (value.find(':') != std::string::npos)
                    lastTime = value;
            },
            [deadline] {
                if (std::chrono::steady_clock::now() >= deadline)
                    throw TooLong{};
            });
    } catch (const TooLong&) {
        return;
    }
    const double seconds = TimeStrToSeconds(lastTime, decimalSep);
    if (seconds <= 0)
        return;
    info.DurationText = CutUtf8(lastTime, kDurationTextMax);
    info.DurationSec = static_cast<int32_t>(RoundHalfEven(seconds));
    info.DurationSeconds = seconds;
    info.FrameCount = static_cast<int32_t>(RoundHalfEven(info.DurationSec * info.FPS));
    info.DurationEstimated = false;
}

} // namespace cw
