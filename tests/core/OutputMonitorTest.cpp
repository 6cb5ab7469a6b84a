/*
 * Checks how an encoder's console output becomes readings, a percentage, a status text and an
 * echo. The small cases put entries in a LineList, hand it to OutputMonitor::OnLine and compare
 * the returned MonitorUpdate with the monitor's own getters. The transcript cases send raw bytes
 * through LineAssembler or RunConsoleApp, which fill the list and call back so that OnLine can run
 * line by line. List and monitor work as a pair: the monitor deletes blank and noise entries from
 * the list it is given and remembers readings between calls, until Setup starts a new file. The
 * long runs at the end compare echo deltas with the full text and check that the list stays
 * bounded.
 */
#include "conversion/OutputMonitor.h"
#include "process/ConRun.h"
#include "process/LineAssembler.h"
#include "support/TL_FileSystem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cw {
namespace {

using Lines = std::vector<std::string>;

// Entries go in one at a time through Append and nothing is filtered here, so blank and noise
// entries reach the monitor as they are.
LineList ListOf(const Lines& entries) {
    LineList list;
    for (const auto& e : entries)
        list.Append(e);
    return list;
}

// Leaves the other fields at their defaults, on which the tests rely: file 1 of 1, English, the
// full status text, no start offset and no duration limit.
MonitorSetup ForFile(int64_t duration, int32_t frames = 0) {
    MonitorSetup s;
    s.ProbeDurationSec = duration;
    s.ProbeFrameCount = frames;
    return s;
}

// The older format, with the time in plain seconds. 11.44 reads as 11 s, hence the 11 % wherever
// the length is 100 s. Text follows the time, which matters because a time at the very end of an
// entry is not read.
const std::string kVideoProgress =
    "frame=  287 fps= 95 q=31.0 size=    1110kB time=11.44 bitrate= 794.8kbits/s";

// Input and expected readings for one entry. No reading shows as 0 frames, an empty speed and an
// elapsed time of -1; the percentage is then 0.
struct ReadingCase {
    const char* name;
    std::string entry;
    char sep;
    int32_t frames;
    std::string speed;
    int64_t elapsed;
    int percent; // of a 100 s probe duration
};

// Elapsed time is rounded to whole seconds, halves to the even one: 7.84 gives 8, 2.5 gives 2 and
// 01:00:00.50 gives 3600. A dot in the time is accepted even when the separator is a comma. An
// entry without a time field yields nothing at all, while time=N/A still lets frames and speed
// through.
TEST(OutputMonitorTest, ReadingsOfOneProgressEntry) {
    const std::vector<ReadingCase> cases = {
        {"OldVideo", kVideoProgress, '.', 287, "95", 11, 11},
        {"OldVideoComma", kVideoProgress, ',', 287, "95", 11, 11},
        {"OldAudio", "size=     123kB time=7.84 bitrate= 128.0kbits/s", '.', 0, "", 8, 8},
        {"Ffmpeg51",
         "frame=  151 fps= 23 q=-1.0 Lsize=     118kB time=00:01:40.03 bitrate= 160.6kbits/s speed=0.9x", ',',
         151, "23", 100, 100},
        {"Ffmpeg7NotYet",
         "frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A elapsed=0:00:00.50    ",
         '.', 0, "0.0", -1, 0},
        {"Ffmpeg7Negative", "size=       0KiB time=-00:00:00.04 bitrate=N/A speed=N/A elapsed=0:00:01.00",
         '.', 0, "", -1, 0},
        {"Ffmpeg7Hours", "frame=9 fps=1.5 q=1 size=1KiB time=01:00:00.50 bitrate=1 speed=1x", '.', 9, "1.5",
         3600, 100},
        {"SpeedNeedsABlankAfterIt", "frame=5 size=1kB time=2.0 x fps=12", '.', 0, "", 2, 2},
        {"TimeNeedsABlankAfterIt", "size=1kB time=12.0", '.', 0, "", -1, 0},
        {"NotAProgressLine", "frame=  5 fps= 1 Lsize=5kB bitrate=1", '.', 0, "", -1, 0},
        {"HalfRoundsToEven", "size=1kB time=2.5 bitrate=1", '.', 0, "", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new monitor for each case, since readings outlive a line: an entry that holds none
        // would otherwise show those of the case before it.
        OutputMonitor monitor;
        MonitorSetup s = ForFile(100);
        s.DecimalSep = c.sep;
        monitor.Setup(s);
        LineList list = ListOf({c.entry});
        const MonitorUpdate up = monitor.OnLine(list);
        EXPECT_EQ(monitor.FrameCount(), c.frames);
        EXPECT_EQ(monitor.SpeedText(), c.speed);
        EXPECT_EQ(monitor.ElapsedSec(), c.elapsed);
        EXPECT_EQ(up.Percent, c.percent);
        EXPECT_FALSE(up.DisplayFrozen);
    }
}

// Accepts plain seconds or a full hours:minutes:seconds clock. The return value is what tells a
// real time from none, so a caller must test it before using the output argument.
TEST(OutputMonitorTest, ProgressTimeValues) {
    double s = 0;
    EXPECT_TRUE(ReadProgressTime("00:00:06.03", '.', s));
    EXPECT_DOUBLE_EQ(s, 6.03);
    EXPECT_TRUE(ReadProgressTime("11,44", ',', s));
    EXPECT_DOUBLE_EQ(s, 11.44);
    // N/A and negative times are what FFmpeg 7 prints before the first packet, so they must count
    // as no time and not as zero. A clock needs all three parts: 1:2 is refused, and so is 00:00:
    // with its seconds left empty.
    for (const char* bad : {"N/A", "-00:00:00.04", "-1.5", "", "1:2", "aa:00:01", "00:00:x", "00:00:"})
        EXPECT_FALSE(ReadProgressTime(bad, '.', s)) << bad;
}

// One entry together with the setup it is judged under. The percentage is checked apart from the
// text because the seeking text does not contain it.
struct StatusCase {
    const char* name;
    MonitorSetup setup;
    std::string entry;
    int percent;
    std::string status;
};

TEST(OutputMonitorTest, PercentageAndStatus) {
    // Starts each case from the same base, 100 s and 2500 frames as file 2 of 5, and returns a
    // changed copy, so no case affects another. The parameter is auto because each lambda passed
    // in has a type of its own.
    auto with = [](auto change) {
        MonitorSetup s = ForFile(100, 2500);
        s.FileNumber = 2;
        s.FileCount = 5;
        change(s);
        return s;
    };
    // Percentages round halves to even as well: 3 s of 8 is 37.5 and gives 38, 1 s of 8 is 12.5
    // and gives 12. With an output rate set, the smaller of the time and frames divided by rate
    // counts: 53 / 30 is about 1.77 s, and of 12 s that is 15 %, where the 8 s of the time field
    // would give 67 %. The rate is the one asked for, so 150 frames at 25 make 6 s, or 50 %. A
    // length of 0 gives 0 %.
    const std::vector<StatusCase> cases = {
        {"Full", with([](MonitorSetup&) {}), kVideoProgress, 11,
         "Converting file: 2 / 5  ::::  Speed: 95 frames/sec  ::::  Frame 287 / ~2500  ::::  Complete: 11 %"},
        {"FullPolish", with([](MonitorSetup& s) { s.Lang = Language::Polish; }), kVideoProgress, 11,
         "Konwertowanie pliku: 2 / 5  ::::  Szybkość: 95 klatek/sek  ::::  Klatka 287 / ~2500  ::::  "
         "Zakończono: 11 %"},
        {"Short", with([](MonitorSetup& s) { s.ShortStatus = true; }), kVideoProgress, 11,
         "Converting file: 2 / 5  ::::  Complete: 11 %"},
        {"ShortPolish", with([](MonitorSetup& s) { s.ShortStatus = true, s.Lang = Language::Polish; }),
         kVideoProgress, 11, "Konwertowanie pliku: 2 / 5  ::::  Zakończono: 11 %"},
        {"NoProbeDuration", with([](MonitorSetup& s) { s.ProbeDurationSec = 0; }), kVideoProgress, 0,
         "Converting file: 2 / 5  ::::  Speed: 95 frames/sec  ::::  Frame 287 / ~2500  ::::  Complete: 0 %"},
        {"DurationLimitClampsAt100",
         with([](MonitorSetup& s) { s.DurationLimitOn = true, s.DurationLimit = 30, s.ShortStatus = true; }),
         "size=1kB time=45.00 bitrate=1", 100, "Converting file: 2 / 5  ::::  Complete: 100 %"},
        {"Seeking", with([](MonitorSetup& s) { s.StartOffsetOn = true; }), "size=0kB time=0.00 bitrate=1", 0,
         "Seeking start position..."},
        {"SeekingPolish", with([](MonitorSetup& s) { s.StartOffsetOn = true, s.Lang = Language::Polish; }),
         "size=0kB time=0.00 bitrate=1", 0, "Wyszukiwanie pozycji startowej..."},
        {"SeekingAtTheLimit", with([](MonitorSetup& s) {
             // The text and the percentage are decided separately. 12 s against a limit of 10 s is
             // capped at 100 %, yet with a start offset and no frame count the text still says
             // seeking.
             s.StartOffsetOn = true, s.DurationLimitOn = true, s.DurationLimit = 10;
         }),
         "size=0kB time=12.00 bitrate=1", 100, "Seeking start position..."},
        {"OffsetButFramesFlowing",
         with([](MonitorSetup& s) { s.StartOffsetOn = true, s.ShortStatus = true; }), kVideoProgress, 11,
         "Converting file: 2 / 5  ::::  Complete: 11 %"},
        {"HalfUp", with([](MonitorSetup& s) { s.ProbeDurationSec = 8, s.ShortStatus = true; }),
         "size=1kB time=3.0 bitrate=1", 38, "Converting file: 2 / 5  ::::  Complete: 38 %"},
        {"HalfDown", with([](MonitorSetup& s) { s.ProbeDurationSec = 8, s.ShortStatus = true; }),
         "size=1kB time=1.0 bitrate=1", 12, "Converting file: 2 / 5  ::::  Complete: 12 %"},
        // A 12 s clip: the sound runs 6 s ahead of the 53 frames written.
        {"FramesBoundTheTime",
         with([](MonitorSetup& s) { s.ProbeDurationSec = 12, s.ProbeFrameCount = 360, s.OutputFps = 30; }),
         "frame=   53 fps= 50 q=31.0 size=     110kB time=00:00:08.00 bitrate= 94.8kbits/s", 15,
         "Converting file: 2 / 5  ::::  Speed: 50 frames/sec  ::::  Frame 53 / ~360  ::::  Complete: 15 %"},
        // A rate of its own: 25 frames a second asked of a 50 frames a second input.
        {"FramesAtTheRateAskedFor",
         with([](MonitorSetup& s) { s.ProbeDurationSec = 12, s.ProbeFrameCount = 600, s.OutputFps = 25; }),
         "frame=  150 fps= 50 q=31.0 size=     110kB time=00:00:06.00 bitrate= 94.8kbits/s", 50,
         "Converting file: 2 / 5  ::::  Speed: 50 frames/sec  ::::  Frame 150 / ~600  ::::  Complete: 50 %"},
        // Frames ahead of the time leave the time to decide; so do a sound file and a seek.
        {"TimeBehindTheFrames",
         with([](MonitorSetup& s) { s.ProbeDurationSec = 12, s.OutputFps = 30, s.ShortStatus = true; }),
         "frame=  300 fps= 50 q=31.0 size=     110kB time=00:00:06.00 bitrate= 94.8kbits/s", 50,
         "Converting file: 2 / 5  ::::  Complete: 50 %"},
        {"SoundFileKeepsTheTime",
         with([](MonitorSetup& s) { s.ProbeDurationSec = 12, s.ShortStatus = true; }),
         "frame=   53 fps= 50 q=31.0 size=     110kB time=00:00:08.00 bitrate= 94.8kbits/s", 67,
         "Converting file: 2 / 5  ::::  Complete: 67 %"},
        {"SeekKeepsTheTime", with([](MonitorSetup& s) {
             // With a start offset the frames no longer bound the time. 8 s of 12 gives 67 %,
             // although 53 frames at 30 a second would give 15 %.
             s.ProbeDurationSec = 12, s.OutputFps = 30, s.StartOffsetOn = true, s.ShortStatus = true;
         }),
         "frame=   53 fps= 50 q=31.0 size=     110kB time=00:00:08.00 bitrate= 94.8kbits/s", 67,
         "Converting file: 2 / 5  ::::  Complete: 67 %"},
        // The duration limit is the length the frames are counted against.
        {"FramesUnderTheDurationLimit", with([](MonitorSetup& s) {
             // 150 frames at 30 a second are 5 s, half of the 10 s limit. The time field alone
             // would give 80 %, and the probed 100 s would give 5 %.
             s.DurationLimitOn = true, s.DurationLimit = 10, s.OutputFps = 30, s.ShortStatus = true;
         }),
         "frame=  150 fps= 50 q=31.0 size=     110kB time=00:00:08.00 bitrate= 94.8kbits/s", 50,
         "Converting file: 2 / 5  ::::  Complete: 50 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputMonitor monitor(c.setup);
        LineList list = ListOf({c.entry});
        const MonitorUpdate up = monitor.OnLine(list);
        EXPECT_EQ(up.Percent, c.percent);
        EXPECT_EQ(up.Status, c.status);
        // The getter must hold the same text as the update that OnLine has just returned.
        EXPECT_EQ(monitor.Status(), c.status);
    }
}

// Noise is recognised by the shape of the line and not by a word found somewhere in it, so a line
// close to a noise line has to survive.
TEST(OutputMonitorTest, NoiseLines) {
    const Lines noise = {
        "FFmpeg version SVN-r14768, Copyright (c) 2000-2008 Fabrice Bellard, et al.",
        "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers",
        "  configuration: --prefix=/usr",
        "  libavutil      57. 28.100 / 57. 28.100",
        "  LIBAVCODEC     59. 37.100",
        "  libavformat    59. 27.100",
        "  libavdevice    59.  7.100",
        "  built on Aug 16 2008 12:00:00, gcc: 4.2.4",
        "Unable to parse option value \"x\"",
        "Multiple frames in a packet from stream 1",
        "[mpeg4 @ 01478BD0]warning",
        "Press [q] to stop encoding",
        "  built with gcc 12 (Debian 12.2.0-14+deb12u1)",
        "  libavfilter     8. 44.100",
        "  libswscale      6.  7.100",
        "  libswresample   4.  7.100",
        "  libpostproc    56.  6.100",
        "Press [q] to stop, [?] for help",
        "out.mp4: Warning, extension is not supported",
        "[h263 @ 0x1] warning, clipping 1 dct coefficients to -127..127",
    };
    // Near misses, each off by a detail: the library lines need two leading blanks, not none or
    // one; the extension warning needs a capital W; the clipping warning needs a small w and the
    // codec prefix in brackets.
    const Lines kept = {
        "libavutil 57 (no leading blanks)",
        " libavutil  57. 28.100",
        "Stream mapping:",
        "out.mp4: warning, extension is not supported",
        "[h263 @ 0x1] Warning, clipping 1 dct coefficients",
        "warning, clipping without the codec",
        "frame=  287 fps= 95 q=31.0 size=    1110kB time=11.44",
    };
    for (const auto& l : noise)
        EXPECT_TRUE(OutputMonitor::IsNoiseLine(l)) << l;
    for (const auto& l : kept)
        EXPECT_FALSE(OutputMonitor::IsNoiseLine(l)) << l;
}

TEST(OutputMonitorTest, BlankAndNoiseEntriesAreDeleted) {
    OutputMonitor monitor(ForFile(100));
    LineList list = ListOf({"ffmpeg version 5.1", "Input #0, avi, from 'a.avi':", "   ",
                            "  built with gcc 12", kVideoProgress, "\t"});
    // One call works through all six new entries. The progress entry is found although a blank one
    // follows it, so the last entry alone is not enough to look at.
    const MonitorUpdate up = monitor.OnLine(list);
    EXPECT_EQ(list.Lines(), (Lines{"Input #0, avi, from 'a.avi':", kVideoProgress}));
    EXPECT_TRUE(up.EchoChanged);
    EXPECT_EQ(up.Percent, 11);
    // The echo ends each entry with a carriage return and a line feed, the last one included.
    EXPECT_EQ(EchoText(list), "Input #0, avi, from 'a.avi':\r\n" + kVideoProgress + "\r\n");
}

// The notice makes OnLine stop early. It deletes the notice itself and leaves the other new
// entries unread, so the percentage stays at 11 even though a time of 50 s is already in the list.
TEST(OutputMonitorTest, MultipleFramesNoticeFreezesTheDisplay) {
    OutputMonitor monitor(ForFile(100));
    LineList list = ListOf({kVideoProgress});
    monitor.OnLine(list);
    list.Append("   ");
    list.Append("size=1kB time=50.0 bitrate=1");
    list.Append("Multiple frames in a packet from stream 0");
    MonitorUpdate up = monitor.OnLine(list);
    EXPECT_TRUE(up.DisplayFrozen);
    EXPECT_FALSE(up.EchoChanged);
    EXPECT_EQ(up.Percent, 11);
    // The blank entry is still here: cleaning is put off along with the readings. The next call
    // must therefore start from the first entry left unread, not from the newest one.
    EXPECT_EQ(list.Lines(), (Lines{kVideoProgress, "   ", "size=1kB time=50.0 bitrate=1"}));

    // The entries the notice held back are taken on the next line.
    list.Append("next");
    up = monitor.OnLine(list);
    EXPECT_FALSE(up.DisplayFrozen);
    EXPECT_EQ(up.Percent, 50);
    EXPECT_EQ(list.Lines(), (Lines{kVideoProgress, "size=1kB time=50.0 bitrate=1", "next"}));
}

// Follows one monitor over several lines. A field is replaced only by a line that holds a value
// for it, so frames, speed and time may come from different lines.
TEST(OutputMonitorTest, TheNewestLineDecides) {
    OutputMonitor monitor(ForFile(100));
    LineList list;
    // A warning ended by a line break leaves the older progress entry behind.
    list.Append("frame=   10 fps= 20 q=1 size=1kB time=10.00 bitrate=1");
    monitor.OnLine(list);
    list.Append("[mp4 @ 0x1] Non-monotonic DTS");
    monitor.OnLine(list);
    // The list now holds two progress entries, 10 s and 20 s, with a warning between them. The
    // later one has to win.
    list.Append("frame=   20 fps= 30 q=1 size=1kB time=20.00 bitrate=1");
    EXPECT_EQ(monitor.OnLine(list).Percent, 20);
    // ReplaceLast changes an entry the monitor has already read, as a line written after a
    // carriage return does. The number of entries stays the same, so the monitor cannot rely on
    // that number to notice the change.
    list.ReplaceLast("frame=   30 fps= 40 q=1 size=1kB time=N/A bitrate=1");
    EXPECT_EQ(monitor.OnLine(list).Percent, 20); // N/A holds no time
    EXPECT_EQ(monitor.FrameCount(), 30);
    EXPECT_EQ(monitor.SpeedText(), "40");
    // A summary written over the last progress line keeps what it said.
    list.ReplaceLast("[out#0/mp4 @ 0x1] video:900KiB audio:0KiB muxing overhead: 0.1%");
    EXPECT_EQ(monitor.OnLine(list).Percent, 20);
    EXPECT_EQ(monitor.FrameCount(), 30);

    // A new file forgets the readings.
    monitor.Setup(ForFile(100));
    // Setup is given no list, so the entries of the previous file have to be cleared separately.
    list.Clear();
    list.Append("Input #0");
    monitor.OnLine(list);
    EXPECT_EQ(monitor.ElapsedSec(), -1);
    EXPECT_EQ(monitor.FrameCount(), 0);
    EXPECT_EQ(monitor.SpeedText(), "");
}

// Feeds a transcript byte stream through the line assembly into the monitor,
// as the runner does, and records the percentage after every line.
std::vector<int> Percentages(const std::string& bytes, OutputMonitor& monitor, LineList& list, size_t chunk) {
    // The callback ignores the line passed to it and reads the list, which works only because the
    // assembler updates the list before it calls back. Each call adds one percentage, blank and
    // noise lines included.
    std::vector<int> percents;
    LineAssembler assembler(&list,
                            [&](const std::string&) { percents.push_back(monitor.OnLine(list).Percent); });
    // The chunk size sets where the stream is cut, so a line or a line break may be split over two
    // calls. At the end substr shortens the last piece by itself.
    for (size_t i = 0; i < bytes.size(); i += chunk)
        assembler.Feed(std::string_view(bytes).substr(i, chunk));
    // Must run before percents is returned, so that text the assembler still holds can reach the
    // callback.
    assembler.Finish();
    return percents;
}

// Equal neighbours are allowed, as many lines carry no time. A failed ASSERT leaves only this
// helper, so the calling test goes on with its own checks. The test for an empty vector comes
// first because back() needs an element.
void ExpectSteadyToFull(const std::vector<int>& percents) {
    ASSERT_FALSE(percents.empty());
    for (size_t i = 1; i < percents.size(); ++i)
        ASSERT_GE(percents[i], percents[i - 1]) << "line " << i;
    EXPECT_EQ(percents.back(), 100);
}

// The macro has to expand to a string literal, since the two parts are joined at compile time.
const std::string kTranscriptPath = CLIPWRIGHT_SOURCE_DIR "/tests/core/data/ffmpeg51_progress.txt";

TEST(OutputMonitorTest, RecordedEncoderTranscript) {
    const std::string bytes = ReadWholeFile(kTranscriptPath);
    // Stops if the recording has lost its carriage returns, for example through line-ending
    // conversion. Progress lines would then no longer overwrite each other, and the count of one
    // progress entry below could not hold.
    ASSERT_NE(bytes.find('\r'), std::string::npos);
    // The result must not depend on how the bytes arrive. A chunk of 1 cuts between any two
    // characters, also inside a line break, and 7 cuts within lines.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{10241}}) {
        SCOPED_TRACE(chunk);
        OutputMonitor monitor(ForFile(6, 151));
        LineList list;
        ExpectSteadyToFull(Percentages(bytes, monitor, list, chunk));
        EXPECT_EQ(monitor.FrameCount(), 151);
        EXPECT_EQ(monitor.SpeedText(), "23");
        EXPECT_EQ(monitor.ElapsedSec(), 6);
        // One entry per progress run, and no banner in the echo.
        size_t progressEntries = 0;
        for (const auto& e : list.Lines()) {
            // rfind with position 0 can match only at the start, so this tests for a prefix, and
            // the bool adds 0 or 1.
            progressEntries += e.rfind("frame=", 0) == 0;
            EXPECT_FALSE(OutputMonitor::IsNoiseLine(e)) << e;
            EXPECT_FALSE(e.empty());
        }
        EXPECT_EQ(progressEntries, 1u);
        // The banner came before this line in the stream, so finding it at index 0 shows that the
        // banner entries were deleted and not merely hidden.
        EXPECT_EQ(list[0].rfind("Input #0, avi", 0), 0u);
    }
}

// What FFmpeg 7 writes: KiB sizes, time=N/A and a negative time before the
// first packet, elapsed=, a progress run ended by a line break, and the
// summary written over the progress line before the last Lsize= line.
const std::string kModernTranscript =
    "ffmpeg version 7.1 Copyright (c) 2000-2024 the FFmpeg developers\n"
    "  built with gcc 14 (GCC)\n"
    "  configuration: --enable-gpl --enable-libx264\n"
    "  libavutil      59. 39.100 / 59. 39.100\n"
    "  libavcodec     61. 19.100 / 61. 19.100\n"
    "  libavformat    61.  7.100 / 61.  7.100\n"
    "  libavdevice    61.  3.100 / 61.  3.100\n"
    "  libavfilter    10.  4.100 / 10.  4.100\n"
    "  libswscale      8.  3.100 /  8.  3.100\n"
    "  libswresample   5.  3.100 /  5.  3.100\n"
    "  libpostproc    58.  3.100 / 58.  3.100\n"
    "Input #0, avi, from 'clip.avi':\n"
    "  Duration: 00:00:10.00, start: 0.000000, bitrate: 427 kb/s\n"
    "  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 320x240, 25 fps, 25 tbr, 25 tbn\n"
    "Stream mapping:\n"
    "  Stream #0:0 -> #0:0 (mpeg4 (native) -> h264 (libx264))\n"
    "Press [q] to stop, [?] for help\n"
    "[libx264 @ 0x5581c0] using cpu capabilities: MMX2 SSE2Fast SSSE3 SSE4.2 AVX\n"
    "Output #0, mp4, to 'out.mp4':\n"
    "  Stream #0:0: Video: h264, yuv420p(progressive), 320x240, q=2-31, 25 fps, 12800 tbn\n"
    "frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A elapsed=0:00:00.50    \r"
    "frame=    0 fps=0.0 q=0.0 size=       0KiB time=-00:00:00.04 bitrate=N/A speed=N/A elapsed=0:00:01.00   "
    " \r"
    "frame=   61 fps= 60 q=28.0 size=     256KiB time=00:00:02.36 bitrate= 888.5kbits/s speed=2.33x "
    "elapsed=0:00:01.01    \n"
    "[mp4 @ 0x5581d0] Non-monotonic DTS; previous: 100, current: 99; changing to 101.\n"
    "frame=  150 fps= 73 q=28.0 size=     512KiB time=00:00:05.96 bitrate= 703.1kbits/s speed=2.9x "
    "elapsed=0:00:02.05    \r"
    "frame=  240 fps= 78 q=28.0 size=     768KiB time=00:00:09.56 bitrate= 657.9kbits/s speed=3.1x "
    "elapsed=0:00:03.08    \r"
    "[out#0/mp4 @ 0x5581e0] video:900KiB audio:0KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
    "muxing overhead: 0.1%\n"
    "frame=  250 fps= 78 q=-1.0 Lsize=     901KiB time=00:00:09.96 bitrate= 741.2kbits/s speed=3.1x "
    "elapsed=0:00:03.21    \n"
    "[libx264 @ 0x5581c0] kb/s:657.90\n";

TEST(OutputMonitorTest, ModernTranscript) {
    OutputMonitor monitor(ForFile(10, 250));
    LineList list;
    // The last time, 9.96 s, rounds to the full 10 s, which is how the bar reaches 100. No output
    // rate is set here, so frames do not hold the time back.
    const std::vector<int> percents = Percentages(kModernTranscript, monitor, list, 13);
    ExpectSteadyToFull(percents);
    EXPECT_EQ(monitor.FrameCount(), 250);
    EXPECT_EQ(monitor.ElapsedSec(), 10);
    EXPECT_EQ(list.Lines().back(), "[libx264 @ 0x5581c0] kb/s:657.90");
    EXPECT_EQ(
        monitor.Status(),
        "Converting file: 1 / 1  ::::  Speed: 78 frames/sec  ::::  Frame 250 / ~250  ::::  Complete: 100 %");
}

TEST(OutputMonitorTest, TranscriptThroughTheRunner) {
    OutputMonitor monitor(ForFile(6, 151));
    LineList list;
    std::vector<int> percents;
    // Here the runner and not the test decides how the bytes are cut. The lambda uses local
    // variables by reference; they outlive the call, which returns the exit code asked for with
    // --exit.
    const uint32_t code =
        RunConsoleApp(FAKE_ENCODER_PATH, {"--cat", kTranscriptPath, "--exit", "0"}, &list,
                      [&](int, const std::string&) { percents.push_back(monitor.OnLine(list).Percent); });
    EXPECT_EQ(code, 0u);
    ExpectSteadyToFull(percents);
    EXPECT_EQ(monitor.FrameCount(), 151);
}

// The monitor looks only at changed entries; after every line its readings and
// the cleaned list must equal what a full rescan of the list would give, and an
// echo kept up to date from the deltas must equal the whole echo.
TEST(OutputMonitorTest, IncrementalWorkMatchesAFullRescan) {
    // A fixed seed makes a failure repeatable. The engine's number sequence is set by the
    // standard, and plain remainders are used below because the library's distributions may differ
    // between platforms.
    std::mt19937 rng(12345);
    // The order matters to the loop below: indexes 0 and 1 are the progress lines with a time, and
    // only index 0 takes two numbers. Their fractions, .40 and .25, round down, so the elapsed
    // time read equals the second that was put in.
    const std::vector<std::string> pieces = {
        "frame=  %d fps= 25 q=1 size=1kB time=%02d.40 bitrate=1\r",
        "size=1kB time=00:00:%02d.25 bitrate=1 speed=1x\r",
        "[h264 @ 0x1] warning %d\n",
        "\n",
        "   \r",
        "  built with gcc %d\n",
        "Multiple frames in a packet from stream %d\n",
        "size=0KiB time=N/A bitrate=N/A\r",
    };
    OutputMonitor monitor(ForFile(60, 1500));
    LineList list;
    std::string screen;
    int lineNo = 0;
    int64_t refElapsed = -1;
    int32_t refFrames = 0;
    LineAssembler assembler(&list, [&](const std::string& line) {
        ++lineNo;
        // The reference readings: the newest line (noise aside) that held them.
        if (!OutputMonitor::IsNoiseLine(line)) {
            // A throwaway monitor reads this line alone, and its result replaces the reference
            // only where it holds something: -1 and 0 mean no reading. A real count of 0 frames is
            // skipped without harm, because it occurs only while the second is still 0.
            OutputMonitor single(ForFile(60));
            LineList one = ListOf({line});
            single.OnLine(one);
            refElapsed = single.ElapsedSec() >= 0 ? single.ElapsedSec() : refElapsed;
            refFrames = single.FrameCount() != 0 ? single.FrameCount() : refFrames;
        }
        const MonitorUpdate up = monitor.OnLine(list);
        // A frozen call leaves entries for the next line, so nothing is compared until then. The
        // reference has moved on regardless, and the monitor must have caught up with it by the
        // next comparison.
        if (!up.DisplayFrozen) {
            ASSERT_EQ(monitor.ElapsedSec(), refElapsed) << "line " << lineNo;
            ASSERT_EQ(monitor.FrameCount(), refFrames) << "line " << lineNo;
            // A full rescan: a fresh monitor over a copy sees every entry as new.
            LineList copy = ListOf(list.Lines());
            OutputMonitor fresh(ForFile(60, 1500));
            fresh.OnLine(copy);
            ASSERT_EQ(copy.Lines(), list.Lines()) << "line " << lineNo;
        }
        // Taking a delta only now and then makes it cover the changes of several lines. It is also
        // taken when nothing is pending, in which case applying it must leave the screen as it
        // was.
        if (lineNo % 7 == 0 || !monitor.EchoPending(list)) {
            const EchoDelta delta = monitor.TakeEchoDelta(list);
            size_t pos = 0;
            for (size_t i = 0; i < delta.KeepLines; ++i)
                pos = screen.find("\r\n", pos) + 2;
            screen = screen.substr(0, pos) + delta.Text;
            ASSERT_EQ(screen, EchoText(list)) << "line " << lineNo;
        }
    });
    int second = 0;
    int lastElapsed = -1;
    for (int i = 0; i < 3000; ++i) {
        const size_t kind = rng() % pieces.size();
        // The second grows by 0 or 1 and stops at 59, so it always fits the two-digit field and
        // the time never runs backwards. The ordering check below depends on that.
        if (kind <= 1)
            second = std::min(59, second + static_cast<int>(rng() % 2));
        char text[160];
        if (kind == 0)
            snprintf(text, sizeof text, pieces[kind].c_str(), second * 25, second);
        else
            snprintf(text, sizeof text, pieces[kind].c_str(), kind == 1 ? second : i);
        assembler.Feed(text);
        // Elapsed time is -1 until a first time has been read, and such values are left out of the
        // comparison.
        if (kind <= 1 && monitor.ElapsedSec() >= 0) {
            // The newest progress line decides.
            ASSERT_GE(monitor.ElapsedSec(), lastElapsed);
            lastElapsed = static_cast<int>(monitor.ElapsedSec());
        }
    }
    assembler.Finish();
    // Makes sure that times were read at all; otherwise the ordering check in the loop could pass
    // without ever having run.
    EXPECT_GT(lastElapsed, 0);
}

// The screen after applying a delta: the first KeepLines lines stay.
void ApplyDelta(std::string& screen, const EchoDelta& delta) {
    // Finds the end of the last line that stays and puts the new text behind it. With the lines a
    // and b on screen, KeepLines 1 and the text c, the first break is at 1, pos becomes 3, and the
    // screen is then a and c. KeepLines must not exceed the lines already on screen.
    size_t pos = 0;
    for (size_t i = 0; i < delta.KeepLines; ++i)
        pos = screen.find("\r\n", pos) + 2;
    screen = screen.substr(0, pos) + delta.Text;
}

// Line n carries the time n, so a single skipped line would show as a wrong elapsed time. lineNo
// starts at 0 and is raised only after that check.
TEST(OutputMonitorTest, EndlessOutputStaysBoundedAndEveryProgressLineIsRead) {
    OutputMonitor monitor(ForFile(1000000));
    LineList list;
    std::string screen;
    int lineNo = 0;
    LineAssembler assembler(&list, [&](const std::string&) {
        monitor.OnLine(list);
        // Every progress line is read, also those whose entries are dropped later.
        ASSERT_EQ(monitor.ElapsedSec(), lineNo) << "line " << lineNo;
        ASSERT_LE(list.size(), LineList::kTailLines);
        // With 200000 lines this takes 200 deltas, each spanning 997 lines, so a delta has to cope
        // with entries that came and were dropped since the last one.
        if (++lineNo % 997 == 0) {
            ApplyDelta(screen, monitor.TakeEchoDelta(list));
            std::string expected;
            // The live echo shows the tail only, so once entries have been dropped its mark counts
            // the head as well as the omitted lines. EchoText prints the head itself, and the mark
            // looked for further down therefore counts only the omitted ones.
            if (list.Drops() > 0)
                expected = LinesNotShownMark(list.Omitted() + list.Head().size(), Language::English) + "\r\n";
            for (const std::string& l : list.Lines())
                expected += l + "\r\n";
            ASSERT_EQ(screen, expected) << "line " << lineNo;
        }
    });
    constexpr int kLines = 200000;
    for (int i = 0; i < kLines; ++i)
        assembler.Feed("frame=" + std::to_string(i) + " fps= 25 q=1 size=1kB time=" + std::to_string(i) +
                       ".00 bitrate=1\n");
    EXPECT_EQ(list.Head().size(), LineList::kHeadLines);
    EXPECT_EQ(list.Head().front().rfind("frame=0 ", 0), 0u);
    EXPECT_EQ(list.Lines().back().rfind("frame=199999 ", 0), 0u);
    // Head, omitted count and tail must add up to the lines fed, so no line is lost uncounted or
    // counted twice.
    EXPECT_EQ(list.Head().size() + list.Omitted() + list.size(), static_cast<size_t>(kLines));
    // The error log's text: the head, the mark, the tail.
    const std::string text = EchoText(list);
    const size_t mark =
        text.find("[\u2026 " + std::to_string(list.Omitted()) + " lines not shown \u2026]\r\n");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_EQ(text.rfind("frame=0 ", 0), 0u);
    EXPECT_LT(text.find("frame=39 "), mark);
    EXPECT_GT(text.find("frame=199999 "), mark);
    EXPECT_NE(EchoText(list, Language::Polish).find("[\u2026 nie pokazano wierszy: "), std::string::npos);
}

TEST(OutputMonitorTest, OutputWithoutLineBreaksKeepsAFewMegabytes) {
    OutputMonitor monitor(ForFile(100));
    LineList list;
    LineAssembler assembler(&list, [&](const std::string&) { monitor.OnLine(list); });
    // 64 blocks of 1 MiB without a break: the limit on the number of lines cannot help here, so
    // the limit on bytes has to.
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 64; ++i)
        assembler.Feed(block);
    assembler.Finish();
    size_t bytes = 0;
    for (const std::string& l : list.Lines())
        bytes += l.size();
    EXPECT_LE(bytes, LineList::kTailBytes);
    // The lower bound matters too: a list that simply threw the long output away would pass the
    // check above.
    EXPECT_GT(bytes, LineList::kTailBytes / 2);
    // The extra 100000 bytes leave room for the line breaks and the mark, which the byte limits of
    // the list do not include.
    EXPECT_LE(EchoText(list).size(), LineList::kTailBytes + LineList::kHeadBytes + 100000);
}

TEST(OutputMonitorTest, EveryEntryIsOneLineOnScreen) {
    // Separators of lines and paragraphs (a file name may hold them) never
    // split an entry; other text is left alone.
    const LineList list =
        ListOf({"Input #0, from 'a\u2029b.avi':", "x\u2028y", "n\u0085l", "v\vf\f", "\u00e9\u20ac ok"});
    OutputMonitor monitor(ForFile(10));
    // The first delta of a monitor carries the whole list, and OnLine need not have run. Vertical
    // tab, form feed and U+0085 are replaced as well, each by one U+FFFD, even at the end of an
    // entry. The euro sign stays, although in UTF-8 it begins with the same byte as U+2028, so one
    // byte is not enough to decide.
    const EchoDelta delta = monitor.TakeEchoDelta(list);
    EXPECT_EQ(delta.Text, "Input #0, from 'a\uFFFDb.avi':\r\nx\uFFFDy\r\nn\uFFFDl\r\nv\uFFFDf\uFFFD\r\n"
                          "\u00e9\u20ac ok\r\n");
    EXPECT_EQ(EchoText(list), delta.Text);
}

// The highest percentage so far acts as a floor: 50, then a time of 2 s still shows 50, then 90 s
// moves it to 90.
TEST(OutputMonitorTest, TheBarNeverGoesBackWithinAFile) {
    OutputMonitor monitor(ForFile(100));
    LineList list;
    list.Append("frame=   50 fps= 20 q=1 size=1kB time=50.00 bitrate=1");
    EXPECT_EQ(monitor.OnLine(list).Percent, 50);
    // Timestamps that start again, or a garbled line, do not undo the bar.
    list.ReplaceLast("frame=   51 fps= 20 q=1 size=1kB time=00:00:02.00 bitrate=1");
    EXPECT_EQ(monitor.OnLine(list).Percent, 50);
    list.ReplaceLast("frame=   90 fps= 20 q=1 size=1kB time=00:01:30.00 bitrate=1");
    EXPECT_EQ(monitor.OnLine(list).Percent, 90);
    // A new file starts from nothing.
    monitor.Setup(ForFile(100));
    list.Clear();
    list.Append("frame=    1 fps= 20 q=1 size=1kB time=00:00:10.00 bitrate=1");
    // Setup has to clear the floor along with the readings, or this 10 would be held at 90.
    EXPECT_EQ(monitor.OnLine(list).Percent, 10);
}

} // namespace
} // namespace cw
