/*
 * Judges a file twice from probe results: CheckSource decides before the encode whether the source
 * can be converted, and OutputShortfall afterwards compares a probe of the output with what was
 * expected. ExpectedOutput fills in the stream kinds and the playing time, while OutputLimitsFor
 * works out the codec, level, picture and sound limits; joining the two through
 * OutputExpectation::Limits is left to the caller. The checks run in a fixed order and stop at the
 * first failure, whose text is returned. A 0, a -1 or an empty string in the limits switches that
 * single check off.
 */
#include "conversion/FileChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "conversion/ArgumentBuilder.h"
#include "conversion/StreamCopy.h"
#include "conversion/VideoLevels.h"
#include "media/Mp4Boxes.h"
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
// The extensions are lower case and keep their dot, since ReaderFor compares them exactly; the
// caller has to lower the case first.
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
    // An extension outside the table gives an empty name, which CheckSource takes as no objection.
    return {};
}

// Cover art is stored as a picture stream, so attached pictures are skipped: a song with a cover
// counts as sound without video.
bool HasStream(const TMediaInfo& info, StreamKind kind) {
    return std::any_of(info.Layout.begin(), info.Layout.end(),
                       [kind](const SourceStream& s) { return s.Kind == kind && !s.AttachedPic; });
}

// Whether the additional parameters hold one of these options as a word.
bool HasOption(const EncoderSettings& s, std::initializer_list<std::string_view> options) {
    // Whole words are compared, so "-t" is not found in "-threads"; for the same reason "-frames"
    // and "-frames:v" both have to be listed by the caller.
    for (const std::string& line : s.AdditionalParams)
        for (const std::string& word : SplitParams(line))
            for (std::string_view option : options)
                if (word == option)
                    return true;
    return false;
}

// One decimal, with a comma in Polish: 2.5 becomes "2,5".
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
    // No streams alone is not a reason to refuse. Only a probe that also set Unreadable stops the
    // file; otherwise it goes on to the encoder.
    if (probe.Layout.empty())
        return {probe.Unreadable ? FileProblem::Unreadable : FileProblem::None, {}};
    const bool video = HasStream(probe, StreamKind::Video);
    const bool audio = HasStream(probe, StreamKind::Audio);
    if (!video && !audio)
        return {FileProblem::NothingToConvert, {}};
    // Only the sound formats insist on their stream kind; a file with sound alone is still
    // accepted for a video format.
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
    // DoNotCopyAudio counts only for video formats, so a sound format still expects its sound with
    // the setting on.
    e.Audio = !ownStreams && HasStream(source, StreamKind::Audio) &&
              !(s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat)) && !HasOption(s, {"-an"});
    // Seconds stays 0, which means unchecked, when the source's length is unknown or estimated or
    // the user's own options change the length. The stream kinds set above are still checked.
    if (source.DurationSeconds <= 0 || source.DurationEstimated ||
        HasOption(s, {"-t", "-to", "-ss", "-frames", "-frames:v", "-vframes", "-fs", "-shortest"}))
        return e;
    double seconds = source.DurationSeconds;
    // The start offset comes off before the duration limit is applied. With a 100 s source, a
    // start at 30 s and a limit of 60 s, 70 s remain and 60 s are expected; the other way round it
    // would be 30 s.
    if (s.TimeLimitStart)
        seconds -= static_cast<double>(GetTimeLimitS(s));
    if (s.TimeLimitDuration)
        seconds = std::min(seconds, static_cast<double>(GetTimeLimitD(s)));
    // A start beyond the end of the source would give a negative time; it becomes 0, so the
    // playing time is not checked.
    e.Seconds = std::max(0.0, seconds);
    return e;
}

