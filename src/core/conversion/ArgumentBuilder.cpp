#include "conversion/ArgumentBuilder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "conversion/FilterChain.h"
#include "conversion/OutputPicture.h"
#include "conversion/StreamCopy.h"
#include "conversion/VideoLevels.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

// Missing settings fall back to one static set of defaults, so the builders need no null check and
// the reference stays valid after the call.
const EncoderSettings& Settings(const BuilderInput& in) {
    static const EncoderSettings defaults{};
    return in.Settings != nullptr ? *in.Settings : defaults;
}

// Without a sink the warning is dropped, but the caller still gets the marker that HasError looks
// for.
std::string Refuse(const BuilderInput& in, const std::string& warning) {
    if (in.Sink != nullptr)
        in.Sink->ShowWarning(warning);
    return kErrorGroup;
}

bool IsAuto(const std::string& text) {
    return UpperCase(Trim(text)) == "AUTO";
}

// Blanks inside a number typed by the user ("1 000").
std::string RemoveBlanks(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != ' ' && c != '\t')
            result += c;
    return result;
}

bool IsArgBlank(char c) {
    // The cast matters where char is signed: a byte of a UTF-8 letter would be negative there,
    // count as a blank and split a path or a title in two.
    return static_cast<unsigned char>(c) <= ' ';
}

// GetInputParamsStr and GetAdvancedParamsStr test this in opposite ways, so the start offset is
// written in one of the two places and not in both.
bool StartOffsetBeforeInput(const BuilderInput& in) {
    return TokensFor(in.Dialect).StartOffsetBeforeInput;
}

bool Modern(const BuilderInput& in) {
    return in.Dialect == EncoderDialect::Modern;
}

// No selected format encodes H.264 like the first one; HEVC's 4:2:0 needs them too.
bool NeedsEvenSides(int format) {
    return IsH264Format(format) || IsHevcFormat(format) || format < 0;
}

// The same condition as for "-an" in GetAudioCodecStr. If the two differed, sound tracks could be
// mapped and switched off in one command.
bool AudioKept(const EncoderSettings& s) {
    return !(s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat));
}

MemoFilters Memo(const BuilderInput& in) {
    return ExtractMemoFilters(GetAdditionalParamsStr(in));
}

const SourceStream* FirstPicture(const TMediaInfo* source);
bool KeepsHdr(const BuilderInput& in);
std::string ChosenProfile(const BuilderInput& in);

// A source whose only picture is its cover (a song with its sleeve) keeps
// the cover in MP4 and M4V as their cover art, copied as it is; the mov
// muxer would drop it without a word, so a MOV stays sound only.
const SourceStream* CoverToKeep(const BuilderInput& in, const MemoFilters& memo) {
    const EncoderSettings& s = Settings(in);
    if (!Modern(in) || !IsVideoFormat(s.OutputFormat) || s.OutputFormat == kFormatMovMpeg4 || memo.Complex ||
        !AudioKept(s) || in.Source == nullptr || FirstPicture(in.Source) != nullptr)
        return nullptr;
    for (const SourceStream& st : in.Source->Layout)
        if (st.Kind == StreamKind::Video && st.AttachedPic)
            return &st;
    return nullptr;
}

// Our chains take in the user's filters of their stream type; where we build
// no chain (no such stream in the output, a copied cover, or the user's own
// graph) the user's options stay where they were typed.
bool TakesVideoFilters(const BuilderInput& in, const MemoFilters& memo) {
    return Modern(in) && IsVideoFormat(Settings(in).OutputFormat) && !memo.Complex &&
           CoverToKeep(in, memo) == nullptr;
}
bool TakesAudioFilters(const BuilderInput& in, const MemoFilters& memo) {
    return Modern(in) && AudioKept(Settings(in)) && !memo.Complex;
}

// Cover pictures are stored as video streams, so they are passed over. Null means no source or no
// real picture, and the caller must test for it.
const SourceStream* FirstPicture(const TMediaInfo* source) {
    if (source != nullptr)
        for (const SourceStream& st : source->Layout)
            if (st.Kind == StreamKind::Video && !st.AttachedPic)
                return &st;
    return nullptr;
}

// The audio stream the encoder would choose by itself is not always the one
// the source marks as default; the marked one, else the first.
const SourceStream* MainAudio(const TMediaInfo* source) {
    // With sound streams 1 and 2, stream 2 is returned if it alone is marked default, and stream 1
    // if neither is. Null when there is no sound.
    const SourceStream* first = nullptr;
    if (source != nullptr)
        for (const SourceStream& st : source->Layout) {
            if (st.Kind != StreamKind::Audio)
                continue;
            if (st.Default)
                return &st;
            if (first == nullptr)
                first = &st;
        }
    return first;
}

// The stand-ins' words. libopenh264 knows neither x264's profile names nor
// its rate control: Constrained Baseline is what Apple players take, and
// without bit-rate mode it treats the bit rate as a loose hint.
constexpr const char* kOpenH264Codec = "-c:v libopenh264 -profile:v constrained_baseline -pix_fmt yuv420p";
constexpr const char* kOpenH264RateControl = " -rc_mode bitrate";
constexpr const char* kIpodMuxer = " -f ipod";
// The mp4 muxer with the ipod muxer's major brand; the blank belongs to the brand.
constexpr const char* kMp4MuxerAsM4v = " -f mp4 -brand \"M4V \"";
constexpr const char* kMp4MuxerAsM4a = " -f mp4 -brand \"M4A \"";

