// The batch driver with the real encoder: several clips into two formats,
// and an abort in the middle of a long encode.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "conversion/BatchConverter.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TempDir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Rows keep the order of `names`, so the tests can look up a clip's status by its index.
// OutDirIsInDir starts out false, so a caller must either fill in OutDir or switch that flag on;
// the tests below do one or the other.
RunRequest RealRequest(const test::TempDir& dir, const std::vector<std::string>& names, int format) {
    RunRequest rq;
    for (const std::string& name : names)
        rq.Rows.push_back(FileRow{TLiRec{name, dir.Path(), "", "Ready"}, true});
    rq.Settings.OutputFormat = format;
    rq.ResolutionItems = {"Auto", "Custom"};
    rq.EncoderPath = FFMPEG_PATH;
    // Resolved from the same binary that will do the encoding, so the arguments fit its version.
    rq.Dialect = ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);
    rq.OutDirIsInDir = false;
    return rq;
}

// Looks only at the direct entries of `dir`, not into subdirectories. A missing directory makes
// directory_iterator throw, so the calling test fails instead of passing as clean.
bool HasTemporaryFiles(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            return true;
    return false;
}

TEST(BatchReal, ThreeClipsIntoTwoFormats) {
    test::TempDir dir;
    // A plain name, one with a space and one with letters outside ASCII, because the names have to
    // survive both the command line and the file system.
    const std::vector<std::string> names = {"one.avi", "two clip.avi", "zażółć.avi"};
    for (const std::string& name : names)
        test::MakeClip(dir.File(name), test::ClipOptions{.Seconds = 1});

    struct Case {
        int format;
        const char* ext;
        const char* audioCodec;
        bool video;
    };
    for (const Case& c :
         {Case{kFormatMp4H264, ".mp4", "aac", true}, Case{kFormatMp3, ".mp3", "mp3", false}}) {
        SCOPED_TRACE(c.ext);
        // State, error counter and listener are new for each format, so the second run can't pass
        // or fail on what the first one left.
        TConversionState state;
        int errors = 0;
        test::FakeRunListener view;
        RunRequest rq = RealRequest(dir, names, c.format);
        rq.OutDir = dir.File(std::string("out") + c.ext);
        BatchConverter driver(state, errors, view, view, view.Control());
        const RunResult result = driver.Run(rq);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(view.rowStatus[static_cast<int>(i)], "Done");
            // stem() drops the source extension: "two clip.avi" becomes "two clip.mp4" in the
            // first pass and "two clip.mp3" in the second.
            const std::string out = rq.OutDir + "/" + fs::path(names[i]).stem().string() + c.ext;
            const test::ProbeResult probe = test::Probe(out);
            // ASSERT, because the next line dereferences the pointer. It leaves the whole test, so
            // later clips and formats are not checked after it fails.
            ASSERT_NE(probe.FirstOfType("audio"), nullptr) << out;
            EXPECT_EQ(probe.FirstOfType("audio")->Get("codec_name"), c.audioCodec);
            EXPECT_EQ(probe.CountOfType("video"), c.video ? 1 : 0);
            if (c.video) {
                EXPECT_EQ(probe.FirstOfType("video")->Get("codec_name"), "h264");
            }
            // Encoded audio comes in whole frames, so the length may differ a little from the
            // clip's 1 s.
            EXPECT_NEAR(probe.Duration(), 1.0, 0.2);
        }
        EXPECT_EQ(view.progress, 100);
        EXPECT_FALSE(HasTemporaryFiles(rq.OutDir));
    }
}