OutputLimits OutputLimitsFor(const BuilderInput& in) {
    OutputLimits l;
    // Settings must be set, as it is read before any test; Source may be null, which leaves the
    // limits unchecked.
    const EncoderSettings& s = *in.Settings;
    const int format = s.OutputFormat;
    const bool target =
        !s.VideoProfile.empty() || !s.VideoLevel.empty() || s.SurroundTrack || IsLaterFormat(format);
    // With a filter graph of the user's own or a legacy encoder, the default limits are returned
    // with Checked false, and LimitsShortfall then passes every output.
    if (!target || in.Source == nullptr || in.Dialect != EncoderDialect::Modern || HasOwnFilterGraph(s))
        return l;
    l.Checked = true;
    const bool video = IsVideoFormat(format) && HasStream(*in.Source, StreamKind::Video);
    if (video && (IsH264Format(format) || IsHevcFormat(format))) {
        const VideoCodecKind kind = IsHevcFormat(format) ? VideoCodecKind::Hevc : VideoCodecKind::H264;
        l.VideoCodec = IsHevcFormat(format) ? "hevc" : "h264";
        l.ProfileName = ChosenVideoProfile(in);
        l.HighestProfile = ProfileRank(kind, l.ProfileName);
        // A copied picture keeps its own level: the target's highest holds it.
        const int highest = LevelIdc(kind, s.VideoLevel);
        // The level named in the settings wins; the one chosen for the planned picture is used
        // only when the settings' level yields no number.
        l.HighestLevel = highest > 0 ? highest : ChosenLevelIdc(in);
        const PlannedPicture plan = PlanOutputPicture(in);
        l.MaxWidth = plan.Width;
        l.MaxHeight = plan.Height;
        // A little above the planned rate: a variable rate's average moves.
        l.MaxFps = s.FpsMode == FrameRateMode::UpTo && plan.Fps > 0 ? plan.Fps * 1.02 : 0;
        l.TenBit = l.ProfileName == "main10";
        // A copied HEVC picture may be Main 10 without HDR.
        l.AnyDepth = IsHevcFormat(format) && StreamsCopied(in).Video;
        l.CodecTag = IsHevcFormat(format) ? "hvc1" : "";
    }
    const bool sound =
        HasStream(*in.Source, StreamKind::Audio) && !(s.DoNotCopyAudio && IsVideoFormat(format));
    // Sound limits apply to video formats and M4A, but not to the MPEG-4 formats. Elsewhere
    // AudioCodec stays empty, and LimitsShortfall then skips the sound checks, surround included.
    if (sound && (IsVideoFormat(format) || IsM4aFormat(format)) && !IsMpeg4Format(format)) {
        l.AudioCodec = format == kFormatM4aAlac ? "alac" : "aac";
        // ALAC keeps 0, so its channel count is not checked; AAC tracks may have two at most.
        l.MaxChannels = format == kFormatM4aAlac ? 0 : 2;
        // The rate is checked only where the source's own rate is kept and no sampling rate is
        // set.
        l.SourceRates = s.KeepSourceRate && format != kFormatM4aAlac && s.AudioSampling == 0;
    }
    l.Surround = SurroundTrackPlanned(in);
    return l;
}

namespace {

// Three significant digits, so 29.97 is shown as "30" and 59.94 as "59.9".
std::string Fps(double fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", fps);
    return text;
}

// The pointers lead into info.Layout and hold only while that list lives unchanged. The file's
// order is kept, so front() is the first track and back() the last.
std::vector<const SourceStream*> Streams(const TMediaInfo& info, StreamKind kind) {
    std::vector<const SourceStream*> found;
    for (const SourceStream& st : info.Layout)
        if (st.Kind == kind && !st.AttachedPic)
            found.push_back(&st);
    return found;
}

std::string VideoShortfall(const OutputLimits& l, const SourceStream& v, const std::string& path,
                           Language lang) {
    const VideoCodecKind kind = l.VideoCodec == "hevc" ? VideoCodecKind::Hevc : VideoCodecKind::H264;
    // The codec comes first because the profile ranks and level numbers below are compared on the
    // scale of the expected codec.
    if (v.Codec != l.VideoCodec)
        return txt::TargetVideoCodec(lang) + v.Codec + txt::TargetNot(lang) + l.VideoCodec;
    if (l.HighestProfile >= 0 && ProfileRank(kind, v.Profile) > l.HighestProfile)
        return txt::TargetProfile(lang) + v.Profile + txt::TargetAbove(lang) + l.ProfileName;
    if (l.HighestLevel > 0) {
        const Mp4VideoCoding coding = ReadMp4VideoCoding(path);
        // A level that cannot be read counts as a shortfall, not as a pass, since a limit was set
        // and nothing shows that it was kept.
        if (!coding.Found || coding.LevelIdc == 0)
            return txt::TargetLevelUnread(lang);
        // Without a probed frame rate the highest permitted one stands in; if that is 0 too, only
        // the level number is compared.
        const double fps = v.Fps > 0 ? v.Fps : l.MaxFps;
        // The number written in the file is not enough: the picture size and frame rate must also
        // fit the level that the file claims.
        if (coding.LevelIdc > l.HighestLevel ||
            (fps > 0 && !FitsLevel(kind, coding.LevelIdc, v.Width, v.Height, fps)))
            return txt::TargetLevel(lang) + LevelName(kind, coding.LevelIdc) + txt::TargetAbove(lang) +
                   LevelName(kind, l.HighestLevel);
    }
    if ((l.MaxWidth > 0 && v.Width > l.MaxWidth) || (l.MaxHeight > 0 && v.Height > l.MaxHeight))
        return txt::TargetPicture(lang) + std::to_string(v.Width) + "x" + std::to_string(v.Height) +
               txt::TargetLargerThan(lang) + std::to_string(l.MaxWidth) + "x" + std::to_string(l.MaxHeight);
    // The limit carries a 2 % margin, which is taken out again for the message. A planned 30 gives
    // a limit of 30.6: a reading of 30.3 passes, and one of 31 is reported as above 30.
    if (l.MaxFps > 0 && v.Fps > l.MaxFps)
        return txt::TargetFrameRate(lang) + Fps(v.Fps) + txt::TargetAbove(lang) + Fps(l.MaxFps / 1.02);
    // HDR kept needs its 10 bits: an 8-bit HLG or PQ picture bands and misleads players.
    if (v.PixelFormat != (l.TenBit ? "yuv420p10le" : "yuv420p") &&
        !(l.AnyDepth && v.PixelFormat == "yuv420p10le"))
        return txt::TargetPixelFormat(lang) + v.PixelFormat;
    if (!l.CodecTag.empty() && v.CodecTag != l.CodecTag)
        return txt::TargetCodecTag(lang) + v.CodecTag + txt::TargetNot(lang) + l.CodecTag;
    return {};
}

std::string SoundShortfall(const OutputLimits& l, const std::vector<const SourceStream*>& sound,
                           Language lang) {
    // The list must not be empty; LimitsShortfall calls this only when there is a sound track.
    // Codec, channels and rate are judged on the first track alone.
    const SourceStream& a = *sound.front();
    if (a.Codec != l.AudioCodec)
        return txt::TargetSoundCodec(lang) + a.Codec + txt::TargetNot(lang) + l.AudioCodec;
    if (l.MaxChannels > 0 && a.Channels > l.MaxChannels)
        return txt::TargetChannels(lang) + std::to_string(a.Channels) + txt::TargetAbove(lang) +
               std::to_string(l.MaxChannels);
    if (l.SourceRates && a.SampleRate != 44100 && a.SampleRate != 48000)
        return txt::TargetSoundRate(lang) + std::to_string(a.SampleRate) + " Hz";
    // The surround track is looked for at the end of the list and needs another track before it,
    // so a lone AC-3 track does not count. Six channels are 5.1 sound; a stereo AC-3 track is not
    // taken for surround.
    const bool surround = sound.size() > 1 &&
                          (sound.back()->Codec == "ac3" || sound.back()->Codec == "eac3") &&
                          sound.back()->Channels >= 6;
    if (l.Surround && !surround)
        return txt::TargetNoSurround(lang);
    // A surround track that was not planned is a shortfall as well, so the check works both ways.
    if (!l.Surround && surround)
        return txt::TargetExtraSurround(lang);
    return {};
}

} // namespace