// kbit/s of the chosen audio bit rate ("Auto" is 96).
double AudioKbps(const BuilderInput& in) {
    // Serves the size plan only. A rate that cannot be read counts as 96 here, while
    // GetAudioParamsStr refuses it with a warning.
    const std::string bitrate = Trim(ItemText(AudioBitrateItems(), Settings(in).AudioBitrate));
    if (IsAuto(bitrate))
        return 96;
    double value = 0;
    const std::string sep(1, in.DecimalSep);
    // Either separator is accepted in any locale: where the comma is the separator, "127.5"
    // becomes "127,5" before it is read.
    const std::string number = ReplaceFirst(ReplaceFirst(bitrate, ".", sep), ",", sep);
    return TryStrToFloat(number, in.DecimalSep, value) ? value : 96;
}

// The deinterlacer the encoder has for an interlaced picture; empty for a
// progressive one, one of unknown order, or when it has neither.
std::string Deinterlace(const SourceStream* picture, const FormatDecision& decision) {
    if (picture == nullptr || decision.Uses(FormatFallback::LeftInterlaced))
        return {};
    return DeinterlaceFilter(picture->Fields, decision.Uses(FormatFallback::YadifForBwdif)
                                                  ? Deinterlacer::Yadif
                                                  : Deinterlacer::Bwdif);
}

// Below this rate the video encoder's first packet comes so late that the
// sound's packets overflow the muxer's waiting queue (FFmpeg 4 stops with
// "Too many packets buffered"). The queue only holds packets until every
// stream has begun, so a long file needs no more than a short one.
constexpr double kSlowFps = 20.0;
constexpr const char* kMuxingQueue = " -max_muxing_queue_size 9999";

std::string MuxingQueueOption(const BuilderInput& in, const SourceStream* picture) {
    if (picture == nullptr || !AudioKept(Settings(in)) || MainAudio(in.Source) == nullptr)
        return {};
    const double fps = in.Source->FPS;
    return fps > 0 && fps < kSlowFps ? kMuxingQueue : std::string();
}

// The colour tags of an SDR output, and the scaler's matrix conversion where
// the picture moves between standard and high definition.
struct ColourPlan {
    std::string Tags;   // " -color_primaries ... -colorspace ..."
    std::string Matrix; // the filter converting the matrix, empty when none is needed
};

// The picture the output gets, from the source's first picture; sizes 0
// without a source.
PlannedPicture PlanOutput(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    const SourceStream* picture = FirstPicture(in.Source);
    PlannedPicture plan;
    if (picture != nullptr)
        plan = PlanPictureSize(*picture, s, ChosenBox(in), NeedsEvenSides(s.OutputFormat));
    double sourceFps = picture != nullptr && picture->Fps > 0 ? picture->Fps : 0;
    if (sourceFps <= 0 && in.Source != nullptr)
        sourceFps = in.Source->FPS;
    PlanFrameRate(plan, s.FpsMode, sourceFps, TypedFps(Settings(in)));
    return plan;
}

constexpr int kLowestTaggedSdLines = 480;

ColourPlan PlanColours(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    const SourceStream* picture = FirstPicture(in.Source);
    if (picture == nullptr || picture->HdrTransfer || picture->Height <= 0)
        return {};
    // The source's class is that of its whole picture, as its players took it.
    const int sourceLines = picture->Height;
    const int outputLines = PlanOutput(in).Height;
    if (sourceLines <= 0 || outputLines <= 0)
        return {};
    // The source's rate tells PAL from NTSC; the chosen one where it is unknown.
    double fps = in.Source->FPS;
    if (fps <= 0 && !TryStrToFloat(ReplaceAll(Trim(s.VideoFPS), ",", "."), '.', fps))
        fps = 0;
    const ColourTags fallback = DefaultColourTags(outputLines, fps);
    const ColourTags source{picture->ColorSpace, picture->ColorPrimaries, picture->ColorTransfer};
    ColourPlan plan;
    std::string from = ScalerMatrix(picture->ColorSpace);
    if (from.empty())
        from = sourceLines >= 720 ? "bt709" : "bt601";
    const std::string to = ScalerMatrix(fallback.Space);
    // The three BT.601 names are one matrix.
    const auto bt601 = [](const std::string& m) { return m == "bt601" || m == "bt470" || m == "smpte170m"; };
    const bool sameMatrix = from == to || (bt601(from) && bt601(to));
    if ((sourceLines >= 720) == (outputLines >= 720) || sameMatrix) {
        // BT.601 is the standard of 480- and 576-line pictures; a smaller
        // untagged one (a phone's or a web clip) has no standard to name, and
        // every player takes it as BT.601 already.
        const bool untagged = source.Space.empty() && source.Primaries.empty() && source.Transfer.empty();
        if (untagged && outputLines < kLowestTaggedSdLines)
            return plan;
        plan.Tags = ColourTagOptions(KeptColourTags(source, fallback));
        return plan;
    }
    // A matrix of the other size class: the scaler converts, the output gets
    // the tags of its own class.
    plan.Matrix = MatrixFilter(from, to);
    plan.Tags = ColourTagOptions(fallback);
    return plan;
}

// HDR stays HDR only where the format can carry it: HEVC in 10 bits.
bool KeepsHdr(const BuilderInput& in) {
    const SourceStream* picture = FirstPicture(in.Source);
    return IsHevcFormat(Settings(in).OutputFormat) && picture != nullptr && picture->HdrTransfer;
}

