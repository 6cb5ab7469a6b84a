/*
 * Checks how the text an encoder prints about its inputs becomes durations, frame rates, frame
 * counts and stream descriptions. The first tests feed fixed lines straight to the parser, mostly
 * under both decimal separators, and need no process. Others start a fake encoder whose output is
 * scripted through environment variables; these belong to the whole process, so each test unsets
 * them after its probe. For several inputs in one run, the printed lines are first split by input
 * and renumbered as if each had been probed alone, and then go through the same parser.
 */
#include "media/MediaProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace cw {
namespace {

using Lines = std::vector<std::string>;

// Starts from an empty TMediaInfo on each call, so nothing from an earlier case can show up in the
// result. `sep` is the decimal separator handed on to the parser.
TMediaInfo Parse(const Lines& lines, char sep) {
    TMediaInfo info;
    ParseMediaInfo(lines, info, sep);
    return info;
}

// The old style of stream line: a dot in the stream number and the rate given as "tb(r)". At 25
// frames a second, expected frame counts are simply 25 times the seconds.
const std::string kOldVideo =
    "    Stream #0.0: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 25.00 tb(r)";

struct DurationCase {
    std::string line;
    std::string text;
    // Whole seconds after the start time has been taken off; 0 stands for unknown as well.
    int32_t seconds;
};

// The seconds are duration minus start, rounded, and never below zero: 83.45 - 1.5 = 81.95 gives
// 82, and 5 - 9 gives 0. Halves go to the even number, so 3600.5 gives 3600 and 2.5 gives 2. A
// start counts only with a comma after it, which is why the line ending in "start: 3.000000" stays
// at 10.
TEST(MediaProbeTest, DurationLines) {
    const std::vector<DurationCase> cases = {
        // the old form
        {"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1131 kb/s", "00:01:23.45", 83},
        {"  Duration: 00:01:23.45, start: 1.500000, bitrate: 1131 kb/s", "00:01:23.45", 82}, // 81.95
        {"  Duration: 00:00:05.00, start: 9.000000, bitrate: 1 kb/s", "00:00:05.00", 0},
        // no start part (WAV), and a start that is the last item
        {"  Duration: 00:00:10.00, bitrate: 1411 kb/s", "00:00:10.00", 10},
        {"  Duration: 00:00:10.00, start: 3.000000", "00:00:10.00", 10},
        {"  Duration: N/A, start: 0.000000, bitrate: N/A", "N/A", 0},
        // today's forms
        {"  Duration: 00:00:02.04, start: 0.025056, bitrate: 66 kb/s", "00:00:02.04", 2},
        {"  Duration: 01:00:00.50, start: 0.000000, bitrate: 2000 kb/s", "01:00:00.50", 3600}, // half to even
        {"  Duration: 00:00:02.50, start: 0,000000, bitrate: 2 kb/s", "00:00:02.50", 2},
        // no comma after the duration: nothing is read
        {"  Duration: 00:00:07.00", "", 0},
    };
    // Each line must give the same result under either separator, because the encoder's output
    // doesn't have to follow the separator in use here.
    for (char sep : {'.', ','}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line + " sep " + sep);
            const TMediaInfo info = Parse({c.line}, sep);
            EXPECT_EQ(info.DurationText, c.text);
            EXPECT_EQ(info.DurationSec, c.seconds);
        }
    }
}

