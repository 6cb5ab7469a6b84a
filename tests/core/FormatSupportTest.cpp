#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FormatSupport.h"
#include "settings/EncoderSettings.h"
#include "support/CapabilityLists.h"

namespace cw {
namespace {

EncoderSettings Defaults() {
    EncoderSettings s;
    SetDefaultParams(s);
    return s;
}

// Works on its own copy of the capabilities. Each name is erased from all three lists because
// callers mix muxers, encoders and filters in one call; erasing a name that a list does not hold
// changes nothing. Demuxers are left alone.
EncoderCapabilities Without(EncoderCapabilities caps, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        caps.Muxers.erase(name);
        caps.Encoders.erase(name);
        caps.Filters.erase(name);
    }
    return caps;
}

EncoderCapabilities With(EncoderCapabilities caps, const char* encoder) {
    caps.Encoders.insert(encoder);
    return caps;
}

// The layout is taken by value and moved in, so the constants below can be listed in the call and
// stay unchanged.
TMediaInfo SourceWith(std::vector<SourceStream> layout) {
    TMediaInfo info;
    info.DurationSec = 60;
    info.Layout = std::move(layout);
    return info;
}

// The leading number is the stream's index in the file and shows up in the arguments: the subtitle
// with index 2 is mapped as -map 0:2. The HDR picture differs from the plain one in its codec and
// in the last flag.
const SourceStream kVideo{0, StreamKind::Video, "h264", "", true, false, false};
const SourceStream kHdrVideo{0, StreamKind::Video, "hevc", "", true, false, true};
const SourceStream kAudio{1, StreamKind::Audio, "aac", "eng", true, false, false};
const SourceStream kSubRip{2, StreamKind::Subtitle, "subrip", "eng", false, false, false};
// Shares index 2 with the SubRip stream, so a layout takes one or the other. This codec holds
// pictures instead of text, and mov_text cannot carry it.
const SourceStream kDvdSub{2, StreamKind::Subtitle, "dvd_subtitle", "eng", false, false, false};

using F = FormatFallback;

// One format on one encoder. The muxer, encoder and fallback columns are compared for refused
// formats as well, so they have to be filled in there too.
struct RealCase {
    const char* Encoder;
    int Format;
    const char* Muxer;
    const char* VideoEncoder;
    const char* AudioEncoder;
    std::vector<FormatFallback> Fallbacks;
    const char* RefusalEn; // empty: possible
    const char* RefusalPl;
};

// The defaults on each real encoder's lists: 5.1 and 4.1 make everything as
// they always did; the minimal 7.1 makes the H.264 formats through the mp4
// muxer and the scaler alone, the sound formats but AIFF, and no MPEG-4.
TEST(FormatSupport, TheRealEncodersListsDecideEveryFormat) {
    const std::vector<RealCase> cases{
        {"ffmpeg-5.1", kFormatMp4H264, "ipod", "libx264", "aac", {}, "", ""},
        {"ffmpeg-5.1", kFormatM4vH264, "ipod", "libx264", "aac", {}, "", ""},
        {"ffmpeg-5.1", kFormatMp4Mpeg4, "mp4", "mpeg4", "aac", {}, "", ""},
        {"ffmpeg-5.1", kFormatMovMpeg4, "mov", "mpeg4", "aac", {}, "", ""},
        {"ffmpeg-5.1", kFormatMp3, "mp3", "", "libmp3lame", {}, "", ""},
        {"ffmpeg-5.1", kFormatAac, "adts", "", "aac", {}, "", ""},
        {"ffmpeg-5.1", kFormatWav, "wav", "", "pcm_s16le", {}, "", ""},
        {"ffmpeg-5.1", kFormatAiff, "aiff", "", "pcm_s16be", {}, "", ""},
        {"ffmpeg-4.1", kFormatMp4H264, "ipod", "libx264", "aac", {}, "", ""},
        {"ffmpeg-4.1", kFormatM4vH264, "ipod", "libx264", "aac", {}, "", ""},
        {"ffmpeg-4.1", kFormatMp4Mpeg4, "mp4", "mpeg4", "aac", {}, "", ""},
        {"ffmpeg-4.1", kFormatMovMpeg4, "mov", "mpeg4", "aac", {}, "", ""},
        {"ffmpeg-4.1", kFormatMp3, "mp3", "", "libmp3lame", {}, "", ""},
        {"ffmpeg-4.1", kFormatAac, "adts", "", "aac", {}, "", ""},
        {"ffmpeg-4.1", kFormatWav, "wav", "", "pcm_s16le", {}, "", ""},
        {"ffmpeg-4.1", kFormatAiff, "aiff", "", "pcm_s16be", {}, "", ""},
        {"ffmpeg-7.1",
         kFormatMp4H264,
         "mp4",
         "libx264",
         "aac",
         {F::Mp4MuxerForIpod, F::ScaleWithoutSetsar},
         "",
         ""},
        {"ffmpeg-7.1",
         kFormatM4vH264,
         "mp4",
         "libx264",
         "aac",
         {F::Mp4MuxerForIpod, F::ScaleWithoutSetsar},
         "",
         ""},
        {"ffmpeg-7.1",
         kFormatMp4Mpeg4,
         "mp4",
         "mpeg4",
         "aac",
         {F::ScaleWithoutSetsar},
         "this FFmpeg has no MPEG-4 encoder",
         "ten FFmpeg nie ma kodera MPEG-4"},
        {"ffmpeg-7.1",
         kFormatMovMpeg4,
         "mov",
         "mpeg4",
         "aac",
         {F::ScaleWithoutSetsar},
         "this FFmpeg has no MPEG-4 encoder",
         "ten FFmpeg nie ma kodera MPEG-4"},
        {"ffmpeg-7.1", kFormatMp3, "mp3", "", "libmp3lame", {}, "", ""},
        {"ffmpeg-7.1", kFormatAac, "adts", "", "aac", {}, "", ""},
        {"ffmpeg-7.1", kFormatWav, "wav", "", "pcm_s16le", {}, "", ""},
        // The muxer is named first; the encoder (pcm_s16be) is missing as well.
        {"ffmpeg-7.1",
         kFormatAiff,
         "aiff",
         "",
         "pcm_s16be",
         {},
         "this FFmpeg cannot write AIFF files",
         "ten FFmpeg nie potrafi zapisywać plików AIFF"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(std::string(c.Encoder) + " format " + std::to_string(c.Format));
        // A refusal does not empty the rest of the decision: MP4 with MPEG-4 on 7.1 is impossible,
        // yet Needs still names mpeg4 and Fallbacks still lists the scaler without setsar. Callers
        // must therefore look at Possible and not conclude from filled fields that the format can
        // be made.
        const FormatDecision d = DecideFormat(c.Format, Defaults(), test::CapabilitiesOf(c.Encoder));
        EXPECT_EQ(d.Format, c.Format);
        EXPECT_EQ(d.Possible, *c.RefusalEn == '\0');
        EXPECT_EQ(d.Needs.Muxer, c.Muxer);
        EXPECT_EQ(d.Needs.VideoEncoder, c.VideoEncoder);
        EXPECT_EQ(d.Needs.AudioEncoder, c.AudioEncoder);
        EXPECT_EQ(d.Fallbacks, c.Fallbacks);
        EXPECT_EQ(FormatRefusalText(d, Language::English), c.RefusalEn);
        EXPECT_EQ(FormatRefusalText(d, Language::Polish), c.RefusalPl);
        EXPECT_EQ(FallbackNotes(d, Language::English).size(), c.Fallbacks.size());
    }
    // The same question for the whole list of formats at once. Of the first eight, 2 and 3 drop
    // out for want of an MPEG-4 encoder and 7 for want of the AIFF muxer, which leaves 0, 1, 4, 5
    // and 6 besides two of the later ones.
    const std::vector<FormatDecision> all = DecideFormats(Defaults(), test::CapabilitiesOf("ffmpeg-7.1"));
    ASSERT_EQ(all.size(), 11u);
    std::vector<int> possible;
    for (const FormatDecision& d : all)
        if (d.Possible)
            possible.push_back(d.Format);
    EXPECT_EQ(possible, (std::vector<int>{0, 1, 4, 5, 6, kFormatMp4Hevc, kFormatM4aAac}));
}

// One change of settings on one set of capabilities, judged for the first eight formats together.
// Formats 0 to 3 are the video ones and 4 to 7 the sound ones, so the position of a text in
// Refusals shows which group a missing part affects.
struct SettingCase {
    const char* Name;
    // A function and not a value, so the lists are put together when the case runs. Change
    // likewise works on fresh defaults, and no case sees the settings of another.
    std::function<EncoderCapabilities()> Caps;
    std::function<void(EncoderSettings&)> Change;
    std::vector<SourceStream> Source; // empty: no probe
    bool VolumeEnabled;
    // Per format 0..7: the English refusal, "" when possible.
    std::vector<const char*> Refusals;
    std::vector<FormatFallback> H264Fallbacks; // those of format 0
};

EncoderCapabilities Caps51() {
    return test::CapabilitiesOf("ffmpeg-5.1");
}
EncoderCapabilities Caps71() {
    return test::CapabilitiesOf("ffmpeg-7.1");
}

constexpr const char* kNoCrop = "this FFmpeg has no crop filter, needed for the cropping";
constexpr const char* kNoVolume = "this FFmpeg has no volume filter, needed for the volume";
constexpr const char* kNoScale = "this FFmpeg has no scale filter, needed to size the picture";
constexpr const char* kNoToneMap =
    "this FFmpeg has no tonemap filter, needed to turn the HDR picture into SDR";
constexpr const char* kNoMpeg4 = "this FFmpeg has no MPEG-4 encoder";
constexpr const char* kNoAiff = "this FFmpeg cannot write AIFF files";

// A part that a setting or the source needs is refused where it is missing,
// and only where the builder would use it; the stand-ins where one exists.
TEST(FormatSupport, SettingsAndSourceDecideWhichPartsAreAskedFor) {
    const std::vector<SettingCase> cases{
        {"cropping without crop: the video formats, not the sound ones",
         [] { return Without(Caps51(), {"crop"}); },
         [](EncoderSettings& s) { s.CropLeft = 8; },
         {},
         true,
         {kNoCrop, kNoCrop, kNoCrop, kNoCrop, "", "", "", ""},
         {}},
        {"no cropping asks for no crop filter",
         [] { return Without(Caps51(), {"crop"}); },
         [](EncoderSettings&) {},
         {},
         true,
         {"", "", "", "", "", "", "", ""},
         {}},
        {"a volume without the volume filter: every format",
         [] { return Without(Caps51(), {"volume"}); },
         [](EncoderSettings& s) { s.Volume = 50; },
         {},
         true,
         {kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume},
         {}},
        {"a video without sound needs no volume; a sound file keeps its sound",
         [] { return Without(Caps51(), {"volume"}); },
         [](EncoderSettings& s) {
             s.Volume = 50;
             // Sound is left out of videos only. Formats 4 to 7 consist of nothing else, so they
             // ignore this flag, still apply the volume and are refused without its filter.
             s.DoNotCopyAudio = true;
         },
         {},
         true,
         {"", "", "", "", kNoVolume, kNoVolume, kNoVolume, kNoVolume},
         {}},
        {"a disabled volume control counts for nothing",
         [] { return Without(Caps51(), {"volume"}); },
         [](EncoderSettings& s) { s.Volume = 50; },
         {},
         false,
         {"", "", "", "", "", "", "", ""},
         {}},
        {"the user's own graph: none of our filters, no cropping asked for",
         [] {
             // Four filters are missing at once, and still nothing is refused.
             return Without(Caps51(), {"crop", "scale", "setsar", "volume"});
         },
         [](EncoderSettings& s) {
             // Cropping and volume would each need one of the missing filters. With a
             // -filter_complex of the user's own, the builder adds none of its filters, so none is
             // asked for, in the sound formats either.
             s.CropTop = 4;
             s.Volume = 150;
             s.AdditionalParams = {"-filter_complex \"[0:v]null[v]\" -map \"[v]\""};
         },
         {},
         true,
         {"", "", "", "", "", "", "", ""},
         {}},
        {"no scale filter: no video at all, Auto size too",
         [] { return Without(Caps51(), {"scale"}); },
         [](EncoderSettings&) {},
         {},
         true,
         {kNoScale, kNoScale, kNoScale, kNoScale, "", "", "", ""},
         {}},
        {"an HDR source needs the tone-mapping filters",
         [] { return Without(Caps51(), {"tonemap"}); },
         [](EncoderSettings&) {},
         {kHdrVideo, kAudio},
         true,
         {kNoToneMap, kNoToneMap, kNoToneMap, kNoToneMap, "", "", "", ""},
         {}},
        {"the minimal 7.1 tone-maps an HDR source and crops",
         Caps71,
         [](EncoderSettings& s) {
             // These two settings show that the minimal lists do hold the crop and volume filters:
             // the refusals left are those for MPEG-4 and AIFF, which have nothing to do with the
             // settings or the HDR source.
             s.CropBottom = 2;
             s.Volume = 120;
         },
         {kHdrVideo, kAudio},
         true,
         {"", "", kNoMpeg4, kNoMpeg4, "", "", "", kNoAiff},
         {F::Mp4MuxerForIpod, F::ScaleWithoutSetsar}},
        {"text subtitles without mov_text are left out",
         [] { return Without(Caps51(), {"mov_text"}); },
         [](EncoderSettings&) {},
         {kVideo, kAudio, kSubRip},
         true,
         {"", "", "", "", "", "", "", ""},
         {F::TextSubtitlesLeftOut}},
        {"picture subtitles are never taken, so mov_text is not asked for",
         [] { return Without(Caps51(), {"mov_text"}); },
         [](EncoderSettings&) {},
         {kVideo, kAudio, kDvdSub},
         true,
         {"", "", "", "", "", "", "", ""},
         {}},
        {"no libx264: libopenh264 where present",
         [] { return With(Without(Caps51(), {"libx264"}), "libopenh264"); },
         [](EncoderSettings&) {},
         {},
         true,
         {"", "", "", "", "", "", "", ""},
         {F::OpenH264ForX264}},
        {"no H.264 encoder at all",
         [] { return Without(Caps51(), {"libx264"}); },
         [](EncoderSettings&) {},
         {},
         true,
         {"this FFmpeg has no H.264 encoder", "this FFmpeg has no H.264 encoder", "", "", "", "", "", ""},
         {}},
        {"neither ipod nor mp4 muxer",
         [] {
             return Without(Caps51(), {"ipod", "mp4"});
         },
         [](EncoderSettings&) {},
         {},
         true,
         {"this FFmpeg cannot write MP4 files", "this FFmpeg cannot write M4V files",
          "this FFmpeg cannot write MP4 files", "", "", "", "", ""},
         {}},
        {"the MP3 muxer's other encoder serves; without both there is no MP3",
         [] {
             // MP3 stays possible here because libshine is still on the list; the next case
             // removes it as well and gets the refusal. Losing pcm_s16le hits WAV alone, since
             // AIFF uses pcm_s16be.
             return Without(Caps51(), {"libmp3lame", "pcm_s16le"});
         },
         [](EncoderSettings&) {},
         {},
         true,
         {"", "", "", "", "", "", "this FFmpeg has no 16-bit PCM encoder for WAV", ""},
         {}},
        {"no MP3 encoder",
         [] {
             // Both MP3 encoders must go: with either one left, the format can still be made.
             return Without(Caps51(), {"libmp3lame", "libshine"});
         },
         [](EncoderSettings&) {},
         {},
         true,
         {"", "", "", "", "this FFmpeg has no MP3 encoder", "", "", ""},
         {}},
        {"the native AAC encoder missing: formats 0 and 1 name it, the others take libfdk_aac",
         [] { return With(Without(Caps51(), {"aac"}), "libfdk_aac"); },
         [](EncoderSettings&) {},
         {},
         true,
         {"this FFmpeg has no AAC encoder", "this FFmpeg has no AAC encoder", "", "", "", "", "", ""},
         {}},
    };
    // Each case begins from the defaults, applies its change and then asks for all formats in one
    // call.
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        // The context keeps only a pointer to this object, so it has to live until DecideFormats
        // has returned.
        const TMediaInfo source = SourceWith(c.Source);
        FormatContext ctx;
        ctx.VolumeEnabled = c.VolumeEnabled;
        // An empty layout stands for a file that was never probed. That must be passed as null,
        // because a probed source without streams is a different question.
        ctx.Source = c.Source.empty() ? nullptr : &source;
        const std::vector<FormatDecision> all = DecideFormats(s, c.Caps(), ctx);
        // The first eight formats; the later ones have cases of their own.
        for (size_t f = 0; f < std::size(c.Refusals); ++f) {
            SCOPED_TRACE("format " + std::to_string(f));
            // The text and the flag are checked against the same entry, so a format cannot be
            // possible and carry a refusal, or be refused without words.
            EXPECT_EQ(FormatRefusalText(all[f], Language::English), c.Refusals[f]);
            EXPECT_EQ(all[f].Possible, *c.Refusals[f] == '\0');
        }
        EXPECT_EQ(all[0].Fallbacks, c.H264Fallbacks);
    }
}

TEST(FormatSupport, TheStandInsNeedsAndNotesNameWhatIsUsedInBothLanguages) {
    const TMediaInfo source = SourceWith({kHdrVideo, kAudio, kSubRip});
    FormatContext ctx;
    ctx.Source = &source;
    EncoderSettings s = Defaults();
    s.CropTop = 2;
    s.Volume = 80;
    const FormatDecision d =
        DecideFormat(kFormatM4vH264, s, With(Without(Caps71(), {"libx264"}), "libopenh264"), ctx);
    EXPECT_TRUE(d.Possible);
    EXPECT_EQ(d.Needs.Muxer, "mp4");
    EXPECT_EQ(d.Needs.VideoEncoder, "libopenh264");
    EXPECT_EQ(d.Needs.SubtitleEncoder, "");
    // The order is part of the check: cropping comes before scaling, the tone-mapping filters
    // follow, and volume, the one sound filter, is last. The missing setsar is simply absent here,
    // while the 5.1 lists have it right after scale.
    EXPECT_EQ(d.Needs.Filters,
              (std::vector<std::string>{"crop", "scale", "zscale", "format", "tonemap", "volume"}));
    // The notes follow this order, so the indexes used below depend on it: 0 is the muxer and 2
    // the subtitles.
    EXPECT_EQ(d.Fallbacks, (std::vector<FormatFallback>{F::Mp4MuxerForIpod, F::OpenH264ForX264,
                                                        F::TextSubtitlesLeftOut, F::ScaleWithoutSetsar}));
    const std::vector<std::string> en = FallbackNotes(d, Language::English);
    const std::vector<std::string> pl = FallbackNotes(d, Language::Polish);
    // The counts are asserted and not merely expected, because the lines below index into both
    // lists and would read past the end of a shorter one.
    ASSERT_EQ(en.size(), 4u);
    ASSERT_EQ(pl.size(), 4u);
    EXPECT_EQ(en[0],
              "This FFmpeg has no ipod muxer: the file is written by its mp4 muxer with the M4V brand.");
    EXPECT_EQ(pl[2], "Ten FFmpeg nie ma kodera mov_text: napisy tekstowe zostają pominięte.");
    for (size_t i = 0; i < en.size(); ++i) {
        // Equal texts would mean that a note was left untranslated.
        EXPECT_NE(en[i], pl[i]);
        EXPECT_EQ(en[i].find('\n'), std::string::npos) << "one line in the log";
    }

    // With 5.1's lists everything is the encoder's own part.
    const FormatDecision full = DecideFormat(kFormatM4vH264, s, Caps51(), ctx);
    EXPECT_EQ(full.Needs.Muxer, "ipod");
    EXPECT_EQ(full.Needs.SubtitleEncoder, "mov_text");
    EXPECT_EQ(full.Needs.Filters,
              (std::vector<std::string>{"crop", "scale", "setsar", "zscale", "format", "tonemap", "volume"}));
    EXPECT_TRUE(full.Fallbacks.empty());
}

// An encoder that could not be asked, and the legacy dialect, are checked for nothing.
TEST(FormatSupport, UnknownEncoderAndLegacyDialectGetEverythingAsToday) {
    EncoderSettings s = Defaults();
    s.CropLeft = 2;
    s.Volume = 10;
    const TMediaInfo source = SourceWith({kHdrVideo, kAudio, kSubRip});
    FormatContext ctx;
    ctx.Source = &source;
    EncoderCapabilities unknown; // Known = false, no names at all
    // Copied after Source is set, so both contexts describe the same HDR file with text subtitles
    // and differ in the dialect alone.
    FormatContext legacy = ctx;
    legacy.Dialect = EncoderDialect::Legacy;
    for (const FormatDecision& d : DecideFormats(s, unknown, ctx)) {
        EXPECT_TRUE(d.Possible);
        EXPECT_TRUE(d.Fallbacks.empty());
        EXPECT_EQ(FormatRefusalText(d, Language::English), "");
    }
    for (const FormatDecision& d : DecideFormats(s, Caps71(), legacy)) {
        // The capabilities lack MPEG-4 and AIFF, yet the legacy dialect does not consult them: the
        // earlier formats all pass. Only the later formats are refused, and on account of the
        // dialect, not of the lists.
        EXPECT_EQ(d.Possible, !IsLaterFormat(d.Format));
        EXPECT_TRUE(d.Fallbacks.empty());
        // An empty muxer name means that nothing was looked up, and that holds for the refused
        // formats too.
        EXPECT_EQ(d.Needs.Muxer, "");
    }
    // The formats of later encoders are refused in words there.
    EXPECT_EQ(FormatRefusalText(DecideFormat(kFormatM4aAac, s, Caps71(), legacy), Language::English),
              "this FFmpeg is too old for M4A (AAC) files");
    // The legacy refusal needs no known capabilities: an encoder that could not be asked gets it
    // just the same.
    EXPECT_EQ(FormatRefusalText(DecideFormat(kFormatMp4Hevc, s, unknown, legacy), Language::Polish),
              "ten FFmpeg jest za stary na pliki MP4 (H.265 / AAC)");
}

// --- The builder with capabilities ---

struct Groups {
    ParamGroups G;
    std::vector<std::string> Args;
};

// Turns a warning from the builder into a test failure. ADD_FAILURE does not stop the test, so the
// comparisons after it still run and report.
class NoWarnings : public MessageSink {
public:
    void ShowWarning(const std::string& text) override { ADD_FAILURE() << "unexpected warning: " << text; }
};

// Runs the builder the way a conversion would, with fixed file names. A null caps means that no
// capabilities are given, which is the baseline other builds are compared with; a null source
// means no probe. The sink lives on this stack frame, so the input that points to it must not
// leave the function.
Groups Build(const EncoderSettings& s, const EncoderCapabilities* caps, const TMediaInfo* source = nullptr,
             EncoderDialect dialect = EncoderDialect::Modern) {
    NoWarnings sink;
    BuilderInput in{&s, LoadResolutionItems(""), true, '.', dialect, Language::English, &sink};
    in.Source = source;
    in.Caps = caps;
    Groups g{BuildParamGroups(in), {}};
    // The arguments come from trimmed groups, while G keeps the untrimmed ones: ExpectSame
    // compares the blanks between the parts as well.
    g.Args = BuildConversionArgs(TrimmedGroups(g.G), "in.mkv", "out" + GetExt(s.OutputFormat, true));
    return g;
}

// Compares group by group, so a failure names the one that differs. A group added to ParamGroups
// has to be added here too, or a difference in it goes unnoticed.
void ExpectSame(const ParamGroups& a, const ParamGroups& b) {
    EXPECT_EQ(a.InputParams, b.InputParams);
    EXPECT_EQ(a.VCodec, b.VCodec);
    EXPECT_EQ(a.VParams, b.VParams);
    EXPECT_EQ(a.ACodec, b.ACodec);
    EXPECT_EQ(a.AParams, b.AParams);
    EXPECT_EQ(a.AdvParams, b.AdvParams);
    EXPECT_EQ(a.AddParams, b.AddParams);
}

// Capabilities that lack nothing the settings use, an unknown encoder and the
// legacy dialect give the groups byte for byte as without capabilities.
TEST(FormatSupport, BuilderGroupsAreTodaysWhereNothingIsMissing) {
    const std::vector<std::function<void(EncoderSettings&)>> changes{
        [](EncoderSettings&) {},
        [](EncoderSettings& s) {
            s.CropTop = 8;
            s.Resolution = 1;
            s.ResWidth = 320;
            s.ResHeight = 240;
            s.Volume = 150;
            // The user's own -vf and -af meet cropping, a fixed size and a volume here, so picture
            // and sound filters come from two sides at once.
            s.AdditionalParams = {"-vf \"hflip\" -af anull"};
        },
        [](EncoderSettings& s) {
            s.SizeLimit = true;
            s.SizeLimitValue = "5";
            s.TimeLimitStart = true;
            s.TimeLimitSS = 30;
        },
        [](EncoderSettings& s) { s.DoNotCopyAudio = true; },
        [](EncoderSettings& s) { s.VideoFPS = "29,97"; },
    };
    const TMediaInfo source = SourceWith({kHdrVideo, kAudio, kSubRip});
    const EncoderCapabilities unknown;
    const std::vector<EncoderCapabilities> full{Caps51(), test::CapabilitiesOf("ffmpeg-4.1")};
    // Runs each change over the formats from -1, which is no format in the list, to 7, with and
    // without a source: 5 x 9 x 2 = 90 rounds. The cast on the null pointer gives the braced list
    // a single element type; a bare nullptr beside &source would not compile.
    for (size_t i = 0; i < changes.size(); ++i)
        for (int format = -1; format <= kFormatAiff; ++format)
            for (const TMediaInfo* src : {static_cast<const TMediaInfo*>(nullptr), &source}) {
                SCOPED_TRACE("change " + std::to_string(i) + " format " + std::to_string(format) +
                             (src ? " with source" : ""));
                EncoderSettings s = Defaults();
                changes[i](s);
                // Set after the change, so the loop's format wins over whatever the change may
                // have done.
                s.OutputFormat = format;
                // The baseline is built without capabilities from the very same settings and
                // source, so no expected strings have to be kept up to date here.
                const ParamGroups today = Build(s, nullptr, src).G;
                for (const EncoderCapabilities& caps : full)
                    ExpectSame(Build(s, &caps, src).G, today);
                ExpectSame(Build(s, &unknown, src).G, today);
                // These lists do lack parts that the settings use. Under the legacy dialect they
                // must make no difference, so the comparison is with a legacy build and not with
                // the modern baseline.
                const EncoderCapabilities minimal = Caps71();
                ExpectSame(Build(s, &minimal, src, EncoderDialect::Legacy).G,
                           Build(s, nullptr, src, EncoderDialect::Legacy).G);
            }
}

// Expected lists the seven groups in the order of ParamGroups: input, video codec, video, audio
// codec, audio, advanced and additional parameters. Leading blanks belong to the expected text.
struct BuilderCase {
    const char* Name;
    std::function<EncoderCapabilities()> Caps;
    int Format;
    std::vector<SourceStream> Source;
    ParamGroups Expected;
};

// Macros and not constants, so that they join the string literal written after them. This one
// rounds both sides down to even numbers, for the H.264 formats: a width of 720 with a sar of
// 32/27 gives 853, then trunc(853 / 2) * 2 = 852. The form below is for MPEG-4 and keeps 853.
#define EVEN_NO_SETSAR " -vf scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2'"
#define ANY_NO_SETSAR " -vf scale=w='round(iw*sar)':h='ih'"
// In FFmpeg's stream specifiers a capital V leaves out attached pictures, so cover art is not
// taken for the video. The question mark makes a map optional: a source without sound does not
// fail on it.
constexpr const char* kMapped = "-map 0:V:0? -map 0:a? -c:v libx264 -profile:v baseline -pix_fmt yuv420p";

TEST(FormatSupport, BuilderGroupsCarryTheStandIns) {
    const std::vector<BuilderCase> cases{
        {"7.1: the mp4 muxer with the M4V brand and no setsar",
         Caps71,
         kFormatMp4H264,
         {},
         {"", kMapped, " -f mp4 -brand \"M4V \" -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          EVEN_NO_SETSAR " -movflags +faststart", ""}},
        {"7.1: M4V the same way",
         Caps71,
         kFormatM4vH264,
         {},
         {"", kMapped, " -f mp4 -brand \"M4V \" -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 44100 -ac 2",
          EVEN_NO_SETSAR " -movflags +faststart", ""}},
        {"7.1: a format it cannot make is built all the same, for the run to refuse",
         Caps71,
         kFormatMovMpeg4,
         {},
         {"", "-map 0:V:0? -map 0:a? -c:v mpeg4 -pix_fmt yuv420p", " -b:v 500k -r 30", "",
          " -b:a 96k -ar 44100 -ac 2", ANY_NO_SETSAR " -movflags +faststart", ""}},
        {"libopenh264 with its own profile and rate control",
         [] { return With(Without(Caps51(), {"libx264"}), "libopenh264"); },
         kFormatMp4H264,
         {},
         {"", "-map 0:V:0? -map 0:a? -c:v libopenh264 -profile:v constrained_baseline -pix_fmt yuv420p",
          " -f ipod -b:v 500k -rc_mode bitrate -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          " -vf scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2',setsar=1 -movflags +faststart", ""}},
        {"no mov_text: the text subtitles are not mapped",
         [] { return Without(Caps51(), {"mov_text"}); },
         kFormatMp4Mpeg4,
         {kVideo, kAudio, kSubRip},
         {"", "-map 0:V:0? -map 0:a? -c:v mpeg4 -pix_fmt yuv420p", " -b:v 500k -r 30", "",
          " -b:a 96k -ar 44100 -ac 2", " -vf scale=w='round(iw*sar)':h='ih',setsar=1 -movflags +faststart",
          ""}},
        {"with mov_text they are",
         Caps51,
         kFormatMp4Mpeg4,
         {kVideo, kAudio, kSubRip},
         {"", "-map 0:V:0? -map 0:a? -map 0:2 -c:v mpeg4 -pix_fmt yuv420p -c:s mov_text", " -b:v 500k -r 30",
          "", " -b:a 96k -ar 44100 -ac 2",
          " -vf scale=w='round(iw*sar)':h='ih',setsar=1 -movflags +faststart", ""}},
    };
    // The case's capabilities and source are kept in locals because Build is given pointers to
    // them.
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        s.OutputFormat = c.Format;
        const TMediaInfo source = SourceWith(c.Source);
        const EncoderCapabilities caps = c.Caps();
        ExpectSame(Build(s, &caps, c.Source.empty() ? nullptr : &source).G, c.Expected);
    }
}

// The brand's blank survives the split into arguments and the text forms.
TEST(FormatSupport, TheBrandStaysOneArgumentWithItsBlank) {
    EncoderSettings s = Defaults();
    s.OutputFormat = kFormatM4vH264;
    s.VideoBitrate = "700";
    const EncoderCapabilities caps = Caps71();
    const Groups g = Build(s, &caps);
    EXPECT_EQ(g.G.VParams, " -f mp4 -brand \"M4V \" -b:v 700k -r 30");
    const std::vector<std::string> expectedArgs{"-f", "mp4", "-brand", "M4V ", "-b:v", "700k", "-r", "30"};
    // Searches for the arguments as one unbroken run, so a brand split in two, or stripped of its
    // blank, would not be found.
    EXPECT_NE(std::search(g.Args.begin(), g.Args.end(), expectedArgs.begin(), expectedArgs.end()),
              g.Args.end());
    EXPECT_NE(
        BuildConversionText(TrimmedGroups(g.G), "in.mkv", "out.m4v").find("-f mp4 -brand \"M4V \" -b:v"),
        std::string::npos);
    // FormatDecisionFor gets its answer from the same input that the builder takes, so the two can
    // be asked about one set of settings. No message sink is given for this call.
    BuilderInput in{&s,     LoadResolutionItems(""), true, '.', EncoderDialect::Modern, Language::English,
                    nullptr};
    in.Caps = &caps;
    EXPECT_EQ(FormatDecisionFor(in).Fallbacks,
              (std::vector<FormatFallback>{F::Mp4MuxerForIpod, F::ScaleWithoutSetsar}));
    in.Caps = nullptr;
    EXPECT_TRUE(FormatDecisionFor(in).Fallbacks.empty());
    EXPECT_EQ(FormatDecisionFor(in).Format, kFormatM4vH264);
}

} // namespace
} // namespace cw
