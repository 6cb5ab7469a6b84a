// The minimal FFmpeg 7.1 (no ipod or aiff muxer, no mpeg4 or mov_text
// encoder, no setsar filter): every format the format support calls possible
// there is converted by the real binary and read back with ffprobe; the others
// really fail with today's command line. Debian's 5.1 measures the stand-in
// for the ipod muxer against the real one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FormatSupport.h"
#include "integration/support/MediaTools.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "support/CapabilityLists.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// Where scripts/setup.sh puts the wrapper that runs 7.1 with its own libraries.
std::string Ffmpeg71Path() {
#ifdef FFMPEG71_PATH
    // A path set at build time wins, and the environment is then not looked at.
    return FFMPEG71_PATH;
#else
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // XDG_CACHE_HOME counts only as an absolute path; unset, empty or relative, it gives way to
    // .cache under HOME. With HOME=/home/me the result is
    // /home/me/.cache/clipwright/encoders/ffmpeg-7.1/ffmpeg.
    const std::string base = cache != nullptr && *cache == '/'
                                 ? std::string(cache)
                                 : std::string(home != nullptr ? home : "") + "/.cache";
    return base + "/clipwright/encoders/ffmpeg-7.1/ffmpeg";
#endif
}

// Empty when 7.1 runs, else why not.
std::string Ffmpeg71Missing() {
    const std::string path = Ffmpeg71Path();
    if (::access(path.c_str(), X_OK) != 0)
        return "FFmpeg 7.1 is not at " + path + " (scripts/setup.sh fetches it with npm)";
    // An executable file is not enough: a wrapper whose libraries do not load passes the check
    // above and is caught only by running it.
    if (test::RunProgram(path, {"-hide_banner", "-version"}).ExitCode != 0)
        return "FFmpeg 7.1 at " + path + " does not run";
    return {};
}

// Turns a warning from the argument builder into a test failure, without stopping the test at that
// point.
class NoWarnings : public MessageSink {
public:
    void ShowWarning(const std::string& text) override { ADD_FAILURE() << "unexpected warning: " << text; }
};

EncoderSettings Defaults() {
    EncoderSettings s;
    SetDefaultParams(s);
    return s;
}

// With caps null the builder gets no capability lists and gives the plain command line; with lists
// it can choose the fallbacks. The tests use both to set one against the other.
ParamGroups Groups(const EncoderSettings& s, const EncoderCapabilities* caps,
                   const TMediaInfo* source = nullptr) {
    NoWarnings sink;
    // Holds the addresses of s and of the local sink, so it must not outlive this call; only the
    // finished groups are returned.
    BuilderInput in{&s, LoadResolutionItems(""), true, '.', EncoderDialect::Modern, Language::English, &sink};
    in.Source = source;
    in.Caps = caps;
    return TrimmedGroups(BuildParamGroups(in));
}

// Does not judge the result: callers read ExitCode, as some of them expect the run to fail.
test::ProgramResult Convert(const std::string& encoder, const ParamGroups& groups, const std::string& input,
                            const std::string& output) {
    return test::RunProgram(encoder, BuildConversionArgs(groups, input, output));
}

// The file type box as ffprobe shows it.
struct Brands {
    std::string Major, Minor, Compatible;
};
Brands BrandsOf(const test::ProbeResult& p) {
    const auto tag = [&p](const char* key) {
        // A missing tag becomes "(none)", so a comparison fails with readable text where at()
        // would throw.
        const auto it = p.Format.find(std::string("TAG:") + key);
        return it == p.Format.end() ? std::string("(none)") : it->second;
    };
    return {tag("major_brand"), tag("minor_version"), tag("compatible_brands")};
}

// The source clip is made once and shared by the suite, so tests must only read it; out_ belongs
// to the single test, as a new fixture object is built for each.
class MinimalEncoder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves dir_ null and source_ empty when 7.1 is missing. That is harmless only because
        // SetUp asks the same question and skips each test.
        if (!Ffmpeg71Missing().empty())
            return;
        dir_ = std::make_unique<test::TempDir>();
        // The space in the name makes the conversion fail if the path is ever split into two
        // arguments.
        source_ = dir_->File("source clip.mp4");
        test::ClipOptions options;
        options.Width = 320;
        options.Height = 240;
        test::MakeClip(source_, options);
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override {
        if (const std::string why = Ffmpeg71Missing(); !why.empty())
            GTEST_SKIP() << why;
    }

    static std::unique_ptr<test::TempDir> dir_;
    static std::string source_;
    test::TempDir out_;
};

