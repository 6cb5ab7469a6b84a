/*
 * Decides, separately for picture and sound, whether the source's stream can go into the output as
 * it is or must be encoded, and words the reason. DecideStreamCopy reads the user's filters once
 * and runs DecideVideo and DecideAudio; both start with CommonBlock and then test the stream
 * against the settings. The first test that fails ends the chain, so the order of the tests also
 * settles which reason the user reads. StreamsCopied reduces the decision to flags, while
 * CopyVerdictText and CopyReasonText turn it into a sentence.
 */
#include "conversion/StreamCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "conversion/FilterChain.h"
#include "conversion/OutputPicture.h"
#include "conversion/VideoLevels.h"
#include "support/TL_Strings.h"
#include "text/LangCopy.h"

namespace cw {

namespace {

// The two strings are the details CopyReasonText sets into its sentence, so what each test passes
// here must suit the wording of its case there.
StreamVerdict Block(CopyBlock block, std::string value = {}, std::string limit = {}) {
    return {block, std::move(value), std::move(limit)};
}

// The first real video stream; attached pictures such as cover art are passed over. The pointer
// leads into source.Layout, so it holds only while that list is alive and unchanged. Null when
// there is no such stream.
const SourceStream* Picture(const TMediaInfo& source) {
    for (const SourceStream& st : source.Layout)
        if (st.Kind == StreamKind::Video && !st.AttachedPic)
            return &st;
    return nullptr;
}

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    // Three decimals are always printed, so this loop stops at the decimal point at the latest and
    // never eats the zeros of a whole number: "100.000" becomes "100." and then "100", "29.970"
    // becomes "29.97".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// What applies to both streams: the setting, the dialect, the probe and the
// user's own options.
StreamVerdict CommonBlock(const BuilderInput& in, const MemoFilters& memo) {
    const EncoderSettings& s = *in.Settings;
    if (!s.CopyStreams)
        return Block(CopyBlock::Off);
    if (in.Dialect != EncoderDialect::Modern)
        return Block(CopyBlock::Legacy);
    // Both chains dereference in.Source once this function has passed, so this test has to stay
    // among the common ones.
    if (in.Source == nullptr)
        return Block(CopyBlock::NoProbe);
    if (memo.Complex)
        return Block(CopyBlock::OwnGraph);
    // A codec of the user's after our "copy" would win, and the row would
    // claim a copy that never happened.
    for (const std::string& arg : SplitParams(GetAdditionalParamsStr(in))) {
        // "-c:s" and the like choose another stream's codec.
        const std::string a = LowerCase(arg);
        // Compares only the start of the option, so "-c:v" and "-c:v:0" both match.
        const auto names = [&a](const char* stream) {
            return a.rfind(std::string("-c:") + stream, 0) == 0 ||
                   a.rfind(std::string("-codec:") + stream, 0) == 0;
        };
        if (a == "-c" || a == "-codec" || a == "-vcodec" || a == "-acodec" || names("v") || names("a"))
            return Block(CopyBlock::MemoCodec);
    }
    return Block(CopyBlock::None);
}

// The seconds of the source the output holds.
double KeptSeconds(const BuilderInput& in) {
    const EncoderSettings& s = *in.Settings;
    // The start offset comes off before the length limit is applied: 100 s with an offset of 20
    // and a limit of 90 leaves min(80, 90) = 80. An offset past the end gives a negative result,
    // which BreaksSizeLimit raises to 0.
    double seconds = in.Source->DurationSeconds > 0 ? in.Source->DurationSeconds : in.Source->DurationSec;
    if (GetTimeLimitS(s) > 0)
        seconds -= static_cast<double>(GetTimeLimitS(s));
    if (GetTimeLimitD(s) > 0)
        seconds = std::min(seconds, static_cast<double>(GetTimeLimitD(s)));
    return seconds;
}

// A copy keeps the source's bits: it fits a size limit only when the part
// of the source it takes does.
bool BreaksSizeLimit(const BuilderInput& in) {
    const int64_t stop = PlanSizeLimit(in).StopBytes;
    // A negative StopBytes means that no size limit applies.
    if (stop < 0)
        return false;
    const double total = in.Source->DurationSeconds > 0 ? in.Source->DurationSeconds : in.Source->DurationSec;
    // Without a duration or a file size there is no estimate, and under a limit that counts as too
    // big, so the stream is encoded.
    if (total <= 0 || in.Source->FileSize == 0)
        return true;
    // Assumes the bytes are spread evenly over the duration: 30 s kept of a 100 s file of 1000 MB
    // are expected to take 300 MB.
    const double expected = static_cast<double>(in.Source->FileSize) * std::max(0.0, KeptSeconds(in)) / total;
    return expected > static_cast<double>(stop);
}

// The profile an H.264 encode gets: the settings', else the one the
// dialect's own words name (Baseline for the first formats' players).
std::string TargetProfile(const BuilderInput& in) {
    if (!in.Settings->VideoProfile.empty())
        return in.Settings->VideoProfile;
    const std::string words = TokensFor(in.Dialect).VideoCodecH264;
    const std::string option = "-profile:v ";
    const size_t at = words.find(option);
    if (at == std::string::npos)
        return "high";
    // The word runs up to the next blank. When it is the last one, find returns npos and the huge
    // length is cut by substr at the end of the string.
    const size_t from = at + option.size();
    return words.substr(from, words.find(' ', from) - from);
}

// Falls back to the bare number when LevelName has no name for the level, so the reason never
// shows a gap.
std::string LevelText(VideoCodecKind codec, int idc) {
    const std::string name = LevelName(codec, idc);
    return name.empty() ? std::to_string(idc) : name;
}

StreamVerdict DecideVideo(const BuilderInput& in, const MemoFilters& memo) {
    const EncoderSettings& s = *in.Settings;
    if (StreamVerdict common = CommonBlock(in, memo); !common.Copied())
        return common;
    const SourceStream* picture = Picture(*in.Source);
    const int format = s.OutputFormat;
    if (picture == nullptr || !IsVideoFormat(format) || format < 0)
        return Block(CopyBlock::NoStream);
    const bool hevc = IsHevcFormat(format);
    const VideoCodecKind codec = hevc ? VideoCodecKind::Hevc : VideoCodecKind::H264;
    // A copy cannot change the codec, so an H.264 format takes only an h264 source and an HEVC
    // format only an hevc one.
    if (!(IsH264Format(format) && picture->Codec == "h264") && !(hevc && picture->Codec == "hevc"))
        return Block(CopyBlock::Codec, picture->Codec);
    const std::string pixels = picture->PixelFormat;
    // 10-bit pixels pass for HEVC alone. The limit is not shown as it stands: CopyReasonText picks
    // its closing words by whether it is "10".
    if (pixels != "yuv420p" && pixels != "yuvj420p" && !(hevc && pixels == "yuv420p10le"))
        return Block(CopyBlock::PixelFormat, pixels.empty() ? "?" : pixels, hevc ? "10" : "8");
    const int rank = ProfileRank(codec, picture->Profile);
    const std::string targetProfile = hevc ? "main 10" : TargetProfile(in);
    // A negative rank stands for a profile that cannot be placed, and that blocks the copy just as
    // one above the target does.
    if (rank < 0 || rank > ProfileRank(codec, targetProfile))
        return Block(CopyBlock::Profile, picture->Profile.empty() ? "?" : picture->Profile, targetProfile);
    // Without a positive ceiling the level is not tested at all. With one, a source whose level is
    // unknown is turned down too, since nothing shows that it fits; level 41 under a ceiling of 40
    // is reported as too high.
    if (const int highest = LevelIdc(codec, s.VideoLevel); highest > 0) {
        if (picture->Level <= 0)
            return Block(CopyBlock::LevelUnknown);
        if (picture->Level > highest)
            return Block(CopyBlock::Level, LevelText(codec, picture->Level), LevelText(codec, highest));
    }
    if (picture->HdrTransfer && !hevc)
        return Block(CopyBlock::Hdr);
    if (IsInterlaced(picture->Fields))
        return Block(CopyBlock::Interlaced);
    if (s.CropTop != 0 || s.CropBottom != 0 || s.CropLeft != 0 || s.CropRight != 0)
        return Block(CopyBlock::Crop);
    // Tested ahead of the planned size so that a picture too large for an "up to" box gets the
    // reason that names both sizes. The next test would only report the new size.
    const PictureBox box = ChosenBox(in);
    if (box.UpTo && box.Width > 0 && box.Height > 0 &&
        (picture->Width > box.Width || picture->Height > box.Height))
        return Block(CopyBlock::Size, Size(picture->Width, picture->Height), Size(box.Width, box.Height));
    const PlannedPicture plan = PlanOutputPicture(in);
    // The plan must keep the source's exact width and height, since copying cannot scale; this
    // catches the changes the box test lets through.
    if (picture->Width <= 0 || plan.Width != picture->Width || plan.Height != picture->Height)
        return Block(CopyBlock::SizeChange, Size(plan.Width, plan.Height));
    const double sourceFps = picture->Fps > 0 ? picture->Fps : in.Source->FPS;
    if (s.FpsMode == FrameRateMode::Fixed) {
        const double typed = TypedFps(s);
        // The rates may differ by a thousandth of the typed one: for 23.976 that is about 0.02398,
        // so 24000/1001 (about 23.97602) is copied while 24, which is 0.024 away, is encoded. An
        // unknown rate on either side blocks.
        if (sourceFps <= 0 || typed <= 0 || std::fabs(sourceFps - typed) > typed * 0.001)
            return Block(CopyBlock::FixedRate, Number(typed));
    } else if (!plan.RateOption.empty()) {
        return Block(CopyBlock::FrameRate, Number(sourceFps), Number(TypedFps(s)));
    } else if (s.FpsMode == FrameRateMode::UpTo && sourceFps <= 0) {
        // With no source rate, nothing shows that the picture stays under the chosen ceiling.
        return Block(CopyBlock::RateUnknown);
    }
    // Filters work on decoded frames, which a copied stream never has.
    if (!memo.Video.empty())
        return Block(CopyBlock::VideoFilters);
    if (GetTimeLimitS(s) > 0)
        return Block(CopyBlock::StartOffset);
    if (s.VideoMaxBitrate > 0) {
        // The file's whole rate bounds its picture's.
        const double total =
            in.Source->DurationSeconds > 0 ? in.Source->DurationSeconds : in.Source->DurationSec;
        // 75,000,000 bytes over 100 s make 6000 kbit/s. The sound is included, so the picture's
        // own rate is at most about this, and a picture may be encoded although it alone would
        // fit. An unknown duration gives 0, which blocks.
        const double kbps = total > 0 ? static_cast<double>(in.Source->FileSize) * 8.0 / total / 1000.0 : 0;
        if (kbps <= 0 || kbps > s.VideoMaxBitrate)
            return Block(CopyBlock::Bitrate, std::to_string(static_cast<int64_t>(std::lround(kbps))),
                         std::to_string(s.VideoMaxBitrate));
    }
    if (BreaksSizeLimit(in))
        return Block(CopyBlock::SizeLimit);
    return Block(CopyBlock::None);
}

// The formats whose sound is AAC.
bool AacFormat(int format) {
    return IsH264Format(format) || IsHevcFormat(format) || format == kFormatAac || format == kFormatM4aAac;
}

// The rate the output's sound gets, 0 for "the source's 44.1 or 48 kHz".
int OutputRate(const BuilderInput& in) {
    // Returns 0 when either common rate will do, otherwise the one rate required; text that is no
    // number gives -1, which no real sample rate equals. The automatic choice compares format
    // numbers, so it depends on their order: up to kFormatMp4H264 it is 48000, above it 44100.
    const EncoderSettings& s = *in.Settings;
    const std::string sampling = Trim(ItemText(AudioSamplingItems(), s.AudioSampling));
    if (UpperCase(sampling) == "AUTO")
        return s.KeepSourceRate ? 0 : s.OutputFormat <= kFormatMp4H264 ? 48000 : 44100;
    int32_t rate = -1;
    return TryStrToInt(sampling, rate) ? rate : -1;
}

StreamVerdict DecideAudio(const BuilderInput& in, const MemoFilters& memo) {
    const EncoderSettings& s = *in.Settings;
    if (StreamVerdict common = CommonBlock(in, memo); !common.Copied())
        return common;
    // The wish to leave out the sound counts only for video formats; an audio format keeps its
    // sound regardless.
    const bool kept = !(s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat));
    const SourceStream* first = nullptr;
    for (const SourceStream& st : in.Source->Layout)
        if (st.Kind == StreamKind::Audio && first == nullptr)
            first = &st;
    if (!kept || first == nullptr)
        return Block(CopyBlock::NoStream);
    // Every sound track goes into the output; one copy option takes them all.
    const int rate = OutputRate(in);
    // A single unfit track blocks them all: stereo AAC beside a six-channel AAC track gives
    // Channels with the value "6". An empty profile is accepted, a named one must be LC.
    for (const SourceStream& st : in.Source->Layout) {
        if (st.Kind != StreamKind::Audio)
            continue;
        if (!AacFormat(s.OutputFormat) || st.Codec != "aac" ||
            (!st.Profile.empty() && !SameText(st.Profile, "LC")))
            return Block(CopyBlock::Codec, st.Codec + (st.Profile.empty() ? "" : " " + st.Profile));
        if (st.Channels <= 0 || st.Channels > 2)
            return Block(CopyBlock::Channels, std::to_string(st.Channels));
        const bool rateFits =
            rate == 0 ? st.SampleRate == 44100 || st.SampleRate == 48000 : st.SampleRate == rate;
        if (!rateFits)
            return Block(CopyBlock::SampleRate, std::to_string(st.SampleRate));
    }
    // 100 is the unchanged volume; any other value means altering samples, which takes an encode.
    if (in.VolumeEnabled && s.Volume != 100)
        return Block(CopyBlock::Volume, std::to_string(s.Volume));
    if (!memo.Audio.empty())
        return Block(CopyBlock::AudioFilters);
    // A copy starts where the input's seek lands (FFmpeg 4 keeps the sound
    // from the picture's key frame before), not at the offset.
    if (GetTimeLimitS(s) > 0)
        return Block(CopyBlock::StartOffset);
    if (BreaksSizeLimit(in))
        return Block(CopyBlock::SizeLimit);
    return Block(CopyBlock::None);
}

} // namespace