TEST(MediaProbeTest, OldDescriptionGivesDurationRateAndFrames) {
    for (char sep : {'.', ','}) {
        const TMediaInfo info = Parse({"Input #0, avi, from 'clip.avi':",
                                       "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1131 kb/s",
                                       kOldVideo, "    Stream #0.1: Audio: mp3, 44100 Hz, stereo, 128 kb/s"},
                                      sep);
        EXPECT_EQ(info.DurationSec, 83);
        EXPECT_DOUBLE_EQ(info.FPS, 25.0);
        // Frames are counted from the rounded seconds: 83 x 25 = 2075, where the exact 83.45
        // seconds would give about 2086.
        EXPECT_EQ(info.FrameCount, 2075);
        EXPECT_TRUE(info.Streams[0].Present);
        // The blanks before "Stream" are not part of the stored text.
        EXPECT_EQ(info.Streams[0].Text,
                  "Stream #0.0: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 25.00 tb(r)");
        EXPECT_EQ(info.Streams[1].Text, "Stream #0.1: Audio: mp3, 44100 Hz, stereo, 128 kb/s");
        EXPECT_FALSE(info.Streams[2].Present);
    }
}

struct FpsCase {
    const char* line;
    // 0 means that the line gives no usable rate.
    double fps;
};

// A number before "fps" or "tbr" is the rate, and "tbr" is enough when "fps" is absent, as in the
// 50 tbr line. Values with a "k", such as "1k tbr" or "90k tbn", are time bases and give 0. Commas
// inside brackets and a sample rate such as "44100 Hz" must not be mistaken for it.
TEST(MediaProbeTest, FrameRateOfAStreamLine) {
    const std::vector<FpsCase> cases = {
        {"Stream #0.0: Video: mpeg4, yuv420p, 640x480 [PAR 1:1 DAR 4:3], 29.97 tb(r)", 29.97},
        {"Stream #0.0: Video: mpeg4, yuv420p, 320x240, 29.97 fps(r)", 29.97},
        // FFmpeg 5.1
        {"Stream #0:0[0x1](und): Video: h264 (High 4:4:4 Predictive) (avc1 / 0x31637661), "
         "yuv444p(progressive), "
         "160x120 [SAR 1:1 DAR 4:3], 36 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)",
         29.97},
        {"Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 320x240 [SAR 1:1 DAR "
         "4:3], "
         "333 kb/s, 25 fps, 25 tbr, 25 tbn",
         25.0},
        // FFmpeg 7.1: commas inside the colour description, a 1k time base last
        {"Stream #0:0(eng): Video: vp9 (Profile 0), yuv420p(tv, bt709, progressive), 1920x1080, SAR 1:1 DAR "
         "16:9, "
         "23.98 fps, 23.98 tbr, 1k tbn (default)",
         23.98},
        {"Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], 50 tbr, 1k tbn",
         50.0},
        {"Stream #0:0: Video: h264, yuv420p, 1280x720, 120 fps, 120 tbr, 90k tbn", 120.0},
        // no rate, or only a time base: unknown
        {"Stream #0:0: Video: rawvideo, 1k tbr, 1k tbn", 0},
        {"Stream #0:0: Video: h264, none, 90k tbr, 90k tbn", 0},
        {"Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 64x64 [SAR 1:1 DAR "
         "1:1], "
         "25 fps, 90k tbn (attached pic)",
         0},
        {"Stream #0.0: Video: mpeg4", 0},
        {"Stream #0:1: Audio: aac (LC), 44100 Hz, mono, fltp, 69 kb/s", 0},
    };
    for (char sep : {'.', ','}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.line) + " sep " + sep);
            EXPECT_DOUBLE_EQ(ReadStreamFps(c.line, sep), c.fps);
        }
    }
}

