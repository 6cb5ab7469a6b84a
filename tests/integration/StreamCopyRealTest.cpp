// Streams that already play, through the batch driver with each real
// encoder: a copied stream is the source's packet for packet (streamhash),
// an encoded one is not, the row says which, and the file info's verdict
// names the first reason a stream is encoded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "conversion/EncoderAccess.h"
#include "conversion/ProbeQueue.h"
#include "conversion/StreamCopy.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "media/MediaProbe.h"
#include "settings/DeviceTargets.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

// 2 s of a detailed picture with a tone and a subtitle: x264 at a preset
// that keeps the High profile, AAC-LC stereo at 48 kHz.
std::vector<std::string> H264Source(const std::string& picture, std::vector<std::string> videoOptions) {
    // The inputs are numbered in this order: 0 is the picture, 1 the tone and 2 the subtitle. The
    // maps below keep that order in the file, so the picture is its first stream.
    std::vector<std::string> args{"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", "sine=r=48000:d=2"};
    // "SUBTITLES" is a placeholder: the subtitle file's path is not known here, and Sources::Path
    // puts it in before the encoder runs.
    args.insert(args.end(), {"-i", "SUBTITLES", "-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264",
                             "-preset", "veryfast"});
    // The video options come after the codec and preset, so a recipe can set the profile, level
    // and pixel format on top of them.
    args.insert(args.end(), videoOptions.begin(), videoOptions.end());
    args.insert(args.end(), {"-c:a", "aac", "-ac", "2", "-c:s", "srt"});
    return args;
}

// Records how to make each source and encodes it on the first request. The sources differ from
// high40.mkv in one property at a time, so that a refusal to copy can be pinned to that property.
class Sources {
public:
    Sources() {
        const std::string hd = "testsrc2=s=1920x1080:r=30:d=2";
        recipes_["high40.mkv"] =
            H264Source(hd, {"-profile:v", "high", "-level", "4.0", "-pix_fmt", "yuv420p"});
        // Same picture, profile and pixel format as high40.mkv; only the declared level differs,
        // so the level alone must decide.
        recipes_["high51.mkv"] =
            H264Source(hd, {"-profile:v", "high", "-level", "5.1", "-pix_fmt", "yuv420p"});
        // No profile is given, as ten-bit samples do not fit the High profile and x264 picks one
        // that holds them.
        recipes_["high10.mkv"] = H264Source(hd, {"-level", "4.0", "-pix_fmt", "yuv420p10le"});
        // setfield marks the frames as top field first, and the flags with tff=1 make x264 code
        // them as interlaced, so both the frames and the stream say so.
        recipes_["interlaced.mkv"] =
            H264Source(hd + ",setfield=tff", {"-level", "4.0", "-pix_fmt", "yuv420p", "-flags", "+ildct+ilme",
                                              "-x264-params", "tff=1", "-field_order", "tt"});
        // This recipe has no subtitle input, which is why the test skips its subtitle check for
        // this source.
        recipes_["hevc.mkv"] = {"-f",       "lavfi",   "-i",           hd,
                                "-f",       "lavfi",   "-i",           "sine=r=48000:d=2",
                                "-c:v",     "libx265", "-x265-params", "log-level=error",
                                "-pix_fmt", "yuv420p", "-c:a",         "aac",
                                "-ac",      "2"};
    }

    // Returns the file for a recipe and makes it if it does not exist. The name must be a key of
    // recipes_, otherwise at() throws std::out_of_range.
    std::string Path(const std::string& name) {
        const std::string path = dir_.File(name);
        if (!FileExists(path)) {
            const std::string srt = dir_.File("s.srt");
            // One subtitle file serves all the recipes. Its cue runs from 0.5 to 1.5 s, inside the
            // two seconds of picture.
            if (!FileExists(srt))
                WriteFileAtomically(srt, "1\n00:00:00,500 --> 00:00:01,500\nHello\n");
            // The placeholder is replaced in a copy, so the stored recipe keeps it.
            std::vector<std::string> args = recipes_.at(name);
            for (std::string& a : args)
                if (a == "SUBTITLES")
                    a = srt;
            args.push_back(path);
            test::MakeSource(args);
        }
        return path;
    }

private:
    test::TempDir dir_;
    std::map<std::string, std::vector<std::string>> recipes_;
};

