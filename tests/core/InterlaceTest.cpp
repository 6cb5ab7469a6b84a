// Interlaced pictures and slow frame rates in today's dialect: the field order
// read from the stream line, the deinterlacer put first in the video chain
// (or its stand-in, or none, on a build without it), the muxing queue for a
// slow picture with sound, and the legacy dialect left byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FilterChain.h"
#include "conversion/FormatSupport.h"
#include "media/FileInfoText.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "support/CapabilityLists.h"

namespace cw {
namespace {

EncoderSettings Defaults() {
    EncoderSettings s;
    SetDefaultParams(s);
    return s;
}

// Puts a duration line before the stream lines, as in the encoder's own output, and sends them
// through the real parser. The tests below thus cover the way from the printed text to the
// finished arguments.
TMediaInfo Probed(const std::vector<std::string>& streamLines) {
    std::vector<std::string> lines{"  Duration: 00:00:30.00, start: 0.000000, bitrate: 900 kb/s"};
    lines.insert(lines.end(), streamLines.begin(), streamLines.end());
    TMediaInfo info;
    ParseMediaInfo(lines, info, '.');
    return info;
}

// Holds both results of one input, so a test can compare the arguments with the decision that
// explains them.
struct Built {
    ParamGroups Groups;
    FormatDecision Decision;
};

// A null source means that nothing was probed, and null caps that nothing is known about the
// build; in that case the builder goes ahead with its first choice of filter.
Built Build(const EncoderSettings& s, const TMediaInfo* source, const EncoderCapabilities* caps = nullptr,
            EncoderDialect dialect = EncoderDialect::Modern) {
    // The first members are filled by position, so a member added or moved in BuilderInput has to
    // be matched here. The input keeps the address of the settings and is used up before this
    // function returns.
    BuilderInput in{&s, LoadResolutionItems(""), true, '.', dialect, Language::English, nullptr};
    in.Source = source;
    in.Caps = caps;
    return {BuildParamGroups(in), FormatDecisionFor(in)};
}

// The details go into the parentheses after the pixel format, which is where the field order is
// printed: "tv, top first" gives "yuv420p(tv, top first), 1920x1080". The rate text is separate,
// so a case can leave out the fps altogether.
std::string VideoLine(const char* pixelDetails, const char* rate = "25 fps, 25 tbr") {
    return std::string("  Stream #0:0[0x100]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), yuv420p(") +
           pixelDetails + "), 1920x1080 [SAR 1:1 DAR 16:9], " + rate + ", 90k tbn";
}
const char* const kAudio =
    "  Stream #0:1[0x101]: Audio: mp2 ([3][0][0][0] / 0x0003), 48000 Hz, stereo, fltp, "
    "384 kb/s";

TEST(Interlace, FieldOrderOfTheStreamLine) {
    struct Case {
        std::string Line;
        FieldOrder Order;
    };
    // The near misses matter here: "top coded first" must not pass for "top first", and
    // "(swapped)" brings a closing parenthesis before the one that ends the details. Details
    // without an order give Unknown, not Progressive.
    const std::vector<Case> cases{
        {VideoLine("tv, top first"), FieldOrder::TopFirst},
        {VideoLine("tv, bt709, bottom first"), FieldOrder::BottomFirst},
        {VideoLine("top coded first (swapped)"), FieldOrder::TopCodedFirst},
        {VideoLine("tv, bottom coded first (swapped)"), FieldOrder::BottomCodedFirst},
        {VideoLine("tv, bt709, progressive"), FieldOrder::Progressive},
        {VideoLine("tv"), FieldOrder::Unknown},
        // 4.1 prints the time base of the codec after the rates.
        {VideoLine("tv, top first", "29.97 fps, 29.97 tbr, 50 tbc"), FieldOrder::TopFirst},
        {kAudio, FieldOrder::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        SourceStream st;
        // A line that does not parse ends the test here, so the fields of an unfilled stream are
        // not compared.
        ASSERT_TRUE(ParseStreamLine(c.Line, st));
        EXPECT_EQ(st.Fields, c.Order);
    }
    // An unknown order does not count as interlaced, so a picture is not filtered on a guess. The
    // coded-first orders do count.
    EXPECT_TRUE(IsInterlaced(FieldOrder::TopCodedFirst));
    EXPECT_FALSE(IsInterlaced(FieldOrder::Progressive));
    EXPECT_FALSE(IsInterlaced(FieldOrder::Unknown));
}

// Cropping or scaling before the deinterlacer would shift or mix the lines of the two fields,
// after which they could no longer be told apart. That is why the place in the chain is checked
// and not just the presence of the filter.
TEST(Interlace, DeinterlacerComesFirstInTheVideoChain) {
    const TMediaInfo tff = Probed({VideoLine("tv, top first"), kAudio});
    const TMediaInfo bff = Probed({VideoLine("tv, bottom first"), kAudio});
    const TMediaInfo coded = Probed({VideoLine("tv, bottom coded first (swapped)"), kAudio});
    const TMediaInfo progressive = Probed({VideoLine("tv, bt709, progressive"), kAudio});
    const TMediaInfo unknown = Probed({VideoLine("tv"), kAudio});
    const EncoderCapabilities caps51 = test::CapabilitiesOf("ffmpeg-5.1");
    const EncoderCapabilities caps41 = test::CapabilitiesOf("ffmpeg-4.1");
    const EncoderCapabilities caps71 = test::CapabilitiesOf("ffmpeg-7.1");
    // Taking bwdif out of a copy of a full list leaves yadif as the one deinterlacer on offer. The
    // 7.1 list serves as the build that has neither.
    EncoderCapabilities yadifOnly = caps51;
    yadifOnly.Filters.erase("bwdif");
    // Source and Caps are plain pointers to the variables above, which live as long as the cases
    // do.
    struct Case {
        const char* Name;
        const TMediaInfo* Source;
        const EncoderCapabilities* Caps;
        std::function<void(EncoderSettings&)> Change;
        const char* ChainStart; // what follows " -vf "; nullptr: no deinterlacer anywhere
        std::vector<FormatFallback> Fallbacks;
    };
    const auto none = [](EncoderSettings&) {};
    // The parity follows the probed order: top first gives tff, bottom first gives bff, and the
    // coded-first orders give auto. A wrong parity would play the fields in the wrong order and
    // make motion jerk.
    const std::vector<Case> cases{
        {"top field first", &tff, nullptr, none, "bwdif=mode=send_frame:parity=tff:deint=all,scale=", {}},
        {"bottom field first on 5.1",
         &bff,
         &caps51,
         none,
         "bwdif=mode=send_frame:parity=bff:deint=all,scale=",
         {}},
        {"bottom field first on 4.1",
         &bff,
         &caps41,
         none,
         "bwdif=mode=send_frame:parity=bff:deint=all,scale=",
         {}},
        {"coded first: the frames say which",
         &coded,
         nullptr,
         none,
         "bwdif=mode=send_frame:parity=auto:deint=all,",
         {}},
        {"before the cropping and the user's filters",
         &tff,
         nullptr,
         [](EncoderSettings& s) {
             // Eight lines off the top give crop=iw-0-0:ih-8-0:0:8, which is the full width, the
             // height less 8, and a start at x 0 and y 8.
             s.CropTop = 8;
             s.AdditionalParams = {"-vf hflip"};
         },
         "bwdif=mode=send_frame:parity=tff:deint=all,crop=iw-0-0:ih-8-0:0:8,scale=",
         {}},
        {"MPEG-4 too",
         &tff,
         nullptr,
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; },
         "bwdif=mode=send_frame:parity=tff:deint=all,scale=",
         {}},
        {"no bwdif: yadif",
         &tff,
         &yadifOnly,
         none,
         "yadif=mode=send_frame:parity=tff:deint=all,scale=",
         {FormatFallback::YadifForBwdif}},
        {"neither: left interlaced, not refused",
         &tff,
         &caps71,
         none,
         nullptr,
         {FormatFallback::LeftInterlaced}},
        {"progressive", &progressive, &caps51, none, nullptr, {}},
        {"unknown order", &unknown, nullptr, none, nullptr, {}},
        {"no probe (the preview)", nullptr, nullptr, none, nullptr, {}},
        {"the user's own graph",
         &tff,
         nullptr,
         [](EncoderSettings& s) { s.AdditionalParams = {"-filter_complex \"[0:v]hflip[v]\" -map \"[v]\""}; },
         nullptr,
         {}},
        {"a sound file", &tff, nullptr, [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; }, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        const Built b = Build(s, c.Source, c.Caps);
        const std::string line = BuildConversionText(TrimmedGroups(b.Groups), "in", "out");
        // Without a deinterlacer the names must be missing from the whole command, not just from
        // -vf, which also covers the user's own -filter_complex.
        if (c.ChainStart == nullptr) {
            EXPECT_EQ(line.find("bwdif"), std::string::npos) << line;
            EXPECT_EQ(line.find("yadif"), std::string::npos) << line;
        } else {
            // With " -vf " in front of the expected text, a filter placed ahead of the
            // deinterlacer would make the search fail.
            EXPECT_NE(line.find(std::string(" -vf ") + c.ChainStart), std::string::npos) << line;
        }
        // This holds for each case, also where the build has no deinterlacer: a missing filter
        // changes the result but does not rule out the format.
        EXPECT_TRUE(b.Decision.Possible);
        // A decision can carry fallbacks about other things the build lacks, so the two about
        // interlacing are picked out before the lists are compared.
        std::vector<FormatFallback> interlaceFallbacks;
        for (FormatFallback f : b.Decision.Fallbacks)
            if (f == FormatFallback::YadifForBwdif || f == FormatFallback::LeftInterlaced)
                interlaceFallbacks.push_back(f);
        EXPECT_EQ(interlaceFallbacks, c.Fallbacks);
    }
    // The stand-ins are said in both languages.
    for (FormatFallback f : {FormatFallback::YadifForBwdif, FormatFallback::LeftInterlaced}) {
        EXPECT_NE(FallbackNote(f, Language::English).find("interlaced"), std::string::npos);
        EXPECT_NE(FallbackNote(f, Language::Polish).find("przeplot"), std::string::npos);
    }
}

// The encoder holds back packets until each output stream is ready. At 1 fps the first pictures
// come late while sound packets pile up, and the default queue can overflow and end the conversion
// with an error.
TEST(Interlace, SlowPictureWithSoundGetsTheMuxingQueue) {
    // The blanks on both sides make the option and its number match as whole words, so 99990 would
    // not pass.
    const std::string kQueue = " -max_muxing_queue_size 9999 ";
    struct Case {
        const char* Name;
        TMediaInfo Source;
        std::function<void(EncoderSettings&)> Change;
        bool Queue;
    };
    const auto none = [](EncoderSettings&) {};
    // The queue needs both a known low rate and sound in the output. In the "unknown rate" case
    // the line has a time base but no fps, and that does not count as slow. The limit itself lies
    // somewhere between 5 and 25 fps and is not fixed by these cases.
    const std::vector<Case> cases{
        {"1 fps", Probed({VideoLine("progressive", "1 fps, 1 tbr"), kAudio}), none, true},
        {"5 fps to MPEG-4", Probed({VideoLine("progressive", "5 fps, 5 tbr"), kAudio}),
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp4Mpeg4; }, true},
        {"25 fps", Probed({VideoLine("progressive"), kAudio}), none, false},
        {"unknown rate", Probed({VideoLine("progressive", "90k tbn"), kAudio}), none, false},
        {"1 fps without sound", Probed({VideoLine("progressive", "1 fps, 1 tbr")}), none, false},
        {"1 fps, sound left out", Probed({VideoLine("progressive", "1 fps, 1 tbr"), kAudio}),
         [](EncoderSettings& s) { s.DoNotCopyAudio = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        const std::string line = BuildConversionText(TrimmedGroups(Build(s, &c.Source).Groups), "in", "out");
        // Both sides are bools, so a queue that should not be there fails the case just as a
        // missing one does.
        EXPECT_EQ(line.find(kQueue) != std::string::npos, c.Queue) << line;
    }
}

TEST(Interlace, LegacyBytesAreUnchanged) {
    // This source would get both additions in the modern dialect, since it is interlaced and also
    // has 1 fps with sound.
    const TMediaInfo slowInterlaced = Probed({VideoLine("tv, top first", "1 fps, 1 tbr"), kAudio});
    for (int format : {kFormatMp4H264, kFormatMovMpeg4, kFormatMp3}) {
        SCOPED_TRACE(format);
        EncoderSettings s = Defaults();
        s.OutputFormat = format;
        const std::string with = BuildConversionText(
            TrimmedGroups(Build(s, &slowInterlaced, nullptr, EncoderDialect::Legacy).Groups), "in", "out");
        const std::string without = BuildConversionText(
            TrimmedGroups(Build(s, nullptr, nullptr, EncoderDialect::Legacy).Groups), "in", "out");
        // Equal texts show that the probe has no influence here. They would also be equal if an
        // option were added with and without a source, so the two searches below rule that out.
        EXPECT_EQ(with, without);
        EXPECT_EQ(with.find("bwdif"), std::string::npos);
        EXPECT_EQ(with.find("max_muxing"), std::string::npos);
    }
}

TEST(Interlace, FileInfoSaysInterlaced) {
    // The rate is fixed at 25 and the separator is a comma, so each result starts with "25,00" and
    // differs just in the note about the fields.
    const auto fps = [](const std::vector<std::string>& streams) {
        return MakeFileInfoFields("/v/a.ts", 10, "00:00:02", 25, streams, ',').FPS;
    };
    const std::string audio = "Stream #0:1[0x101]: Audio: mp2, 48000 Hz, stereo, fltp, 384 kb/s";
    EXPECT_EQ(fps({"Stream #0:0[0x100]: Video: mpeg2video (Main), yuv420p(tv, top first), 1920x1080", audio}),
              "25,00 (interlaced, top field first)");
    EXPECT_EQ(fps({"Stream #0:0: Video: mpeg2video, yuv420p(tv, bottom coded first (swapped)), 720x576"}),
              "25,00 (interlaced, bottom field coded first)");
    // A progressive picture, and a file with no picture line at all, get the bare rate without a
    // note.
    EXPECT_EQ(fps({"Stream #0:0: Video: h264, yuv420p(tv, progressive), 1280x720", audio}), "25,00");
    EXPECT_EQ(fps({audio}), "25,00");
    // The saved text carries it too.
    const FileInfoFields fields =
        MakeFileInfoFields("/v/a.ts", 10, "00:00:02", 25,
                           {"Stream #0:0: Video: mpeg2video, yuv420p(tv, bottom first), 720x576"}, '.');
    // The line breaks on both sides pin the complete line, so nothing may follow the closing
    // parenthesis. The saved text ends its lines with CR LF.
    EXPECT_NE(BuildFileInfoText(fields).find("\r\nFPS: 25.00 (interlaced, bottom field first)\r\n"),
              std::string::npos);
}

// Where the header names no field order: which pictures are looked at, and
// what the encoder's idet summary says.
TEST(InterlaceLook, PicturesOfUnknownOrderAndTheIdetSummary) {
    // Builds the probe result by hand, without the parser, so that codec, height and field order
    // can be varied one at a time.
    const auto picture = [](const std::string& codec, int height, FieldOrder fields) {
        TMediaInfo info;
        SourceStream st;
        st.Kind = StreamKind::Video;
        st.Codec = codec;
        st.Height = height;
        st.Fields = fields;
        info.Layout.push_back(st);
        return info;
    };
    // The results are just compared with nullptr, because each TMediaInfo is a temporary and a
    // pointer into it would not outlive the check.
    EXPECT_NE(PictureOfUnknownFieldOrder(picture("mpeg2video", 576, FieldOrder::Unknown)), nullptr);
    EXPECT_NE(PictureOfUnknownFieldOrder(picture("h264", 1080, FieldOrder::Unknown)), nullptr);
    // A known order needs no look, whatever the codec. With the order unknown, h264 is looked at
    // with 1080 lines but not with 720, and mpeg4 is left out even at 576.
    EXPECT_EQ(PictureOfUnknownFieldOrder(picture("h264", 1080, FieldOrder::Progressive)), nullptr);
    EXPECT_EQ(PictureOfUnknownFieldOrder(picture("h264", 720, FieldOrder::Unknown)), nullptr);
    EXPECT_EQ(PictureOfUnknownFieldOrder(picture("mpeg4", 576, FieldOrder::Unknown)), nullptr);
    EXPECT_EQ(PictureOfUnknownFieldOrder(TMediaInfo{}), nullptr);

    const std::string prefix = "[Parsed_idet_0 @ 0x55d0] Multi frame detection: ";
    // The larger count decides; the pictures need not agree. 73 top-first pictures outweigh 2
    // progressive ones, and in the next case 60 bottom-first ones win over 1, 3 and 11.
    EXPECT_EQ(FieldOrderFromIdet(prefix + "TFF:    73 BFF:     0 Progressive:     2 Undetermined:     0"),
              FieldOrder::TopFirst);
    EXPECT_EQ(FieldOrderFromIdet(prefix + "TFF:     1 BFF:    60 Progressive:     3 Undetermined:    11"),
              FieldOrder::BottomFirst);
    EXPECT_EQ(FieldOrderFromIdet(prefix + "TFF:     0 BFF:     0 Progressive:    75 Undetermined:     0"),
              FieldOrder::Progressive);
    // 75 undetermined pictures give no answer, and that must stay Unknown instead of passing for
    // Progressive.
    EXPECT_EQ(FieldOrderFromIdet(prefix + "TFF:     0 BFF:     0 Progressive:     0 Undetermined:    75"),
              FieldOrder::Unknown);
    // A build without the filter prints an error in place of the summary. That text holds no
    // counts, so the order stays unknown.
    EXPECT_EQ(FieldOrderFromIdet("No such filter: 'idet'"), FieldOrder::Unknown);
}

} // namespace
} // namespace cw