CopyDecision DecideStreamCopy(const BuilderInput& in) {
    CopyDecision d;
    // Both chains dereference the settings without asking, so this test must come before them.
    if (in.Settings == nullptr)
        return d;
    const MemoFilters memo = ExtractMemoFilters(GetAdditionalParamsStr(in));
    d.Video = DecideVideo(in, memo);
    d.Audio = DecideAudio(in, memo);
    return d;
}

CopiedStreams StreamsCopied(const BuilderInput& in) {
    const CopyDecision d = DecideStreamCopy(in);
    CopiedStreams c;
    c.Video = d.Video.Copied();
    c.Audio = d.Audio.Copied();
    // Encoded is not simply the opposite of copied: for NoStream both flags stay false, as there
    // is nothing to encode either.
    c.VideoEncoded = !c.Video && d.Video.Block != CopyBlock::NoStream;
    c.AudioEncoded = !c.Audio && d.Audio.Block != CopyBlock::NoStream;
    return c;
}

// Empty for a copied stream. The switch has no default, so a new CopyBlock value needs its own
// case here or it ends in the empty text at the bottom.
std::string CopyReasonText(const StreamVerdict& v, Language lang) {
    const std::string above = txt::WhyAboveTarget(lang);
    switch (v.Block) {
    case CopyBlock::None:
        return {};
    case CopyBlock::Off:
        return txt::WhyCopyOff(lang);
    case CopyBlock::Legacy:
        return txt::WhyLegacy(lang);
    case CopyBlock::NoProbe:
        return txt::WhyNoProbe(lang);
    case CopyBlock::NoStream:
        return txt::WhyNoStream(lang);
    case CopyBlock::OwnGraph:
        return txt::WhyOwnGraph(lang);
    case CopyBlock::MemoCodec:
        return txt::WhyMemoCodec(lang);
    case CopyBlock::Codec:
        return txt::WhyCodec(lang) + v.Value + txt::WhyCodecEnd(lang);
    case CopyBlock::PixelFormat:
        return txt::WhyPixels(lang) + v.Value +
               (v.Limit == "10" ? txt::WhyPixelsEnd10 : txt::WhyPixelsEnd)(lang);
    case CopyBlock::Profile:
        return txt::WhyProfile(lang) + v.Value + (v.Limit.empty() ? std::string() : above + v.Limit);
    case CopyBlock::LevelUnknown:
        return txt::WhyLevelUnknown(lang);
    case CopyBlock::Level:
        return txt::WhyLevel(lang) + v.Value + above + v.Limit;
    case CopyBlock::Hdr:
        return txt::WhyHdr(lang);
    case CopyBlock::Interlaced:
        return txt::WhyInterlaced(lang);
    case CopyBlock::Crop:
        return txt::WhyCrop(lang);
    case CopyBlock::Size:
        return txt::WhySize(lang) + v.Value + above + v.Limit;
    case CopyBlock::SizeChange:
        return txt::WhySizeChange(lang) + v.Value;
    case CopyBlock::FrameRate:
        return txt::WhyFps(lang) + v.Value + above + v.Limit;
    case CopyBlock::FixedRate:
        return txt::WhyFixedFps(lang) + v.Value;
    case CopyBlock::RateUnknown:
        return txt::WhyFpsUnknown(lang);
    case CopyBlock::VideoFilters:
        return txt::WhyVideoFilters(lang);
    case CopyBlock::StartOffset:
        return txt::WhyStart(lang);
    case CopyBlock::SizeLimit:
        return txt::WhySizeLimit(lang);
    case CopyBlock::Bitrate:
        return txt::WhyBitrate(lang) + v.Value + " kbit/s" + above + v.Limit + " kbit/s";
    case CopyBlock::Volume:
        return txt::WhyVolume(lang) + v.Value + " %";
    case CopyBlock::AudioFilters:
        return txt::WhyAudioFilters(lang);
    case CopyBlock::Channels:
        return v.Value + txt::WhyChannels(lang);
    case CopyBlock::SampleRate:
        return txt::WhyRate(lang) + v.Value + txt::WhyRateEnd(lang);
    }
    return {};
}

std::string CopyVerdictText(const CopyDecision& d, Language lang) {
    const bool video = d.Video.Block != CopyBlock::NoStream;
    const bool audio = d.Audio.Block != CopyBlock::NoStream;
    // A stream that is absent counts as copied here, so a source with only a picture can still get
    // the "all" text; the test below asks for at least one stream that exists.
    const bool videoCopied = d.Video.Copied() || !video;
    const bool audioCopied = d.Audio.Copied() || !audio;
    if ((video || audio) && videoCopied && audioCopied)
        return txt::CopyAll(lang);
    // Reached with the picture copied only when there is sound that is not, so the sound's reason
    // is the one to give. The next test mirrors this.
    if (video && d.Video.Copied())
        return txt::CopyVideoOnly(lang) + CopyReasonText(d.Audio, lang);
    if (audio && d.Audio.Copied())
        return txt::CopyAudioOnly(lang) + CopyReasonText(d.Video, lang);
    // When neither is copied, one reason is enough: the picture's, or the sound's when sound is
    // all there is. With no stream at all the picture's verdict supplies the NoStream text.
    return txt::CopyNone(lang) + CopyReasonText(video || !audio ? d.Video : d.Audio, lang);
}

} // namespace cw
