// Every device target over a table of generated sources, with each real
// encoder: the outputs are read back with ffprobe and held against the
// target's limits (codec, profile, level, size, frame rate, pixel format, tag,
// sound), nothing enlarged, HDR kept only where the target carries it, the
// surround track present exactly when the source has surround sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "conversion/BatchConverter.h"
#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "conversion/VideoLevels.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/DeviceTargets.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// A source together with what the checks expect of it. DisplayWidth is the width once pixels are
// square, not the stored one: a 720 wide PAL frame with pixels of 16:15 is listed as 720 * 16 / 15
// = 768. A new recipe must give these values by hand, as nothing measures the source itself.
struct SourceRecipe {
    const char* Name;
    std::vector<std::string> Args;    // after "-y -v error", before the output path
    int DisplayWidth = 0, Height = 0; // 0 for sound only
    // 0 also stands for a varying rate: the output is then held against the target's upper limit
    // alone, and neither "kept" nor "halved" is expected.
    double Fps = 0;
    bool Hdr = false;
    // Only compared with 6, to decide whether a surround track is due, so the sources with a mono
    // sine can stay at 2.
    int Channels = 2;
    bool Cover = false;
};

// Gives each channel a tone of its own, 50 Hz apart, so six channels run from 300 to 550 Hz. The
// expressions are joined with "|", one per channel, and `layout` must name a layout with exactly
// that many channels.
std::string Tones(int channels, const char* layout, int rate) {
    std::string expr;
    for (int i = 0; i < channels; ++i)
        expr += (i == 0 ? "" : "|") + std::string("0.3*sin(2*PI*") + std::to_string(300 + 50 * i) + "*t)";
    return "aevalsrc=" + expr + ":c=" + layout + ":s=" + std::to_string(rate) + ":d=1";
}

// Puts the picture in as input 0 and a sine tone as input 1. The codec options follow both inputs
// because ffmpeg applies options to the next file named, which is then the output. `seconds` sets
// the length of the tone only; the picture's length is part of `source`.
std::vector<std::string> Picture(const std::string& source, std::vector<std::string> codec,
                                 const char* seconds = "1") {
    std::vector<std::string> args{"-f", "lavfi", "-i", source,
                                  "-f", "lavfi", "-i", std::string("sine=f=440:r=48000:d=") + seconds};
    args.insert(args.end(), codec.begin(), codec.end());
    return args;
}

