/*
 * Tests how an encoder's answers to four listing questions become an EncoderCapabilities, and how
 * that result is kept in memory and in an INI cache file. The parsers are tried first on text
 * excerpts, then AskEncoder on a fake encoder process, and the fixture then joins both through
 * GetEncoderCapabilities. A lookup is served from memory if it can be, then from the cache file,
 * and only then by starting the encoder. ForgetEncoderCapabilities empties the memory and so
 * stands for a restart of the program; a test has to call it before the cache file comes into
 * play. The fake encoder takes its answers and its log path from environment variables, which the
 * fixture sets and clears around each test.
 */
#include "conversion/EncoderCapabilities.h"
#include "conversion/RunRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/EncoderLog.h"
#include "support/IniFile.h"
#include "support/TL_Strings.h"
#include "support/TempDir.h"

namespace cw {
namespace {

using Names = std::set<std::string>;

// Short excerpts of what the three test encoders print, line for line
// (FFmpeg 4.1 static, Debian's 5.1, the minimal 7.1). The first question is
// asked without -hide_banner, so its banner comes first.
constexpr const char* kMuxers41 =
    "ffmpeg version N-47683-g0e8eb07980-static https://johnvansickle.com/ffmpeg/  Copyright (c) 2000-2018 "
    "the "
    "FFmpeg developers\n"
    "  built with gcc 6.3.0 (Debian 6.3.0-18+deb9u1) 20170516\n"
    "  configuration: --enable-gpl --enable-version3 --enable-static --disable-debug --disable-ffplay\n"
    "  libavutil      56. 24.101 / 56. 24.101\n"
    "  libavcodec     58. 42.100 / 58. 42.100\n"
    "File formats:\n"
    " D. = Demuxing supported\n"
    " .E = Muxing supported\n"
    " --\n"
    "  E 3g2             3GP2 (3GPP2 file format)\n"
    "  E adts            ADTS AAC (Advanced Audio Coding)\n"
    "  E ipod            iPod H.264 MP4 (MPEG-4 Part 14)\n"
    "  E mkvtimestamp_v2 extract pts as timecode v2 format, as defined by mkvtoolnix\n"
    "  E stream_segment,ssegment streaming segment muxer\n"
    "  E video4linux2,v4l2 Video4Linux2 output device\n";

// Also the fixture's default answer to -muxers, so the version and names checked there, and the
// edits made to the cache file around "ipod,", depend on this text.
constexpr const char* kMuxers51 =
    "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
    "  built with gcc 12 (Debian 12.2.0-14+deb12u1)\n"
    "  libavutil      57. 28.100 / 57. 28.100\n"
    "File formats:\n"
    " D. = Demuxing supported\n"
    " .E = Muxing supported\n"
    " --\n"
    "  E aiff            Audio IFF\n"
    "  E ipod            iPod H.264 MP4 (MPEG-4 Part 14)\n"
    "  E mp4             MP4 (MPEG-4 Part 14)\n"
    "  E sdl,sdl2        SDL2 output device\n";

// Here the flags take three columns and the description is empty, so the name can be followed by
// nothing but blanks. In "  Ed fbdev" the d belongs to the flags.
constexpr const char* kMuxers71 = "ffmpeg version n7.1 Copyright (c) 2000-2024 the FFmpeg developers\n"
                                  "  built with gcc 9 (Ubuntu 9.4.0-1ubuntu1~20.04.2)\n"
                                  "  libswresample   5.  3.100 /  5.  3.100\n"
                                  "Formats:\n"
                                  " D.. = Demuxing supported\n"
                                  " .E. = Muxing supported\n"
                                  " ..d = Is a device\n"
                                  " ---\n"
                                  "  E  adts             \n"
                                  "  Ed fbdev            \n"
                                  "  E  mp4              \n"
                                  "  Ed video4linux2,v4l2  \n";

// Has no banner, so it also serves as the text in which ParseVersionLine finds nothing. Its four
// entries give ten names, because a comma list counts as one name per part.
constexpr const char* kDemuxers41 = "File formats:\n"
                                    " D. = Demuxing supported\n"
                                    " .E = Muxing supported\n"
                                    " --\n"
                                    " D  aiff            Audio IFF\n"
                                    " D  matroska,webm   Matroska / WebM\n"
                                    " D  mov,mp4,m4a,3gp,3g2,mj2 QuickTime / MOV\n"
                                    " D  mpeg            MPEG-PS (MPEG-2 Program Stream)\n";

// In " D d fbdev" a blank flag column stands between D and d, so cutting the line at blanks alone
// would take d for the name.
constexpr const char* kDemuxers71 = "Formats:\n"
                                    " D.. = Demuxing supported\n"
                                    " .E. = Muxing supported\n"
                                    " ..d = Is a device\n"
                                    " ---\n"
                                    " D   aac              \n"
                                    " D d fbdev            \n"
                                    " D   matroska,webm    \n"
                                    " D   mov,mp4,m4a,3gp,3g2,mj2  \n"
                                    " D d video4linux2,v4l2  \n";

// The legend lines have the shape of real entries: six flag characters, a blank, then a word. Read
// as an entry, " V..... = Video" would give an encoder named "=", which the expected sets do not
// contain.
constexpr const char* kEncoderLegend = "Encoders:\n"
                                       " V..... = Video\n"
                                       " A..... = Audio\n"
                                       " S..... = Subtitle\n"
                                       " .F.... = Frame-level multithreading\n"
                                       " ..S... = Slice-level multithreading\n"
                                       " ...X.. = Codec is experimental\n"
                                       " ....B. = Supports draw_horiz_band\n"
                                       " .....D = Supports direct rendering method 1\n"
                                       " ------\n";

// Video, audio and subtitle encoders all count, so mov_text is expected among the names.
constexpr const char* kEncoders51 =
    " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 (codec h264)\n"
    " V.S... mpeg4                MPEG-4 part 2\n"
    " A..... aac                  AAC (Advanced Audio Coding)\n"
    " A....D pcm_s16be            PCM signed 16-bit big-endian\n"
    " S..... mov_text             3GPP Timed Text subtitle\n";

// Covers a name with a hyphen, an entry with no description at all, and opus, whose X flag marks
// it experimental and which is still listed.
constexpr const char* kEncoders71 = " V....D libaom-av1            (codec av1)\n"
                                    " V....D libx264               (codec h264)\n"
                                    " VFS... mjpeg                \n"
                                    " A....D libmp3lame            (codec mp3)\n"
                                    " A..X.D opus                 \n"
                                    " A....D pcm_s16le            \n";

// Unlike the encoder legend this one does not end in a row of dashes, so no separator shows where
// the filters begin; the lines must be told apart by their form.
constexpr const char* kFilterLegend = "Filters:\n"
                                      "  T.. = Timeline support\n"
                                      "  .S. = Slice threading\n"
                                      "  ..C = Command support\n"
                                      "  A = Audio input/output\n"
                                      "  V = Video input/output\n"
                                      "  N = Dynamic number and/or type of input/output\n"
                                      "  | = Source or sink filter\n";

// Between name and description stands the column of inputs and outputs, where a bar marks a source
// (|->V) or a sink (A->|). Both kinds are expected in the result.
constexpr const char* kFilters41 = " ... acrossover       A->N       Split audio into per-bands streams.\n"
                                   " T.C volume            A->A       Change input volume.\n"
                                   " ..C crop              V->V       Crop the input video.\n"
                                   " TS. yadif             V->V       Deinterlace the input image.\n"
                                   " ... nullsrc           |->V       Null video source, return unprocessed "
                                   "video frames.\n"
                                   " ... abuffersink       A->|       Buffer audio frames, and make them "
                                   "available to the end of the filter graph.\n";

constexpr const char* kFilters71 = " ... acopy             A->A       (null)\n"
                                   " ..C amix              N->A       (null)\n"
                                   " .SC zscale            V->V       (null)\n"
                                   " ... buffersink        V->|       (null)\n";

// Joins the pieces in the order given. Legends and entries are separate constants so that a test
// can pair them, or mix lists of different kinds to check that a parser ignores the foreign ones.
std::string Cat(std::initializer_list<const char*> parts) {
    std::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

TEST(EncoderCapabilities, ParsesTheListsAsEachVersionPrintsThem) {
    using Parser = Names (*)(std::string_view);
    // The four parsers have the same signature, so one table can hold them as function pointers.
    struct Case {
        const char* Name;
        Parser Parse;
        std::string Text;
        Names Expected;
    };
    // In the -formats rows a line counts by its own letter: " DE aiff" is a muxer, " D  aac" is
    // not. One bad part rejects the whole entry, so "mov,,mp4" gives neither mov nor mp4. A name
    // of 128 characters is taken and one of 129 is not. A line holding only flags, such as " DE",
    // gives nothing.
    const std::vector<Case> cases{
        {.Name = "4.1 muxers after the banner; commas in names and in a description",
         .Parse = ParseMuxerList,
         .Text = kMuxers41,
         .Expected = {"3g2", "adts", "ipod", "mkvtimestamp_v2", "stream_segment", "ssegment", "video4linux2",
                      "v4l2"}},
        {.Name = "5.1 muxers",
         .Parse = ParseMuxerList,
         .Text = kMuxers51,
         .Expected = {"aiff", "ipod", "mp4", "sdl", "sdl2"}},
        {.Name = "7.1 muxers with the device column",
         .Parse = ParseMuxerList,
         .Text = kMuxers71,
         .Expected = {"adts", "fbdev", "mp4", "video4linux2", "v4l2"}},
        {.Name = "5.1 muxers with CR LF line ends",
         .Parse = ParseMuxerList,
         .Text = ReplaceAll(kMuxers51, "\n", "\r\n"),
         .Expected = {"aiff", "ipod", "mp4", "sdl", "sdl2"}},
        {.Name = "4.1 demuxers",
         .Parse = ParseDemuxerList,
         .Text = kDemuxers41,
         .Expected = {"aiff", "matroska", "webm", "mov", "mp4", "m4a", "3gp", "3g2", "mj2", "mpeg"}},
        {.Name = "7.1 demuxers: \" D d fbdev\" is a device, not a demuxer named d",
         .Parse = ParseDemuxerList,
         .Text = kDemuxers71,
         .Expected = {"aac", "fbdev", "matroska", "webm", "mov", "mp4", "m4a", "3gp", "3g2", "mj2",
                      "video4linux2", "v4l2"}},
        {.Name = "5.1 -formats: the muxers",
         .Parse = ParseMuxerList,
         .Text = " DE aiff            Audio IFF\n D  aac             raw ADTS AAC\n  E adts            ADTS "
                 "AAC\n",
         .Expected = {"aiff", "adts"}},
        {.Name = "7.1 -formats: the demuxers",
         .Parse = ParseDemuxerList,
         .Text = " DEd fbdev            \n  E  matroska         \n D   matroska,webm    \n",
         .Expected = {"fbdev", "matroska", "webm"}},
        {.Name = "4.1 and 5.1 encoders after the legend",
         .Parse = ParseEncoderList,
         .Text = Cat({kEncoderLegend, kEncoders51}),
         .Expected = {"libx264", "mpeg4", "aac", "pcm_s16be", "mov_text"}},
        {.Name = "7.1 encoders without descriptions",
         .Parse = ParseEncoderList,
         .Text = Cat({kEncoderLegend, kEncoders71}),
         .Expected = {"libaom-av1", "libx264", "mjpeg", "libmp3lame", "opus", "pcm_s16le"}},
        {.Name = "4.1 and 5.1 filters after the legend",
         .Parse = ParseFilterList,
         .Text = Cat({kFilterLegend, kFilters41}),
         .Expected = {"acrossover", "volume", "crop", "yadif", "nullsrc", "abuffersink"}},
        {.Name = "7.1 filters",
         .Parse = ParseFilterList,
         .Text = Cat({kFilterLegend, kFilters71}),
         .Expected = {"acopy", "amix", "zscale", "buffersink"}},
        {.Name = "a list read as another kind gives nothing",
         .Parse = ParseMuxerList,
         .Text = Cat({kEncoderLegend, kEncoders51, kFilterLegend, kFilters41, kDemuxers41}),
         .Expected = {}},
        {.Name = "demuxers from encoders, filters and muxers: nothing",
         .Parse = ParseDemuxerList,
         .Text = Cat({kEncoderLegend, kEncoders71, kFilterLegend, kFilters71, kMuxers71}),
         .Expected = {}},
        {.Name = "encoders from the others: nothing",
         .Parse = ParseEncoderList,
         .Text = Cat({kMuxers41, kDemuxers71, kFilterLegend, kFilters41}),
         .Expected = {}},
        {.Name = "filters from the others: nothing",
         .Parse = ParseFilterList,
         .Text = Cat({kMuxers51, kDemuxers41, kEncoderLegend, kEncoders51}),
         .Expected = {}},
        {.Name = "an error message and garbage",
         .Parse = ParseMuxerList,
         .Text = "Unrecognized option 'muxers'.\nError splitting the argument list: Option not "
                 "found\n\x01\x02 E\n",
         .Expected = {}},
        {.Name = "indented messages that start with a flag letter",
         .Parse = ParseDemuxerList,
         .Text = " Demuxing is not available\n Error: unknown option\n DE\n",
         .Expected = {}},
        {.Name = "names with quotes, an empty part or too long are not taken",
         .Parse = ParseMuxerList,
         .Text = "  E a\"b            quoted\n  E mov,,mp4        empty part\n  E " + std::string(129, 'x') +
                 " long\n  E " + std::string(128, 'y') + " fits\n",
         .Expected = {std::string(128, 'y')}},
        {.Name = "empty", .Parse = ParseFilterList, .Text = "", .Expected = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Compares whole sets, so a stray name from a banner, legend or description fails the row
        // just as a missing one does.
        EXPECT_EQ(c.Parse(c.Text), c.Expected);
    }
}

TEST(EncoderCapabilities, VersionLineFromTheBanner) {
    EXPECT_EQ(ParseVersionLine(kMuxers41), "ffmpeg version N-47683-g0e8eb07980-static "
                                           "https://johnvansickle.com/ffmpeg/  Copyright (c) 2000-2018 the "
                                           "FFmpeg developers");
    // With CR LF line ends the carriage return must not stay at the end of the version.
    EXPECT_EQ(ParseVersionLine(ReplaceAll(kMuxers51, "\n", "\r\n")),
              "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers");
    EXPECT_EQ(ParseVersionLine(kMuxers71),
              "ffmpeg version n7.1 Copyright (c) 2000-2024 the FFmpeg developers");
    EXPECT_EQ(ParseVersionLine(kDemuxers41), "");
    // The line is 5015 characters long, 15 for the prefix and 5000 for the rest, and is cut to
    // 1024.
    EXPECT_EQ(ParseVersionLine("ffmpeg version " + std::string(5000, 'v')).size(), 1024u);
}

TEST(EncoderCapabilities, AnUnknownEncoderHasEverything) {
    // Known is false by default, and then each Has method says yes to whatever name it gets, so an
    // encoder that could not be asked is not treated as lacking a part.
    const EncoderCapabilities unknown;
    EXPECT_TRUE(unknown.HasMuxer("ipod") && unknown.HasEncoder("x") && unknown.HasDemuxer("y") &&
                unknown.HasFilter("z"));
    EncoderCapabilities known;
    // From here on only listed names count. Encoders and Demuxers stay empty, which now means
    // none, so both lookups below must fail.
    known.Known = true;
    known.Muxers = {"mp4"};
    known.Filters = {"scale"};
    EXPECT_TRUE(known.HasMuxer("mp4"));
    EXPECT_FALSE(known.HasMuxer("ipod"));
    EXPECT_FALSE(known.HasEncoder("mpeg4"));
    EXPECT_FALSE(known.HasDemuxer("mpeg"));
    EXPECT_TRUE(known.HasFilter("scale"));
    EXPECT_FALSE(known.HasFilter("pad"));
}

TEST(EncoderCapabilities, AskEncoderReturnsBothStreamsAndNothingWhenItCannot) {
    // Both streams, whatever the exit code (and the runner's last, empty line).
    EXPECT_EQ(TrimRight(AskEncoder(FAKE_ENCODER_PATH, {"--out", "one\\n", "--err", "two\\n", "--exit", "1"})),
              "one\ntwo");
    // A program that does not exist gives an empty answer rather than an exception.
    EXPECT_EQ(AskEncoder("/nonexistent/ffmpeg", {"-muxers"}), "");
    // More than 1 MiB is no list: an answer cut there would lack names.
    EXPECT_EQ(AskEncoder(FAKE_ENCODER_PATH, {"--chars", "1100000", "x"}), "");
    // 900000 characters stay under the limit of 1 MiB, 1048576 bytes, where the 1100000 above
    // exceed it. Counting the x characters instead of taking the size leaves out any line end in
    // the answer.
    const std::string big = AskEncoder(FAKE_ENCODER_PATH, {"--chars", "900000", "x"});
    EXPECT_EQ(std::count(big.begin(), big.end(), 'x'), 900000);
}

TEST(EncoderCapabilities, AskEncoderGivesUpAfterItsTimeLimit) {
    const auto start = std::chrono::steady_clock::now();
    // The encoder prints a believable entry and then hangs. The text received so far must be
    // dropped, since half a list would look like an encoder that lacks the rest.
    EXPECT_EQ(AskEncoder(FAKE_ENCODER_PATH, {"--out", "  E mp4   half a list\\n", "--sleep", "60000"}), "");
    // The bound lies well above the time limit, so a slow machine does not fail the test, while
    // waiting for the encoder to finish would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A copy of the fake encoder of its own in a temporary directory, answering
// the four questions with the 5.1 excerpts, each start recorded in a log.
class CapabilitiesFromEncoder : public ::testing::Test {
protected:
    void SetUp() override {
        // The memory belongs to the process and may still hold entries from a test that ran
        // before.
        ForgetEncoderCapabilities();
        encoder_ = CopyEncoder("ffmpeg");
        log_ = dir_.File("starts.log");
        // Only the path is set here. The settings folder is not created, so the code under test
        // has to make it when it first writes the file.
        cacheFile_ = dir_.File("settings/encoders.ini");
        Answer(Cat({kMuxers51}), Cat({kEncoderLegend, kEncoders51}), kDemuxers41,
               Cat({kFilterLegend, kFilters41}));
        ::setenv("FAKE_ENCODER_LOG", log_.c_str(), 1);
    }
    // Environment variables outlive the fixture, and a script left behind would change what the
    // fake encoder prints in tests that pass it plain arguments.
    void TearDown() override {
        ::unsetenv("FAKE_ENCODER_SCRIPT");
        ::unsetenv("FAKE_ENCODER_LOG");
        ForgetEncoderCapabilities();
    }

    std::string CopyEncoder(const std::string& name) {
        // copy_file fails if the target exists, so a test must use each name once; SetUp has
        // already taken "ffmpeg".
        const std::string path = dir_.File(name);
        std::filesystem::copy_file(FAKE_ENCODER_PATH, path);
        // Adds the owner's rights to those copied with the file, so the copy can be both started
        // and written to; one test appends to it.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        return path;
    }

    // What the encoder prints for each question (an empty text: nothing).
    void Answer(const std::string& muxers, const std::string& encoders, const std::string& demuxers,
                const std::string& filters) {
        std::string script;
        // Holds pointers to the parameters, so the texts are not copied; the array does not
        // outlive the call.
        const std::pair<const char*, const std::string*> answers[] = {
            {"-muxers", &muxers}, {"-encoders", &encoders}, {"-demuxers", &demuxers}, {"-filters", &filters}};
        for (const auto& [question, text] : answers) {
            // question + 1 skips the hyphen, so "-muxers" is answered from muxers.txt. A later
            // call writes to the same names and so replaces the earlier answers.
            const std::string file = dir_.Write(std::string(question + 1) + ".txt", *text);
            // Each question adds four script lines: --if-arg, the question, --cat and the file to
            // print.
            script += std::string("--if-arg\n") + question + "\n--cat\n" + file + "\n";
        }
        ::setenv("FAKE_ENCODER_SCRIPT", script.c_str(), 1);
    }

    // Encoder starts since the last call.
    int NewStarts() {
        // The log is never emptied, so it holds the starts since SetUp. After a first lookup with
        // 4 starts this returns 4, and a second call with nothing new returns 0. Calling it also
        // moves the mark, and some tests do so for that alone.
        const auto records = test::ReadEncoderRecords(log_);
        const int starts = static_cast<int>(
            std::count_if(records.begin(), records.end(), [](const auto& r) { return r.what == "start"; }));
        const int fresh = starts - counted_;
        counted_ = starts;
        return fresh;
    }

    // Passes no question function, so the encoder copy is really started and NewStarts can count
    // it.
    EncoderCapabilities Get() { return GetEncoderCapabilities(encoder_, cacheFile_); }

    test::TempDir dir_;
    std::string encoder_;
    std::string log_;
    std::string cacheFile_;
    // Starts already reported by NewStarts.
    int counted_ = 0;
};

TEST_F(CapabilitiesFromEncoder, AskedOnceThenServedFromMemory) {
    // An empty cache path keeps the result in memory only.
    const EncoderCapabilities first = GetEncoderCapabilities(encoder_, "");
    // One start for each of the four questions.
    EXPECT_EQ(NewStarts(), 4);
    EXPECT_TRUE(first.Known);
    EXPECT_EQ(first.Version, "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers");
    EXPECT_EQ(first.Muxers, (Names{"aiff", "ipod", "mp4", "sdl", "sdl2"}));
    EXPECT_EQ(first.Encoders, (Names{"libx264", "mpeg4", "aac", "pcm_s16be", "mov_text"}));
    EXPECT_TRUE(first.HasDemuxer("mpeg") && first.HasDemuxer("m4a") && !first.HasDemuxer("wav"));
    EXPECT_TRUE(first.HasFilter("crop") && !first.HasFilter("scale"));

    EXPECT_EQ(GetEncoderCapabilities(encoder_, ""), first);
    EXPECT_EQ(NewStarts(), 0);
    // Memory only: a new start (memory forgotten) asks again.
    ForgetEncoderCapabilities();
    EXPECT_EQ(GetEncoderCapabilities(encoder_, ""), first);
    EXPECT_EQ(NewStarts(), 4);
}

TEST_F(CapabilitiesFromEncoder, TheCacheFileServesALaterStart) {
    const EncoderCapabilities first = Get(); // its folder does not exist yet
    EXPECT_EQ(NewStarts(), 4);
    ASSERT_TRUE(first.Known);
    EXPECT_EQ(Get(), first);
    EXPECT_EQ(NewStarts(), 0);

    // With the memory gone, only the file can explain an equal result without a start.
    ForgetEncoderCapabilities();
    EXPECT_EQ(Get(), first);
    EXPECT_EQ(NewStarts(), 0);
    const IniFile ini(cacheFile_);
    // The section is named after the encoder's path, so one file can hold several encoders.
    EXPECT_EQ(ini.ReadString(encoder_, "version", ""), first.Version);
}

TEST_F(CapabilitiesFromEncoder, AChangedEncoderFileIsAskedAgain) {
    ASSERT_TRUE(Get().Known);
    EXPECT_EQ(NewStarts(), 4);

    // A new size: memory and the cache file both miss, and the new answers count.
    Answer(kMuxers71, Cat({kEncoderLegend, kEncoders71}), kDemuxers71, Cat({kFilterLegend, kFilters71}));
    {
        // Appending 7 bytes changes the size. The memory is deliberately not cleared before the
        // next lookup, so it must notice the change by itself.
        std::ofstream grow(encoder_, std::ios::binary | std::ios::app);
        grow << "padding";
    }
    const EncoderCapabilities grown = Get();
    EXPECT_EQ(NewStarts(), 4);
    EXPECT_EQ(grown.Version, "ffmpeg version n7.1 Copyright (c) 2000-2024 the FFmpeg developers");
    // ipod and mpeg4 were in the first answers only; finding them here would mean that old and new
    // lists had been merged.
    EXPECT_FALSE(grown.HasMuxer("ipod"));
    EXPECT_FALSE(grown.HasEncoder("mpeg4"));

    // The same size with another modification time, seen by a later start.
    Answer(kMuxers41, Cat({kEncoderLegend, kEncoders51}), kDemuxers41, Cat({kFilterLegend, kFilters41}));
    // Moves the time back by a day, far more than the resolution of file times, and shows that a
    // different time is enough, even an older one.
    std::filesystem::last_write_time(encoder_,
                                     std::filesystem::last_write_time(encoder_) - std::chrono::hours(24));
    ForgetEncoderCapabilities();
    const EncoderCapabilities touched = Get();
    EXPECT_EQ(NewStarts(), 4);
    EXPECT_TRUE(touched.HasMuxer("ipod") && touched.HasMuxer("mkvtimestamp_v2"));

    // The answers just given must have replaced the old ones in the file, because this lookup can
    // only come from there.
    ForgetEncoderCapabilities();
    EXPECT_EQ(Get(), touched);
    EXPECT_EQ(NewStarts(), 0);
}

TEST_F(CapabilitiesFromEncoder, AMissingEncoderIsNotKnownAndNothingIsAsked) {
    std::atomic<int> asked{0};
    // Returns a valid list, so if it were asked the result would become known and the checks below
    // would fail. The counter is atomic so that the count holds even if questions come from
    // several threads.
    const EncoderQuestion count = [&asked](const std::string&, const std::vector<std::string>&) {
        ++asked;
        return std::string(kMuxers51);
    };
    // A file that does not exist, an empty path and a directory: none is an encoder file, so each
    // is turned down before a question is put.
    for (const std::string& path : {dir_.File("missing"), std::string(), dir_.Path()}) {
        SCOPED_TRACE(path);
        const EncoderCapabilities caps = GetEncoderCapabilities(path, cacheFile_, count);
        EXPECT_FALSE(caps.Known);
        EXPECT_TRUE(caps.HasMuxer("ipod"));
    }
    EXPECT_EQ(asked.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(cacheFile_));
}

TEST_F(CapabilitiesFromEncoder, AnswersWithoutNamesAreNotKnownAndNotWrittenDown) {
    // None of the four texts yields a name, and that makes the whole result unknown, although the
    // encoder did start and answer.
    Answer("Unrecognized option 'muxers'.\n", "garbage\n", "", "");
    EXPECT_FALSE(Get().Known);
    EXPECT_EQ(NewStarts(), 4);
    EXPECT_FALSE(Get().Known);
    EXPECT_EQ(NewStarts(), 0); // remembered for this run...
    ForgetEncoderCapabilities();
    EXPECT_FALSE(Get().Known);
    EXPECT_EQ(NewStarts(), 4); // ...but not across starts

    // A program that cannot be started answers nothing.
    const std::string text = dir_.Write("not-a-program", "just text\n");
    EXPECT_FALSE(GetEncoderCapabilities(text, cacheFile_).Known);
    EXPECT_FALSE(std::filesystem::exists(cacheFile_));
}

TEST_F(CapabilitiesFromEncoder, APartialAnswerIsUsedButAskedAgainAtTheNextStart) {
    // Only the encoder list is empty. The names from the other three are enough to make the result
    // known, and the empty set then reads as no encoders.
    Answer(kMuxers51, "", kDemuxers41, Cat({kFilterLegend, kFilters41}));
    const EncoderCapabilities partial = Get();
    EXPECT_EQ(NewStarts(), 4);
    EXPECT_TRUE(partial.Known);
    EXPECT_TRUE(partial.Encoders.empty());
    ForgetEncoderCapabilities();
    // Equal only because the encoder answers the same again; the four starts below show that the
    // incomplete result was not taken from the file.
    EXPECT_EQ(Get(), partial);
    EXPECT_EQ(NewStarts(), 4);
}

TEST_F(CapabilitiesFromEncoder, ACacheFileThatCannotBeTrustedIsAskedAgainAndRewritten) {
    const EncoderCapabilities good = Get();
    ASSERT_TRUE(good.Known);
    // Moves the mark past the first four starts, so that the loop counts only its own.
    NewStarts();
    const std::string written = test::ReadText(cacheFile_);
    // Makes sure the edits below find something to replace; otherwise they would leave the file
    // intact and test nothing.
    ASSERT_NE(written.find("ipod"), std::string::npos);

    // The literal is split because E is a hex digit and would be read as part of the escape \x7f.
    // It contains zero bytes, so its length is taken from sizeof, less the closing zero.
    static constexpr char kGarbage[] = "\x7f"
                                       "ELF\x02\x01\0\0[x]\xff\xfe=\n";
    struct Case {
        const char* Name;
        std::string Text;
    };
    // Some of these still read as well-formed INI text. Without "ipod," the muxer list is merely
    // one name shorter, so checking the syntax is not enough to notice it. With muxers.parts=2 the
    // file promises a second part that it does not hold.
    const std::vector<Case> cases{
        {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1)},
        {"cut in half", written.substr(0, written.size() / 2)},
        {"a name taken out", ReplaceFirst(written, "ipod,", "")},
        {"a name put in", ReplaceFirst(written, "ipod,", "ipod,aiff2,")},
        {"a list part missing", ReplaceFirst(written, "muxers.parts=1", "muxers.parts=2")},
        {"another path in the section", ReplaceFirst(written, "path=", "path=/other")},
        {"larger than 1 MiB", written + std::string(1100000, ';') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteText(cacheFile_, c.Text);
        // Must come before the lookup, or the memory would answer and the altered file would never
        // be read.
        ForgetEncoderCapabilities();
        EXPECT_EQ(Get(), good);
        EXPECT_EQ(NewStarts(), 4);
        // Rewritten: the next start trusts it again, and nothing else is left.
        EXPECT_EQ(test::ReadText(cacheFile_), written);
        ForgetEncoderCapabilities();
        EXPECT_EQ(Get(), good);
        EXPECT_EQ(NewStarts(), 0);
    }
}

TEST_F(CapabilitiesFromEncoder, ThreadsAtOnceAskOnce) {
    // Sized before the threads start, so the references they hold stay valid, and each thread
    // writes only to its own element.
    std::vector<EncoderCapabilities> results(8);
    std::vector<std::thread> threads;
    for (EncoderCapabilities& result : results)
        threads.emplace_back([this, &result] { result = Get(); });
    for (std::thread& t : threads)
        t.join();
    // Eight lookups at once cause one round of four questions, not 32 starts. The count is taken
    // after the joins, when no lookup is still running.
    EXPECT_EQ(NewStarts(), 4);
    for (const EncoderCapabilities& result : results)
        EXPECT_EQ(result, results.front());
    EXPECT_TRUE(results.front().Known);
}

// Answers made up per encoder path, so that one encoder served another's
// answers would show.
struct MadeUpAnswers {
    // Number of muxer lines to make up; a test raises it to get a list too long for a single INI
    // value.
    size_t MuxerCount = 3;
    // Guards Questions, since the questions may come from several threads at once.
    std::mutex Lock;
    std::vector<std::vector<std::string>> Questions;

    std::string operator()(const std::string& path, const std::vector<std::string>& args) {
        {
            std::lock_guard lock(Lock);
            Questions.push_back(args);
        }
        // The file name becomes part of each name, so a copy called "a" gets muxer_a_0 to
        // muxer_a_2, enc_a, demux_a, dm_a and filter_a.
        const std::string tag = std::filesystem::path(path).filename().string();
        std::string text;
        // The question is the last argument, because -hide_banner may stand before it.
        if (args.back() == "-muxers") {
            text = "ffmpeg version made-up " + tag + "\nFormats:\n";
            for (size_t i = 0; i < MuxerCount; ++i)
                text += "  E  muxer_" + tag + "_" + std::to_string(i) + "\n";
        } else if (args.back() == "-encoders") {
            text = std::string(kEncoderLegend) + " A....D enc_" + tag + "\n";
        } else if (args.back() == "-demuxers") {
            text = " D   demux_" + tag + ",dm_" + tag + "\n";
        } else {
            text = std::string(kFilterLegend) + " ... filter_" + tag + "  V->V  (null)\n";
        }
        return text;
    }
};

TEST_F(CapabilitiesFromEncoder, LongListsSurviveTheCacheFileAndOnlyTheFirstQuestionHasTheBanner) {
    MadeUpAnswers answers;
    // Joined with commas, 600 names such as muxer_ffmpeg_599 come to about 10000 characters, so
    // the writer has to spread them over several values.
    answers.MuxerCount = 600;
    // Captures by reference because the struct holds a mutex and cannot be copied, and because the
    // test reads Questions afterwards.
    const EncoderQuestion ask = [&answers](const std::string& p, const std::vector<std::string>& a) {
        return answers(p, a);
    };
    const EncoderCapabilities first = GetEncoderCapabilities(encoder_, cacheFile_, ask);
    ASSERT_EQ(first.Muxers.size(), 600u);
    EXPECT_EQ(first.Version, "ffmpeg version made-up ffmpeg");
    // The order in which the questions arrive is not fixed, so they are sorted before the
    // comparison. "-hide_banner" sorts before "-muxers", which puts the one question without it
    // last.
    std::sort(answers.Questions.begin(), answers.Questions.end());
    EXPECT_EQ(answers.Questions, (std::vector<std::vector<std::string>>{{"-hide_banner", "-demuxers"},
                                                                        {"-hide_banner", "-encoders"},
                                                                        {"-hide_banner", "-filters"},
                                                                        {"-muxers"}}));
    // No value the INI reader would cut.
    std::istringstream lines(test::ReadText(cacheFile_));
    // Each line must stay below the reader's limit, key included; the message shows only the first
    // 40 characters of a line that does not.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), IniFile::kMaxValueChars) << line.substr(0, 40);

    ForgetEncoderCapabilities();
    answers.Questions.clear();
    EXPECT_EQ(GetEncoderCapabilities(encoder_, cacheFile_, ask), first);
    EXPECT_TRUE(answers.Questions.empty());
}

// Needs a file system that tells "Enc" from "enc", since otherwise copying the second encoder
// would fail.
TEST_F(CapabilitiesFromEncoder, EachEncoderPathKeepsItsOwnSection) {
    MadeUpAnswers answers;
    const EncoderQuestion ask = [&answers](const std::string& p, const std::vector<std::string>& a) {
        return answers(p, a);
    };
    // "Enc" and "enc" fall in one section for the INI file, which ignores case.
    const std::vector<std::string> paths{CopyEncoder("a"), CopyEncoder("b"), CopyEncoder("Enc"),
                                         CopyEncoder("enc")};
    for (const std::string& path : paths)
        EXPECT_TRUE(GetEncoderCapabilities(path, cacheFile_, ask)
                        .HasEncoder("enc_" + std::filesystem::path(path).filename().string()));
    // The second round shows that the outcome is stable and does not depend on what the first pass
    // left in the file.
    for (int round = 0; round < 2; ++round) {
        ForgetEncoderCapabilities();
        answers.Questions.clear();
        for (const std::string& path : paths) {
            const std::string tag = std::filesystem::path(path).filename().string();
            const EncoderCapabilities caps = GetEncoderCapabilities(path, cacheFile_, ask);
            EXPECT_EQ(caps.Demuxers, (Names{"demux_" + tag, "dm_" + tag})) << path;
            EXPECT_EQ(caps.Filters, (Names{"filter_" + tag})) << path;
        }
        // a and b from the file; Enc and enc push each other out, never
        // serving the other's answers.
        EXPECT_EQ(answers.Questions.size(), 8u);
    }
}

// At "auto" the dialect comes from the version line the lists came with:
// the encoder is not started for "-version" unless it cannot list its parts.
TEST_F(CapabilitiesFromEncoder, DialectComesFromTheListsVersionLine) {
    struct Case {
        const char* name;
        std::string muxers;  // the answer to -muxers, banner first
        const char* version; // the answer to -version
        EncoderDialect dialect;
        // Four for the lists, plus one if "-version" has to be asked as well.
        int starts; // the first time; none the second
    };
    // In the first row the answer to "-version" differs from the banner, and a needless question
    // would show as a fifth start. In the second row that answer is empty, so Legacy can only come
    // from the banner.
    const Case cases[] = {
        {.name = "today's encoder",
         .muxers = kMuxers51,
         .version = "ffmpeg version SVN-r1\\n",
         .dialect = EncoderDialect::Modern,
         .starts = 4},
        {.name = "an early build's version line",
         .muxers = ReplaceAll(kMuxers51, "ffmpeg version 5.1.9-0+deb12u1", "FFmpeg version SVN-r14768,"),
         .version = "",
         .dialect = EncoderDialect::Legacy,
         .starts = 4},
        {.name = "no lists: asked for its version",
         .muxers = "",
         .version = "FFmpeg version SVN-r14768\\n",
         .dialect = EncoderDialect::Legacy,
         .starts = 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetEncoderCapabilities();
        ForgetEncoderDialects();
        // A new copy for each case, so no case finds what an earlier one left behind. n is raised
        // here, and the settings folder below uses the new value: ffmpeg0 goes with settings1.
        const std::string encoder = CopyEncoder("ffmpeg" + std::to_string(n++));
        // Without a muxer text the other three answers are emptied too, which makes an encoder
        // that lists nothing.
        const bool lists = !c.muxers.empty();
        Answer(c.muxers, lists ? Cat({kEncoderLegend, kEncoders51}) : "", lists ? kDemuxers41 : "",
               lists ? Cat({kFilterLegend, kFilters41}) : "");
        // Answer replaces the whole script, so the reply to "-version" has to be added after it.
        // The version text holds a backslash and an n, not a line end, and so stays on one script
        // line.
        const std::string script = std::string(std::getenv("FAKE_ENCODER_SCRIPT")) +
                                   "--if-arg\n-version\n--out\n" + c.version + "\n";
        ::setenv("FAKE_ENCODER_SCRIPT", script.c_str(), 1);
        TAppParams params;
        params.EncoderFile = encoder;
        params.DataDir = dir_.File("settings" + std::to_string(n));
        std::filesystem::create_directories(params.DataDir);
        // Moves the mark, so that the next count covers this case alone.
        NewStarts();
        EXPECT_EQ(EncoderDialectOf(params), c.dialect);
        EXPECT_EQ(NewStarts(), c.starts);
        // A later start of the program asks nothing: both come from the settings folder.
        ForgetEncoderCapabilities();
        // In the last case the lists gave no names and so were not written down. That still
        // nothing is started shows that the dialect is stored by itself and found before the lists
        // are needed.
        ForgetEncoderDialects();
        EXPECT_EQ(EncoderDialectOf(params), c.dialect);
        EXPECT_EQ(NewStarts(), 0);
    }
}

} // namespace
} // namespace cw
