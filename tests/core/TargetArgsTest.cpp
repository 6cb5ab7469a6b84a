// The command lines of the device targets for described sources, the picture
// an output is planned to get, the levels, and the check of an output read
// back against its target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/FileChecks.h"
#include "conversion/OutputPicture.h"
#include "conversion/VideoLevels.h"
#include "core/BuilderFixtures.h"
#include "settings/DeviceTargets.h"

namespace cw {
namespace {

// Feeds textual encoder stream lines through the shared fixtures and checks what the target code
// derives from them. The constants here are sources: LineFor turns them into a probed source,
// joins it with a device target's settings and returns the command line, which the first test
// searches for fragments. The other tests call the planning, level, limit and parsing functions
// directly with tables of cases. The tests share only the constants and LineFor, so a changed
// constant can alter several rows of the first table.
constexpr const char* kHd5994 =
    "  Stream #0:0: Video: h264 (High), yuv420p(tv, bt709, progressive), 1920x1080 [SAR "
    "1:1 DAR 16:9], 59.94 fps, 59.94 tbr";
constexpr const char* kDolby51 =
    "  Stream #0:1(eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s (default)";
constexpr const char* kFlac51 = "  Stream #0:1: Audio: flac, 96000 Hz, 5.1(side), s32 (24 bit)";
constexpr const char* kStereo44 = "  Stream #0:2(eng): Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s";
constexpr const char* kPal169 =
    "  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576 [SAR 64:45 "
    "DAR 16:9], 25 fps, 25 tbr";
constexpr const char* kHlg =
    "  Stream #0:0: Video: h264 (High 10), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, "
    "progressive), 3840x2160, 60 fps, 60 tbr";

// Copies the target's settings, so changing the volume here does not touch the target. The name
// must be one that FindDeviceTarget knows, because its result is dereferenced at once. The same
// probed source goes into the build that a real conversion would decide by: codec, layout, rate
// and colour all come from the stream lines.
std::string LineFor(const char* target, const std::vector<std::string>& streams, int volume = 100) {
    EncoderSettings s = FindDeviceTarget(target)->Settings;
    s.Volume = volume;
    const TMediaInfo source = test::Probed(10, streams);
    return test::Line(test::Build(s, &source));
}

TEST(TargetArgs, EachTargetsLineForItsSource) {
    struct Case {
        const char* Target;
        std::vector<std::string> Streams;
        int Volume;
        // Fragments that must and must not occur anywhere in the line. A fragment of several
        // options also fixes their order, and a trailing space as in "-ar " keeps it from matching
        // a longer option.
        std::vector<std::string> Has, HasNot;
    };
    // In the first row 0:a? yields output sounds 0 and 1, and the further -map 0:1 repeats the
    // Dolby track as sound 2. That is why the copy and the cleared default flag are expected on
    // index 2. Sound 1 is stereo already, so no -filter:a:1 may appear. With the Dolby track
    // alone, as in the second row, the surround sound moves to index 1. The HLG source appears
    // under two targets: the HEVC one keeps its ten bits and colours, the H.264 one has to
    // tone-map it.
    const std::vector<Case> cases{
        {"apple-1080p30",
         {kHd5994, kDolby51, kStereo44},
         100,
         {"-map 0:V:0? -map 0:a? -map 0:1 -c:v libx264 -profile:v high -pix_fmt yuv420p -f ipod",
          "-crf 22 -maxrate 25000k -bufsize 31250k -level:v 4.0 -r 30000/1001",
          // Each stereo track mixed down from its own layout; the Dolby track copied.
          "-filter:a:0 \"pan=stereo|", "-c:a:2 copy -disposition:a:0 default -disposition:a:2 0",
          "min(1,min(1920/(iw*sar),1080/ih))"},
         {"-filter:a:1", "-af "}},
        {"apple-1080p30",
         {kHd5994, kDolby51},
         150,
         // A changed volume: the surround track is encoded, with the volume.
         {"-c:a:1 ac3 -b:a:1 640k -ac:a:1 6 -ar:a:1 48000 -filter:a:1 volume=1.5"},
         {"copy"}},
        {"apple-1080p60", {kHd5994, kDolby51}, 100, {"-level:v 4.2", "-vsync vfr"}, {" -r "}},
        {"apple-2160p60-hevc",
         {kHlg, kStereo44},
         100,
         {"-c:v libx265 -profile:v main10 -pix_fmt yuv420p10le -tag:v hvc1 -f mp4",
          "-x265-params level-idc=5.1",
          // The AAC stereo sound already plays: copied.
          "-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc", "-c:a copy"},
         {"tonemap", "-map 0:2 ", "-disposition", "-ar "}},
        {"apple-1080p30", {kHlg, kStereo44}, 100, {"tonemap", "-profile:v high"}, {"10le"}},
        {"apple-720p30",
         {kPal169, kFlac51},
         100,
         {"bwdif", "-level:v 3.1", "-vsync vfr", "-ar 48000"},
         {"ac3"}},
        {"ipod-480p",
         {kPal169, kStereo44},
         100,
         {"-profile:v baseline", "-maxrate 1500k -bufsize 3000k"},
         {}},
        {"apple-music-aac",
         {kFlac51},
         100,
         {"-vn -f ipod -c:a aac -b:a 256k -ar 48000 -ac 2 -af \"pan="},
         {}},
        {"apple-lossless", {kFlac51}, 100, {"-vn -f ipod -c:a alac"}, {"-ar", "-ac", "pan"}},
    };
    for (const Case& c : cases) {
        const std::string line = LineFor(c.Target, c.Streams, c.Volume);
        // A missing fragment alone says little, so a failure also prints the target and the whole
        // line.
        SCOPED_TRACE(std::string(c.Target) + ": " + line);
        for (const std::string& part : c.Has)
            EXPECT_NE(line.find(part), std::string::npos) << part;
        for (const std::string& part : c.HasNot)
            EXPECT_EQ(line.find(part), std::string::npos) << part;
    }
}

TEST(TargetArgs, PlannedPictureFitsTheBoxNeverEnlargedAndHalvesTheRate) {
    struct Case {
        int Width, Height, SarNum, SarDen;
        PictureBox Box;
        int WantWidth, WantHeight;
    };
    // The pixel shape is applied before the fit: 720 x 64/45 gives a picture 1024 wide, which
    // already fits 1280x720 and stays as it is when the box's flag is true. With 16/15 it is
    // 768x576, scaled by 5/6 to 640x480. The portrait picture is bound by height: 720 x 1080/1280
    // is 607.5, and the planned width is the even 608. A box of 0 by 0 sets no limit.
    const std::vector<Case> sizes{
        {720, 576, 64, 45, {1280, 720, true}, 1024, 576},  // not enlarged to 1280x720
        {720, 576, 64, 45, {1280, 720, false}, 1280, 720}, // today's box fit enlarges
        {720, 576, 16, 15, {640, 480, true}, 640, 480},
        {720, 1280, 1, 1, {1920, 1080, true}, 608, 1080}, // portrait
        {3840, 2160, 1, 1, {1920, 1080, true}, 1920, 1080},
        {1920, 1080, 1, 1, {0, 0, true}, 1920, 1080},
    };
    for (const Case& c : sizes) {
        SourceStream st;
        st.Width = c.Width;
        st.Height = c.Height;
        st.SarNum = c.SarNum;
        st.SarDen = c.SarDen;
        const PlannedPicture p = PlanPictureSize(st, EncoderSettings{}, c.Box, true);
        EXPECT_EQ(p.Width, c.WantWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(p.Height, c.WantHeight) << c.Width << "x" << c.Height;
    }
    struct Rate {
        double Source, Limit;
        const char* Option; // "" keeps the source's timing
    };
    // An expected rate is the source's divided by the smallest whole number that brings it within
    // the limit: 59.94/2 is 30000/1001, 120/4 is 30, and 25 under a limit of 24 drops to 25/2, not
    // to 24. A source at or below the limit gets no option.
    for (const Rate& r : std::vector<Rate>{{59.94, 30, "30000/1001"},
                                           {50, 30, "25"},
                                           {120, 30, "30"},
                                           {25, 30, ""},
                                           {23.976, 30, ""},
                                           {30, 30, ""},
                                           {25, 24, "25/2"}}) {
        PlannedPicture p;
        PlanFrameRate(p, FrameRateMode::UpTo, r.Source, r.Limit);
        EXPECT_EQ(p.RateOption, r.Option) << r.Source;
        // The empty option and KeepsTiming must agree, so that one never asks for a rate while the
        // other promises the source's timing.
        EXPECT_EQ(p.KeepsTiming, *r.Option == '\0') << r.Source;
    }
}

TEST(TargetArgs, LowestLevelsOfCommonPictures) {
    struct Case {
        VideoCodecKind Codec;
        int Width, Height;
        double Fps;
        const char* Level;
    };
    // H.264 levels count macroblocks of 16x16 with partial ones rounded up. 960x540 makes 60 x 34
    // = 2040, more than the 1620 a frame may have at level 3.0, hence 3.1. 640x480 makes only
    // 1200, at 30 fps 36000 a second, and stays at 3.0.
    for (const Case& c : std::vector<Case>{{VideoCodecKind::H264, 1920, 1080, 60, "4.2"},
                                           {VideoCodecKind::H264, 1920, 1080, 30, "4.0"},
                                           {VideoCodecKind::H264, 1280, 720, 30, "3.1"},
                                           {VideoCodecKind::H264, 960, 540, 30, "3.1"},
                                           {VideoCodecKind::H264, 640, 480, 30, "3.0"},
                                           {VideoCodecKind::Hevc, 3840, 2160, 60, "5.1"},
                                           {VideoCodecKind::Hevc, 1920, 1080, 60, "4.1"}}) {
        EXPECT_EQ(LevelName(c.Codec, LowestLevelIdc(c.Codec, c.Width, c.Height, c.Fps)), c.Level)
            << c.Width << "x" << c.Height << "@" << c.Fps;
    }
    // High profile may use 1.25 times the bit rate of Main at the same level: 20000 x 1.25 =
    // 25000. The first test expects this cap as -maxrate 25000k.
    EXPECT_EQ(LevelRateCap(VideoCodecKind::H264, 40, "high").MaxKbps, 25000);
    EXPECT_EQ(LevelRateCap(VideoCodecKind::H264, 40, "main").MaxKbps, 20000);
}

TEST(TargetArgs, AnOutputOutsideItsTargetIsNamed) {
    OutputLimits l;
    l.Checked = true;
    l.VideoCodec = "h264";
    l.ProfileName = "main";
    l.HighestProfile = ProfileRank(VideoCodecKind::H264, "main");
    l.MaxWidth = 960;
    l.MaxHeight = 540;
    // Two percent of slack, so the limit is 30.6 and an output at exactly 30 passes. The expected
    // message still names 30.
    l.MaxFps = 30 * 1.02;
    l.AudioCodec = "aac";
    l.MaxChannels = 2;
    l.SourceRates = true;
    const char* kAudio =
        "  Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 160 kb/s";
    // Builds a video line that differs from a good one only in what the caller passes. The frame
    // rate is written as both fps and tbr, so the two never disagree.
    const auto video = [](const std::string& profile, const std::string& size, const std::string& fps,
                          const std::string& pix = "yuv420p") {
        return "  Stream #0:0: Video: h264 (" + profile + ") (avc1 / 0x31637661), " + pix +
               "(tv, progressive), " + size + " [SAR 1:1 DAR 16:9], 900 kb/s, " + fps + " fps, " + fps +
               " tbr";
    };
    struct Case {
        std::vector<std::string> Streams;
        const char* Why;
    };
    // Each failing row breaks a single limit, so its message can name only that one. Constrained
    // Baseline passes because profiles are compared by rank, with main as the highest allowed, not
    // by equal names.
    const std::vector<Case> cases{
        {{video("Main", "960x540", "29.97"), kAudio}, ""},
        {{video("Constrained Baseline", "960x540", "29.97"), kAudio}, ""},
        {{video("High", "960x540", "29.97"), kAudio},
         "the output is outside its target: profile High above main"},
        {{video("Main", "1280x720", "29.97"), kAudio},
         "the output is outside its target: picture 1280x720 larger than 960x540"},
        {{video("Main", "960x540", "59.94"), kAudio},
         "the output is outside its target: frame rate 59.9 above 30"},
        {{video("Main", "960x540", "30", "yuv422p"), kAudio},
         "the output is outside its target: pixel format yuv422p"},
        {{video("Main", "960x540", "30"), "  Stream #0:1: Audio: aac (LC), 96000 Hz, stereo, fltp"},
         "the output is outside its target: sound rate 96000 Hz"},
        {{video("Main", "960x540", "30"), "  Stream #0:1: Audio: aac (LC), 48000 Hz, 5.1, fltp"},
         "the output is outside its target: sound channels 6 above 2"},
        {{video("Main", "960x540", "30"), kAudio, "  Stream #0:2: Audio: ac3, 48000 Hz, 5.1(side), fltp"},
         "the output is outside its target: a surround track it should not have"},
    };
    for (const Case& c : cases) {
        const TMediaInfo output = test::Probed(10, c.Streams);
        EXPECT_EQ(LimitsShortfall(l, output, Language::English), c.Why) << c.Streams[0];
    }
    // Set only after the loop, since the good rows above have no surround track and would now
    // fail. The same kind of output turns from accepted to lacking a track, and the text follows
    // the language asked for.
    l.Surround = true;
    EXPECT_EQ(
        LimitsShortfall(l, test::Probed(10, {video("Main", "960x540", "30"), kAudio}), Language::Polish),
        "plik wynikowy wykracza poza cel: brak ścieżki przestrzennej");
}

} // namespace
} // namespace cw

namespace cw {
namespace {

// What a device decides by, read from the stream lines; a garbled number is
// unknown, never an overflow (a fuzzed probe once gave 4.4e9 Hz).
TEST(TargetArgs, StreamLinesGiveProfileTagPixelFormatAndRates) {
    struct Case {
        const char* Line;
        const char* Profile;
        const char* Tag;
        const char* PixelFormat;
        double Fps;
        int SampleRate;
    };
    // An empty string or 0 is the expected value for whatever a line lacks or garbles. 4410041000
    // does not fit a 32-bit int and 1e300 is no usable frame rate, yet both lines still parse and
    // keep their other fields. The second bracket gives the tag, without its hexadecimal part.
    const std::vector<Case> cases{
        {"  Stream #0:0(und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, "
         "bt2020nc/bt2020/arib-std-b67, progressive), 3840x2160, 9000 kb/s, 59.94 fps, 59.94 tbr (default)",
         "Main 10", "hvc1", "yuv420p10le", 59.94, 0},
        {"  Stream #0:1(eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 160 kb/s "
         "(default)",
         "LC", "mp4a", "", 0, 44100},
        {"  Stream #0:1: Audio: aac (LC), 4410041000 Hz, stereo, fltp", "LC", "", "", 0, 0},
        {"  Stream #0:0: Video: h264 (High), yuv420p(progressive), 640x480, 1e300 fps", "High", "", "yuv420p",
         0, 0},
    };
    for (const Case& c : cases) {
        SourceStream st;
        // ASSERT ends the test here, because the fields of a line that did not parse would only
        // add misleading failures.
        ASSERT_TRUE(ParseStreamLine(c.Line, st)) << c.Line;
        EXPECT_EQ(st.Profile, c.Profile) << c.Line;
        EXPECT_EQ(st.CodecTag, c.Tag) << c.Line;
        EXPECT_EQ(st.PixelFormat, c.PixelFormat) << c.Line;
        EXPECT_NEAR(st.Fps, c.Fps, 0.001) << c.Line;
        EXPECT_EQ(st.SampleRate, c.SampleRate) << c.Line;
    }
}

} // namespace
} // namespace cw