VideoCodecKind CodecKind(int format) {
    return IsHevcFormat(format) ? VideoCodecKind::Hevc : VideoCodecKind::H264;
}

// The level the output is tagged with: the lowest its picture needs, never
// above the settings' highest; 0 when none is set.
int ChosenLevel(const BuilderInput& in, const PlannedPicture& plan) {
    const EncoderSettings& s = Settings(in);
    const VideoCodecKind codec = CodecKind(s.OutputFormat);
    const int highest = LevelIdc(codec, s.VideoLevel);
    const double fps = plan.Fps > 0 ? plan.Fps : TypedFps(Settings(in));
    const int needed = plan.Width > 0 && fps > 0 ? LowestLevelIdc(codec, plan.Width, plan.Height, fps) : 0;
    if (needed > 0 && (highest == 0 ? !s.VideoProfile.empty() : needed < highest))
        return needed;
    return highest;
}

// The profile the encoder is told: HEVC's follows the picture (Main 10 for HDR).
std::string ChosenProfile(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (IsHevcFormat(s.OutputFormat))
        return KeepsHdr(in) ? "main10" : "main";
    return LowerCase(Trim(s.VideoProfile));
}

// Constant quality: the rate factor, held under the level's rate (or the
// settings' own cap, or what a size limit leaves) so that a device's
// decoder buffer never overflows.
std::string QualityOptions(const BuilderInput& in, const PlannedPicture& plan) {
    const EncoderSettings& s = Settings(in);
    std::string result = " -crf " + std::to_string(std::clamp(s.VideoQuality, 0, 51));
    const RateCap levelCap =
        LevelRateCap(CodecKind(s.OutputFormat), ChosenLevel(in, plan), ChosenProfile(in));
    int64_t maxKbps = levelCap.MaxKbps;
    int64_t bufferKbit = levelCap.BufferKbit;
    if (s.VideoMaxBitrate > 0 && (maxKbps == 0 || s.VideoMaxBitrate < maxKbps)) {
        maxKbps = s.VideoMaxBitrate;
        bufferKbit = bufferKbit > 0 ? std::min<int64_t>(bufferKbit, 2 * maxKbps) : 2 * maxKbps;
    }
    if (const int64_t fitting = PlanSizeLimit(in).VideoKbps;
        fitting > 0 && (maxKbps == 0 || fitting < maxKbps)) {
        maxKbps = fitting;
        bufferKbit = 2 * fitting;
    }
    if (maxKbps > 0)
        result += " -maxrate " + std::to_string(maxKbps) + "k -bufsize " + std::to_string(bufferKbit) + "k";
    return result;
}

std::string LevelOption(const BuilderInput& in, const PlannedPicture& plan) {
    const EncoderSettings& s = Settings(in);
    const int level = ChosenLevel(in, plan);
    if (level == 0)
        return {};
    const std::string name = LevelName(CodecKind(s.OutputFormat), level);
    return IsHevcFormat(s.OutputFormat) ? " -x265-params level-idc=" + name : " -level:v " + name;
}

// The rate option of a rate mode other than the typed one; empty where the
// source's timing is kept as it is, a variable rate included.
std::string RateOptions(const PlannedPicture& plan) {
    if (!plan.RateOption.empty())
        return " -r " + plan.RateOption;
    return plan.KeepsTiming ? " -vsync vfr" : std::string();
}

// The sound stream a surround track is made of: the main one, when it has
// 5.1 channels or more and the settings ask for the track.
const SourceStream* SurroundSource(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (!s.SurroundTrack || !IsVideoFormat(s.OutputFormat) || !AudioKept(s) || !Modern(in))
        return nullptr;
    const SourceStream* audio = MainAudio(in.Source);
    return audio != nullptr && audio->Channels >= 6 ? audio : nullptr;
}

int SourceAudioCount(const TMediaInfo* source) {
    int count = 0;
    if (source != nullptr)
        for (const SourceStream& st : source->Layout)
            count += st.Kind == StreamKind::Audio ? 1 : 0;
    return count;
}

// The rate of a target's sound: the source's 44.1 or 48 kHz kept, else 48 kHz.
std::string KeptRate(const BuilderInput& in) {
    const SourceStream* audio = MainAudio(in.Source);
    return audio != nullptr && (audio->SampleRate == 44100 || audio->SampleRate == 48000)
               ? std::to_string(audio->SampleRate)
               : "48000";
}

} // namespace

PictureBox ChosenBox(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    PictureBox box;
    box.UpTo = s.SizeUpTo;
    if (s.Resolution == 1) {
        box.Width = s.ResWidth;
        box.Height = s.ResHeight;
    } else if (s.Resolution >= 2 && static_cast<size_t>(s.Resolution) < in.ResolutionItems.size()) {
        std::tie(box.Width, box.Height) =
            ParseResolution(in.ResolutionItems[static_cast<size_t>(s.Resolution)]);
    }
    return box;
}

double TypedFps(const EncoderSettings& s) {
    double fps = 0;
    return TryStrToFloat(ReplaceAll(Trim(s.VideoFPS), ",", "."), '.', fps) && fps > 0 ? fps : 0;
}

PlannedPicture PlanOutputPicture(const BuilderInput& in) {
    return PlanOutput(in);
}

int ChosenLevelIdc(const BuilderInput& in) {
    return ChosenLevel(in, PlanOutput(in));
}