TEST(MediaProbeTest, CoverArtAndRatelessStreamsKeepTheEarlierRate) {
    // An mp4 as FFmpeg 7.1 prints it, then cover art after the video stream.
    const TMediaInfo info = Parse(
        {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':", "  Metadata:", "    major_brand     : isom",
         "  Duration: 00:00:10.00, start: 0.000000, bitrate: 117 kb/s",
         "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 160x120 "
         "[SAR 1:1 "
         "DAR 4:3], 36 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)",
         "      Metadata:", "        handler_name    : VideoHandler",
         "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s "
         "(default)",
         "  Stream #0:2: Video: png, rgb24(pc, gbr/unknown/unknown), 64x64, 90k tbr, 90k tbn (attached pic)",
         "  Stream #0:3: Video: mpeg4"},
        '.');
    // Streams 2 and 3 come after the real video and have no usable rate. Taking their 0 would wipe
    // out 29.97 and with it the frame count.
    EXPECT_DOUBLE_EQ(info.FPS, 29.97);
    EXPECT_EQ(info.FrameCount, 300); // 10 x 29.97 = 299.7
    // A stream without a rate still takes its slot.
    EXPECT_TRUE(info.Streams[3].Present);
    // Searching backwards from position 0 can match only at the start, so this checks for a
    // prefix.
    EXPECT_EQ(info.Streams[2].Text.rfind("Stream #0:2: Video: png", 0), 0u);
}

TEST(MediaProbeTest, StreamSlotsAndLimits) {
    Lines lines;
    for (int i = 0; i < 25; ++i)
        lines.push_back("  Stream #0:" + std::to_string(i) + ": Audio: pcm_s16le, 44100 Hz, mono, s16");
    // This line contains "Stream #0.0" without describing a stream. If it took a slot, all the
    // texts compared below would be off by one.
    lines.insert(lines.begin(), "Guessed Channel Layout for Input Stream #0.0 : mono");
    lines.push_back("  Stream #0:99: Data: " + std::string(300, 'd'));
    const TMediaInfo info = Parse(lines, '.');
    // The slots are filled in the order of the lines and keep the first streams; what comes after
    // the last slot is dropped without disturbing them.
    for (size_t i = 0; i < kStreamSlots; ++i) {
        // An assertion that ends the test, as the text of an empty slot isn't worth comparing.
        ASSERT_TRUE(info.Streams[i].Present);
        EXPECT_EQ(info.Streams[i].Text,
                  "Stream #0:" + std::to_string(i) + ": Audio: pcm_s16le, 44100 Hz, mono, s16");
    }

    const TMediaInfo one = Parse({"Stream #0:0: Data: " + std::string(300, 'd'),
                                  "  Duration: 123:45:00.123456789012345, start: 0.0, bitrate: 1 kb/s"},
                                 '.');
    // Overlong texts are cut to their limits and not refused.
    EXPECT_EQ(one.Streams[0].Text.size(), kStreamTextMax);
    EXPECT_EQ(one.DurationText.size(), kDurationTextMax);
    // Hours may have more than two digits: 123 x 3600 + 45 x 60 = 445500. The fraction of about
    // 0.12 is lost in rounding, so cutting the text doesn't change the seconds.
    EXPECT_EQ(one.DurationSec, 123 * 3600 + 45 * 60);
}

TEST(MediaProbeTest, TheLastDurationLineWins) {
    const TMediaInfo info = Parse({"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s", kOldVideo,
                                   "  Duration: 00:00:20.00, start: 0.000000, bitrate: 1 kb/s"},
                                  '.');
    EXPECT_EQ(info.DurationSec, 20);
    // The second duration comes after the stream line and still counts: 20 x 25 = 500. A frame
    // count fixed when the stream line was read would be 250.
    EXPECT_EQ(info.FrameCount, 500);
}

struct TimeCase {
    const char* text;
    double seconds;
};

