// Surround sound, colour tags and cover art through the batch driver with each
// real encoder; the outputs are read back with ffprobe and volumedetect.
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <map>
#include <memory>
#include <sstream>

#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// The same 440 Hz tone at -6 dBFS on every channel, all in phase: a downmix
// that adds the channels without scaling them clips.
std::string TonesOnEveryChannel(int channels, const char* layout) {
    std::string expr;
    // The expressions are joined with "|" and none stands before the first, so two channels would
    // give "0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)". The factor 0.5 is the -6 dBFS: 20*log10(0.5)
    // is about -6.02.
    for (int i = 0; i < channels; ++i)
        expr += (i == 0 ? "" : "|") + std::string("0.5*sin(2*PI*440*t)");
    // aevalsrc takes one expression per channel, so the count has to match the layout: 6 for
    // "5.1(side)", 8 for "7.1".
    return "aevalsrc=" + expr + ":c=" + layout + ":s=48000:d=3";
}

// The constructor only records encoder arguments by file name. A file is made when Path is first
// asked for it and reused afterwards, so tests pay only for the sources they use.
class Sources {
public:
    Sources() {
        // A recipe is an argument list without its output file, which Path appends; the extension
        // of the name then picks the container.
        recipes_["surround51.ac3"] = {"-f",   "lavfi", "-i",   TonesOnEveryChannel(6, "5.1(side)"),
                                      "-c:a", "ac3",   "-b:a", "448k"};
        recipes_["surround71.wav"] = {"-f",   "lavfi",    "-i", TonesOnEveryChannel(8, "7.1"),
                                      "-c:a", "pcm_s16le"};
        // MPEG-4 in AVI carries no colour tags.
        const auto bare = [](const std::string& picture) {
            // Each "-f lavfi" belongs to the "-i" after it: the picture is the first input and a
            // two-second tone the second.
            return std::vector<std::string>{"-f",    "lavfi", "-i",       picture,    "-f",
                                            "lavfi", "-i",    "sine=d=2", "-c:v",     "mpeg4",
                                            "-q:v",  "2",     "-c:a",     "pcm_s16le"};
        };
        recipes_["bare720.avi"] = bare("testsrc=s=1280x720:r=30:d=2");
        recipes_["bare576.avi"] = bare("testsrc=s=720x576:r=25:d=2");
        // One flat colour survives scaling unchanged, so a difference in the output comes from the
        // colour conversion and not from the picture's detail.
        recipes_["green576.avi"] = bare("color=c=0x00FF00:s=720x576:r=25:d=2");
        // The tags are the SD ones on a 720-line picture on purpose: a converter that went by the
        // size alone would write bt709, so keeping bt470bg shows that the source's tags were read.
        recipes_["tagged720.mp4"] = {"-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=s=1280x720:r=30:d=2",
                                     "-c:v",
                                     "libx264",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-color_primaries",
                                     "bt470bg",
                                     "-color_trc",
                                     "smpte170m",
                                     "-colorspace",
                                     "bt470bg"};
    }

    // The name must be a key of recipes_ when the file does not exist yet; at() throws
    // std::out_of_range for any other.
    std::string Path(const std::string& name) {
        const std::string path = dir_.File(name);
        if (!FileExists(path)) {
            // This is a copy, so appending the output path leaves the stored recipe as it was.
            std::vector<std::string> args = recipes_.at(name);
            args.push_back(path);
            test::MakeSource(args);
        }
        return path;
    }

private:
    test::TempDir dir_;
    std::map<std::string, std::vector<std::string>> recipes_;
};

// Both values are in dB relative to full scale as volumedetect prints them, so 0 is the loudest
// and ordinary sound is negative.
struct Levels {
    double Mean = 0;
    double Max = 0;
};