// The packets of the file's first stream of a kind, hashed by Debian's encoder.
std::string StreamHash(const std::string& path, const char* kind) {
    // With "-c copy" the packets are hashed without being decoded, so equal hashes mean the same
    // coded data, not just the same looking picture.
    const test::ProgramResult r = test::RunProgram(
        FFMPEG_PATH, {"-v", "error", "-nostdin", "-i", path, "-map", std::string("0:") + kind + ":0", "-c",
                      "copy", "-f", "streamhash", "-hash", "sha256", "-"});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // "0,v,SHA256=..." names the stream by its place, which differs between files.
    const size_t eq = r.Output.find('=');
    // Only the part from "=" on is kept: "0,v,SHA256=ab" and "1,v,SHA256=ab" both give "=ab".
    // Output without "=" is returned whole.
    return eq == std::string::npos ? r.Output : r.Output.substr(eq);
}

EncoderSettings Target(const char* name) {
    const DeviceTarget* target = FindDeviceTarget(name);
    // ASSERT needs a function that returns void, so an unknown name is recorded as a failure here
    // and default settings let the caller go on without a null dereference.
    EXPECT_NE(target, nullptr) << name;
    return target != nullptr ? target->Settings : EncoderSettings{};
}

// One conversion and what must come of it. Change is applied to a copy of the target's settings,
// and the two flags say whether each stream's hash must equal the source's.
struct CopyCase {
    const char* Name;
    const char* Source;
    const char* TargetName;
    std::function<void(EncoderSettings&)> Change;
    bool VideoCopied;
    bool AudioCopied;
    const char* Status;
    const char* Verdict; // a part of the file info's line
};

// Each test gets its own output directory and run counter, while the sources are shared by all
// tests of the suite. The parameter is the encoder that probes and converts.
class StreamCopyReal : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    static void SetUpTestSuite() { sources_ = std::make_unique<Sources>(); }
    static void TearDownTestSuite() { sources_.reset(); }
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
    }

    // Builds a request for one file, given by its full path and not by a recipe name. Each call
    // counts up runs_, so every request has a fresh output directory.
    RunRequest Request(const std::string& source, const EncoderSettings& s) {
        RunRequest rq;
        rq.Rows.push_back(FileRow{MakeRow(source, Language::English), true});
        rq.Settings = s;
        rq.ResolutionItems = LoadResolutionItems("");
        rq.EncoderPath = GetParam().Path;
        rq.Dialect = ResolveDialect(rq.EncoderPath, DialectSetting::Auto, ReadEncoderVersion);
        rq.OutDirIsInDir = false;
        rq.OutDir = out_.File(std::to_string(++runs_));
        return rq;
    }

    // The file info's line for the source under these settings, from the
    // encoder's own probe as the window makes it.
    std::string Verdict(const std::string& source, const EncoderSettings& s) {
        TMediaInfo info;
        // The description has to come first: the two calls after it add the field order and the
        // level to the same info.
        GetMediaInfo(source, GetParam().Path, info, '.');
        LookAtFieldOrder(source, GetParam().Path, info);
        LookAtVideoLevel(source, GetParam().Path, info);
        // The input holds pointers to s and info, so both must live until the decision is made.
        // The dialect is fixed here, whereas Request resolves it from the encoder.
        BuilderInput in{&s,     LoadResolutionItems(""), true, '.', EncoderDialect::Modern, Language::English,
                        nullptr};
        in.Source = &info;
        // The text comes from the decision alone; nothing is converted, so the test can hold this
        // prediction against what a real run does.
        return CopyVerdictText(DecideStreamCopy(in), Language::English);
    }

    static std::unique_ptr<Sources> sources_;
    test::TempDir out_;
    int runs_ = 0;
};