std::string ChosenVideoProfile(const BuilderInput& in) {
    return ChosenProfile(in);
}

bool SurroundTrackPlanned(const BuilderInput& in) {
    if (SurroundSource(in) == nullptr)
        return false;
    return !FormatDecisionFor(in).Uses(FormatFallback::SurroundLeftOut);
}

namespace {

// The video encoder with the profile and pixel format the settings name;
// without a profile the dialect's words, as before.
std::string VideoEncoderOptions(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    const std::string profile = ChosenProfile(in);
    if (IsHevcFormat(s.OutputFormat))
        return "-c:v libx265 -profile:v " + profile + " -pix_fmt " +
               (profile == "main10" ? "yuv420p10le" : "yuv420p") + " -tag:v hvc1";
    if (profile.empty())
        return TokensFor(in.Dialect).VideoCodecH264;
    return "-c:v libx264 -profile:v " + profile + " -pix_fmt yuv420p";
}

std::string CopiedVideoCodec(int format) {
    return IsHevcFormat(format) ? "-c:v copy -tag:v hvc1" : "-c:v copy";
}

} // namespace

namespace {

// The volume and the user's sound filters, without a downmix.
std::vector<std::string> OwnAudioFilters(const BuilderInput& in, const MemoFilters& memo) {
    const EncoderSettings& s = Settings(in);
    std::vector<std::string> chain;
    if (in.VolumeEnabled && s.Volume != 100)
        chain.push_back(VolumeFilter(s.Volume));
    chain.insert(chain.end(), memo.Audio.begin(), memo.Audio.end());
    return chain;
}

std::string LosslessAudioFilters(const BuilderInput& in) {
    const MemoFilters memo = Memo(in);
    if (!TakesAudioFilters(in, memo))
        return {};
    return FilterOption("-af", JoinFilters(OwnAudioFilters(in, memo)));
}

bool IsDolbyDigital(const std::string& codec) {
    return codec == "ac3" || codec == "eac3";
}

// The second sound track after every stereo one: the source's own AC-3 or
// E-AC-3 copied when nothing changes its sound, else AC-3 5.1 at 640 kbit/s
// at 48 kHz. Options for its stream index override the ones for all sound
// streams before them; the stereo track stays the default one.
std::string SurroundTrackOptions(const BuilderInput& in, const MemoFilters& memo) {
    if (!SurroundTrackPlanned(in))
        return {};
    const SourceStream* source = SurroundSource(in);
    const std::string track = ":a:" + std::to_string(SourceAudioCount(in.Source));
    const std::vector<std::string> filters = OwnAudioFilters(in, memo);
    std::string result;
    if (IsDolbyDigital(source->Codec) && filters.empty()) {
        result = " -c" + track + " copy";
    } else {
        result = " -c" + track + " ac3 -b" + track + " 640k -ac" + track + " 6 -ar" + track + " 48000";
        result += FilterOption(("-filter" + track).c_str(), JoinFilters(filters));
    }
    return result + " -disposition:a:0 default -disposition" + track + " 0";
}

} // namespace

FormatDecision FormatDecisionFor(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (in.Caps == nullptr) {
        FormatDecision d;
        d.Format = s.OutputFormat;
        return d;
    }
    FormatContext ctx;
    ctx.Dialect = in.Dialect;
    ctx.VolumeEnabled = in.VolumeEnabled;
    ctx.Source = in.Source;
    return DecideFormat(s.OutputFormat, s, *in.Caps, ctx);
}

// An input with nothing but the settings is enough, because GetAdditionalParamsStr reads only the
// additional parameters.
bool HasOwnFilterGraph(const EncoderSettings& s) {
    BuilderInput in;
    in.Settings = &s;
    return ExtractMemoFilters(GetAdditionalParamsStr(in)).Complex;
}