std::unique_ptr<test::TempDir> MinimalEncoder::dir_;
std::string MinimalEncoder::source_;

TEST_F(MinimalEncoder, EveryFormatCalledPossibleIsMadeAndTheOthersReallyFail) {
    struct Expect {
        const char* Video; // empty: no video stream
        const char* Audio;
        const char* Container;
    };
    // Indexed by format number, so the rows must stay in the order of the format constants. Rows
    // 2, 3 and 7 are blank because those formats are refused, and the loop moves on before reading
    // them.
    const Expect expected[] = {
        {"h264", "aac", "mp4"}, {"h264", "aac", "mp4"},   {"", "", ""}, {"", "", ""}, {"", "mp3", "mp3"},
        {"", "aac", "aac"},     {"", "pcm_s16le", "wav"}, {"", "", ""}};
    const EncoderCapabilities caps = test::CapabilitiesOf("ffmpeg-7.1");
    std::vector<int> made;
    // Relies on the format constants being consecutive from the first to the last.
    for (int format = kFormatMp4H264; format <= kFormatAiff; ++format) {
        SCOPED_TRACE(OutputFormatItems()[static_cast<size_t>(format)]);
        EncoderSettings s = Defaults();
        s.OutputFormat = format;
        const FormatDecision d = DecideFormat(format, s, caps);
        const std::string output = out_.File("format" + std::to_string(format) + GetExt(format, true));
        if (!d.Possible) {
            // Not a refusal for nothing: today's command line fails there.
            const test::ProgramResult r = Convert(Ffmpeg71Path(), Groups(s, nullptr), source_, output);
            // The null lists give the command line without fallbacks. Success here would mean the
            // decision refuses something the binary can do.
            EXPECT_NE(r.ExitCode, 0) << FormatRefusalText(d, Language::English) << "\n" << r.Output;
            continue;
        }
        made.push_back(format);
        const ParamGroups groups = Groups(s, &caps);
        // An ASSERT leaves the whole test, not just this round, so later formats go unchecked
        // after a failure.
        ASSERT_FALSE(groups.HasError());
        const test::ProgramResult r = Convert(Ffmpeg71Path(), groups, source_, output);
        ASSERT_EQ(r.ExitCode, 0) << BuildConversionText(groups, source_, output) << "\n" << r.Output;
        const test::ProbeResult p = test::Probe(output);
        const Expect& e = expected[format];
        // ffprobe may name a family of containers, such as "mov,mp4,m4a,3gp,3g2,mj2", hence a
        // search inside the text and not an equality.
        EXPECT_NE(p.Format.at("format_name").find(e.Container), std::string::npos)
            << p.Format.at("format_name");
        ASSERT_EQ(p.CountOfType("audio"), 1);
        EXPECT_EQ(p.FirstOfType("audio")->Get("codec_name"), e.Audio);
        EXPECT_GT(p.Duration(), 1.5);
        if (*e.Video == '\0') {
            EXPECT_EQ(p.CountOfType("video"), 0);
            continue;
        }
        ASSERT_EQ(p.CountOfType("video"), 1);
        const test::StreamInfo* video = p.FirstOfType("video");
        EXPECT_EQ(video->Get("codec_name"), e.Video);
        EXPECT_EQ(video->Get("profile"), "Constrained Baseline");
        EXPECT_EQ(video->Get("pix_fmt"), "yuv420p");
        EXPECT_EQ(video->Get("width"), "320");
        EXPECT_EQ(video->Get("height"), "240");
        // The M4V brand of the ipod muxer, from the mp4 muxer.
        const Brands brands = BrandsOf(p);
        EXPECT_EQ(brands.Major, "M4V ");
        EXPECT_EQ(brands.Minor, "512");
        EXPECT_EQ(brands.Compatible, "M4V iso2avc1mp41");
        // Box 0 is the file type, so the index must come straight after it. at() throws if the
        // file has fewer than two boxes.
        EXPECT_EQ(test::TopLevelBoxes(output).at(1), "moov") << "the index before the media";
    }
    // Pins the exact set: a format that becomes refused and one that becomes allowed both show up
    // here, even if its own round passed.
    EXPECT_EQ(made, (std::vector<int>{0, 1, 4, 5, 6}));
}

