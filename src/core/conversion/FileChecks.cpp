#include "conversion/FileChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "conversion/ArgumentBuilder.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangChecks.h"

namespace cw {

namespace {

// The reader each kind of file needs, by its extension, as the encoder's
// demuxer list names it.
struct KindReader {
    std::string_view Ext;
    std::string_view Demuxer;
};
constexpr std::array kReaders{
    KindReader{".vob", "mpeg"},     KindReader{".mpg", "mpeg"},      KindReader{".mpeg", "mpeg"},
    KindReader{".ts", "mpegts"},    KindReader{".m2ts", "mpegts"},   KindReader{".mts", "mpegts"},
    KindReader{".mkv", "matroska"}, KindReader{".webm", "matroska"}, KindReader{".mka", "matroska"},
    KindReader{".mp4", "mov"},      KindReader{".m4v", "mov"},       KindReader{".m4a", "mov"},
    KindReader{".mov", "mov"},      KindReader{".3gp", "mov"},       KindReader{".avi", "avi"},
    KindReader{".flv", "flv"},      KindReader{".wmv", "asf"},       KindReader{".wma", "asf"},
    KindReader{".asf", "asf"},      KindReader{".wav", "wav"},       KindReader{".aif", "aiff"},
    KindReader{".aiff", "aiff"},    KindReader{".mp3", "mp3"},       KindReader{".ogg", "ogg"},
    KindReader{".flac", "flac"},    KindReader{".aac", "aac"},       KindReader{".ac3", "ac3"},
};

std::string_view ReaderFor(const std::string& ext) {
    for (const KindReader& r : kReaders)
        if (r.Ext == ext)
            return r.Demuxer;
    return {};
}

bool HasStream(const TMediaInfo& info, StreamKind kind) {
    return std::any_of(info.Layout.begin(), info.Layout.end(),
                       [kind](const SourceStream& s) { return s.Kind == kind && !s.AttachedPic; });
}

// Whether the additional parameters hold one of these options as a word.
bool HasOption(const EncoderSettings& s, std::initializer_list<std::string_view> options) {
    for (const std::string& line : s.AdditionalParams)
        for (const std::string& word : SplitParams(line))
            for (std::string_view option : options)
                if (word == option)
                    return true;
    return false;
}

std::string SecondsText(double seconds, Language lang) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    std::string s = text;
    if (lang == Language::Polish)
        std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

SourceRefusal CheckSource(const TMediaInfo& probe, const std::string& inputPath, int outputFormat,
                          const EncoderCapabilities& caps) {
    // A kind this encoder has no reader for, even where it took the file
    // for something else (a .vob read as raw AC-3 sound).
    const std::string ext = LowerCase(ExtractFileExt(inputPath));
    const std::string_view reader = ReaderFor(ext);
    if (!reader.empty() && !caps.HasDemuxer(reader))
        return {FileProblem::UnreadableKind, ext};
    if (probe.Layout.empty())
        return {probe.Unreadable ? FileProblem::Unreadable : FileProblem::None, {}};
    const bool video = HasStream(probe, StreamKind::Video);
    const bool audio = HasStream(probe, StreamKind::Audio);
    if (!video && !audio)
        return {FileProblem::NothingToConvert, {}};
    if (IsSoundFormat(outputFormat) && !audio)
        return {FileProblem::NoSound, {}};
    return {};
}

OutputExpectation ExpectedOutput(const TMediaInfo& source, const EncoderSettings& s) {
    OutputExpectation e;
    // Streams the user chose himself are his to choose.
    const bool ownStreams = HasOption(s, {"-map", "-filter_complex", "-lavfi"});
    e.Video = !ownStreams && IsVideoFormat(s.OutputFormat) && HasStream(source, StreamKind::Video) &&
              !HasOption(s, {"-vn"});
    e.Audio = !ownStreams && HasStream(source, StreamKind::Audio) &&
              !(s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat)) && !HasOption(s, {"-an"});
    if (source.DurationSeconds <= 0 || source.DurationEstimated ||
        HasOption(s, {"-t", "-to", "-ss", "-frames", "-frames:v", "-vframes", "-fs", "-shortest"}))
        return e;
    double seconds = source.DurationSeconds;
    if (s.TimeLimitStart)
        seconds -= static_cast<double>(GetTimeLimitS(s));
    if (s.TimeLimitDuration)
        seconds = std::min(seconds, static_cast<double>(GetTimeLimitD(s)));
    e.Seconds = std::max(0.0, seconds);
    return e;
}

std::string OutputShortfall(const OutputExpectation& expected, const TMediaInfo& output, bool limitReached,
                            Language lang) {
    if (!expected.Any())
        return {};
    if (output.Layout.empty() && output.Unreadable)
        return txt::OutputUnreadable(lang);
    if (expected.Video && !HasStream(output, StreamKind::Video))
        return txt::OutputHasNoVideo(lang);
    if (expected.Audio && !HasStream(output, StreamKind::Audio))
        return txt::OutputHasNoSound(lang);
    if (expected.Seconds <= 0 || limitReached || output.DurationEstimated)
        return {};
    // Only a short output is not whole: a source's container may understate
    // its playing time (an AVI whose sound outlasts its picture), and the
    // output then rightly holds more.
    const double tolerance = std::max(0.02 * expected.Seconds, 0.5);
    if (output.DurationSeconds >= expected.Seconds - tolerance)
        return {};
    return std::string(txt::OutputIs(lang)) + SecondsText(output.DurationSeconds, lang) +
           txt::OutputOf(lang) + SecondsText(expected.Seconds, lang) + " s";
}

} // namespace cw
