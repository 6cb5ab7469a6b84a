// Every format on every real encoder at hand (Debian's 5.1, the static 4.1,
// the minimal 7.1), through the run as the front ends start it: each either
// converts to a correct output or is refused before any file is touched, in
// words; a kind of file the encoder has no reader for is refused in words.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/BatchConverter.h"
#include "conversion/FormatSupport.h"
#include "core/FakeRunListener.h"
#include "integration/support/MediaTools.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

namespace cw {
namespace {

namespace fs = std::filesystem;

struct FormatOutput {
    int Format;
    const char* Ext;
    const char* Video; // codec_name, "" for none
    const char* Audio;
};
constexpr FormatOutput kOutputs[] = {
    {kFormatMp4H264, ".mp4", "h264", "aac"},   {kFormatM4vH264, ".m4v", "h264", "aac"},
    {kFormatMp4Mpeg4, ".mp4", "mpeg4", "aac"}, {kFormatMovMpeg4, ".mov", "mpeg4", "aac"},
    {kFormatMp3, ".mp3", "", "mp3"},           {kFormatAac, ".aac", "", "aac"},
    {kFormatWav, ".wav", "", "pcm_s16le"},     {kFormatAiff, ".aiff", "", "pcm_s16be"},
};

class FormatMatrix : public ::testing::TestWithParam<test::TestEncoder> {
protected:
    void SetUp() override {
        if (const std::string why = test::EncoderMissing(GetParam()); !why.empty())
            GTEST_SKIP() << why;
        caps = GetEncoderCapabilities(GetParam().Path, "");
        ASSERT_TRUE(caps.Known);
    }
    RunRequest Request(const std::string& name, int format, const std::string& outDir) const {
        RunRequest rq = test::OneFileRequest(dir.Path(), name, format, GetParam().Path, outDir);
        rq.Caps = caps;
        return rq;
    }
    static RunResult Run(const RunRequest& rq, test::FakeRunListener& view) {
        TConversionState state;
        int errors = 0;
        BatchConverter driver(state, errors, view, view, view.Control());
        driver.SetPauseMs(0);
        return driver.Run(rq);
    }

    test::TempDir dir;
    EncoderCapabilities caps;
};

TEST_P(FormatMatrix, EveryFormatConvertsOrIsRefusedInWords) {
    test::MakeClip(dir.File("clip.avi"), test::ClipOptions{.Seconds = 2});
    int made = 0;
    for (const FormatOutput& f : kOutputs) {
        SCOPED_TRACE(f.Format);
        const std::string out = dir.File("out" + std::to_string(f.Format));
        const RunRequest rq = Request("clip.avi", f.Format, out);
        test::FakeRunListener view;
        const RunResult result = Run(rq, view);
        const FormatDecision decision = DecideFormat(f.Format, rq.Settings, caps);
        if (!decision.Possible) {
            // Refused before any file is touched, with the reason as a sentence.
            EXPECT_FALSE(result.Completed);
            ASSERT_EQ(view.warnings.size(), 1u);
            std::string reason = FormatRefusalText(decision, Language::English);
            reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
            EXPECT_EQ(view.warnings[0], reason + ".");
            EXPECT_TRUE(view.rowStatus.empty());
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        ++made;
        EXPECT_EQ(view.rowStatus[0], "Done") << (view.logEntries.empty() ? "" : view.logEntries[0].first);
        const test::ProbeResult probe = test::Probe(out + "/clip" + f.Ext);
        const test::StreamInfo* video = probe.FirstOfType("video");
        const test::StreamInfo* audio = probe.FirstOfType("audio");
        if (*f.Video == '\0') {
            EXPECT_EQ(video, nullptr);
        } else {
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->Get("codec_name"), f.Video);
        }
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->Get("codec_name"), f.Audio);
        EXPECT_NEAR(probe.Duration(), 2.0, 0.3);
        // The H.264 files carry the brand Apple's players look for, with or
        // without the ipod muxer.
        if (f.Format == kFormatMp4H264 || f.Format == kFormatM4vH264) {
            const auto brand = probe.Format.find("TAG:major_brand");
            ASSERT_NE(brand, probe.Format.end());
            EXPECT_EQ(brand->second, "M4V ");
            EXPECT_EQ(!decision.Uses(FormatFallback::Mp4MuxerForIpod), caps.HasMuxer("ipod"));
            if (decision.Uses(FormatFallback::Mp4MuxerForIpod)) {
                EXPECT_FALSE(view.notes.empty()); // the stand-in is said
            }
        }
    }
    EXPECT_GE(made, 5); // even the minimal build makes most of them
}

TEST_P(FormatMatrix, AKindWithoutAReaderIsRefusedInWords) {
    test::MakeSource({"-f", "lavfi", "-i", "testsrc=d=2:s=320x240", "-f", "lavfi", "-i", "sine=d=2", "-c:v",
                      "mpeg2video", "-c:a", "ac3", "-f", "vob", dir.File("movie.vob")});
    test::FakeRunListener view;
    const RunResult result = Run(Request("movie.vob", kFormatMp3, dir.File("out")), view);
    EXPECT_TRUE(result.Completed);
    if (caps.HasDemuxer("mpeg")) {
        EXPECT_EQ(view.rowStatus[0], "Done");
    } else {
        EXPECT_EQ(view.rowStatus[0], "Error: this FFmpeg cannot read .vob files");
        EXPECT_FALSE(fs::exists(dir.File("out/movie.mp3")));
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, FormatMatrix, ::testing::ValuesIn(test::AllTestEncoders()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace cw