// The lists the decisions above used are those of this binary, for every
// name the format support consults (asked one by one with -h).
TEST_F(MinimalEncoder, TheHandBuiltListsAreThoseOfTheBinary) {
    const EncoderCapabilities caps = test::CapabilitiesOf("ffmpeg-7.1");
    struct Kind {
        const char* Option;
        // For example "-h muxer=mp4" must answer with text starting "Muxer mp4". The start of the
        // output decides, not the exit code.
        const char* Answer; // how the help of a present part begins
        const std::set<std::string>* List;
        std::vector<const char*> Names;
    };
    const std::vector<Kind> kinds{
        {"muxer=", "Muxer ", &caps.Muxers, {"ipod", "mp4", "mov", "mp3", "adts", "wav", "aiff"}},
        {"encoder=",
         "Encoder ",
         &caps.Encoders,
         {"libx264", "libopenh264", "mpeg4", "aac", "libfdk_aac", "libmp3lame", "libshine", "pcm_s16le",
          "pcm_s16be", "mov_text"}},
        {"filter=",
         "Filter ",
         &caps.Filters,
         {"crop", "scale", "setsar", "volume", "zscale", "format", "tonemap"}},
    };
    for (const Kind& kind : kinds)
        for (const char* name : kind.Names) {
            SCOPED_TRACE(std::string(kind.Option) + name);
            const test::ProgramResult r =
                test::RunProgram(Ffmpeg71Path(), {"-hide_banner", "-h", kind.Option + std::string(name)});
            const bool present = r.Output.rfind(std::string(kind.Answer) + name, 0) == 0;
            // Fails both ways, for a name the list has and the binary lacks, and the reverse. Only
            // the first 200 characters are shown, as the help of a present part can be long.
            EXPECT_EQ(kind.List->count(name) > 0, present) << r.Output.substr(0, 200);
        }
}

TEST_F(MinimalEncoder, TextSubtitlesAreLeftOutForWantOfMovText) {
    const std::string subs = out_.Write("subs.srt", "1\n00:00:00,000 --> 00:00:01,500\nHello\n\n");
    const std::string source = out_.File("with subtitles.mkv");
    // Inputs 0, 1 and 2 are picture, tone and subtitles, and the three maps put one stream of each
    // into the file in that order. Matroska can hold the SRT text as it is.
    test::MakeSource({"-f",   "lavfi",   "-i",       "testsrc=size=320x240:rate=30:duration=2",
                      "-f",   "lavfi",   "-i",       "sine=duration=2",
                      "-i",   subs,      "-map",     "0",
                      "-map", "1",       "-map",     "2",
                      "-c:v", "libx264", "-pix_fmt", "yuv420p",
                      "-c:a", "aac",     "-c:s",     "srt",
                      source});
    TMediaInfo info;
    GetMediaInfo(source, Ffmpeg71Path(), info, '.');
    // Guards the rest of the test: if the probe missed the subtitle stream, its absence from the
    // output would prove nothing about the fallback.
    ASSERT_EQ(info.Layout.size(), 3u) << "7.1's probe lists the subtitle stream";
    const EncoderCapabilities caps = test::CapabilitiesOf("ffmpeg-7.1");
    EncoderSettings s = Defaults();
    FormatContext ctx;
    // Lends the probed streams to the decision, which can tell from them that there are subtitles
    // to leave out. info has to stay alive while ctx is used.
    ctx.Source = &info;
    const FormatDecision d = DecideFormat(kFormatMp4H264, s, caps, ctx);
    ASSERT_TRUE(d.Possible);
    EXPECT_TRUE(d.Uses(FormatFallback::TextSubtitlesLeftOut));

    const std::string output = out_.File("out.mp4");
    const ParamGroups groups = Groups(s, &caps, &info);
    const test::ProgramResult r = Convert(Ffmpeg71Path(), groups, source, output);
    ASSERT_EQ(r.ExitCode, 0) << BuildConversionText(groups, source, output) << "\n" << r.Output;
    const test::ProbeResult p = test::Probe(output);
    EXPECT_EQ(p.CountOfType("video"), 1);
    EXPECT_EQ(p.CountOfType("audio"), 1);
    EXPECT_EQ(p.CountOfType("subtitle"), 0);
}