// An hours or minutes part counts only with a colon after it, so "1:2" is one hour and "83.45" is
// 0. A part that is no number at all adds nothing while the others still count: "x:1:1" gives 61.
// A part in a refused notation makes the whole text unknown, and so does a total above the 32-bit
// limit: 596523:14:07 is exactly 2147483647, and one second more gives 0.
TEST(MediaProbeTest, TimeStrToSeconds) {
    const std::vector<TimeCase> cases = {
        {"01:02:03.5", 3723.5},
        {"01:02:03,5", 3723.5},
        {"1:2", 3600},
        {"83.45", 0},
        {"00:01:xx", 60},
        {"N/A", 0},
        {"", 0},
        {"x:1:1", 61},
        {" 0 : 1 : 2 ", 62},
        // Hexadecimal, signed and out-of-range numbers count as unknown.
        {"0x10:00:00.00", 0},
        {"$10:00:00.00", 0},
        {"-1:00:00.00", 0},
        {"00:0x1:00.00", 0},
        {"00:00:1e3", 0},
        {"2562047:47:16.85", 0},
        {"99999999999999999999:00:00", 0},
        {"596523:14:07", 2147483647},
        {"596523:14:08", 0},
    };
    for (char sep : {'.', ','}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " sep " + sep);
            EXPECT_DOUBLE_EQ(TimeStrToSeconds(c.text, sep), c.seconds);
        }
    }
}

TEST(MediaProbeTest, DurationBeyondRangeGivesUnknownFramesNotNegative) {
    const TMediaInfo huge =
        Parse({"  Duration: 2562047:47:16.85, start: 0.000000, bitrate: 1 kb/s", kOldVideo}, '.');
    // The duration itself is too large for 32-bit seconds, so it becomes 0 and the frames follow
    // from that.
    EXPECT_EQ(huge.DurationSec, 0);
    EXPECT_EQ(huge.FrameCount, 0);
    // Seconds that fit, frames that would not.
    const TMediaInfo many =
        Parse({"  Duration: 500000:00:00.00, start: 0.000000, bitrate: 1 kb/s", kOldVideo}, '.');
    // 500000 hours are 1800000000 seconds, which still fit in 32 bits. Times 25 they make
    // 45000000000 frames, which don't, so the count is given as unknown and hasn't wrapped round.
    EXPECT_EQ(many.DurationSec, 500000 * 3600);
    EXPECT_EQ(many.FrameCount, 0);
}

TEST(MediaProbeTest, MissingFilesStartNoEncoder) {
    TMediaInfo info;
    // Left over on purpose from an imagined earlier file: the probe has to clear old values even
    // when it can't look at the new file.
    info.DurationSec = 5;
    info.Streams[3].Present = true;
    GetMediaInfo("/nonexistent/clip.avi", FAKE_ENCODER_PATH, info, '.');
    EXPECT_EQ(info.FilePath, "/nonexistent/clip.avi");
    // A missing file has size 0, yet its path is filled in, so the caller can still tell which
    // file the entry is for.
    EXPECT_EQ(info.FileSize, 0u);
    EXPECT_EQ(info.DurationSec, 0);
    EXPECT_FALSE(info.Streams[3].Present);

    // An existing input with no encoder: path and size only.
    const std::string self = CLIPWRIGHT_SOURCE_DIR "/tests/core/MediaProbeTest.cpp";
    // The test's own source file serves as an input sure to exist. With an empty encoder path
    // nothing can be started, so the duration text stays empty.
    GetMediaInfo(self, "", info, '.');
    EXPECT_EQ(info.FilePath, self);
    EXPECT_GT(info.FileSize, 0u);
    EXPECT_EQ(info.DurationText, "");
}

TEST(MediaProbeTest, ProbesThroughTheRunnerAndIgnoresTheExitCode) {
    // The fake encoder stands in for the encoder under the probe's arguments.
    const std::string input = CLIPWRIGHT_SOURCE_DIR "/tests/core/MediaProbeTest.cpp";
    // The scripted exit code is 1 because an encoder asked only to describe its input, with no
    // output named, ends with an error. What it printed must be used all the same.
    setenv("FAKE_ENCODER_SCRIPT",
           "--out\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 1 kb/s\\n  Stream #0:0: Video: "
           "mpeg4, yuv420p, 320x240, 25 fps, 25 tbr, 25 tbn\\n\n--exit\n1",
           1);
    TMediaInfo info;
    // The comma is passed as separator although the printed numbers have dots, so this also covers
    // output that doesn't follow the separator in use.
    GetMediaInfo(input, FAKE_ENCODER_PATH, info, ',');
    unsetenv("FAKE_ENCODER_SCRIPT");
    EXPECT_EQ(info.DurationSec, 4);
    EXPECT_DOUBLE_EQ(info.FPS, 25.0);
    // 4 seconds x 25 frames a second.
    EXPECT_EQ(info.FrameCount, 100);
    EXPECT_EQ(info.Streams[0].Text, "Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr, 25 tbn");
    EXPECT_FALSE(info.Streams[1].Present);
}

