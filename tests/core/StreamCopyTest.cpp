// The copy decision per stream over probes as the encoder describes files,
// the groups a copy makes, the level read from a header trace, the row's
// words and the setting's place in the profile file.
#include <gtest/gtest.h>

#include <functional>

#include "conversion/RowOutcome.h"
#include "conversion/StreamCopy.h"
#include "core/BuilderFixtures.h"
#include "media/FileInfoText.h"
#include "settings/DeviceTargets.h"
#include "settings/Profiles.h"
#include "support/IniFile.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// Every property here sits within what apple-1080p30 takes: High profile, 8-bit 4:2:0,
// progressive, 1920x1080 with square pixels and 30 fps. A case that swaps this line for another
// therefore shows which property stops the copy.
constexpr const char* kHdHigh =
    "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 1920x1080 [SAR 1:1 DAR 16:9], 30 fps, 30 tbr, "
    "1k tbn (default)";
constexpr const char* kAacStereo = "  Stream #0:1: Audio: aac (LC), 48000 Hz, stereo, fltp (default)";

// A 10 s phone clip of 12 MB (about 10 Mbit/s) as apple-1080p30 takes it, its level read.
TMediaInfo Clip(const char* video = kHdHigh, const char* audio = kAacStereo, int level = 40) {
    // Ten seconds of playing time keep the sums easy: the bit rate in Mbit/s is the size in
    // megabits divided by ten.
    TMediaInfo info = test::Probed(10, {video, audio});
    // The limit cases lean on this number. 12 MB is more than a limit of 5 and less than one of
    // 20, and over 10 s it makes about 10066 kbit/s, far above the cap of 1500.
    info.FileSize = 12u << 20;
    // The encoder's stream line does not state the level, so it is put into the layout by hand, in
    // the codec's own units: 40 is H.264 level 4.0. Zero stands for a level that was not read.
    for (SourceStream& st : info.Layout)
        if (st.Kind == StreamKind::Video)
            st.Level = level;
    return info;
}

// Returns a copy, so a case can change the settings without touching the shared table. The name
// must be one that the table holds, as the result is dereferenced at once.
EncoderSettings Target(const char* name) {
    return FindDeviceTarget(name)->Settings;
}

// Builds the input the decision needs and runs it. The name is shared with the Decide that takes a
// RowEnd and gives a row's result; the argument types choose between them.
CopyDecision Decide(const EncoderSettings& s, const TMediaInfo* source,
                    EncoderDialect dialect = EncoderDialect::Modern) {
    BuilderInput in{&s, LoadResolutionItems(""), true, '.', dialect, Language::English, nullptr};
    // Only the address is stored, so the caller has to keep the probe alive for the length of the
    // call. Null means that the file was not probed.
    in.Source = source;
    return DecideStreamCopy(in);
}

// One row of the decision table. Settings and Source default to no change and the compatible clip,
// so a case spells out only what it alters. Designated initializers must follow the order of the
// fields here, which matters when a field is added or moved.
struct DecisionCase {
    const char* Name;
    std::function<void(EncoderSettings&)> Settings = [](EncoderSettings&) {};
    std::function<TMediaInfo()> Source = [] { return Clip(); };
    CopyBlock Video;
    CopyBlock Audio;
    const char* Reason = ""; // the first reason, as the file info shows it
};