// The plan is filled in steps, and an early return leaves the later ones out: a byte limit can
// come without a fitted bit rate. Callers take a negative StopBytes as no limit and a VideoKbps of
// zero or less as keeping the typed rate.
SizeLimitPlan PlanSizeLimit(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    SizeLimitPlan plan;
    if (!s.SizeLimit)
        return plan;
    const std::string text = ReplaceDecimalSeparators(RemoveBlanks(Trim(s.SizeLimitValue)), in.DecimalSep);
    double value = 0;
    if (!TryStrToFloat(text, in.DecimalSep, value))
        return plan;
    // Unit 0 is 1024 bytes, any other 1024 times that: a value of 10 gives 10240 or 10485760.
    const double bytes = s.SizeLimitUnit == 0 ? value * 1024.0 : value * 1024.0 * 1024.0;
    plan.StopBytes = RoundHalfEven(bytes);
    // Other dialects and sound files get the typed limit unchanged. For a modern video a sixteenth
    // is held back: 10485760 becomes 9830400.
    if (!Modern(in) || !IsVideoFormat(s.OutputFormat))
        return plan;
    // The encoder notices the limit only between packets and then still writes
    // what it holds and the index: stop early enough for those to fit.
    plan.StopBytes -= plan.StopBytes / 16;

    if (in.Source == nullptr)
        return plan;
    // The length that will really be encoded: of a 600 s source started at 60 with a limit of 120,
    // the smaller of 540 and 120 counts.
    double seconds = in.Source->DurationSec;
    if (s.TimeLimitStart && GetTimeLimitS(s) > 0)
        seconds -= static_cast<double>(GetTimeLimitS(s));
    if (s.TimeLimitDuration && GetTimeLimitD(s) > 0)
        seconds = std::min(seconds, static_cast<double>(GetTimeLimitD(s)));
    // A start past the end or an unknown duration leaves nothing to divide by; the byte limit
    // still holds.
    if (seconds <= 0)
        return plan;
    // Every sound track of the source is counted, because GetVideoCodecStr maps them all and each
    // one gets the chosen bit rate.
    int audioTracks = 0;
    if (AudioKept(s))
        for (const SourceStream& st : in.Source->Layout)
            audioTracks += st.Kind == StreamKind::Audio ? 1 : 0;
    // 8 % of the bits go to the container and the encoders' misses.
    const double kbps = plan.StopBytes * 8.0 * 0.92 / seconds / 1000.0 - AudioKbps(in) * audioTracks;
    // For 9830400 bytes, 120 s and one track at 96 kbit/s, about 602.9 less 96 leaves 506 after
    // rounding down. The floor keeps the rate positive when sound alone would fill the limit.
    constexpr int64_t kLowestVideoKbps = 16;
    const int64_t fitting = std::max<int64_t>(kLowestVideoKbps, static_cast<int64_t>(std::floor(kbps)));
    // The plan can lower the typed rate but not raise it: with 506 fitting, 1500 is replaced and
    // 400 stays.
    double chosen = 0;
    if (!TryStrToFloat(Trim(s.VideoBitrate), in.DecimalSep, chosen) || static_cast<double>(fitting) < chosen)
        plan.VideoKbps = fitting;
    return plan;
}

// Options placed ahead of "-i" apply to the input, so the encoder seeks in the source before it
// starts decoding. A start of zero needs no option.
std::string GetInputParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (!StartOffsetBeforeInput(in) || !s.TimeLimitStart)
        return {};
    const int64_t start = GetTimeLimitS(s);
    return start > 0 ? " -ss " + std::to_string(start) : std::string();
}

std::string GetVideoCodecStr(const BuilderInput& in) {
    const DialectTokens& tokens = TokensFor(in.Dialect);
    const EncoderSettings& s = Settings(in);
    const int format = s.OutputFormat;
    const bool mpeg4 = IsMpeg4Format(format);
    if (!Modern(in))
        return !IsVideoFormat(format) ? tokens.VideoCodecAudioOnly
               : mpeg4                ? tokens.VideoCodecMpeg4
                                      : tokens.VideoCodecH264;
    const MemoFilters memo = Memo(in);
    if (!IsVideoFormat(format)) {
        // An MP3 keeps the source's cover picture as its ID3 picture, an M4A as its cover art.
        if ((format == kFormatMp3 || IsM4aFormat(format)) && !memo.Complex && in.Source != nullptr) {
            const SourceStream* audio = MainAudio(in.Source);
            for (const SourceStream& st : in.Source->Layout)
                if (audio != nullptr && st.Kind == StreamKind::Video && st.AttachedPic)
                    return "-map 0:" + std::to_string(audio->Index) + " -map 0:" + std::to_string(st.Index) +
                           " -c:v copy";
        }
        return tokens.VideoCodecAudioOnly;
    }
    const FormatDecision decision = FormatDecisionFor(in);
    // A copied HEVC stream needs the tag Apple's players look for.
    const std::string codec = StreamsCopied(in).Video                          ? CopiedVideoCodec(format)
                              : mpeg4                                          ? tokens.VideoCodecMpeg4
                              : decision.Uses(FormatFallback::OpenH264ForX264) ? kOpenH264Codec
                                                                               : VideoEncoderOptions(in);
    if (memo.Complex)
        return codec;
    if (const SourceStream* cover = CoverToKeep(in, memo))
        return "-map 0:a? -map 0:" + std::to_string(cover->Index) +
               " -c:v copy -disposition:v:0 attached_pic";
    // Streams are chosen here, not by the encoder: it would take a cover
    // picture for the video and keep only one sound track.
    std::string result = "-map 0:V:0?";
    if (AudioKept(s))
        result += " -map 0:a?";
    bool subtitles = false;
    if (in.Source != nullptr && !decision.Uses(FormatFallback::TextSubtitlesLeftOut))
        for (const SourceStream& st : in.Source->Layout)
            if (st.Kind == StreamKind::Subtitle && IsTextSubtitle(st)) {
                result += " -map 0:" + std::to_string(st.Index);
                subtitles = true;
            }
    if (SurroundTrackPlanned(in))
        result += " -map 0:" + std::to_string(SurroundSource(in)->Index);
    result += " " + codec;
    if (subtitles)
        result += " -c:s mov_text";
    return result;
}