// What the encoder prints when asked about three files at once and the third
// is no media file: it stops there, the fourth is never opened.
TEST(MediaProbeTest, OneRunOverSeveralInputsIsSortedIntoEachInputsOwnLines) {
    // Only two of the four inputs get an "Input #" heading. The two lines in brackets are the hard
    // part: each comes before anything that names its input, and each belongs to the input that
    // follows and not to the one just described.
    const Lines printed = {
        "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers",
        "  built with gcc 12 (Debian 12.2.0-14)",
        "Input #0, avi, from 'a.avi':",
        "  Metadata:",
        "    software        : Lavf59.27.100",
        "  Duration: 00:00:04.05, start: 0.000000, bitrate: 373 kb/s",
        "  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 320x240, 25 fps, 25 tbr, 25 tbn",
        "  Stream #0:1: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s",
        "[aac @ 0x55e547278600] Estimating duration from bitrate, this may be inaccurate",
        "Input #1, aac, from 'r.aac':",
        "  Duration: 00:00:03.02, bitrate: 98 kb/s",
        "  Stream #1:0(eng): Audio: aac (LC), 44100 Hz, mono, fltp, 98 kb/s",
        "    Chapter #1:0: start 0.000000, end 1.000000",
        "[avi @ 0x55e5472a1b40] Format avi detected only with low score of 1, misdetection possible!",
        "g.avi: Invalid data found when processing input",
    };
    // The splitter is told the number of inputs beforehand, so it can answer for those the encoder
    // never reached.
    ProbeOutputSplitter split(4);
    for (const std::string& line : printed)
        split.Add(line);
    EXPECT_EQ(split.DescriptionsBegun(), 2u);
    EXPECT_TRUE(split.Described(0));
    EXPECT_TRUE(split.Described(1));
    // Printed lines alone don't make an input described; that takes a heading of its own, and the
    // third has only error messages.
    EXPECT_FALSE(split.Described(2));
    EXPECT_FALSE(split.Described(3));

    const TMediaInfo video = Parse(split.Lines(0), '.');
    EXPECT_EQ(video.DurationSec, 4);
    EXPECT_DOUBLE_EQ(video.FPS, 25.0);
    ASSERT_EQ(video.Layout.size(), 2u);
    EXPECT_FALSE(video.DurationEstimated); // the notice before input 1 is input 1's

    const TMediaInfo sound = Parse(split.Lines(1), '.');
    // The notice about the estimated duration was printed before the heading of input 1 and was
    // still sorted to it.
    EXPECT_TRUE(sound.DurationEstimated);
    EXPECT_EQ(sound.DurationSec, 3);
    ASSERT_EQ(sound.Layout.size(), 1u);
    // The stream was printed as "#1:0". The splitter rewrites the input number to 0, so the parser
    // and the caller see what a probe of this file alone would give.
    EXPECT_EQ(sound.Layout[0].Index, 0);
    EXPECT_EQ(sound.Layout[0].Language, "eng");
    EXPECT_EQ(sound.Streams[0].Text, "Stream #0:0(eng): Audio: aac (LC), 44100 Hz, mono, fltp, 98 kb/s");
    // The heading is the second line here, since the notice printed before it comes first.
    EXPECT_EQ(split.Lines(1)[1], "Input #0, aac, from 'r.aac':");
    // Chapter lines are renumbered in the same way as headings and streams, from "#1:0" to "#0:0".
    EXPECT_EQ(split.Lines(1).back(), "    Chapter #0:0: start 0.000000, end 1.000000");

    // The last two printed lines, the warning and the error, go to the third input and aren't left
    // at the end of the second one's description.
    EXPECT_EQ(split.Lines(2), Lines(printed.end() - 2, printed.end()));
    EXPECT_TRUE(split.Lines(3).empty());
}