// Picture and sound are judged apart, so each case states a block for both. Where only the picture
// is at fault the sound must still be copied, and the other way round; a start offset, a size
// limit or a codec named in the memo stops both.
TEST(StreamCopyDecision, EachStreamIsCopiedOnlyWhenTheTargetTakesItAsItIs) {
    using B = CopyBlock;
    // The first row is the baseline, with both streams copied. The rows after it are read against
    // it: what a row changes is what its block must name.
    const DecisionCase cases[] = {
        {.Name = "compatible", .Video = B::None, .Audio = B::None, .Reason = "copied as it is"},
        {.Name = "level above",
         .Source = [] { return Clip(kHdHigh, kAacStereo, 51); },
         .Video = B::Level,
         .Audio = B::None,
         .Reason = "sound copied, picture encoded: level 5.1 above the target's 4.0"},
        {.Name = "level not read",
         .Source = [] { return Clip(kHdHigh, kAacStereo, 0); },
         .Video = B::LevelUnknown,
         .Audio = B::None},
        {.Name = "10-bit H.264",
         .Source =
             [] {
                 // The profile name High 10 differs from the target's as well, yet the pixel
                 // format is what gets reported. Size, rate and level are all in range.
                 return Clip(
                     "  Stream #0:0: Video: h264 (High 10), yuv420p10le(progressive), 1920x1080, 30 fps");
             },
         .Video = B::PixelFormat,
         .Audio = B::None,
         .Reason = "pixel format yuv420p10le (the target takes 8-bit 4:2:0)"},
        {.Name = "4:2:2",
         .Source =
             [] {
                 // This picture has 8 bits per sample, so it is the 4:2:2 chroma that rules it
                 // out. The pixel format check cannot look at bit depth alone.
                 return Clip(
                     "  Stream #0:0: Video: h264 (High 4:2:2), yuv422p(progressive), 1920x1080, 30 fps");
             },
         .Video = B::PixelFormat,
         .Audio = B::None},
        {.Name = "High into a Main target",
         .Settings = [](EncoderSettings& s) { s = Target("apple-540p30"); },
         .Source = [] { return Clip("  Stream #0:0: Video: h264 (High), yuv420p, 960x540, 30 fps"); },
         .Video = B::Profile,
         .Audio = B::None,
         .Reason = "profile High above the target's main"},
        {.Name = "HEVC into an H.264 format",
         .Source = [] { return Clip("  Stream #0:0: Video: hevc (Main), yuv420p(tv), 1920x1080, 30 fps"); },
         .Video = B::Codec,
         .Audio = B::None,
         .Reason = "codec hevc is not the format's"},
        {.Name = "MPEG-4 Part 2",
         .Source =
             [] { return Clip("  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 640x480, 30 fps"); },
         .Video = B::Codec,
         .Audio = B::None},
        {.Name = "interlaced",
         .Source =
             [] { return Clip("  Stream #0:0: Video: h264 (High), yuv420p(top first), 1920x1080, 30 fps"); },
         .Video = B::Interlaced,
         .Audio = B::None},
        {.Name = "HDR into H.264",
         .Source =
             [] {
                 // The pixel format is plain 8-bit 4:2:0 here, so that the check on it passes and
                 // the HLG transfer function alone keeps the picture from being copied.
                 return Clip("  Stream #0:0: Video: h264 (High), yuv420p(tv, bt2020nc/bt2020/arib-std-b67), "
                             "1920x1080, 30 fps");
             },
         .Video = B::Hdr,
         .Audio = B::None},
        {.Name = "larger than the box",
         .Source =
             [] {
                 // The level is given as 40, within the target's range, so that the size is what
                 // stops the copy and not the higher level a picture this large would usually
                 // carry.
                 return Clip("  Stream #0:0: Video: h264 (High), yuv420p, 2560x1440, 30 fps", kAacStereo, 40);
             },
         .Video = B::Size,
         .Audio = B::None,
         .Reason = "size 2560x1440 above the target's 1920x1080"},
        {.Name = "anamorphic pixels",
         .Source =
             [] {
                 // The stored width 1440 times the pixel shape 4:3 gives 1920. The output has
                 // square pixels, so the picture would be resized even though its stored size lies
                 // inside the box, and a copy cannot resize.
                 return Clip(
                     "  Stream #0:0: Video: h264 (High), yuv420p, 1440x1080 [SAR 4:3 DAR 16:9], 30 fps");
             },
         .Video = B::SizeChange,
         .Audio = B::None,
         .Reason = "resized to 1920x1080"},
        {.Name = "odd sides",
         .Source = [] { return Clip("  Stream #0:0: Video: h264 (High), yuv420p, 1279x719, 30 fps"); },
         .Video = B::SizeChange,
         .Audio = B::None},
        {.Name = "60 fps for a 30 target",
         .Source = [] { return Clip("  Stream #0:0: Video: h264 (High), yuv420p, 1920x1080, 60 fps"); },
         .Video = B::FrameRate,
         .Audio = B::None,
         .Reason = "frame rate 60 above the target's 30"},
        {.Name = "a typed rate the source lacks",
         .Settings =
             [](EncoderSettings& s) {
                 // A fixed rate of 25 needs new frames from the 30 fps source, which only encoding
                 // can make. The next case sets the mode alone and keeps the target's own rate,
                 // which the source already has.
                 s.FpsMode = FrameRateMode::Fixed;
                 s.VideoFPS = "25";
             },
         .Video = B::FixedRate,
         .Audio = B::None},
        {.Name = "the typed rate the source has",
         .Settings = [](EncoderSettings& s) { s.FpsMode = FrameRateMode::Fixed; },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "crop",
         .Settings = [](EncoderSettings& s) { s.CropLeft = 2; },
         .Video = B::Crop,
         .Audio = B::None},
        {.Name = "memo video filter",
         .Settings = [](EncoderSettings& s) { s.AdditionalParams = {"-vf hflip"}; },
         .Video = B::VideoFilters,
         .Audio = B::None},
        {.Name = "memo sound filter",
         .Settings =
             [](EncoderSettings& s) {
                 // The option and its value stand on separate memo lines here. They must be read
                 // together as one option, or the sound filter would be missed and the sound
                 // copied without it.
                 s.AdditionalParams = {"-af", "aecho"};
             },
         .Video = B::None,
         .Audio = B::AudioFilters,
         .Reason = "picture copied, sound encoded: sound filters"},
        {.Name = "memo names a codec",
         .Settings = [](EncoderSettings& s) { s.AdditionalParams = {"-c:v libx264"}; },
         .Video = B::MemoCodec,
         .Audio = B::MemoCodec},
        {.Name = "memo names the subtitles' codec",
         .Settings = [](EncoderSettings& s) { s.AdditionalParams = {"-c:s mov_text"}; },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "memo names the sound's codec",
         .Settings = [](EncoderSettings& s) { s.AdditionalParams = {"-acodec aac"}; },
         .Video = B::MemoCodec,
         .Audio = B::MemoCodec},
        {.Name = "memo builds its own graph",
         .Settings = [](EncoderSettings& s) { s.AdditionalParams = {"-filter_complex [0:v]hflip"}; },
         .Video = B::OwnGraph,
         .Audio = B::OwnGraph},
        {.Name = "start offset",
         .Settings =
             [](EncoderSettings& s) {
                 // A copied picture can begin only at a key frame, which need not lie at the third
                 // second. Both streams are therefore encoded, which also keeps sound and picture
                 // starting together.
                 s.TimeLimitStart = true;
                 s.TimeLimitSS = 3;
             },
         .Video = B::StartOffset,
         .Audio = B::StartOffset,
         .Reason = "encoded: a start offset"},
        {.Name = "a duration limit cuts a copy too",
         .Settings =
             [](EncoderSettings& s) {
                 // An end, unlike a start, does not depend on key frames: the copy simply stops
                 // taking packets after 3 s. So this limit blocks nothing.
                 s.TimeLimitDuration = true;
                 s.TimeLimitDS = 3;
             },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "size limit the copy breaks",
         .Settings =
             [](EncoderSettings& s) {
                 // A copy keeps the source's size, 12 MB against a limit of 5, and has no bit rate
                 // that could be lowered. Letting it run would cut the file short at the limit, so
                 // both streams are encoded.
                 s.SizeLimit = true;
                 s.SizeLimitValue = "5";
             },
         .Video = B::SizeLimit,
         .Audio = B::SizeLimit},
        {.Name = "size limit the copy keeps",
         .Settings =
             [](EncoderSettings& s) {
                 // The same 12 MB fits under 20, so having a limit switched on is not in itself a
                 // reason to encode.
                 s.SizeLimit = true;
                 s.SizeLimitValue = "20";
             },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "bit rate cap",
         .Settings = [](EncoderSettings& s) { s.VideoMaxBitrate = 1500; },
         .Video = B::Bitrate,
         .Audio = B::None},
        {.Name = "volume",
         .Settings = [](EncoderSettings& s) { s.Volume = 150; },
         .Video = B::None,
         .Audio = B::Volume,
         .Reason = "picture copied, sound encoded: volume 150 %"},
        {.Name = "surround sound for the stereo track",
         .Source = [] { return Clip(kHdHigh, "  Stream #0:1: Audio: aac (LC), 48000 Hz, 5.1, fltp"); },
         .Video = B::None,
         .Audio = B::Channels},
        {.Name = "44.1 kHz kept",
         .Source = [] { return Clip(kHdHigh, "  Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp"); },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "32 kHz",
         .Source = [] { return Clip(kHdHigh, "  Stream #0:1: Audio: aac (LC), 32000 Hz, stereo, fltp"); },
         .Video = B::None,
         .Audio = B::SampleRate},
        {.Name = "HE-AAC",
         .Source = [] { return Clip(kHdHigh, "  Stream #0:1: Audio: aac (HE-AAC), 48000 Hz, stereo, fltp"); },
         .Video = B::None,
         .Audio = B::Codec},
        {.Name = "MP3 sound",
         .Source =
             [] { return Clip(kHdHigh, "  Stream #0:1: Audio: mp3, 48000 Hz, stereo, fltp, 192 kb/s"); },
         .Video = B::None,
         .Audio = B::Codec},
        {.Name = "sound left out",
         .Settings = [](EncoderSettings& s) { s.DoNotCopyAudio = true; },
         .Video = B::None,
         .Audio = B::NoStream,
         .Reason = "copied as it is"},
        {.Name = "sound only into M4A",
         .Settings = [](EncoderSettings& s) { s = Target("apple-music-aac"); },
         .Video = B::NoStream,
         .Audio = B::None,
         .Reason = "copied as it is"},
        {.Name = "HEVC Main 10 into the HEVC target",
         .Settings = [](EncoderSettings& s) { s = Target("apple-2160p60-hevc"); },
         .Source =
             [] {
                 // HEVC counts its levels in thirtieths: 153 / 30 = 5.1, exactly what the target
                 // allows. The same 10-bit format that stops an H.264 copy is accepted here, so
                 // the pixel format rule depends on the target's codec.
                 return Clip("  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv), 3840x2160, 60 fps",
                             kAacStereo, 153);
             },
         .Video = B::None,
         .Audio = B::None},
        {.Name = "HEVC above 5.1",
         .Settings = [](EncoderSettings& s) { s = Target("apple-2160p60-hevc"); },
         .Source =
             [] {
                 // 156 / 30 = 5.2, one level above the 153 that passes in the case before. The
                 // text has to convert the number by the codec, as H.264 would write level 5.2 as
                 // 52.
                 return Clip("  Stream #0:0: Video: hevc (Main), yuv420p(tv), 3840x2160, 60 fps", kAacStereo,
                             156);
             },
         .Video = B::Level,
         .Audio = B::None,
         .Reason = "level 5.2 above the target's 5.1"},
        {.Name = "the default profile encodes Baseline",
         .Settings =
             [](EncoderSettings& s) {
                 // The defaults replace the device target completely, and they have copying off.
                 // It must be turned on again, or the block would be Off and the profile would
                 // never be judged.
                 s = test::Defaults();
                 s.CopyStreams = true;
             },
         .Video = B::Profile,
         .Audio = B::None},
        {.Name = "copying off",
         .Settings = [](EncoderSettings& s) { s.CopyStreams = false; },
         .Video = B::Off,
         .Audio = B::Off,
         .Reason = "encoded: keeping streams is off"},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh copy of the target, so changes cannot pass from one row to
        // the next. A case may also replace the settings as a whole, as those naming another
        // target do.
        EncoderSettings s = Target("apple-1080p30");
        c.Settings(s);
        // The probe is kept in a local variable because Decide works with its address.
        const TMediaInfo source = c.Source();
        const CopyDecision d = Decide(s, &source);
        // On a mismatch the message gives the reason in words, which tells more than the number of
        // an enum value.
        EXPECT_EQ(d.Video.Block, c.Video) << CopyReasonText(d.Video, Language::English);
        EXPECT_EQ(d.Audio.Block, c.Audio) << CopyReasonText(d.Audio, Language::English);
        const std::string verdict = CopyVerdictText(d, Language::English);
        // Only a part of the verdict is compared, so a row can check the words that concern it
        // without repeating the sentence around them.
        EXPECT_NE(verdict.find(c.Reason), std::string::npos) << verdict;
        // For Polish it is enough that there is a text at all; the wording is not compared here.
        EXPECT_FALSE(CopyVerdictText(d, Language::Polish).empty());
    }
}

