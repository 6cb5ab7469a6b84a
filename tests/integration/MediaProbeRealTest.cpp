// The probe on files that the real encoder makes at test time.
#include "conversion/OutputMonitor.h"
#include "media/MediaProbe.h"
#include "process/ConRun.h"

#include <gtest/gtest.h>
#include <memory>

#include "integration/support/MediaTools.h"
#include "support/TempDir.h"
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace cw {
namespace {

namespace fs = std::filesystem;

// Fixture whose helpers are static and share one directory for the whole suite. Make writes a file
// there with the encoder at FFMPEG_PATH and Probe reads it back with the same encoder. As the
// directory is shared, tests must use different file names, or one overwrites the other's file.
class MediaProbeRealTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tempDir_ = std::make_unique<test::TempDir>();
        dir_ = tempDir_->Path();
    }
    static void TearDownTestSuite() { tempDir_.reset(); }

    // Runs the encoder to make a file; its output is not needed.
    static std::string Make(const std::string& name, const std::vector<std::string>& args) {
        const std::string path = dir_ + "/" + name;
        // The general options come first, then the caller's inputs and codecs, and the output path
        // last, as ffmpeg applies options to the file that follows them. With "-v error" the
        // captured lines hold errors only, so the first one explains a failure.
        std::vector<std::string> all = {"-nostdin", "-v", "error", "-y"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(path);
        LineList lines;
        const uint32_t code = RunConsoleApp(FFMPEG_PATH, all, &lines, {});
        // The check for an empty list keeps lines[0] from being read when the encoder failed
        // without a message.
        EXPECT_EQ(code, 0u) << name << ": " << (lines.empty() ? "" : lines[0]);
        return path;
    }

    // The numbers in the result must not depend on sep; VideoContainers probes each file with both
    // a point and a comma and expects the same values.
    static TMediaInfo Probe(const std::string& path, char sep = '.') {
        TMediaInfo info;
        GetMediaInfo(path, FFMPEG_PATH, info, sep);
        return info;
    }

    // Streams is a fixed set of slots, so its size says nothing about the file; the Present flags
    // are added up instead.
    static int StreamCount(const TMediaInfo& info) {
        int n = 0;
        for (const auto& s : info.Streams)
            n += s.Present;
        return n;
    }

    static std::unique_ptr<test::TempDir> tempDir_;
    static std::string dir_;
};

std::unique_ptr<test::TempDir> MediaProbeRealTest::tempDir_;
std::string MediaProbeRealTest::dir_;

// Two generated inputs, picture and tone, each 4 s long: 4 * 25 = 100 frames. Tests append codec
// options, and these must follow the inputs to count for the output.
const std::vector<std::string> kVideo25 = {
    "-f", "lavfi",           "-i",       "testsrc=duration=4:size=160x120:rate=25", "-f", "lavfi",
    "-i", "sine=duration=4", "-shortest"};

TEST_F(MediaProbeRealTest, VideoContainers) {
    struct Case {
        const char* name;
        std::vector<std::string> codec;
    };
    const std::vector<Case> cases = {
        {"clip.mp4", {"-c:v", "libx264", "-c:a", "aac"}},
        {"clip.mkv", {"-c:v", "libx264", "-c:a", "aac"}},
        {"clip.avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so that one case's codec options do not pile up in the next.
        std::vector<std::string> args = kVideo25;
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        const std::string path = Make(c.name, args);
        for (char sep : {'.', ','}) {
            const TMediaInfo info = Probe(path, sep);
            EXPECT_EQ(info.FilePath, path);
            EXPECT_EQ(info.FileSize, fs::file_size(path));
            EXPECT_EQ(info.DurationSec, 4);
            // rfind with position 0 tests for a prefix. The fraction is left open because
            // containers and codecs round the playing time differently.
            EXPECT_EQ(info.DurationText.rfind("00:00:04", 0), 0u) << info.DurationText;
            EXPECT_DOUBLE_EQ(info.FPS, 25.0);
            // 4 s at 25 frames per second.
            EXPECT_EQ(info.FrameCount, 100);
            EXPECT_EQ(StreamCount(info), 2);
            EXPECT_NE(info.Streams[0].Text.find("Video: "), std::string::npos) << info.Streams[0].Text;
            EXPECT_NE(info.Streams[1].Text.find("Audio: "), std::string::npos) << info.Streams[1].Text;
            EXPECT_EQ(info.Streams[0].Text.rfind("Stream #0:0", 0), 0u);
        }
    }
}

TEST_F(MediaProbeRealTest, NtscRate) {
    const std::string path =
        Make("ntsc.mp4",
             {"-f", "lavfi", "-i", "testsrc=duration=10:size=160x120:rate=30000/1001", "-c:v", "libx264"});
    const TMediaInfo info = Probe(path, ',');
    // 30000/1001 is 29.97003, but the encoder prints two decimals, and the probe's value is
    // exactly that printed number.
    EXPECT_DOUBLE_EQ(info.FPS, 29.97);
    EXPECT_EQ(info.DurationSec, 10);
    EXPECT_EQ(info.FrameCount, 300); // 299.7 rounded
    EXPECT_EQ(StreamCount(info), 1);
}

TEST_F(MediaProbeRealTest, WavHasNoStartTime) {
    const std::string path = Make("tone.wav", {"-f", "lavfi", "-i", "sine=duration=3"});
    const TMediaInfo info = Probe(path);
    EXPECT_EQ(info.DurationSec, 3);
    // ffmpeg's duration line for a WAV file goes straight from the time to the bit rate, without
    // the start field that other containers have, so the text must end correctly without it.
    EXPECT_EQ(info.DurationText, "00:00:03.00");
    EXPECT_DOUBLE_EQ(info.FPS, 0);
    // Without a picture there is no rate to multiply the 3 s by, so both values stay 0.
    EXPECT_EQ(info.FrameCount, 0);
    EXPECT_EQ(StreamCount(info), 1);
    EXPECT_NE(info.Streams[0].Text.find("pcm_s16le"), std::string::npos);
}

TEST_F(MediaProbeRealTest, Mp3WithCoverArtHasNoFrameRate) {
    const std::string cover =
        Make("cover.png", {"-f", "lavfi", "-i", "color=red:size=64x64", "-frames:v", "1"});
    const std::string plain =
        Make("plain.mp3", {"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "libmp3lame"});
    // The order of the maps puts the sound at stream 0 and the picture at stream 1, which the last
    // check of this test relies on. The sound is copied, so only the picture is encoded here.
    const std::string path =
        Make("cover.mp3", {"-i", plain, "-i", cover, "-map", "0", "-map", "1", "-c:a", "copy", "-c:v",
                           "mjpeg", "-disposition:v", "attached_pic", "-id3v2_version", "3"});
    const TMediaInfo info = Probe(path);
    EXPECT_EQ(info.DurationSec, 3);
    // The cover is listed as a video stream, yet a still picture must not supply a frame rate or,
    // through it, a frame count.
    EXPECT_DOUBLE_EQ(info.FPS, 0);
    EXPECT_EQ(info.FrameCount, 0);
    ASSERT_EQ(StreamCount(info), 2);
    EXPECT_NE(info.Streams[1].Text.find("(attached pic)"), std::string::npos);
}

TEST_F(MediaProbeRealTest, UnreadableFileGivesPathAndSizeOnly) {
    const std::string path = dir_ + "/garbage.avi";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("this is no video", f);
    fclose(f);
    const TMediaInfo info = Probe(path);
    // The text has 16 characters, and fputs adds neither a line end nor the terminating null.
    EXPECT_EQ(info.FileSize, 16u);
    EXPECT_EQ(info.DurationText, "");
    EXPECT_EQ(info.DurationSec, 0);
    EXPECT_EQ(StreamCount(info), 0);
}

// Asked about several files in one run, each of both encoders says of each
// file what it says of the file alone, also past a file it cannot read.
TEST_F(MediaProbeRealTest, SeveralFilesInOneRunGiveWhatEachGivesAlone) {
    std::vector<std::string> args = kVideo25;
    // The language tag is what the check of Layout[1] below looks for: the picture is stream 0 and
    // the sound stream 1.
    args.insert(args.end(), {"-c:v", "mpeg4", "-c:a", "aac", "-metadata:s:a:0", "language=pol"});
    const std::string video = Make("many video.mov", args);
    // The name has a part that starts with a dash, and raw AAC gives the one kind of file here
    // whose playing time is an estimate.
    const std::string sound = Make("many -sound.aac", {"-f", "lavfi", "-i", "sine=d=7", "-b:a", "96k"});
    const std::string tone = Make("many tone.wav", {"-f", "lavfi", "-i", "sine=duration=2"});
    const std::string garbage = dir_ + "/many garbage.avi";
    FILE* f = fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("this is no video", f);
    fclose(f);
    // A line break in the name splits the encoder's message about this file over two lines, which
    // must not upset the matching of answers to files.
    const std::string broken = dir_ + "/many line\nbreak.wav";
    fs::copy_file(tone, broken);
    // The order matters: unreadable and missing files stand between good ones, so an answer that
    // slips by one place shows up. The video comes both first and last, so a name that occurs
    // twice must get its answer twice.
    const std::vector<std::string> files = {video,  garbage, sound, dir_ + "/missing.avi",
                                            broken, tone,    video};
    // This is a plain TEST_F, so an encoder that is not installed is passed over and the rest are
    // still tested, where GTEST_SKIP would end the test.
    for (const test::TestEncoder& encoder : test::TestEncoders()) {
        if (!test::EncoderMissing(encoder).empty())
            continue;
        SCOPED_TRACE(encoder.Name);
        std::vector<TMediaInfo> many;
        const std::vector<ProbeEnd> ends = GetMediaInfoOfMany(files, encoder.Path, many, '.');
        // Checked before the loop because many is indexed by the position in files.
        ASSERT_EQ(many.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i]);
            TMediaInfo alone;
            GetMediaInfo(files[i], encoder.Path, alone, '.');
            // Expected for the garbage and the missing file too: being told that a file cannot be
            // read is also an answer.
            EXPECT_EQ(ends[i], ProbeEnd::Answered);
            EXPECT_EQ(many[i].FilePath, alone.FilePath);
            EXPECT_EQ(many[i].FileSize, alone.FileSize);
            EXPECT_EQ(many[i].DurationText, alone.DurationText);
            EXPECT_EQ(many[i].DurationSec, alone.DurationSec);
            EXPECT_EQ(many[i].DurationEstimated, alone.DurationEstimated);
            EXPECT_DOUBLE_EQ(many[i].FPS, alone.FPS);
            EXPECT_EQ(many[i].FrameCount, alone.FrameCount);
            for (size_t k = 0; k < kStreamSlots; ++k)
                EXPECT_EQ(many[i].Streams[k].Text, alone.Streams[k].Text);
            // The sizes must agree before the entries are compared, or the loop could read past
            // the end of the shorter list.
            ASSERT_EQ(many[i].Layout.size(), alone.Layout.size());
            for (size_t k = 0; k < alone.Layout.size(); ++k) {
                EXPECT_EQ(many[i].Layout[k].Index, alone.Layout[k].Index);
                EXPECT_EQ(many[i].Layout[k].Codec, alone.Layout[k].Codec);
                EXPECT_EQ(many[i].Layout[k].Language, alone.Layout[k].Language);
            }
        }
        // The files were read, not merely left empty alike.
        EXPECT_EQ(many[0].DurationSec, 4);
        EXPECT_EQ(many[0].Layout.size(), 2u);
        EXPECT_EQ(many[0].Layout[1].Language, "pol");
        EXPECT_TRUE(many[2].DurationEstimated);
        // Index 4 is the copy of the 2 s tone under the name with the line break.
        EXPECT_EQ(many[4].DurationSec, 2);
        EXPECT_EQ(many[6].Layout.size(), 2u);
    }
}

// The probe's numbers drive the monitor on a real encode: the percentage
// never goes back and ends at 100.
TEST_F(MediaProbeRealTest, MonitorFollowsARealEncode) {
    std::vector<std::string> args = kVideo25;
    args.insert(args.end(), {"-c:v", "mpeg4", "-c:a", "aac"});
    const std::string input = Make("source.avi", args);
    const TMediaInfo probe = Probe(input);
    ASSERT_EQ(probe.DurationSec, 4);

    MonitorSetup setup;
    // The monitor gets its totals, 4 s and 100 frames, from the probe and not from the encode it
    // watches.
    setup.ProbeDurationSec = probe.DurationSec;
    setup.ProbeFrameCount = probe.FrameCount;
    OutputMonitor monitor(setup);
    LineList list;
    std::vector<int> percents;
    // The callback runs while list is being filled, and hands the monitor the whole list each
    // time; the percentages are collected in the order they were reported.
    const uint32_t code = RunConsoleApp(
        FFMPEG_PATH, {"-nostdin", "-y", "-i", input, "-c:v", "libx264", "-c:a", "aac", dir_ + "/out.mp4"},
        &list, [&](int, const std::string&) { percents.push_back(monitor.OnLine(list).Percent); });
    ASSERT_EQ(code, 0u) << EchoText(list);
    // Guards back() below, which must not be called on an empty vector.
    ASSERT_FALSE(percents.empty());
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_NEAR(monitor.FrameCount(), 100, 2); // the encoder may repeat a frame at the end
    // Once the run is over, no line that the monitor counts as noise may be left in the list.
    for (const auto& entry : list.Lines())
        EXPECT_FALSE(OutputMonitor::IsNoiseLine(entry)) << entry;
}

// Raw AAC (ADTS) has no index: the header's playing time is a guess from the
// bit rate, and the file info window measures it by decoding instead.
TEST_F(MediaProbeRealTest, RawAacPlayingTimeIsMeasured) {
    // Mixes a tone with noise for 30 s, so the sound is harder to code than a pure tone.
    const std::string aac = Make("thirty.aac", {"-f", "lavfi", "-i", "sine=f=440:d=30", "-f", "lavfi", "-i",
                                                "anoisesrc=d=30:a=0.3", "-filter_complex", "amerge", "-vn",
                                                "-b:a", "96k", "-ar", "48000", "-ac", "2"});
    for (const test::TestEncoder& encoder : test::TestEncoders()) {
        if (!test::EncoderMissing(encoder).empty())
            continue;
        SCOPED_TRACE(encoder.Name);
        TMediaInfo info;
        GetMediaInfo(aac, encoder.Path, info, '.');
        EXPECT_TRUE(info.DurationEstimated);
        // Works on the info that GetMediaInfo has just filled, so the two calls must come in this
        // order. It replaces the playing time in place and clears the estimate flag.
        MeasureEstimatedDuration(aac, encoder.Path, info, '.');
        EXPECT_FALSE(info.DurationEstimated);
        EXPECT_EQ(info.DurationSec, 30);
        EXPECT_EQ(info.DurationText.rfind("00:00:30.", 0), 0u) << info.DurationText;
    }
    // A file with an index is left as the probe read it.
    const std::string wav = Make("five.wav", {"-f", "lavfi", "-i", "sine=d=5"});
    TMediaInfo info;
    GetMediaInfo(wav, FFMPEG_PATH, info, '.');
    // Copied first, because the next call may change info itself.
    const std::string text = info.DurationText;
    MeasureEstimatedDuration(wav, FFMPEG_PATH, info, '.');
    EXPECT_EQ(info.DurationText, text);
}

} // namespace
} // namespace cw