TEST(MediaProbeTest, HeadingsOutOfTurnStartNoDescription) {
    ProbeOutputSplitter split(2);
    for (const char* line : {"Input #1, avi, from 'b.avi':", "  Duration: 00:00:09.00, start: 0.000000",
                             "Input #0, avi, from 'a.avi':", "Input #2, avi, from 'c.avi':", "Input #x, y",
                             "Input #1, avi, from 'b.avi':"})
        split.Add(line);
    // Input 1 first (input 0 printed nothing), then neither a step back, a
    // number beyond the inputs, nor a heading for input 1 again counts.
    EXPECT_FALSE(split.Described(0));
    EXPECT_TRUE(split.Described(1));
    EXPECT_EQ(split.DescriptionsBegun(), 1u);
    // The duration read first survives the headings after it: none of them starts input 1 afresh
    // or takes its lines away.
    EXPECT_EQ(Parse(split.Lines(1), '.').DurationSec, 9);
    EXPECT_TRUE(split.Lines(0).empty());
}

// The fake encoder answers a probe of several files as the encoder does: a
// heading per file, then what it would print about that file alone.
TEST(MediaProbeTest, SeveralFilesInOneRunEachWithItsOwnTimeLimit) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        files.push_back(dir.Write(name, "media"));
    // Put in at index 2, so the order is a, b, missing, c, d. The expected values below follow
    // these positions.
    files.insert(files.begin() + 2, dir.File("missing.avi"));
    const std::string log = dir.File("encoders.log");
    ::setenv("FAKE_ENCODER_LOG", log.c_str(), 1);
    // b.avi keeps the encoder busy for a minute.
    ::setenv("FAKE_ENCODER_SCRIPT",
             "--if-arg\na.avi\n--out\n  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s\\n\n"
             "--if-arg\nb.avi\n--probe-sleep\n60000\n"
             "--if-arg\nc.avi\n--out\n  Duration: 00:00:03.00, start: 0.000000, bitrate: 1 kb/s\\n\n"
             "--if-arg\nd.avi\n--out\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 1 kb/s\\n"
             "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\\n",
             1);
    std::vector<TMediaInfo> infos;
    // The limit of 300 is far below the 60000 that b.avi sleeps, so only that file can run out of
    // time. The limit holds for each file: c.avi and d.avi still get their answers after b.avi has
    // used up its own.
    const std::vector<ProbeEnd> ends = GetMediaInfoOfMany(files, FAKE_ENCODER_PATH, infos, '.', {}, 300);
    ::unsetenv("FAKE_ENCODER_SCRIPT");
    ::unsetenv("FAKE_ENCODER_LOG");

    ASSERT_EQ(ends.size(), 5u);
    ASSERT_EQ(infos.size(), 5u);
    // The missing file counts as answered, with no duration, and not as timed out.
    EXPECT_EQ(ends, (std::vector<ProbeEnd>{ProbeEnd::Answered, ProbeEnd::TimedOut, ProbeEnd::Answered,
                                           ProbeEnd::Answered, ProbeEnd::Answered}));
    // The zeros are b.avi, given up before it printed anything, and the missing file; the others
    // carry the durations scripted for them.
    const std::vector<int32_t> seconds = {1, 0, 0, 3, 4};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(infos[i].FilePath, files[i]);
        EXPECT_EQ(infos[i].DurationSec, seconds[i]) << files[i];
    }
    EXPECT_EQ(infos[4].Streams[0].Text, "Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s");
    // A result must not slip by one place because the missing file printed nothing.
    EXPECT_FALSE(infos[2].Streams[0].Present);
    // One run stopped at b.avi, a second one for c.avi and d.avi.
    std::ifstream records(log);
    int starts = 0;
    // Each log entry is read as three words, and the loop ends when no full entry is left. Only
    // "start" entries are counted, so other kinds of entry don't matter.
    for (std::string word, pid, ns; records >> word >> pid >> ns;)
        starts += word == "start" ? 1 : 0;
    EXPECT_EQ(starts, 2);
}