std::string GetVideoParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (IsM4aFormat(s.OutputFormat))
        return FormatDecisionFor(in).Uses(FormatFallback::Mp4MuxerForIpod) ? kMp4MuxerAsM4a : kIpodMuxer;
    if (!IsVideoFormat(s.OutputFormat))
        return {};
    const FormatDecision decision = FormatDecisionFor(in);
    std::string muxer;
    if (IsH264Format(s.OutputFormat))
        muxer = decision.Uses(FormatFallback::Mp4MuxerForIpod) ? kMp4MuxerAsM4v : kIpodMuxer;
    else if (IsHevcFormat(s.OutputFormat))
        muxer = " -f mp4";
    // A copied picture keeps its own rate, level and timing.
    if (StreamsCopied(in).Video)
        return muxer;

    std::string result;
    const bool openH264 = decision.Uses(FormatFallback::OpenH264ForX264);
    const bool quality = s.RateMode == VideoRateMode::ConstantQuality && Modern(in) && !openH264 &&
                         !IsMpeg4Format(s.OutputFormat);
    const PlannedPicture plan = PlanOutput(in);
    const std::string bitrate = Trim(s.VideoBitrate);
    if (quality) {
        result += QualityOptions(in, plan);
    } else {
        if (!IsInteger(UpperCase(bitrate)))
            return Refuse(in, VideoBitrateWarning(in.Lang, s.VideoBitrate));
        // A number the encoder would only fail on is refused here, in words.
        if (int32_t kbps = 0; !TryStrToInt(UpperCase(bitrate), kbps) || kbps < 1 || kbps > kMaxVideoKbps)
            return Refuse(in, VideoBitrateRangeWarning(in.Lang, s.VideoBitrate));
        // Trimmed: a blank typed after the number would split it from its "k".
        const int64_t fitting = PlanSizeLimit(in).VideoKbps;
        result +=
            TokensFor(in.Dialect).VideoBitrate + (fitting > 0 ? std::to_string(fitting) : bitrate) + "k";
    }
    if (openH264)
        result += kOpenH264RateControl;
    if (Modern(in) && !IsMpeg4Format(s.OutputFormat) && !openH264)
        result += LevelOption(in, plan);

    const std::string fps = Trim(s.VideoFPS);
    const bool typedRate = s.FpsMode != FrameRateMode::Source || !Modern(in);
    const std::string fpsNumber = ReplaceDecimalSeparators(UpperCase(fps), in.DecimalSep);
    if (typedRate && !IsFloat(fpsNumber, in.DecimalSep))
        return Refuse(in, VideoFpsWarning(in.Lang, s.VideoFPS));
    if (double rate = 0;
        typedRate && (!TryStrToFloat(fpsNumber, in.DecimalSep, rate) || !(rate > 0) || rate > kMaxVideoFps))
        return Refuse(in, VideoFpsRangeWarning(in.Lang, s.VideoFPS));
    if (s.FpsMode == FrameRateMode::Fixed || !Modern(in))
        // The encoder reads a full stop only, whatever the locale.
        result += " -r " + ReplaceAll(fps, ",", ".");
    else
        result += RateOptions(plan);

    // The user's quotes go; the brand's stay, to keep its blank.
    return muxer + RemoveChar(result, '"');
}

std::string GetAudioCodecStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    // Only a video file can go without sound; a sound file without its
    // stream would be no file at all.
    if (s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat))
        return "-an";
    if (Modern(in) && StreamsCopied(in).Audio)
        return "-c:a copy";
    if (s.OutputFormat <= kFormatM4vH264 || IsHevcFormat(s.OutputFormat) || s.OutputFormat == kFormatM4aAac)
        return TokensFor(in.Dialect).AudioCodecAac;
    if (s.OutputFormat == kFormatM4aAlac)
        return "-c:a alac";
    return {};
}

std::string GetAudioParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat))
        return {};
    const DialectTokens& tokens = TokensFor(in.Dialect);
    std::string result;
    // Lossless keeps the source's rate, depth and channels: only its filters.
    if (s.OutputFormat == kFormatM4aAlac)
        return Modern(in) ? LosslessAudioFilters(in) : std::string();
    // Copied sound keeps its rate and channels; a surround track is still made.
    if (Modern(in) && StreamsCopied(in).Audio)
        return SurroundTrackOptions(in, Memo(in));

    const std::string bitrate = ItemText(AudioBitrateItems(), s.AudioBitrate);
    if (IsAuto(bitrate)) {
        result += tokens.AudioBitrate + std::string("96k");
    } else {
        std::string number = UpperCase(Trim(bitrate));
        const std::string sep(1, in.DecimalSep);
        number = ReplaceFirst(ReplaceFirst(number, ".", sep), ",", sep);
        if (!IsFloat(number, in.DecimalSep))
            return Refuse(in, AudioBitrateWarning(in.Lang, bitrate));
        result += tokens.AudioBitrate + Trim(bitrate) + "k";
    }

    const std::string sampling = ItemText(AudioSamplingItems(), s.AudioSampling);
    if (IsAuto(sampling) && s.KeepSourceRate && Modern(in)) {
        result += " -ar " + KeptRate(in);
    } else if (IsAuto(sampling)) {
        result += s.OutputFormat <= kFormatMp4H264 ? " -ar 48000" : " -ar 44100";
    } else {
        if (!IsInteger(UpperCase(Trim(sampling))))
            return Refuse(in, AudioSamplingWarning(in.Lang, sampling));
        result += " -ar " + Trim(sampling);
    }

    result += " -ac 2";
    if (!Modern(in)) {
        if (in.VolumeEnabled && s.Volume != 100)
            result += VolumeOption(in.Dialect, s.Volume);
        return RemoveChar(result, '"');
    }
    const MemoFilters memo = Memo(in);
    result = RemoveChar(result, '"');
    if (!TakesAudioFilters(in, memo))
        return result;
    // The downmix first: -ac 2 alone lets surround sound clip.
    std::vector<std::string> chain{SurroundDownmix(in.Source)};
    if (in.VolumeEnabled && s.Volume != 100)
        chain.push_back(VolumeFilter(s.Volume));
    chain.insert(chain.end(), memo.Audio.begin(), memo.Audio.end());
    if (!SurroundTrackPlanned(in))
        return result + FilterOption("-af", JoinFilters(chain));
    // Stream by stream: a chain for all would reach the surround track,
    // which a copy cannot take and which is not to be mixed down. Each
    // stereo track is mixed down from its own layout.
    const std::vector<std::string> own = OwnAudioFilters(in, memo);
    int track = 0;
    for (const SourceStream& st : in.Source->Layout) {
        if (st.Kind != StreamKind::Audio)
            continue;
        std::vector<std::string> streamChain{DownmixFilter(st.ChannelLayout)};
        streamChain.insert(streamChain.end(), own.begin(), own.end());
        result += FilterOption(("-filter:a:" + std::to_string(track++)).c_str(), JoinFilters(streamChain));
    }
    return result + SurroundTrackOptions(in, memo);
}