std::unique_ptr<Sources> StreamCopyReal::sources_;

TEST_P(StreamCopyReal, CopiesWhatTheTargetTakesAndEncodesTheRestWithItsReason) {
    const auto none = [](EncoderSettings&) {};
    // The first case is the baseline where both streams are kept. The others but the last change
    // one source property or one kind of setting, so the verdict has a single reason to name; the
    // last pairs HEVC with a target that takes it.
    const CopyCase cases[] = {
        {.Name = "compatible",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change = none,
         .VideoCopied = true,
         .AudioCopied = true,
         .Status = "Done (copied)",
         .Verdict = "copied as it is"},
        {.Name = "louder",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change = [](EncoderSettings& s) { s.Volume = 150; },
         .VideoCopied = true,
         .AudioCopied = false,
         .Status = "Done (sound converted)",
         .Verdict = "picture copied, sound encoded: volume 150 %"},
        {.Name = "level51",
         .Source = "high51.mkv",
         .TargetName = "apple-1080p30",
         .Change = none,
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "level 5.1 above the target's 4.0"},
        {.Name = "interlaced",
         .Source = "interlaced.mkv",
         .TargetName = "apple-1080p30",
         .Change = none,
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "interlaced"},
        {.Name = "tenBit",
         .Source = "high10.mkv",
         .TargetName = "apple-1080p30",
         .Change = none,
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "pixel format yuv420p10le"},
        {.Name = "crop",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change = [](EncoderSettings& s) { s.CropTop = 8; },
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "cropping"},
        {.Name = "customSize",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change =
             [](EncoderSettings& s) {
                 // The source is 1920x1080, so an exact size of 1280x720 forces the picture
                 // through the encoder, while the sound can still be copied.
                 s.ResWidth = 1280;
                 s.ResHeight = 720;
                 s.SizeUpTo = false;
             },
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "resized to 1280x720"},
        {.Name = "memoFilter",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change = [](EncoderSettings& s) { s.AdditionalParams = {"-vf hflip"}; },
         .VideoCopied = false,
         .AudioCopied = true,
         .Status = "Done (sound copied)",
         .Verdict = "video filters"},
        {.Name = "startOffKeyFrame",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change =
             [](EncoderSettings& s) {
                 // Starting one second in, both streams are expected to be encoded, the sound too,
                 // and one of the two seconds is left.
                 s.TimeLimitStart = true;
                 s.TimeLimitSS = 1;
             },
         .VideoCopied = false,
         .AudioCopied = false,
         .Status = "Done",
         .Verdict = "encoded: a start offset"},
        {.Name = "copyNever",
         .Source = "high40.mkv",
         .TargetName = "apple-1080p30",
         .Change = [](EncoderSettings& s) { s.CopyStreams = false; },
         .VideoCopied = false,
         .AudioCopied = false,
         .Status = "Done",
         .Verdict = "keeping streams is off"},
        {.Name = "hevc",
         .Source = "hevc.mkv",
         .TargetName = "apple-2160p60-hevc",
         .Change = none,
         .VideoCopied = true,
         .AudioCopied = true,
         .Status = "Done (copied)",
         .Verdict = "copied as it is"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string source = sources_->Path(c.Source);
        // Target returns a copy, so the change made for this case does not reach the next one.
        EncoderSettings s = Target(c.TargetName);
        c.Change(s);
        // The expected text is only a part of the line, hence find. The second call builds the
        // failure message and runs only if the check fails.
        EXPECT_NE(Verdict(source, s).find(c.Verdict), std::string::npos) << Verdict(source, s);

        // State, view and error count are new for each case, so row 0 and its log belong to this
        // conversion alone.
        TConversionState state;
        test::FakeRunListener view;
        int errors = 0;
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        const RunResult result = driver.Run(Request(source, s));
        // A failure here ends the whole test, remaining cases included, as the checks below need a
        // finished output.
        ASSERT_TRUE(result.Completed);
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        EXPECT_EQ(view.rowStatus[0], c.Status);
        const std::string out = result.Rows.at(0).OutputPath;
        ASSERT_TRUE(FileExists(out));

        // Comparing the equality with the flag checks both directions: for "louder" the picture
        // hashes must match and the sound hashes must differ, so a needless encode fails as surely
        // as a wrong copy.
        EXPECT_EQ(StreamHash(out, "v") == StreamHash(source, "v"), c.VideoCopied);
        EXPECT_EQ(StreamHash(out, "a") == StreamHash(source, "a"), c.AudioCopied);
        const test::ProbeResult probe = test::Probe(out);
        ASSERT_NE(probe.FirstOfType("video"), nullptr);
        const std::string tag = probe.FirstOfType("video")->Get("codec_tag_string");
        // HEVC in MP4 can be tagged hvc1 or hev1, and only hvc1 passes here. The tag is checked
        // for copied and encoded pictures alike.
        EXPECT_EQ(tag, std::string(c.Source) == "hevc.mkv" ? "hvc1" : "avc1");
        if (std::string(c.Source) != "hevc.mkv") {
            // The sources carry SRT, which MP4 does not hold as it is, so the subtitle must have
            // become mov_text even when picture and sound were copied.
            ASSERT_NE(probe.FirstOfType("subtitle"), nullptr);
            EXPECT_EQ(probe.FirstOfType("subtitle")->Get("codec_name"), "mov_text");
        }
        // The picture's own length: FFmpeg 4.1 lets a cut subtitle stretch the container's.
        const double expected = s.TimeLimitStart ? 1.0 : 2.0;
        // A start at 1 s leaves 2 - 1 = 1 s. The margin of 0.25 s allows for a few frames at the
        // ends but still tells one second from two.
        EXPECT_NEAR(std::stod(probe.FirstOfType("video")->Get("duration")), expected, 0.25);
    }
}

// The probes of a run describe many files by one encoder run; each file's
// level is read once its description is in, for every file of the group.
TEST_P(StreamCopyReal, EveryProbedFileOfARunGetsItsLevel) {
    // The level 5.1 source is used because its value differs from the 4.0 of the other H.264
    // sources.
    const std::string source = sources_->Path("high51.mkv");
    std::vector<std::string> inputs;
    // Several files with the same content make a group, so a level read only for the first file
    // would leave the others wrong.
    for (int i = 0; i < 6; ++i) {
        inputs.push_back(out_.File("copy" + std::to_string(i) + ".mkv"));
        std::filesystem::copy_file(source, inputs.back());
    }
    ProgramEncoder encoder(GetParam().Path, '.');
    // The queue is given the encoder and the inputs, which are declared before it and so outlive
    // it.
    ProbeQueue queue(encoder, inputs, 1, true);
    // The loop only polls, sleeping 5 ms between looks so that it does not keep a core busy while
    // the probes run.
    while (!queue.AllReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // An error from a probe is raised here, before the results are read, so it shows as itself and
    // not as an empty layout.
    queue.RethrowError();
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Layout[0] below needs at least one stream. It is the picture, which the recipe maps
        // first.
        ASSERT_FALSE(queue.Info(i).Layout.empty()) << i;
        // H.264 stores the level as ten times its number, so 5.1 is 51.
        EXPECT_EQ(queue.Info(i).Layout[0].Level, 51) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, StreamCopyReal, ::testing::ValuesIn(test::TestEncoders()),
                         [](const ::testing::TestParamInfo<test::TestEncoder>& info) {
                             // The encoder's name becomes the end of the test's name, which shows
                             // in a report which encoder failed.
                             return info.param.Name;
                         });

} // namespace
} // namespace cw
