/*
 * Converts one short clip with real encoders and measures what comes out. A test starts from
 * Defaults(), changes a few settings and hands them to Convert(), which builds the arguments, runs
 * the encoder and returns the output's path; the test then checks streams, loudness or single
 * frames of that file. The source clip is made once and shared, so tests must only read it, while
 * outputs go to a directory that belongs to the single test. The whole set repeats for each
 * encoder in TestEncoders(), and an encoder that is missing skips its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "conversion/ArgumentBuilder.h"
#include "conversion/EncoderDialect.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// Turns a warning from the argument builder into a test failure. ADD_FAILURE does not stop the
// test, so the conversion still goes on and its own checks report too.
class NoWarnings : public MessageSink {
public:
    void ShowWarning(const std::string& text) override { ADD_FAILURE() << "unexpected warning: " << text; }
};

// One small source clip for the whole suite: 3 s of 320 x 240 test pattern at
// 30 frames per second with a stereo tone at 44100 Hz. Every test runs once
// with each real encoder.
class ConversionFormats : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    // EncoderMissing returns the reason as text, and an empty text means the encoder can be used.
    // A skip in SetUp keeps the test body from running.
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }

    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        // The space in the name makes each conversion also check that the path reaches the encoder
        // as one argument.
        source_ = dir_->File("source clip.avi");
        test::ClipOptions options;
        options.Seconds = 3;
        options.Width = 320;
        options.Height = 240;
        test::MakeClip(source_, options);
    }
    // Removes the shared directory when the suite ends, instead of leaving it to the destruction
    // of statics at program exit.
    static void TearDownTestSuite() { dir_.reset(); }

    // Converts the source with `s` the way a run does and returns the output path.
    std::string Convert(const EncoderSettings& s, const std::string& name, bool volumeEnabled = true) {
        const std::string& encoder = GetParam().Path;
        const EncoderDialect dialect = ResolveDialect(encoder, DialectSetting::Auto, ReadEncoderVersion);
        // The checks here are EXPECT because ASSERT can't be used in a function that returns a
        // value. After a failure the path is still returned, and the caller then examines whatever
        // is there.
        EXPECT_EQ(dialect, EncoderDialect::Modern);
        NoWarnings sink;
        const BuilderInput in{&s,      LoadResolutionItems(""), volumeEnabled, '.',
                              dialect, Language::English,       &sink};
        const ParamGroups groups = BuildParamGroups(in);
        EXPECT_FALSE(groups.HasError());
        const std::string output = out_.File(name + GetExt(s.OutputFormat, true));
        const test::ProgramResult r = test::RunProgram(encoder, BuildConversionArgs(groups, source_, output));
        // On failure the message shows the command line and the encoder's own output, which
        // usually name the cause.
        EXPECT_EQ(r.ExitCode, 0) << BuildConversionText(groups, source_, output) << "\n" << r.Output;
        return output;
    }

    static EncoderSettings Defaults() {
        EncoderSettings s;
        SetDefaultParams(s);
        return s;
    }

    static std::unique_ptr<test::TempDir> dir_;
    static std::string source_;
    // Not static: GoogleTest builds a new fixture object for each test, so the same output name
    // used with two encoders never collides.
    test::TempDir out_;
};

std::unique_ptr<test::TempDir> ConversionFormats::dir_;
std::string ConversionFormats::source_;

TEST_P(ConversionFormats, DefaultsGiveBaselineH264AndAacLcForApplePlayers) {
    const test::ProbeResult p = test::Probe(Convert(Defaults(), "default"));
    // Exactly one video and one audio stream are expected; the two pointer checks below then
    // settle which they are.
    ASSERT_EQ(p.Streams.size(), 2u);
    const test::StreamInfo* video = p.FirstOfType("video");
    const test::StreamInfo* audio = p.FirstOfType("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->Get("codec_name"), "h264");
    EXPECT_EQ(video->Get("profile"), "Constrained Baseline");
    EXPECT_EQ(video->Get("pix_fmt"), "yuv420p");
    EXPECT_EQ(video->Get("width"), "320");
    EXPECT_EQ(video->Get("height"), "240");
    EXPECT_EQ(audio->Get("codec_name"), "aac");
    EXPECT_EQ(audio->Get("profile"), "LC");
    // The source tone is at 44100 Hz, so this shows that the default settings resample it.
    EXPECT_EQ(audio->Get("sample_rate"), "48000");
    EXPECT_EQ(audio->Get("channels"), "2");
    // ffprobe gives a comma-separated list of names for this container, so the name is searched
    // for, not compared.
    EXPECT_NE(p.Format.at("format_name").find("mp4"), std::string::npos);
}

TEST_P(ConversionFormats, EveryOtherFormatGetsItsCodecs) {
    struct Case {
        int Format;
        const char* VideoCodec; // empty: no video stream
        const char* AudioCodec;
        const char* FormatName;
    };
    const std::vector<Case> cases{
        {kFormatM4vH264, "h264", "aac", "mp4"},   {kFormatMp4Mpeg4, "mpeg4", "aac", "mp4"},
        {kFormatMovMpeg4, "mpeg4", "aac", "mov"}, {kFormatMp3, "", "mp3", "mp3"},
        {kFormatAac, "", "aac", "aac"},           {kFormatWav, "", "pcm_s16le", "wav"},
        {kFormatAiff, "", "pcm_s16be", "aiff"},
    };
    for (const Case& c : cases) {
        // The format number serves as the index into the item list, so the constants must follow
        // the order of the items.
        SCOPED_TRACE(OutputFormatItems()[static_cast<size_t>(c.Format)]);
        EncoderSettings s = Defaults();
        s.OutputFormat = c.Format;
        if (!IsVideoFormat(c.Format)) {
            // Left over from a video format: still passed, and harmless without video.
            s.Resolution = 1;
            s.CropLeft = 8;
        }
        const test::ProbeResult p = test::Probe(Convert(s, "format" + std::to_string(c.Format)));
        EXPECT_NE(p.Format.at("format_name").find(c.FormatName), std::string::npos)
            << p.Format.at("format_name");
        const test::StreamInfo* video = p.FirstOfType("video");
        // An empty codec name marks an audio-only format, for which the output must have no video
        // stream at all.
        if (*c.VideoCodec != '\0') {
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->Get("codec_name"), c.VideoCodec);
            EXPECT_EQ(video->Get("pix_fmt"), "yuv420p");
        } else {
            EXPECT_EQ(p.CountOfType("video"), 0);
        }
        ASSERT_EQ(p.CountOfType("audio"), 1);
        const test::StreamInfo* audio = p.FirstOfType("audio");
        EXPECT_EQ(audio->Get("codec_name"), c.AudioCodec);
        // These formats keep the source's rate, unlike the 48000 Hz of the default one.
        EXPECT_EQ(audio->Get("sample_rate"), "44100");
        EXPECT_EQ(audio->Get("channels"), "2");
        if (c.Format == kFormatM4vH264) {
            // `video` can't be null here: this case names a video codec, so it has passed the
            // ASSERT above.
            EXPECT_EQ(video->Get("profile"), "Constrained Baseline");
        }
    }
}

TEST_P(ConversionFormats, HalfVolumeLowersTheLevelBySixDecibels) {
    // WAV holds plain PCM, so no lossy codec blurs the measured level.
    EncoderSettings s = Defaults();
    s.OutputFormat = kFormatWav;
    const auto full = test::MeanVolumeDb(Convert(s, "full"));
    s.Volume = 50;
    const auto half = test::MeanVolumeDb(Convert(s, "half"));
    // Volume is still 50 here, but with the volume switched off it must have no effect, so the
    // level has to match the first file.
    const auto ignored = test::MeanVolumeDb(Convert(s, "disabled", false));
    // The levels are optional values, and all three must be present before they are dereferenced
    // below.
    ASSERT_TRUE(full && half && ignored);
    // Half the amplitude is 20 * log10(2) = 6.02 dB less.
    EXPECT_NEAR(*full - *half, 6.02, 0.3);
    EXPECT_NEAR(*full, *ignored, 0.1);
}

TEST_P(ConversionFormats, CroppingComesBeforeTheCustomSize) {
    EncoderSettings s = Defaults();
    // Eight pixels go from each side: 320 - 16 = 304 and 240 - 16 = 224.
    s.CropTop = s.CropBottom = s.CropLeft = s.CropRight = 8;
    const std::string croppedFile = Convert(s, "cropped");
    const test::ProbeResult cropped = test::Probe(croppedFile);
    ASSERT_NE(cropped.FirstOfType("video"), nullptr);
    EXPECT_EQ(cropped.FirstOfType("video")->Get("width"), "304");
    EXPECT_EQ(cropped.FirstOfType("video")->Get("height"), "224");

    s.Resolution = 1;
    s.ResWidth = 320;
    s.ResHeight = 240;
    const std::string output = Convert(s, "cropped-scaled");
    const test::ProbeResult scaled = test::Probe(output);
    ASSERT_NE(scaled.FirstOfType("video"), nullptr);
    // The cropped picture fits the box with its own shape (304:224 in 320 x 240).
    EXPECT_EQ(scaled.FirstOfType("video")->Get("width"), "320");
    // The width sets the scale: 320 / 304 is about 1.053, less than 240 / 224 at about 1.071. The
    // height is then 224 * 320 / 304 = 235.8, which comes out as the even number 236.
    EXPECT_EQ(scaled.FirstOfType("video")->Get("height"), "236");
    EXPECT_EQ(scaled.FirstOfType("video")->Get("sample_aspect_ratio"), "1:1");
    // The picture is the cropped one enlarged, not the whole source shrunk.
    const auto frame = test::GreyFrame(output, 0, 304, 224);
    const double toCropped = test::MeanAbsDifference(frame, test::GreyFrame(croppedFile, 0, 304, 224));
    const double toWhole = test::MeanAbsDifference(frame, test::GreyFrame(source_, 0, 304, 224));
    // The factor of two asks for a clear gap, so small scaling and coding differences can't decide
    // the result.
    EXPECT_LT(toCropped * 2, toWhole);
}

TEST_P(ConversionFormats, DurationLimit) {
    EncoderSettings s = Defaults();
    s.TimeLimitDuration = true;
    // Shorter than the 3 s source, so the limit and not the end of the clip must stop the output.
    s.TimeLimitDS = 2;
    EXPECT_NEAR(test::Probe(Convert(s, "two-seconds")).Duration(), 2.0, 0.1);
}

TEST_P(ConversionFormats, StartOffsetGivesTheSourceFrameAtThatTime) {
    EncoderSettings s = Defaults();
    s.TimeLimitStart = true;
    s.TimeLimitSS = 1;
    const std::string output = Convert(s, "from-one");
    // Starting at 1 s leaves 2 s of the 3 s source.
    EXPECT_NEAR(test::Probe(output).Duration(), 2.0, 0.15);

    // The output's first frame is closer to the source frame at 1 s than to
    // any other source frame tried, a tenth of a second away included.
    const auto first = test::GreyFrame(output, 0, 320, 240);
    ASSERT_FALSE(first.empty());
    const double same = test::MeanAbsDifference(first, test::GreyFrame(source_, 1.0, 320, 240));
    EXPECT_LT(same, 1.0);
    // At 30 frames per second, 0.9 and 1.1 lie three frames to either side of the right one.
    for (double t : {0.0, 0.5, 0.9, 1.1, 1.5}) {
        SCOPED_TRACE(t);
        EXPECT_LT(same, test::MeanAbsDifference(first, test::GreyFrame(source_, t, 320, 240)));
    }
}

// The encoder's Name becomes the suffix of each test name, so the names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Encoders, ConversionFormats, ::testing::ValuesIn(test::TestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