// The output goes beside the source, where an older long.mp4 already lies and overwriting is
// allowed. The abort must leave that file as it was, and no ".part-" file next to it.
TEST(BatchReal, AbortOfALongEncodeEndsTheRunAndKeepsTheOlderOutput) {
    test::TempDir dir;
    test::MakeClip(dir.File("long.avi"), test::ClipOptions{.Seconds = 60, .Width = 160, .Height = 120});
    TConversionState state;
    int errors = 0;
    test::FakeRunListener view;
    RunRequest rq = RealRequest(dir, {"long.avi"}, kFormatMp4H264);
    rq.OutDirIsInDir = true;
    rq.IfExists = OutputExistsPolicy::Overwrite;
    // Upscaling makes the encode take far longer than the test waits.
    rq.Settings.AdditionalParams = {"-vf \"scale=1920:1080\" -preset veryslow"};
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // run starts.
    std::ofstream(dir.File("long.mp4")) << "older output";

    // The zero time point means "not aborted yet". It lets the callback abort only once and shows
    // afterwards whether it did.
    Clock::time_point abortAt{};
    view.onPump = [&](test::FakeRunListener& v) {
        // Abort once the encoder reports progress.
        if (abortAt == Clock::time_point{} && v.status.find("Complete") != std::string::npos &&
            v.progress > 0) {
            abortAt = Clock::now();
            v.Control().Abort();
        }
    };
    BatchConverter driver(state, errors, view, view, view.Control());
    const auto started = Clock::now();
    const RunResult result = driver.Run(rq);
    const auto ended = Clock::now();
    // Without an abort, abortAt would still be the clock's epoch and the times measured below
    // would mean nothing.
    ASSERT_NE(abortAt, Clock::time_point{}) << "the encoder never reported progress";
    std::printf("abort to end of run: %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(ended - abortAt).count()));
    // The encode itself would take minutes; how quick the abort is goes into
    // bench_abort, this only shows that the run does not wait for the encoder.
    EXPECT_LT(ended - abortAt, std::chrono::seconds(10));
    // Counted from the start of the run, so it also covers the wait for the first progress; hence
    // the wider limit.
    EXPECT_LT(ended - started, std::chrono::seconds(40));
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(view.rowStatus[0], "Aborted");
    std::ifstream older(dir.File("long.mp4"));
    // A missing file reads as an empty string, so this also catches an output that was deleted.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older output");
    EXPECT_FALSE(HasTemporaryFiles(dir.Path()));
}

// Twenty clips to MP3 at "Auto" give the files that one at a time gives: the
// same names, streams and playing times.
TEST(BatchReal, TwentyClipsAtAutoMakeTheSameFilesAsOneAtATime) {
    test::TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("clip " + std::to_string(i) + ".avi");
        // The lengths cycle through 1, 2 and 3 s (clip 4 gets 1 + 4 % 3 = 2 s), so neighbouring
        // clips differ in playing time and a swap between them would show.
        test::MakeClip(dir.File(names.back()), test::ClipOptions{.Seconds = 1.0 + i % 3});
    }
    // made[0] holds the files made one at a time, made[1] those made at "Auto". The file name is
    // the key, so neither the order of finishing nor the directory's order affects the comparison.
    std::map<std::string, std::vector<std::string>> made[2];
    const int atOnce[2] = {1, ResolveFilesAtOnce(kFilesAtOnceAuto, ProcessorCount())};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(atOnce[k]);
        TConversionState state;
        int errors = 0;
        test::FakeRunListener view;
        RunRequest rq = RealRequest(dir, names, kFormatMp3);
        rq.OutDir = dir.File("out" + std::to_string(k));
        rq.FilesAtOnce = atOnce[k];
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        ASSERT_TRUE(driver.Run(rq).Completed);
        EXPECT_EQ(errors, 0) << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        for (const auto& entry : fs::directory_iterator(rq.OutDir)) {
            const test::ProbeResult probe = test::Probe(entry.path().string());
            // Indexing creates the entry, so even a file in which the probe finds no streams
            // counts in the size checked at the end.
            std::vector<std::string>& streams = made[k][entry.path().filename().string()];
            for (const test::StreamInfo& stream : probe.Streams)
                streams.push_back(stream.Get("codec_type") + " " + stream.Get("codec_name") + " " +
                                  stream.Get("sample_rate") + " " + stream.Get("channels"));
            char duration[32];
            // One decimal hides tiny differences: 2.01 and 2.04 both become "2.0" and compare as
            // equal text.
            std::snprintf(duration, sizeof duration, "%.1f", probe.Duration());
            streams.push_back(duration);
        }
    }
    // Checked by itself, since two equally incomplete maps would still compare equal.
    EXPECT_EQ(made[0].size(), 20u);
    EXPECT_EQ(made[1], made[0]);
}

} // namespace
} // namespace cw