std::string LimitsShortfall(const OutputLimits& l, const TMediaInfo& output, Language lang) {
    if (!l.Checked)
        return {};
    std::string why;
    // A missing picture or sound track is passed over here; OutputShortfall reports it before
    // calling this, where that kind was expected.
    if (const auto video = Streams(output, StreamKind::Video); !l.VideoCodec.empty() && !video.empty())
        why = VideoShortfall(l, *video.front(), output.FilePath, lang);
    // The picture's fault is kept: sound is examined only while no reason has been found.
    if (const auto sound = Streams(output, StreamKind::Audio);
        why.empty() && !l.AudioCodec.empty() && !sound.empty())
        why = SoundShortfall(l, sound, lang);
    return why.empty() ? why : txt::OutsideTarget(lang) + why;
}

std::string OutputShortfall(const OutputExpectation& expected, const TMediaInfo& output, bool limitReached,
                            Language lang) {
    if (!expected.Any())
        return {};
    // Tested before the stream kinds, as an unreadable output has no streams and would otherwise
    // be reported as lacking video or sound.
    if (output.Layout.empty() && output.Unreadable)
        return txt::OutputUnreadable(lang);
    if (expected.Video && !HasStream(output, StreamKind::Video))
        return txt::OutputHasNoVideo(lang);
    if (expected.Audio && !HasStream(output, StreamKind::Audio))
        return txt::OutputHasNoSound(lang);
    if (std::string why = LimitsShortfall(expected.Limits, output, lang); !why.empty())
        return why;
    // An output cut by the size limit is rightly shorter than the source, and an estimated length
    // is too vague to compare.
    if (expected.Seconds <= 0 || limitReached || output.DurationEstimated)
        return {};
    // Only a short output is not whole: a source's container may understate
    // its playing time (an AVI whose sound outlasts its picture), and the
    // output then rightly holds more.
    const double tolerance = std::max(0.02 * expected.Seconds, 0.5);
    // The 0.5 s allowance rules up to 25 s and the 2 % beyond. For 4 s expected, 3.5 s passes and
    // 2.5 s fails; for 100 s, 98 s is enough.
    if (output.DurationSeconds >= expected.Seconds - tolerance)
        return {};
    return std::string(txt::OutputIs(lang)) + SecondsText(output.DurationSeconds, lang) +
           txt::OutputOf(lang) + SecondsText(expected.Seconds, lang) + " s";
}

} // namespace cw