// Each file is handed over as soon as its description is complete, while the
// encoder goes on; a stop keeps what the file in hand printed and settles the
// files not yet begun as stopped, each handed over once, in order.
TEST(MediaProbeTest, SeveralFilesHandedOverAsTheyComeAndAStopEndsTheRest) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        files.push_back(dir.Write(name, "media"));
    // b.avi begins its description, then keeps the encoder busy for a minute.
    ::setenv("FAKE_ENCODER_SCRIPT",
             "--out\n  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s\\n\n"
             "--if-arg\nb.avi\n--out\n  Duration: 00:00:02.00, start: 0.000000, bitrate: 1 kb/s\\n\n"
             "--if-arg\nb.avi\n--probe-sleep\n60000\n",
             1);
    std::vector<size_t> handedOver;
    const auto started = std::chrono::steady_clock::now();
    // Holds a real time only once the first file has been handed over; until then it must not be
    // compared with the clock.
    std::chrono::steady_clock::time_point firstIn{};
    std::vector<TMediaInfo> infos;
    // Stops a moment after the first file is in (it has to come before the
    // encoder ends), once what b.avi printed before its sleep has been read.
    const auto keepGoing = [&] {
        // The empty check has to come first: it keeps the probe going until there is a first file,
        // and only then are the 500 milliseconds counted from `firstIn`.
        return handedOver.empty() ||
               std::chrono::steady_clock::now() - firstIn < std::chrono::milliseconds(500);
    };
    const std::vector<ProbeEnd> ends =
        GetMediaInfoOfMany(files, FAKE_ENCODER_PATH, infos, '.', keepGoing, 20000,
                           [&](size_t index, const TMediaInfo& info, ProbeEnd) {
                               // The callback gets the entry of `infos` itself and no copy, so the
                               // vector must already have its full size when the first file is
                               // handed over.
                               EXPECT_EQ(&info, &infos[index]);
                               if (handedOver.empty())
                                   firstIn = std::chrono::steady_clock::now();
                               handedOver.push_back(index);
                           });
    ::unsetenv("FAKE_ENCODER_SCRIPT");

    // Far less than b.avi's sleep of a minute and also less than the limit of 20000, so it was the
    // stop that ended the run and not a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // b.avi counts as answered although it was cut short, because its description had begun and
    // its lines were read.
    EXPECT_EQ(ends, (std::vector<ProbeEnd>{ProbeEnd::Answered, ProbeEnd::Answered, ProbeEnd::Stopped,
                                           ProbeEnd::Stopped}));
    // The files that were never begun are handed over too, so a caller that counts the calls
    // reaches the full number even after a stop.
    EXPECT_EQ(handedOver, (std::vector<size_t>{0, 1, 2, 3}));
    ASSERT_EQ(infos.size(), 4u);
    // The script prints 1 second for each file and then 2 more lines' worth for b.avi alone, a
    // second duration of 2 seconds. The last one wins, hence 2; the two stopped files have none.
    const std::vector<int32_t> seconds = {1, 2, 0, 0};
    for (size_t i = 0; i < files.size(); ++i) {
        // The path is filled in for the stopped files as well.
        EXPECT_EQ(infos[i].FilePath, files[i]);
        EXPECT_EQ(infos[i].DurationSec, seconds[i]) << files[i];
    }
}

} // namespace
} // namespace cw