// Without setsar the scaler's own tag keeps the picture's shape: wide pixels
// become square ones.
TEST_F(MinimalEncoder, WithoutSetsarAnAnamorphicPictureKeepsItsShape) {
    const std::string source = out_.File("anamorphic.mp4");
    // Pixels of 16/15 make 720 stored columns show as 720 * 16 / 15 = 768, so the picture is seen
    // as 768 x 576, which is 4:3.
    test::MakeSource({"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1,setsar=16/15", "-c:v",
                      "libx264", "-pix_fmt", "yuv420p", source});
    const EncoderCapabilities caps = test::CapabilitiesOf("ffmpeg-7.1");
    for (int resolution : {0, 1}) {
        SCOPED_TRACE(resolution == 0 ? "Auto" : "a 400 x 400 box");
        EncoderSettings s = Defaults();
        s.Resolution = resolution;
        s.ResWidth = 400;
        s.ResHeight = 400;
        // Makes sure the fallback is really in play; with setsar available the checks below would
        // pass without testing it.
        ASSERT_TRUE(DecideFormat(kFormatMp4H264, s, caps).Uses(FormatFallback::ScaleWithoutSetsar));
        const std::string output = out_.File("square" + std::to_string(resolution) + ".mp4");
        const ParamGroups groups = Groups(s, &caps);
        const test::ProgramResult r = Convert(Ffmpeg71Path(), groups, source, output);
        ASSERT_EQ(r.ExitCode, 0) << BuildConversionText(groups, source, output) << "\n" << r.Output;
        const test::ProbeResult p = test::Probe(output);
        const test::StreamInfo* video = p.FirstOfType("video");
        ASSERT_NE(video, nullptr);
        // Auto widens to the shown size, 768 x 576. In the 400 x 400 box the width is the limit,
        // and 4:3 gives a height of 400 * 3 / 4 = 300. Both are 4:3 only with square pixels, which
        // the last two checks confirm.
        EXPECT_EQ(video->Get("width"), resolution == 0 ? "768" : "400");
        EXPECT_EQ(video->Get("height"), resolution == 0 ? "576" : "300");
        EXPECT_EQ(video->Get("sample_aspect_ratio"), "1:1");
        EXPECT_EQ(video->Get("display_aspect_ratio"), "4:3");
    }
}

// Debian's 5.1 has both muxers: the stand-in's file type box against the
// ipod muxer's. The major brand and minor version are the same; the mp4
// muxer cannot write "isom" among the compatible brands and adds "mp41".
TEST(IpodStandIn, TheMp4MuxerWithTheBrandMatchesTheIpodMuxersMajorBrand) {
    // Does not use the fixture, so it also runs where 7.1 is not installed.
    test::TempDir dir;
    const std::string source = dir.File("source.mp4");
    test::MakeClip(source);
    EncoderCapabilities full = test::CapabilitiesOf("ffmpeg-5.1");
    EncoderCapabilities noIpod = full;
    // The two lists differ in this one name, and both rounds use the same binary, so a difference
    // in the outputs comes from the choice of muxer.
    noIpod.Muxers.erase("ipod");
    EncoderSettings s = Defaults();
    s.OutputFormat = kFormatM4vH264;
    Brands got[2];
    for (int i = 0; i < 2; ++i) {
        const ParamGroups groups = Groups(s, i == 0 ? &full : &noIpod);
        // Round 0 must not name the mp4 muxer and round 1 must. Without this check two runs
        // through the same muxer would agree and look like a match.
        EXPECT_EQ(groups.VParams.find("-f mp4") != std::string::npos, i == 1) << groups.VParams;
        const std::string output = dir.File("out" + std::to_string(i) + ".m4v");
        const test::ProgramResult r = Convert(FFMPEG_PATH, groups, source, output);
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        got[i] = BrandsOf(test::Probe(output));
    }
    // Brands are four characters long, so the trailing space is part of the value.
    EXPECT_EQ(got[0].Major, "M4V ");
    EXPECT_EQ(got[1].Major, got[0].Major);
    EXPECT_EQ(got[1].Minor, got[0].Minor);
    EXPECT_EQ(got[0].Compatible, "M4V isomiso2avc1");
    EXPECT_EQ(got[1].Compatible, "M4V iso2avc1mp41");
}

} // namespace
} // namespace cw