// volumedetect over the file's sound; nullopt when it cannot be read.
std::optional<Levels> LevelsOf(const std::string& path) {
    // The null muxer throws the decoded sound away, as only the log matters. No "-v error" is
    // passed here because volumedetect reports at the info level, which that option would hide.
    const test::ProgramResult r =
        test::RunProgram(FFMPEG_PATH, {"-hide_banner", "-nostdin", "-i", path, "-vn", "-af", "volumedetect",
                                       "-f", "null", "-"});
    // Reads the number that follows the first occurrence of key: "max_volume: -6.0 dB" gives -6.0,
    // as the extraction stops at the space.
    const auto read = [&r](const char* key) -> std::optional<double> {
        const size_t pos = r.Output.find(key);
        if (pos == std::string::npos)
            return std::nullopt;
        std::istringstream in(r.Output.substr(pos + std::string(key).size()));
        // A new stream takes the global locale, and one with a decimal comma could misread "-6.0".
        in.imbue(std::locale::classic());
        double value = 0;
        in >> value;
        // A key with no number after it fails the extraction and gives nullopt, not a level of 0
        // dB.
        return in ? std::optional<double>(value) : std::nullopt;
    };
    const auto mean = read("mean_volume: ");
    const auto max = read("max_volume: ");
    if (r.ExitCode != 0 || !mean || !max)
        return std::nullopt;
    return Levels{*mean, *max};
}

// The parameter is the encoder under test. It does the conversions, while FFMPEG_PATH makes the
// reference sound and reads the results, so every encoder is measured by the same tool.
class SoundColour : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    // gtest builds a new fixture object for each test, so the sources are static: they are encoded
    // once and shared by the tests of the suite.
    static void SetUpTestSuite() { sources_ = std::make_unique<Sources>(); }
    static void TearDownTestSuite() { sources_.reset(); }
    void SetUp() override {
        // An empty string means that the encoder is there. Otherwise the text becomes the reason
        // shown for the skip, and skipping in SetUp keeps the test body from running.
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }

    // One run of the driver over one source; the output's path.
    std::string Convert(const std::string& source, const EncoderSettings& s) {
        RunRequest rq;
        rq.Rows.push_back(FileRow{MakeRow(sources_->Path(source), Language::English), true});
        rq.Settings = s;
        rq.ResolutionItems = LoadResolutionItems("");
        rq.EncoderPath = GetParam().Path;
        rq.Dialect = ResolveDialect(rq.EncoderPath, DialectSetting::Auto, ReadEncoderVersion);
        rq.OutDirIsInDir = false;
        // Each run writes to a directory of its own, "1", then "2", so converting the same source
        // again does not meet an earlier output.
        rq.OutDir = out_.File(std::to_string(++runs_));
        TConversionState state;
        test::FakeRunListener view;
        int errors = 0;
        // The driver works on state, errors and view by reference, so they are declared before it
        // and read after Run.
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        const RunResult result = driver.Run(rq);
        EXPECT_TRUE(result.Completed);
        // The first log entry is added to the message only if there is one, as indexing an empty
        // log would be undefined.
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        // The match is exact: a row whose stream was kept reads differently, such as "Done
        // (copied)", so this also demands that everything was encoded.
        EXPECT_EQ(view.rowStatus[0], "Done");
        return result.Rows.at(0).OutputPath;
    }

    static EncoderSettings Defaults() {
        EncoderSettings s;
        SetDefaultParams(s);
        return s;
    }

    static std::unique_ptr<Sources> sources_;
    test::TempDir out_;
    int runs_ = 0;
};

std::unique_ptr<Sources> SoundColour::sources_;

// For each source the plain downmix is measured first, then each output format is held against
// that one reference for both its peak and its mean.
TEST_P(SoundColour, SurroundBecomesStereoWithoutClipping) {
    for (const char* source : {"surround51.ac3", "surround71.wav"}) {
        // The level a normalised plain downmix gives, by Debian's encoder.
        const std::string reference = out_.File(std::string(source) + ".ref.wav");
        // With rematrix_maxval=1 the mixing gains are scaled down until in-phase channels cannot
        // exceed full scale. Unscaled, 5.1 gives 1 + 0.707 + 0.707 = 2.414 times 0.5, about 1.21,
        // which clips.
        const test::ProgramResult ref =
            test::RunProgram(FFMPEG_PATH, {"-v", "error", "-nostdin", "-i", sources_->Path(source), "-af",
                                           "aresample=ochl=stereo:rematrix_maxval=1", "-y", reference});
        ASSERT_EQ(ref.ExitCode, 0) << ref.Output;
        const std::optional<Levels> plain = LevelsOf(reference);
        ASSERT_TRUE(plain);
        for (int format : {kFormatMp3, kFormatMp4H264, kFormatAac}) {
            SCOPED_TRACE(std::string(source) + " to " + GetExt(format, true));
            EncoderSettings s = Defaults();
            s.OutputFormat = format;
            const std::string out = Convert(source, s);
            const test::ProbeResult probe = test::Probe(out);
            // This must be an ASSERT, as the next line dereferences the stream it finds.
            ASSERT_EQ(probe.CountOfType("audio"), 1);
            EXPECT_EQ(probe.FirstOfType("audio")->Get("channels"), "2");
            const std::optional<Levels> levels = LevelsOf(out);
            ASSERT_TRUE(levels);
            // A clipped tone peaks at about 0 dB and a scaled one near -6, so the limit separates
            // the two and leaves room for a lossy codec's overshoot.
            EXPECT_LT(levels->Max, -0.5);
            // The peak alone would let a far too quiet output pass. With a reference mean of -9
            // dB, outputs from -12 to -6 dB are accepted.
            EXPECT_NEAR(levels->Mean, plain->Mean, 3.0);
        }
    }
}