// The expected values follow from the filters. Interlacing pairs the 50 pictures a second into 25
// frames, and 64:45 pixels widen 720 to 1024. In the portrait clip, floor(N/3) leaves every fourth
// time slot empty: frames 0, 1, 2, 3 land on slots 0, 1, 2, 4, and the last of its 60 frames on
// slot 59 + 19 = 78, at 2.6 s, hence the longer tone.
const std::vector<SourceRecipe>& Recipes() {
    static const std::vector<SourceRecipe> recipes{
        {"sdr1080p60.mp4",
         Picture("testsrc2=s=1920x1080:r=60:d=1",
                 {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"}),
         1920, 1080, 60},
        {"hlg2160p60.mkv",
         Picture("testsrc2=s=3840x2160:r=60:d=0.5,format=yuv420p10le",
                 {"-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "high10", "-color_primaries",
                  "bt2020", "-color_trc", "arib-std-b67", "-colorspace", "bt2020nc", "-c:a", "aac", "-t",
                  "0.5"}),
         3840, 2160, 60, true},
        {"interlaced1080i51.ts",
         {"-f",     "lavfi",
          "-i",     "testsrc2=s=1920x1080:r=50:d=1,tinterlace=interleave_top,setfield=tff",
          "-f",     "lavfi",
          "-i",     Tones(6, "5.1(side)", 48000),
          "-c:v",   "mpeg2video",
          "-flags", "+ilme+ildct",
          "-top",   "1",
          "-b:v",   "8M",
          "-c:a",   "ac3",
          "-b:a",   "448k"},
         1920,
         1080,
         25,
         false,
         6},
        {"pal43.mpg",
         Picture("testsrc2=s=720x576:r=25:d=1,setsar=16/15",
                 {"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2"}),
         768, 576, 25},
        {"pal169.mpg",
         Picture("testsrc2=s=720x576:r=25:d=1,setsar=64/45",
                 {"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2"}),
         1024, 576, 25},
        // A phone's portrait clip whose frames come at a varying rate.
        {"vfr_portrait.mp4",
         Picture("testsrc2=s=720x1280:r=30:d=2,setpts='(N+floor(N/3))/30/TB'",
                 {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-vsync", "vfr", "-c:a",
                  "aac", "-ar", "44100"},
                 "2.66"),
         720, 1280, 0},
        {"film24.mkv",
         Picture("testsrc2=s=1280x720:r=24000/1001:d=1",
                 {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"}),
         1280, 720, 24000.0 / 1001},
        {"song.mp3",
         {"-f",
          "lavfi",
          "-i",
          "sine=f=440:r=44100:d=1",
          "-f",
          "lavfi",
          "-i",
          "color=c=red:s=300x300:d=0.04",
          "-frames:v",
          "1",
          "-map",
          "0",
          "-map",
          "1",
          "-c:a",
          "libmp3lame",
          "-c:v",
          "mjpeg",
          "-disposition:v",
          "attached_pic",
          "-id3v2_version",
          "3",
          "-metadata",
          "title=Song"},
         0,
         0,
         0,
         false,
         2,
         true},
        {"hires51.flac",
         {"-f", "lavfi", "-i", Tones(6, "5.1(side)", 96000), "-c:a", "flac", "-sample_fmt", "s32",
          "-bits_per_raw_sample", "24"},
         0,
         0,
         0,
         false,
         6},
    };
    return recipes;
}

// The sources, made once for every test process of the suite (each test runs
// in a process of its own): a folder of their own, each file written under a
// temporary name and renamed, so that a process never reads one half-written.
std::string SourcePath(const SourceRecipe& recipe) {
    // The user id in the name gives each user a folder of their own in the shared temporary
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cw-test_target-sources-v1-" + std::to_string(getuid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / recipe.Name).string();
    // A file that is there is used as it is. After changing a recipe's Args, change its Name or
    // the folder's name too, or the old file goes on being used.
    if (!FileExists(path)) {
        // With the process id in the name, two processes making the same source at once write to
        // different files; whichever renames last simply replaces a complete file with another.
        const std::string part =
            (dir / (std::to_string(getpid()) + ".part." + std::string(recipe.Name))).string();
        std::vector<std::string> args = recipe.Args;
        // The container follows the recipe's extension, and one not listed here is written as MP4.
        // The output path has to stay last, after the options that apply to it.
        args.insert(args.end(), {"-f",
                                 std::filesystem::path(path).extension() == ".ts"     ? "mpegts"
                                 : std::filesystem::path(path).extension() == ".mkv"  ? "matroska"
                                 : std::filesystem::path(path).extension() == ".mpg"  ? "mpeg"
                                 : std::filesystem::path(path).extension() == ".mp3"  ? "mp3"
                                 : std::filesystem::path(path).extension() == ".flac" ? "flac"
                                                                                      : "mp4",
                                 part});
        // Throws when ffmpeg fails, so the rename is not reached and a broken file never gets the
        // final name.
        test::MakeSource(args);
        std::filesystem::rename(part, path);
    }
    return path;
}

// Reads ffprobe's rates: "24000/1001" gives about 23.976 and "25" gives 25. ffprobe writes "0/0"
// for an unknown rate; the check of the denominator turns that into 0 instead of a division by
// zero.
double Rate(const std::string& fraction) {
    const size_t slash = fraction.find('/');
    if (slash == std::string::npos)
        return std::atof(fraction.c_str());
    const double den = std::atof(fraction.c_str() + slash + 1);
    return den > 0 ? std::atof(fraction.substr(0, slash).c_str()) / den : 0;
}

// A field that is absent or not a number reads as 0.
int Number(const test::StreamInfo& st, const char* key) {
    return std::atoi(st.Get(key).c_str());
}

struct Param {
    test::TestEncoder Encoder;
    std::string Target;
};

// GoogleTest finds this by argument-dependent lookup and prints "encoder/target" in its messages
// instead of the bytes of the struct.
void PrintTo(const Param& p, std::ostream* out) {
    *out << p.Encoder.Name << "/" << p.Target;
}

// One test for each pair of encoder and target. GoogleTest builds a new fixture for each test, so
// the output folder and the run counter start afresh, while the sources are shared.
class Targets : public ::testing::TestWithParam<Param> {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so the body can use target_
    // without checking it for null.
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam().Encoder); !why.empty())
            GTEST_SKIP() << why;
        target_ = FindDeviceTarget(GetParam().Target);
        ASSERT_NE(target_, nullptr);
    }

    // One run of the driver; the row's status and output.
    std::pair<std::string, std::string> Convert(const std::string& source) {
        RunRequest rq;
        rq.Rows.push_back(FileRow{MakeRow(source, Language::English), true});
        rq.Settings = target_->Settings;
        rq.ResolutionItems = LoadResolutionItems("");
        rq.EncoderPath = GetParam().Encoder.Path;
        rq.Dialect = ResolveDialect(rq.EncoderPath, DialectSetting::Auto, ReadEncoderVersion);
        rq.Caps = GetEncoderCapabilities(rq.EncoderPath, out_.File("encoders.ini"));
        rq.OutDirIsInDir = false;
        // Each run gets a numbered folder ("1", "2", ...), so no run finds the output of an
        // earlier source in its way.
        rq.OutDir = out_.File(std::to_string(++runs_));
        TConversionState state;
        test::FakeRunListener view;
        int errors = 0;
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        const RunResult result = driver.Run(rq);
        // The request has a single row, hence index 0. The path is empty when the run reported no
        // row, so look at the status before probing the output.
        return {view.rowStatus[0], result.Rows.empty() ? "" : result.Rows.at(0).OutputPath};
    }

    const DeviceTarget* target_ = nullptr;
    test::TempDir out_;
    int runs_ = 0;
};

// Needs a source with a picture, since the shape is divided by its Height. The checks are EXPECTs,
// so one failure does not hide the others.
void CheckPicture(const EncoderSettings& t, const SourceRecipe& src, const test::StreamInfo& v,
                  const std::string& encoder) {
    const bool hevc = IsHevcFormat(t.OutputFormat);
    const VideoCodecKind kind = hevc ? VideoCodecKind::Hevc : VideoCodecKind::H264;
    EXPECT_EQ(v.Get("codec_name"), hevc ? "hevc" : "h264");
    // An HDR source made into HEVC needs 10 bits, so main10 is allowed there whatever profile the
    // target names.
    const std::string profile = hevc && src.Hdr ? "main10" : t.VideoProfile;
    EXPECT_LE(ProfileRank(kind, v.Get("profile")), ProfileRank(kind, profile)) << v.Get("profile");
    // A negative rank would pass the upper limit above, so it is ruled out separately.
    EXPECT_GE(ProfileRank(kind, v.Get("profile")), 0) << v.Get("profile");
    // ffprobe prints the level as the stream codes it, 41 for H.264 level 4.1 but 123 for HEVC
    // level 4.1, so the limit has to be converted for the same codec.
    EXPECT_LE(Number(v, "level"), LevelIdc(kind, t.VideoLevel));
    const int width = Number(v, "width");
    const int height = Number(v, "height");
    EXPECT_LE(width, t.ResWidth);
    EXPECT_LE(height, t.ResHeight);
    // Never enlarged, the display shape kept (square pixels out).
    EXPECT_LE(width, src.DisplayWidth + 1);
    EXPECT_LE(height, src.Height);
    // The 2 % leaves room for rounded sizes but not for a lost pixel shape: the 16:9 PAL source
    // expects 1024 / 576 = 1.78, and its stored 720 x 576 would give 1.25.
    const double shape = static_cast<double>(src.DisplayWidth) / src.Height;
    EXPECT_NEAR(static_cast<double>(width) / height, shape, shape * 0.02);
    const double fps = Rate(v.Get("avg_frame_rate"));
    const double limit = std::atof(t.VideoFPS.c_str());
    EXPECT_LE(fps, limit * 1.01);
    if (src.Fps > 0 && src.Fps <= limit) {
        // 0.03: a picture copied from Matroska keeps its millisecond timestamps.
        EXPECT_NEAR(fps, src.Fps, 0.03) << "a rate the target takes is kept";
    }
    // A 60 fps source against a limit of 30 must come out at 30, not at some other rate below the
    // limit. A new recipe faster than a target's limit has to fit this halving.
    if (src.Fps > limit) {
        EXPECT_NEAR(fps, src.Fps / 2, 0.01) << "halved";
    }
    if (hevc && src.Hdr) {
        EXPECT_EQ(v.Get("pix_fmt"), "yuv420p10le");
        EXPECT_EQ(v.Get("color_transfer"), "arib-std-b67");
        EXPECT_EQ(v.Get("color_primaries"), "bt2020");
    } else {
        EXPECT_EQ(v.Get("pix_fmt"), "yuv420p");
        if (src.Hdr) {
            EXPECT_EQ(v.Get("color_transfer"), "bt709") << "tone-mapped";
        }
    }
    // MP4 can also mark HEVC as "hev1", which allows the parameter sets to sit in the stream
    // itself; some players accept only "hvc1".
    if (hevc) {
        EXPECT_EQ(v.Get("codec_tag_string"), "hvc1");
    }
    // The limit is in kbit/s and ffprobe reports bit/s. With 15 % allowed on top, a limit of 10000
    // accepts up to 11,500,000 bit/s; a limit of 0 means there is none to check.
    if (t.VideoMaxBitrate > 0 && !v.Get("bit_rate").empty()) {
        EXPECT_LE(std::atof(v.Get("bit_rate").c_str()), t.VideoMaxBitrate * 1000.0 * 1.15);
    }
    (void)encoder;
}

// Runs all sources through one target in a single test. A refused source is passed over with
// `continue`, whereas a failed ASSERT ends the test and leaves the remaining sources untried.
TEST_P(Targets, EveryOutputKeepsToItsTarget) {
    const EncoderSettings& t = target_->Settings;
    const bool videoTarget = IsVideoFormat(t.OutputFormat);
    int converted = 0;
    for (const SourceRecipe& src : Recipes()) {
        SCOPED_TRACE(src.Name);
        const auto [status, out] = Convert(SourcePath(src));
        // What the minimal encoder lacks is refused in words before it starts
        // (a format it cannot make at all, before the run), or after it when
        // its only HEVC encoder cannot keep 10 bits.
        const bool minimal = GetParam().Encoder.Name == "ffmpeg71";
        // GTEST_SKIP returns from the whole test, not just from this source.
        if (minimal && status.empty() && t.OutputFormat == kFormatM4aAlac)
            GTEST_SKIP() << "this FFmpeg has no Apple Lossless encoder";
        // rfind with position 0 tests for a prefix. Any encoder other than the minimal one fails
        // the test with such a refusal, but the loop still goes on to the next source.
        if (status.rfind("Error: this FFmpeg", 0) == 0 ||
            (src.Hdr && status == "Error: the output is outside its target: pixel format yuv420p")) {
            EXPECT_TRUE(minimal) << status;
            continue;
        }
        // Streams that already play are copied ("Done (copied)", "Done (sound copied)").
        ASSERT_EQ(status.rfind("Done", 0), 0u) << status;
        ++converted;
        const test::ProbeResult probe = test::Probe(out);
        // Each recipe has sound, so an output without an audio stream is an error for both kinds
        // of target.
        const test::StreamInfo* audio = probe.FirstOfType("audio");
        ASSERT_NE(audio, nullptr);
        if (videoTarget) {
            EXPECT_EQ(GetExt(t.OutputFormat, true), ".mp4");
            const test::StreamInfo* video = probe.FirstOfType("video");
            // The song has no picture to measure; its cover is checked at the end of the loop.
            if (src.DisplayWidth > 0) {
                ASSERT_NE(video, nullptr);
                CheckPicture(t, src, *video, GetParam().Encoder.Name);
            }
            // `audio` is the first audio stream, so this also fixes the order: the AAC track comes
            // before any surround track.
            EXPECT_EQ(audio->Get("codec_name"), "aac");
            EXPECT_LE(Number(*audio, "channels"), 2);
            EXPECT_TRUE(audio->Get("sample_rate") == "44100" || audio->Get("sample_rate") == "48000")
                << audio->Get("sample_rate");
            int surround = 0;
            for (const test::StreamInfo& st : probe.Streams)
                surround += st.Get("codec_name") == "ac3" || st.Get("codec_name") == "eac3" ? 1 : 0;
            // Without an AC-3 encoder only a Dolby source's track can go along (copied).
            const bool canMake = GetParam().Encoder.Name != "ffmpeg71" ||
                                 std::string(src.Name).find(".ts") != std::string::npos;
            // Compared as an exact count, so a doubled surround track fails just as a missing one
            // does.
            EXPECT_EQ(surround, t.SurroundTrack && src.Channels >= 6 && canMake ? 1 : 0);
        } else {
            EXPECT_EQ(GetExt(t.OutputFormat, true), ".m4a");
            if (t.OutputFormat == kFormatM4aAlac) {
                EXPECT_EQ(audio->Get("codec_name"), "alac");
                // Lossless output must keep the source's rate, depth and channels, which a 96 kHz,
                // 24-bit, six-channel file shows best.
                if (std::string(src.Name) == "hires51.flac") {
                    EXPECT_EQ(audio->Get("sample_rate"), "96000");
                    EXPECT_EQ(audio->Get("bits_per_raw_sample"), "24");
                    EXPECT_EQ(Number(*audio, "channels"), 6);
                }
            } else {
                EXPECT_EQ(audio->Get("codec_name"), "aac");
                // A mono AAC source plays as it is: copied, still one channel.
                EXPECT_LE(Number(*audio, "channels"), 2);
            }
            // ffprobe lists a cover as a video stream, so the song counts 1 and a film's picture
            // must be gone.
            EXPECT_EQ(probe.CountOfType("video"), src.Cover ? 1 : 0) << "only a cover goes along";
        }
        // Holds for video and sound targets alike. Without a video stream the value compared is
        // "", so the check fails instead of following a null pointer.
        if (src.Cover) {
            EXPECT_EQ(probe.FirstOfType("video") != nullptr
                          ? probe.FirstOfType("video")->Get("DISPOSITION:attached_pic")
                          : "",
                      "1");
        }
    }
    // Refused sources are not counted, so a target that refuses everything cannot pass.
    EXPECT_GT(converted, 0);
}

// Pairs each encoder with each target, installed or not; SetUp skips the pairs whose encoder is
// absent.
std::vector<Param> AllParams() {
    std::vector<Param> params;
    for (const test::TestEncoder& e : test::AllTestEncoders())
        for (const DeviceTarget& t : DeviceTargets())
            params.push_back({e, t.Name});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Encoders, Targets, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             std::string name = info.param.Encoder.Name + "_" + info.param.Target;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique, so two targets must not differ merely
                             // by "-" against "_".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace cw