std::string GetAdvancedParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    std::string result;

    if (const int64_t stop = PlanSizeLimit(in).StopBytes; stop >= 0)
        result += " -fs " + std::to_string(stop);

    if (s.TimeLimitDuration) {
        const int64_t duration = GetTimeLimitD(s);
        if (duration > 0)
            result += " -t " + std::to_string(duration);
    }

    if (s.TimeLimitStart && !StartOffsetBeforeInput(in)) {
        const int64_t start = GetTimeLimitS(s);
        if (start > 0)
            result += " -ss " + std::to_string(start);
    }

    int32_t width = 0;
    int32_t height = 0;
    bool sized = true;
    if (s.Resolution == 1) {
        width = s.ResWidth;
        height = s.ResHeight;
    } else if (s.Resolution >= 2 && static_cast<size_t>(s.Resolution) < in.ResolutionItems.size()) {
        std::tie(width, height) = ParseResolution(in.ResolutionItems[static_cast<size_t>(s.Resolution)]);
    } else {
        sized = false;
    }
    if (!Modern(in)) {
        if (sized)
            result += " -s " + std::to_string(width) + "x" + std::to_string(height);
        return result + CropOptions(in.Dialect, s.CropTop, s.CropBottom, s.CropLeft, s.CropRight);
    }

    // A sound file has no picture to crop or size; an M4A's index goes first too.
    if (IsM4aFormat(s.OutputFormat))
        return result + " -movflags +faststart";
    if (!IsVideoFormat(s.OutputFormat))
        return result;
    const MemoFilters memo = Memo(in);
    const SourceStream* picture = FirstPicture(in.Source);
    // A copied picture gets no filter and keeps its own colour tags.
    const bool copied = StreamsCopied(in).Video;
    const bool toneMap =
        picture != nullptr && picture->HdrTransfer && !memo.Complex && !KeepsHdr(in) && !copied;
    const ColourPlan colours =
        toneMap || copied || !TakesVideoFilters(in, memo) ? ColourPlan{} : PlanColours(in);
    if (TakesVideoFilters(in, memo) && !copied) {
        const FormatDecision decision = FormatDecisionFor(in);
        // The picture is made whole first; the matrix is converted on its own,
        // before the picture is cut or sized.
        std::vector<std::string> chain{
            Deinterlace(picture, decision), colours.Matrix,
            CropFilter(s.CropTop, s.CropBottom, s.CropLeft, s.CropRight),
            SizeFilters(sized ? width : 0, sized ? height : 0, NeedsEvenSides(s.OutputFormat),
                        !decision.Uses(FormatFallback::ScaleWithoutSetsar), s.SizeUpTo)};
        if (toneMap)
            chain.push_back(ToneMapFilters());
        chain.insert(chain.end(), memo.Video.begin(), memo.Video.end());
        result += FilterOption("-vf", JoinFilters(chain));
    }
    if (toneMap)
        result += kBt709Tags;
    if (KeepsHdr(in) && !copied)
        result += ColourTagOptions({picture->ColorSpace, picture->ColorPrimaries, picture->ColorTransfer});
    result += MuxingQueueOption(in, picture);
    result += colours.Tags;
    // The index goes before the media, so that playing can start at once.
    result += " -movflags +faststart";
    // H.264 carries the tags in its own stream; MPEG-4 Part 2 only in the
    // container's colr box, which FFmpeg 4 writes only when asked.
    if (!colours.Tags.empty() && IsMpeg4Format(s.OutputFormat))
        result += "+write_colr";
    return result;
}

std::string GetAdditionalParamsStr(const BuilderInput& in) {
    return JoinMemoLines(Settings(in).AdditionalParams);
}

std::string GetExt(int outputFormat, bool withDot) {
    static const char* const kExts[] = {"mp4", "m4v",  "mp4", "mov", "mp3", "aac",
                                        "wav", "aiff", "mp4", "m4a", "m4a"};
    const char* ext = outputFormat >= 0 && outputFormat <= kFormatLast ? kExts[outputFormat] : "mp4";
    return withDot ? std::string(".") + ext : std::string(ext);
}

// Gives -1 when the limit is off and 0 when it is on with empty fields; callers test for more than
// zero, so both mean no limit. 1 h 2 min 3 s gives 3723.
int64_t GetTimeLimitD(const EncoderSettings& s) {
    if (!s.TimeLimitDuration)
        return -1;
    // Widened before multiplying, because a large hour count times 3600 would overflow 32 bits.
    return int64_t{s.TimeLimitDS} + int64_t{s.TimeLimitDM} * 60 + int64_t{s.TimeLimitDH} * 3600;
}

