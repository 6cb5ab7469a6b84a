/*
 * Checks both ends of a conversion: whether a probed source has to be refused, and whether a
 * finished output falls short of what its source and settings promise. Both tests push
 * encoder-style text through ParseMediaInfo, so a change in that parser can fail them too. The
 * resulting TMediaInfo goes straight into CheckSource, or through ExpectedOutput into
 * OutputShortfall, whose empty string means that the output is whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/FileChecks.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"

using namespace cw;

namespace {

// A probe as the encoder would print it: the duration line, then the streams.
TMediaInfo Probe(const std::string& duration, const std::vector<std::string>& streams,
                 bool unreadable = false) {
    std::vector<std::string> lines;
    // An empty duration leaves the line out altogether; the unreadable cases use this to get a
    // probe with nothing but the error line.
    if (!duration.empty())
        lines.push_back("  Duration: " + duration + ", start: 0.000000, bitrate: 100 kb/s");
    // The index is the element's distance from the start of the vector, so s must stay a
    // reference: a copy would lie outside the array and the subtraction would be undefined. Two
    // streams give #0:0 and #0:1.
    for (const std::string& s : streams)
        lines.push_back("    Stream #0:" + std::to_string(&s - streams.data()) + ": " + s);
    if (unreadable)
        lines.push_back("in.mp4: Invalid data found when processing input");
    TMediaInfo info;
    ParseMediaInfo(lines, info, '.');
    return info;
}

const std::string kVideo = "Video: h264 (High), yuv420p(progressive), 320x240, 25 fps, 25 tbr, 12800 tbn";
const std::string kAudio = "Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s";
// The attached pic mark is what counts: the stream is listed as Video, yet a file holding nothing
// else has nothing to convert.
const std::string kCover = "Video: mjpeg (Baseline), yuvj420p(pc), 300x300, 90k tbr, 90k tbn (attached pic)";
const std::string kSubs = "Subtitle: subrip";

EncoderCapabilities WithoutMpegReader() {
    EncoderCapabilities caps;
    caps.Known = true;
    caps.Demuxers = {"mov", "mp4", "matroska", "webm", "ac3", "wav"};
    return caps;
}

} // namespace

TEST(FileChecks, WhatTheProbeShowsForCertainRefusesAFile) {
    struct Case {
        const char* name;
        TMediaInfo probe;
        std::string input;
        int format;
        EncoderCapabilities caps;
        FileProblem problem;
        std::string detail;
    };
    // The target format takes part in the verdict: the same silent video is NoSound for WAV and no
    // problem for MP4. The detail is filled for UnreadableKind alone, with the extension in lower
    // case, so movie.VOB gives .vob.
    const std::vector<Case> cases = {
        {"a probe that says nothing", TMediaInfo{}, "a.avi", kFormatMp3, {}, FileProblem::None, ""},
        {"picture and sound",
         Probe("00:00:04.00", {kVideo, kAudio}),
         "a.mp4",
         kFormatMp3,
         {},
         FileProblem::None,
         ""},
        {"no sound to a sound format",
         Probe("00:00:04.00", {kVideo}),
         "a.mp4",
         kFormatWav,
         {},
         FileProblem::NoSound,
         ""},
        {"no sound to a video format",
         Probe("00:00:04.00", {kVideo}),
         "a.mp4",
         kFormatMp4H264,
         {},
         FileProblem::None,
         ""},
        {"only subtitles",
         Probe("00:00:04.00", {kSubs}),
         "a.mkv",
         kFormatMp4H264,
         {},
         FileProblem::NothingToConvert,
         ""},
        {"only cover art",
         Probe("00:00:04.00", {kCover}),
         "a.mp3",
         kFormatMp3,
         {},
         FileProblem::NothingToConvert,
         ""},
        {"unreadable", Probe("", {}, true), "cut.mp4", kFormatMp4H264, {}, FileProblem::Unreadable, ""},
        {"no reader for the kind", Probe("00:00:02.50", {"Audio: ac3, 48000 Hz, stereo, fltp, 192 kb/s"}),
         "movie.VOB", kFormatMovMpeg4, WithoutMpegReader(), FileProblem::UnreadableKind, ".vob"},
        {"a reader of its kind", Probe("00:00:04.00", {kVideo, kAudio}), "a.mkv", kFormatMp3,
         WithoutMpegReader(), FileProblem::None, ""},
        {"an unknown encoder reads everything",
         Probe("00:00:04.00", {kVideo, kAudio}),
         "a.vob",
         kFormatMp3,
         {},
         FileProblem::None,
         ""},
    };
    for (const Case& c : cases) {
        const SourceRefusal r = CheckSource(c.probe, c.input, c.format, c.caps);
        EXPECT_EQ(r.Problem, c.problem) << c.name;
        EXPECT_EQ(r.Detail, c.detail) << c.name;
    }
}

TEST(FileChecks, AnOutputIsWholeWithItsStreamsAndItsPlayingTime) {
    EncoderSettings video;
    // The defaults must be set before the copies below are taken, so that each variant differs
    // from video only in its own lines. Case keeps the settings by reference, so these locals have
    // to outlive the table.
    SetDefaultParams(video);
    EncoderSettings noSound = video;
    noSound.DoNotCopyAudio = true;
    EncoderSettings ownMap = video;
    // A -map of the user's own decides the streams, so the sound missing from that output is not
    // reported.
    ownMap.AdditionalParams = {"-map 0:v"};
    EncoderSettings cut = video;
    // Starting at 1 s and running for 2 s, the 4 s source should give 2 s of output. An output of
    // 2.00 s is therefore whole, and one of 1.00 s is reported as 1.0 s of 2.0 s.
    cut.TimeLimitStart = true;
    cut.TimeLimitSS = 1;
    cut.TimeLimitDuration = true;
    cut.TimeLimitDS = 2;
    EncoderSettings sound = video;
    sound.OutputFormat = kFormatMp3;
    const TMediaInfo source = Probe("00:00:04.00", {kVideo, kAudio});
    struct Case {
        const char* name;
        const EncoderSettings& settings;
        TMediaInfo output;
        bool limitReached;
        Language lang;
        std::string shortfall;
    };
    // Only a clear lack of time is reported: 3.60 s of 4.00 s passes, 2.50 s does not, and 5.00 s
    // is accepted. Reaching the size limit excuses the same 2.50 s. A missing stream is named
    // ahead of a short time, as the output of 0 s without streams shows.
    const std::vector<Case> cases = {
        {"whole", video, Probe("00:00:04.02", {kVideo, kAudio}), false, Language::English, ""},
        {"a little short", video, Probe("00:00:03.60", {kVideo, kAudio}), false, Language::English, ""},
        {"longer", video, Probe("00:00:05.00", {kVideo, kAudio}), false, Language::English, ""},
        {"no picture", video, Probe("00:00:04.00", {kAudio}), false, Language::English,
         "the output has no video"},
        {"no sound", video, Probe("00:00:04.00", {kVideo}), false, Language::Polish,
         "plik wynikowy nie ma dźwięku"},
        {"short", video, Probe("00:00:02.50", {kVideo, kAudio}), false, Language::English,
         "the output is 2.5 s of 4.0 s"},
        {"short, in Polish", video, Probe("00:00:02.50", {kVideo, kAudio}), false, Language::Polish,
         "plik wynikowy ma 2,5 s z 4,0 s"},
        {"short by the size limit", video, Probe("00:00:02.50", {kVideo, kAudio}), true, Language::English,
         ""},
        {"sound left out by choice", noSound, Probe("00:00:04.00", {kVideo}), false, Language::English, ""},
        {"streams of the user's choosing", ownMap, Probe("00:00:04.00", {kVideo}), false, Language::English,
         ""},
        {"start and duration limits", cut, Probe("00:00:02.00", {kVideo, kAudio}), false, Language::English,
         ""},
        {"limits and short", cut, Probe("00:00:01.00", {kVideo, kAudio}), false, Language::English,
         "the output is 1.0 s of 2.0 s"},
        {"a sound format wants the sound only", sound, Probe("00:00:04.00", {kAudio}), false,
         Language::English, ""},
        {"unreadable output", video, Probe("", {}, true), false, Language::English,
         "the output cannot be read back"},
        {"an output without streams", sound, Probe("00:00:00.00", {}), false, Language::English,
         "the output has no sound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputShortfall(ExpectedOutput(source, c.settings), c.output, c.limitReached, c.lang),
                  c.shortfall)
            << c.name;
    // A source the probe said nothing about asks nothing of its output.
    EXPECT_FALSE(ExpectedOutput(TMediaInfo{}, video).Any());
}