// The middle pixel of the first frame as RGB, decoded by Debian's encoder
// with the file's own colour tags.
std::vector<unsigned char> MiddleRgb(const std::string& path, const std::string& rawPath) {
    // crop without a position takes the centre, and one rgb24 pixel is exactly three bytes in the
    // order red, green, blue.
    const test::ProgramResult r =
        test::RunProgram(FFMPEG_PATH, {"-v", "error", "-nostdin", "-y", "-i", path, "-frames:v", "1", "-vf",
                                       "crop=8:8,scale=1:1", "-pix_fmt", "rgb24", "-f", "rawvideo", rawPath});
    // An empty result marks the failure; the callers check for three bytes before they index.
    if (r.ExitCode != 0)
        return {};
    const std::string bytes = ReadWholeFile(rawPath);
    // The bytes become unsigned here, since a full channel would read as -1 where char is signed,
    // not 255.
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST_P(SoundColour, VideoOutputsCarryColourTags) {
    struct Case {
        const char* Source;
        int Format;
        const char* Size; // a size item, or "" for Auto
        const char* Space;
        const char* Primaries;
        const char* Transfer;
    };
    // Untagged sources are expected to get tags by the size of the output: bt709 at 720 lines,
    // bt470bg at 576, smpte170m at 480. A source's own tags are kept when the size stays, and the
    // resized rows take those of the new size.
    const std::vector<Case> cases{
        {"bare720.avi", kFormatMp4H264, "", "bt709", "bt709", "bt709"},
        {"bare720.avi", kFormatMovMpeg4, "", "bt709", "bt709", "bt709"},
        {"bare576.avi", kFormatMp4H264, "", "bt470bg", "bt470bg", "smpte170m"},
        {"bare576.avi", kFormatMp4Mpeg4, "", "bt470bg", "bt470bg", "smpte170m"},
        {"tagged720.mp4", kFormatMp4H264, "", "bt470bg", "bt470bg", "smpte170m"},
        {"green576.avi", kFormatMp4H264, "1280 x 720 - HD720", "bt709", "bt709", "bt709"},
        {"bare720.avi", kFormatM4vH264, "640 x 480 - VGA", "smpte170m", "smpte170m", "smpte170m"},
    };
    const std::vector<std::string> sizes = LoadResolutionItems("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " to " + GetExt(c.Format, true) + " " + c.Size);
        EncoderSettings s = Defaults();
        s.OutputFormat = c.Format;
        // Resolution is an index into the list of size items, so the label must match an item
        // exactly. An empty Size leaves the default in place.
        if (*c.Size != 0)
            s.Resolution = static_cast<int>(std::find(sizes.begin(), sizes.end(), c.Size) - sizes.begin());
        const std::string out = Convert(c.Source, s);
        const test::ProbeResult probe = test::Probe(out);
        ASSERT_EQ(probe.CountOfType("video"), 1);
        const test::StreamInfo& v = *probe.FirstOfType("video");
        // FFmpeg 4.1 writes the colr box of an MPEG-4 file with the codes of
        // the same matrix (bt470bg as smpte170m) and curve (smpte170m as bt709).
        const bool colrBox = IsMpeg4Format(c.Format) && GetParam().Name == "ffmpeg41";
        // Both the tag read and the tag expected pass through this, so either name of the pair
        // counts as equal: smpte170m read for bt470bg becomes bt470bg on both sides. Outside the
        // colr case tags are compared as they are.
        const auto same = [colrBox](std::string tag, const char* alias, const char* as) {
            return colrBox && tag == alias ? std::string(as) : tag;
        };
        EXPECT_EQ(same(v.Get("color_space"), "smpte170m", "bt470bg"), same(c.Space, "smpte170m", "bt470bg"));
        // The primaries have no alias and must match exactly for every encoder.
        EXPECT_EQ(v.Get("color_primaries"), c.Primaries);
        EXPECT_EQ(same(v.Get("color_transfer"), "smpte170m", "bt709"),
                  same(c.Transfer, "smpte170m", "bt709"));
        // SD into HD: the matrix is converted, so the green read back with
        // the BT.709 tags is the green of the source.
        if (std::string(c.Source) == "green576.avi") {
            // Without the resize there would be no change of matrix, and the comparison below
            // would prove nothing.
            EXPECT_EQ(v.Get("height"), "720");
            const std::vector<unsigned char> before = MiddleRgb(sources_->Path(c.Source), out_.File("a.rgb"));
            const std::vector<unsigned char> after = MiddleRgb(out, out_.File("b.rgb"));
            ASSERT_EQ(before.size(), 3u);
            ASSERT_EQ(after.size(), 3u);
            // The tolerance covers rounding and lossy coding. Full green coded with BT.601 but
            // read as BT.709 would come out near 215 instead of 255, far outside it.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(after[i], before[i], 6) << "channel " << i;
        }
    }
}

// The downmix ("|" and "<") and the matrix conversion reach the encoder the
// same through an exported shell script as in a run.
TEST_P(SoundColour, ScriptMakesTheSameFilesAsTheRun) {
    // One source needs the downmix and the other the matrix conversion, so together they put both
    // filters into the script.
    const std::vector<std::string> names{"surround51.ac3", "green576.avi"};
    RunRequest rq;
    for (const std::string& name : names)
        rq.Rows.push_back(FileRow{MakeRow(sources_->Path(name), Language::English), true});
    rq.Settings = Defaults();
    rq.ResolutionItems = LoadResolutionItems("");
    rq.Settings.Resolution = static_cast<int>(
        std::find(rq.ResolutionItems.begin(), rq.ResolutionItems.end(), "1280 x 720 - HD720") -
        rq.ResolutionItems.begin());
    rq.EncoderPath = GetParam().Path;
    rq.Dialect = ResolveDialect(rq.EncoderPath, DialectSetting::Auto, ReadEncoderVersion);
    rq.OutDirIsInDir = false;
    // rq is captured by reference, so what is changed in it between two calls applies to the next.
    // The state comes from the caller, who needs the script's name after the run.
    const auto run = [&rq](TConversionState& state) {
        test::FakeRunListener view;
        int errors = 0;
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        EXPECT_TRUE(driver.Run(rq).Completed);
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
    };
    TConversionState state;
    rq.ScriptFile = out_.File("convert.sh");
    // The space in the directory name makes the script's quoting of paths part of the test.
    rq.OutDir = out_.File("by script");
    run(state);
    const std::string script = ReadWholeFile(state.ScriptFileName);
    // In pan, "<" scales the gains of a channel to a total of 1. Unquoted, the shell would take
    // "|" for a pipe and "<" for a redirection.
    EXPECT_NE(script.find("pan=stereo|FL<FL+0.707*FC"), std::string::npos) << script;
    EXPECT_NE(script.find("scale=in_color_matrix=bt601:out_color_matrix=bt709"), std::string::npos) << script;
    // The script ends waiting for Enter, which /dev/null never gives.
    const test::ProgramResult sh = test::RunProgram("/bin/sh", {state.ScriptFileName});
    // The exit code is not asserted. The files decide below, and the script's output is shown with
    // a failure there.
    SCOPED_TRACE(sh.Output);

    // The same request now runs directly; only the script name and the output directory differ
    // from the first run.
    rq.ScriptFile.clear();
    rq.OutDir = out_.File("by run");
    run(state);
    for (const char* file : {"surround51.mp4", "green576.mp4"}) {
        SCOPED_TRACE(file);
        const std::string byRun = ReadWholeFile(out_.File(std::string("by run/") + file));
        // Two empty results would compare equal, so the direct run must have produced something
        // first.
        ASSERT_FALSE(byRun.empty());
        // The files are compared byte for byte, which relies on the encoder giving the same output
        // for the same arguments.
        EXPECT_EQ(ReadWholeFile(out_.File(std::string("by script/") + file)), byRun);
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, SoundColour, ::testing::ValuesIn(test::TestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             // gtest allows only letters, digits and underscores in this name and
                             // needs it to be unique, so encoder names must keep to that.
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