// Without a probe nothing is known about the streams, so the answer is to encode. The second half
// uses a clip that is copied under today's dialect, so only the old dialect can be the cause of
// the refusal.
TEST(StreamCopyDecision, NothingIsCopiedWithoutAProbeOrUnderTheOldOptions) {
    const EncoderSettings s = Target("apple-1080p30");
    EXPECT_EQ(Decide(s, nullptr).Video.Block, CopyBlock::NoProbe);
    const TMediaInfo clip = Clip();
    const CopyDecision legacy = Decide(s, &clip, EncoderDialect::Legacy);
    EXPECT_EQ(legacy.Video.Block, CopyBlock::Legacy);
    EXPECT_EQ(legacy.Audio.Block, CopyBlock::Legacy);
}

// Looks for a plain substring, so a part that could also begin a longer option is given with
// spaces around it, as " -r " is below.
bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// Follows the decision into the command line in three combinations: both streams copied, only the
// picture, only the sound. Then it looks at what a copied HEVC picture gets.
TEST(StreamCopyGroups, ACopiedStreamGetsNoEncoderOptions) {
    EncoderSettings s = Target("apple-1080p30");
    const TMediaInfo clip = Clip();
    const std::string both = test::Line(test::Build(s, &clip));
    // The container option keeps its place between the two codec options, because the output
    // format is still the target's when nothing is encoded.
    EXPECT_TRUE(Has(both, "-c:v copy -f ipod -c:a copy")) << both;
    // These options belong to an encoder or a filter chain. The encoder refuses a filter on a
    // copied stream, so one left behind would make the whole file fail and not merely go unused.
    for (const char* encoding : {"libx264", "-crf", "-maxrate", "-level", "-profile:v", " -r ", "-vsync",
                                 "-vf", "-af", "-b:a", "-ar", "-ac", "-color_primaries"})
        EXPECT_FALSE(Has(both, encoding)) << encoding << " in " << both;
    // Choosing streams and laying out the file are work for the container, so the maps and
    // faststart stay with a copy.
    EXPECT_TRUE(Has(both, "-map 0:V:0? -map 0:a?"));
    EXPECT_TRUE(Has(both, "-movflags +faststart"));

    // The common case: the picture copied, the sound encoded with its filter.
    s.Volume = 150;
    const std::string louder = test::Line(test::Build(s, &clip));
    EXPECT_TRUE(Has(louder, "-c:v copy")) << louder;
    EXPECT_TRUE(Has(louder, "-c:a aac")) << louder;
    // 150 per cent becomes the factor 1.5. The sound chain must be there while the picture, being
    // copied, has none.
    EXPECT_TRUE(Has(louder, "volume=1.5")) << louder;
    EXPECT_FALSE(Has(louder, "-vf")) << louder;

    // A picture encoded, the sound copied.
    s = Target("apple-1080p30");
    // The target is taken afresh above, so the volume of the previous step is gone and the crop is
    // the only reason to encode.
    s.CropTop = 8;
    const std::string cropped = test::Line(test::Build(s, &clip));
    EXPECT_TRUE(Has(cropped, "-c:v libx264")) << cropped;
    EXPECT_TRUE(Has(cropped, "crop=")) << cropped;
    EXPECT_TRUE(Has(cropped, "-c:a copy")) << cropped;

    // HEVC gets the tag Apple's players look for; an HDR picture keeps its own tags.
    const TMediaInfo hevc = Clip(
        "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 3840x2160, 60 fps",
        kAacStereo, 153);
    // The tag option must go with the copy, since copying alone would not ensure the hvc1 mark in
    // the MP4 family of files.
    const std::string tagged = test::Line(test::Build(Target("apple-2160p60-hevc"), &hevc));
    EXPECT_TRUE(Has(tagged, "-c:v copy -tag:v hvc1")) << tagged;
    EXPECT_FALSE(Has(tagged, "-x265-params")) << tagged;
    // The picture is neither tone-mapped nor encoded, so no colour options may be written: BT.709
    // tags on this smpte2084 picture would make players show it wrongly.
    EXPECT_FALSE(Has(tagged, "-color_trc")) << tagged;
}