// Follows the same rules as GetTimeLimitD, for the point where the conversion starts.
int64_t GetTimeLimitS(const EncoderSettings& s) {
    if (!s.TimeLimitStart)
        return -1;
    return int64_t{s.TimeLimitSS} + int64_t{s.TimeLimitSM} * 60 + int64_t{s.TimeLimitSH} * 3600;
}

std::pair<int32_t, int32_t> ParseResolution(std::string_view text) {
    // "1280 X 720 - HD" becomes "1280x720-hd", loses everything from the dash on and gives 1280
    // and 720.
    std::string size = LowerCase(RemoveBlanks(text));
    if (const size_t dash = size.find('-'); dash != std::string::npos)
        size.resize(dash);
    // Each side keeps 2 unless its own text can be read: "640xabc" gives 640 by 2, and a text
    // without an "x" gives 2 by 2.
    int32_t width = 2;
    int32_t height = 2;
    if (const size_t x = size.find('x'); x != std::string::npos) {
        int32_t value = 0;
        if (TryStrToInt(std::string_view(size).substr(0, x), value))
            width = value;
        if (TryStrToInt(std::string_view(size).substr(x + 1), value))
            height = value;
    }
    return {width, height};
}

// A group counts as failed only when the marker is its whole text, apart from blanks around it.
bool ParamGroups::HasError() const {
    for (const std::string* group :
         {&InputParams, &VCodec, &VParams, &ACodec, &AParams, &AdvParams, &AddParams})
        if (Trim(*group) == kErrorGroup)
            return true;
    return false;
}

ParamGroups TrimmedGroups(ParamGroups groups) {
    for (std::string* g : {&groups.InputParams, &groups.VCodec, &groups.VParams, &groups.ACodec,
                           &groups.AParams, &groups.AdvParams, &groups.AddParams})
        *g = Trim(*g);
    return groups;
}

ParamGroups BuildParamGroups(const BuilderInput& in) {
    ParamGroups g;
    if (Modern(in)) {
        // The user's filters are part of our chains now; the rest stays as typed.
        const MemoFilters memo = Memo(in);
        const bool video = TakesVideoFilters(in, memo);
        const bool audio = TakesAudioFilters(in, memo);
        // Only what a chain takes over is cut from the typed text. For a sound file that is the
        // audio filters, and a video filter stays where the user put it.
        g.AddParams = video && audio ? memo.WithoutBoth
                      : video        ? memo.WithoutVideo
                      : audio        ? memo.WithoutAudio
                                     : GetAdditionalParamsStr(in);
    } else {
        g.AddParams = GetAdditionalParamsStr(in);
    }
    // The builders run on after a refusal, so one call can show several warnings, in this order.
    g.InputParams = GetInputParamsStr(in);
    g.VCodec = GetVideoCodecStr(in);
    g.VParams = GetVideoParamsStr(in);
    g.ACodec = GetAudioCodecStr(in);
    g.AParams = GetAudioParamsStr(in);
    g.AdvParams = GetAdvancedParamsStr(in);
    return g;
}

// Quotes group and are then dropped, and a backslash has no special meaning. The text -vf
// "crop=2:2, hflip" "" gives three arguments, the last one empty. A quote left open runs to the
// end of the group.
std::vector<std::string> SplitParams(std::string_view group) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (char c : group) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true; // "" stands for an empty argument
        } else if (!quoted && IsArgBlank(c)) {
            if (inArg)
                args.push_back(std::move(current));
            // A string that was moved from has no defined content, so it is cleared before it
            // collects the next argument.
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it.
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

std::vector<std::string> BuildConversionArgs(const ParamGroups& groups, const std::string& inputPath,
                                             const std::string& outputPath) {
    // The encoder overwrites without asking, so what happens to an existing file must be settled
    // before this call.
    std::vector<std::string> args{"-y"};
    const auto append = [&args](const std::string& group) {
        for (std::string& arg : SplitParams(group))
            args.push_back(std::move(arg));
    };
    append(groups.InputParams);
    args.push_back("-i");
    // The paths go in whole and are not split, so blanks or quotes in a file name do no harm.
    args.push_back(EncoderPathArg(inputPath));
    // These stand between "-i" and the output path and so apply to the output. The user's
    // parameters come last, after any option of ours that they repeat.
    for (const std::string* group : {&groups.VCodec, &groups.VParams, &groups.ACodec, &groups.AParams,
                                     &groups.AdvParams, &groups.AddParams})
        append(*group);
    args.push_back(EncoderPathArg(outputPath));
    return args;
}

// A text for reading, in the same order as BuildConversionArgs; a change to one must be made in
// the other. Paths are shown as given, without the EncoderPathArg step, and an empty group leaves
// just an extra blank.
std::string BuildConversionText(const ParamGroups& groups, const std::string& inputPath,
                                const std::string& outputPath) {
    std::string text = "-y";
    if (const std::string input = Trim(groups.InputParams); !input.empty())
        text += " " + input;
    text += " -i \"" + inputPath + "\" ";
    for (const std::string* group : {&groups.VCodec, &groups.VParams, &groups.ACodec, &groups.AParams,
                                     &groups.AdvParams, &groups.AddParams})
        text += Trim(*group) + " ";
    text += "\"" + outputPath + "\"";
    return text;
}

} // namespace cw