// One copy option takes every sound track: a second track that is no AAC
// (an AC-3 5.1 the output would turn into stereo AAC) keeps them all encoded.
TEST(StreamCopyDecision, EverySoundTrackMustBeOneTheTargetTakes) {
    // Clip takes one picture and one sound line, so this file of three streams is put together
    // here, with the same size and level filled in by hand. The picture is the first line and so
    // Layout[0].
    TMediaInfo clip = test::Probed(
        10, {kHdHigh, kAacStereo, "  Stream #0:2: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s"});
    clip.FileSize = 12u << 20;
    clip.Layout[0].Level = 40;
    const CopyDecision d = Decide(Target("apple-1080p30"), &clip);
    // The extra sound track has no bearing on the picture, which is still copied.
    EXPECT_TRUE(d.Video.Copied());
    // The AC-3 track has too many channels as well, but its codec is what the decision names.
    EXPECT_EQ(d.Audio.Block, CopyBlock::Codec);
    EXPECT_EQ(CopyReasonText(d.Audio, Language::English), "codec ac3 is not the format's");
}

// The trace of the first sequence headers as both encoders print it.
TEST(LevelTrace, TheLevelOfTheFirstHeader) {
    // The number after the equals sign is the level as the codec writes it: 40 for H.264 4.0, 153
    // for HEVC 5.1. Lines with other fields, such as profile_idc = 100, must be passed over. When
    // no level can be read the answer is 0, the value for which the decision reports an unknown
    // level.
    const struct {
        const char* Trace;
        int Level;
    } cases[] = {
        {"[trace_headers @ 0x55f7] 8           profile_idc                                          01100100 "
         "= 100\n"
         "[trace_headers @ 0x55f7] 24          level_idc                                            00101000 "
         "= 40\n",
         40},
        // HEVC: the parameter set and the sequence header both name it.
        {"[AVBSFContext @ 0x36d8] 136         general_level_idc                                    10011001 "
         "= 153\n"
         "[AVBSFContext @ 0x36d8] 112         general_level_idc                                    10011001 "
         "= 153\n",
         153},
        // A sub-layer's level is not the stream's.
        {"[trace_headers @ 0x1] 120 sub_layer_level_idc[0]   00111100 = 60\n"
         "[trace_headers @ 0x1] 112 general_level_idc        01011101 = 93\r\n",
         93},
        {"", 0},
        {"level_idc = banana\nCould not find tag for codec\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelFromTrace(c.Trace), c.Level) << c.Trace;
}

// Copied and encoded are separate flags for each stream, because a stream that was not copied may
// also be absent. With only the picture copied the row says plainly "copied"; the sound is
// mentioned as converted only when it really was encoded.
TEST(CopyRowStatus, TheRowSaysWhatWasCopied) {
    const struct {
        CopiedStreams Copied;
        const char* English;
        const char* Polish;
    } cases[] = {
        {{.Video = true, .Audio = true}, "Done (copied)", "Zrobiono (skopiowano)"},
        {{.Video = true}, "Done (copied)", "Zrobiono (skopiowano)"}, // no sound in the output
        {{.Video = true, .AudioEncoded = true},
         "Done (sound converted)",
         "Zrobiono (dźwięk przekonwertowany)"},
        {{.Audio = true, .VideoEncoded = true}, "Done (sound copied)", "Zrobiono (dźwięk skopiowany)"},
        {{.Audio = true}, "Done (copied)", "Zrobiono (skopiowano)"}, // a sound file
        {{.VideoEncoded = true, .AudioEncoded = true}, "Done", "Zrobiono"},
    };
    // The plan keeps its default outcome, which gives the plain "Done". It is declared outside the
    // loop because each RowEnd holds only a pointer to it.
    PlannedOutput plan;
    for (const auto& c : cases) {
        RowEnd end;
        end.Plan = &plan;
        end.Encoded = true;
        end.Copied = c.Copied;
        // This call goes to the Decide for a finished row, which turns the plan, the exit code and
        // the copied streams into the result that both languages then put into words.
        const FileResult result = Decide(end);
        EXPECT_EQ(FileStatusText(result, Language::English), c.English);
        EXPECT_EQ(FileStatusText(result, Language::Polish), c.Polish);
    }
    // An output that took a new name or replaced a file says it too.
    PlannedOutput renamed;
    // The note on copying is added to whatever the outcome says, so it must follow "Renamed" and
    // "Overwritten" as well as "Done".
    renamed.Outcome = FileOutcome::Renamed;
    RowEnd end;
    end.Plan = &renamed;
    end.Encoded = true;
    end.Copied = {.Video = true, .AudioEncoded = true};
    EXPECT_EQ(FileStatusText(Decide(end), Language::English), "OK - Renamed (sound converted)");
    // The row still points at this plan, so changing it here is enough; the result has to be
    // worked out again to see the change.
    renamed.Outcome = FileOutcome::Overwritten;
    end.Copied = {.Video = true, .Audio = true};
    EXPECT_EQ(FileStatusText(Decide(end), Language::Polish), "OK - Nadpisano (skopiowano)");
    // A failed copy is a failure like any other.
    RowEnd failed;
    // Both streams are marked as copied on purpose: with exit code 1 the row must show the error
    // alone and no word about copying.
    failed.Plan = &plan;
    failed.Encoded = true;
    failed.ExitCode = 1;
    failed.Copied = {.Video = true, .Audio = true};
    EXPECT_EQ(FileStatusText(Decide(failed), Language::English), "Error (1)");
}

// Walks the setting through the profile file in three steps: off in a new file, on, then off again
// in the file that had it on.
TEST(CopyProfile, TheSettingIsStoredOnlyWhenOnAndReadBack) {
    test::TempDir dir;
    const std::string plain = dir.File("plain.ini");
    SaveProfile(plain, test::Defaults());
    // A profile that never used copying holds no trace of the key, so its file looks the same as
    // if the setting did not exist.
    EXPECT_FALSE(IniFile(plain).ValueExists("TARGET", "CopyStreams"));

    EncoderSettings on = test::Defaults();
    on.CopyStreams = true;
    const std::string copying = dir.File("copying.ini");
    SaveProfile(copying, on);
    EncoderSettings read;
    // Loading goes into settings created empty, not into the ones just saved, so the value that
    // comes back can only have come from the file.
    ASSERT_TRUE(LoadProfile(copying, read, ProfileListSizes{}));
    EXPECT_TRUE(read.CopyStreams);

    // Turned off again in the same file: the key says so, and it reads back off.
    on.CopyStreams = false;
    // The file already holds the key from the save before. Here it is not enough to leave out a
    // setting that is off, since the old value could stay in the file and turn copying on again.
    SaveProfile(copying, on);
    // The same variable is used again and still says on from the first load, so the file has to
    // switch it off actively.
    ASSERT_TRUE(LoadProfile(copying, read, ProfileListSizes{}));
    EXPECT_FALSE(read.CopyStreams);

    // Every device target copies by default, while the general defaults do not. A user therefore
    // gets copying by picking a target or by asking for it.
    for (const DeviceTarget& t : DeviceTargets())
        EXPECT_TRUE(t.Settings.CopyStreams) << t.Name;
    EXPECT_FALSE(test::Defaults().CopyStreams);
}

// Builds the text twice from the same fields, with only the verdict added in between, so any other
// difference between the two would show.
TEST(CopyFileInfo, TheSavedTextEndsWithTheVerdict) {
    FileInfoFields fields = MakeFileInfoFields("/v/clip.mkv", 1000, "00:00:10", 30, {}, '.');
    const std::string without = BuildFileInfoText(fields);
    fields.Copy = "encoded: level 5.1 above the target's 4.0";
    const std::string with = BuildFileInfoText(fields);
    // The whole text is compared, so the verdict must be the last line, add nothing else, and end
    // in CR LF. When the field is not filled in, its label does not appear either.
    EXPECT_EQ(with, without + "Copy: encoded: level 5.1 above the target's 4.0\r\n");
}

} // namespace
} // namespace cw
