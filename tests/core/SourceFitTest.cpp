// Today's dialect fits the groups to each file: one filter chain per stream
// type with the user's filters merged in, the streams chosen explicitly, tone
// mapping for HDR, and a video bit rate that keeps a size limit.
#include <gtest/gtest.h>

#include <functional>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FilterChain.h"
#include "conversion/ScriptExport.h"
#include "core/BuilderFixtures.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"

namespace cw {
namespace {

using test::Build;
using test::Defaults;
using test::Line;
using test::Probed;

// The bracketed id and the language both follow the stream number, so the parser has to step over
// [0x1] to reach "und". The square pixels, even sides and BT.709 tag mean that nothing but a
// case's own settings asks for a special filter.
const char* const kVideo = "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, "
                           "bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr (default)";
const char* const kAudioEng = "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)";
// Unlike the English track this one is not marked default, and it names its own bit rate. Together
// they give the tests a file with more than one sound track, which matters both for the mapping
// and for the size budget.
const char* const kAudioPol = "  Stream #0:2(pol): Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s";

// Each row feeds ParseStreamLine one line of the encoder's report and compares every field it
// fills in. The mjpeg rows show how a cover is told from a film: either the "attached pic" mark or
// a rate of 90k tbr with no fps makes it a picture, while mjpeg at 30 fps stays ordinary video.
TEST(SourceFit, StreamLinesOfTodayAndOfOldBuilds) {
    struct Case {
        const char* Line;
        bool IsStream;
        int Index;
        StreamKind Kind;
        const char* Codec;
        const char* Language;
        bool Default, Picture, Hdr;
    };
    // The HDR flag follows the transfer function, the last of the three colour names: arib-std-b67
    // and smpte2084 set it. The old form "#0.1" with a dot must give index 1 just as "#0:1" does.
    const std::vector<Case> cases{
        {kVideo, true, 0, StreamKind::Video, "h264", "und", true, false, false},
        {kAudioPol, true, 2, StreamKind::Audio, "ac3", "pol", false, false, false},
        {"    Stream #0:3(eng): Subtitle: subrip", true, 3, StreamKind::Subtitle, "subrip", "eng", false,
         false, false},
        {"  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 600x600 [SAR 1:1 "
         "DAR "
         "1:1], 90k tbr, 90k tbn (attached pic)",
         true, 1, StreamKind::Video, "mjpeg", "", false, true, false},
        {"    Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 200x200 [SAR 1:1 "
         "DAR "
         "1:1], 90k tbr, 90k tbn, 90k tbc",
         true, 1, StreamKind::Video, "mjpeg", "", false, true, false},
        {"  Stream #0:0: Video: mjpeg, yuvj420p(pc), 640x480, 30 fps, 30 tbr, 30 tbn", true, 0,
         StreamKind::Video, "mjpeg", "", false, false, false},
        {"  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67), 3840x2160",
         true, 0, StreamKind::Video, "hevc", "", false, false, true},
        {"  Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 3840x2160, 50 fps", true, 0,
         StreamKind::Video, "hevc", "", false, false, true},
        {"    Stream #0.1: Audio: mp3, 44100 Hz, stereo, s16, 128 kb/s", true, 1, StreamKind::Audio, "mp3",
         "", false, false, false},
        {"  Stream #0:4: Data: bin_data (text / 0x74786574)", true, 4, StreamKind::Other, "bin_data", "",
         false, false, false},
        // Another input's stream, and a notice that merely names a stream.
        {"  Stream #1:0: Audio: aac", false, 0, StreamKind::Other, "", "", false, false, false},
        {"Guessed Channel Layout for Input Stream #0.0 : mono", false, 0, StreamKind::Other, "", "", false,
         false, false},
    };
    // The trace prints the line under test with any failure, because the rows share the same
    // checks below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        SourceStream st;
        // ASSERT leaves the whole test at the first wrong verdict, since the fields of a line that
        // was misjudged say nothing useful.
        ASSERT_EQ(ParseStreamLine(c.Line, st), c.IsStream);
        // For a refused line only the verdict counts; the other columns of such a row are fillers
        // and are not compared.
        if (!c.IsStream)
            continue;
        EXPECT_EQ(st.Index, c.Index);
        EXPECT_EQ(st.Kind, c.Kind);
        EXPECT_EQ(st.Codec, c.Codec);
        EXPECT_EQ(st.Language, c.Language);
        EXPECT_EQ(st.Default, c.Default);
        EXPECT_EQ(st.AttachedPic, c.Picture);
        EXPECT_EQ(st.HdrTransfer, c.Hdr);
    }
    // More streams than the file info window has slots for are all laid out.
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i)
        many.push_back("  Stream #0:" + std::to_string(i) + ": Audio: aac");
    EXPECT_EQ(Probed(10, many).Layout.size(), 25u);
}

TEST(SourceFit, MemoFiltersJoinOurChainAndLeaveTheRestAsTyped) {
    // The memo mixes filters with other options, and names the picture's filter twice, once as -vf
    // and once as -filter:v. Both spellings must land in one list in typed order, because the
    // encoder would otherwise get several chains for the same stream.
    const MemoFilters m = ExtractMemoFilters(" -threads 2 -vf \"scale=320:-2\" -af \"aecho=0.8:0.9:40:0.3\" "
                                             "-filter:v hflip -metadata \"title=A b\"");
    EXPECT_EQ(m.Video, (std::vector<std::string>{"scale=320:-2", "hflip"}));
    EXPECT_EQ(m.Audio, (std::vector<std::string>{"aecho=0.8:0.9:40:0.3"}));
    // Taking an option out also takes its value and one leading space, so what remains still
    // begins with a space and can be appended to a group as it is. The quotes around the title
    // survive.
    EXPECT_EQ(m.WithoutBoth, " -threads 2 -metadata \"title=A b\"");
    // This variant serves a run where only the picture's filters are merged: the sound filter
    // stays in the text, still in its quotes.
    EXPECT_EQ(m.WithoutVideo, " -threads 2 -af \"aecho=0.8:0.9:40:0.3\" -metadata \"title=A b\"");
    EXPECT_FALSE(m.Complex);
    // An option without a value is left for the encoder to refuse.
    EXPECT_EQ(ExtractMemoFilters(" -vf").WithoutBoth, " -vf");
    // A graph of the user's own is only flagged, and the caller then has to keep its own filters
    // out of the command.
    EXPECT_TRUE(ExtractMemoFilters(" -filter_complex \"[0:v]hflip\"").Complex);
    // The value holds a space, so it is wrapped in double quotes to remain one argument; the
    // single quotes inside belong to the filter's syntax and are kept.
    EXPECT_EQ(FilterOption("-vf", "drawtext=text='a b'"), " -vf \"drawtext=text='a b'\"");
}

// Every case starts from the defaults, changes a few settings, builds the groups for one probed
// file and looks for pieces of the joined command line. The pieces include spaces or neighbouring
// options where order or an exact end matters.
TEST(SourceFit, GroupsOfTheRunAndOfOneFile) {
    const TMediaInfo plain = Probed(30, {kVideo, kAudioEng});
    // Streams 3 and 5 are text subtitles and can become mov_text; stream 4 is a bitmap format,
    // which cannot. The command must therefore map subtitles by number, as a general subtitle map
    // would bring in 0:4 too.
    const TMediaInfo tracks = Probed(
        30, {kVideo, kAudioEng, kAudioPol, "    Stream #0:3(eng): Subtitle: subrip",
             "    Stream #0:4(pol): Subtitle: hdmv_pgs_subtitle", "    Stream #0:5(deu): Subtitle: ass"});
    // The sound comes first and the picture has index 1. The same cover is copied into MP3 and MP4
    // but dropped for WAV and for the MPEG-4 MOV format, so the output format decides its fate,
    // not the source.
    const TMediaInfo cover =
        Probed(30, {"  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 192 kb/s",
                    "  Stream #0:1: Video: png, rgb24(pc), 500x500, 90k tbr, 90k tbn (attached pic)"});
    const TMediaInfo hdr = Probed(
        30, {"  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67), 1920x1080",
             kAudioEng});
    struct Case {
        const char* Name;
        std::function<void(EncoderSettings&)> Change;
        const TMediaInfo* Source;
        std::vector<std::string> Has;    // parts of the command line
        std::vector<std::string> HasNot; // parts it must not hold
    };
    const std::vector<Case> cases{
        {"memo -vf with cropping: one chain, ours first",
         [](EncoderSettings& s) {
             // With 30 lines off both ends the crop reads ih-30-30 for the height and 0:30 for the
             // corner it starts from. The user's scale has to come last, so it works on the
             // picture that is already cropped and squared.
             s.CropTop = s.CropBottom = 30;
             s.AdditionalParams = {"-vf \"scale=320:-2\""};
         },
         &plain,
         {" -vf "
          "crop=iw-0-0:ih-30-30:0:30,scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2',setsar=1,scale=320:"
          "-2 "},
         {"\"scale=320:-2\""}},
        {"memo -af with the volume: one chain",
         [](EncoderSettings& s) {
             // A volume of 50 is per cent and becomes the factor 0.5. The quoted form must be gone
             // from the line, as a second -af would replace the first instead of adding to it.
             s.Volume = 50;
             s.AdditionalParams = {"-af \"highpass=f=200\" -threads 1"};
         },
         &plain,
         {" -af volume=0.5,highpass=f=200 ", " -threads 1 "},
         {"\"highpass"}},
        {"memo -af with no sound kept stays where it was typed",
         [](EncoderSettings& s) {
             // With no sound in the output there is no chain of ours to join, so the filter is not
             // pulled out of the memo and keeps its quotes.
             s.DoNotCopyAudio = true;
             s.AdditionalParams = {"-af \"highpass=f=200\""};
         },
         &plain,
         {"-an ", " -af \"highpass=f=200\" "},
         {"-map 0:a?"}},
        {"own filter graph: nothing of ours, nothing chosen for the user",
         [](EncoderSettings& s) {
             // Volume and crop are set on purpose: their absence from the line then proves that
             // the user's graph switches them off. The faststart flag stays, since it concerns the
             // container and not the streams.
             s.Volume = 50;
             s.CropTop = 8;
             s.AdditionalParams = {"-filter_complex \"[0:v]hflip[v]\" -map \"[v]\" -vf x"};
         },
         &plain,
         {"-filter_complex \"[0:v]hflip[v]\" -map \"[v]\" -vf x", " -movflags +faststart "},
         {"volume", "crop", "setsar", "0:V"}},
        {"odd custom size with H.264",
         [](EncoderSettings& s) {
             // For the 16:9 source the width is min(175, 143*1.778) = 175, halved and cut to 87,
             // then doubled to 174. The height is min(143, 175/1.778) = 98.4, rounded to 98 and
             // already even. H.264 in 4:2:0 needs both sides even, so the typed 175x143 serves
             // only as a box.
             s.Resolution = 1;
             s.ResWidth = 175;
             s.ResHeight = 143;
         },
         &plain,
         {"scale=w='trunc(round(min(175,143*dar))/2)*2':h='trunc(round(min(143,175/dar))/2)*2',setsar=1 "},
         {" -s "}},
        {"every sound track and the text subtitles",
         [](EncoderSettings&) {},
         &tracks,
         {"-map 0:V:0? -map 0:a? -map 0:3 -map 0:5 -c:v libx264", " -c:s mov_text "},
         {"0:4"}},
        {"cover art in MP3 is kept as its picture",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; },
         &cover,
         {"-map 0:0 -map 0:1 -c:v copy "},
         {"-vn", "-vf"}},
        {"cover art in WAV is dropped",
         [](EncoderSettings& s) {
             // The crop is set so that the missing -vf means something: with no picture in the
             // output even a wanted crop must not produce a filter.
             s.OutputFormat = kFormatWav;
             s.CropLeft = 4;
         },
         &cover,
         {"-vn "},
         {"-map", "-vf", "faststart"}},
        {"cover art stays cover art in an MP4, copied, with no picture filter",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp4H264; },
         &cover,
         {"-map 0:a? -map 0:1 -c:v copy -disposition:v:0 attached_pic", " -movflags +faststart"},
         {"libx264", "-vf", "-map 0:V"}},
        {"cover art is never the video of a video file",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; },
         &cover,
         {"-map 0:V:0? -map 0:a? -c:v mpeg4", " -movflags +faststart "},
         {"0:1"}},
        {"HLG is tone-mapped and tagged BT.709",
         [](EncoderSettings& s) { s.AdditionalParams = {"-vf hflip"}; },
         &hdr,
         {"setsar=1,zscale=t=linear", "format=yuv420p,hflip ",
          " -color_primaries bt709 -color_trc bt709 -colorspace bt709 "},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        // The change works on a fresh copy of the defaults, so no case sees the settings of the
        // one before.
        c.Change(s);
        const std::string line = Line(Build(s, c.Source));
        SCOPED_TRACE(line);
        for (const std::string& part : c.Has)
            EXPECT_NE(line.find(part), std::string::npos) << part;
        for (const std::string& part : c.HasNot)
            EXPECT_EQ(line.find(part), std::string::npos) << part;
        // The text's words are not touched by any of this.
        const ParamGroups legacy = Build(s, c.Source, EncoderDialect::Legacy);
        // Under the old dialect the probed file must make no difference, so the groups built with
        // it and without it have to match word for word.
        EXPECT_EQ(Line(legacy), Line(Build(s, nullptr, EncoderDialect::Legacy)));
    }
}

// After sound is paid for, what is left of 120.6 kbit/s goes to the picture: one 96k track leaves
// 24.6, cut to 24, while two tracks overdraw the budget and the floor of 16 applies. Skipping the
// first 30 s halves the time and doubles the total to 241.1, which leaves 145.
TEST(SourceFit, SizeLimitLowersTheVideoBitRateToFit) {
    const TMediaInfo oneTrack = Probed(60, {kVideo, kAudioEng});
    const TMediaInfo twoTracks = Probed(60, {kVideo, kAudioEng, kAudioPol});
    const TMediaInfo unknown = Probed(0, {kVideo, kAudioEng});
    struct Case {
        const char* Name;
        std::function<void(EncoderSettings&)> Change;
        const TMediaInfo* Source;
        int64_t StopBytes;
        // A value of -1 means that the plan leaves the chosen bit rate alone, either because it
        // fits or because there is no playing time to reckon with.
        int64_t VideoKbps;
    };
    // 1 MB stops at 15/16 of it: 983040 bytes; 8 % of that is kept for the
    // container; 60 s then leave 120.6 kbit/s for everything.
    const std::vector<Case> cases{
        {"60 s at 1500k with 96k sound", [](EncoderSettings&) {}, &oneTrack, 983040, 24},
        {"two sound tracks leave the lowest rate", [](EncoderSettings&) {}, &twoTracks, 983040, 16},
        {"no sound kept", [](EncoderSettings& s) { s.DoNotCopyAudio = true; }, &twoTracks, 983040, 120},
        {"a start offset shortens the time",
         [](EncoderSettings& s) {
             s.TimeLimitStart = true;
             s.TimeLimitSS = 30;
         },
         &oneTrack, 983040, 145},
        {"the chosen rate fits already", [](EncoderSettings& s) { s.VideoBitrate = "20"; }, &oneTrack, 983040,
         -1},
        {"unknown playing time", [](EncoderSettings&) {}, &unknown, 983040, -1},
        {"the run's groups know no file", [](EncoderSettings&) {}, nullptr, 983040, -1},
        {"a sound file stops at the limit itself", [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; },
         &oneTrack, 1048576, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        // The common values are set before the case's change, so that a case can override them, as
        // the one with a rate of 20 does. Twenty is below the 24 that would fit, so it is not
        // raised.
        s.VideoBitrate = "1500";
        s.SizeLimit = true;
        s.SizeLimitValue = "1";
        s.SizeLimitUnit = 1;
        c.Change(s);
        BuilderInput in{&s,     LoadResolutionItems(""), true, '.', EncoderDialect::Modern, Language::English,
                        nullptr};
        // Source is filled in after the list of fixed values and may be null, which stands for the
        // run's groups that know no particular file.
        in.Source = c.Source;
        const SizeLimitPlan plan = PlanSizeLimit(in);
        EXPECT_EQ(plan.StopBytes, c.StopBytes);
        EXPECT_EQ(plan.VideoKbps, c.VideoKbps);
        // The plan is checked on its own first and then through the groups, so a plan that is
        // right but not carried into the options is noticed too.
        const ParamGroups g = BuildParamGroups(in);
        EXPECT_NE(g.AdvParams.find(" -fs " + std::to_string(c.StopBytes)), std::string::npos) << g.AdvParams;
        // A sound format has no video rate to look for; its -fs value is the full 1048576 bytes.
        if (IsVideoFormat(s.OutputFormat)) {
            const std::string rate = c.VideoKbps > 0 ? std::to_string(c.VideoKbps) : s.VideoBitrate;
            EXPECT_NE(g.VParams.find(" -b:v " + rate + "k"), std::string::npos) << g.VParams;
        }
    }
    // The text's words keep the limit as given.
    EncoderSettings s = Defaults();
    s.SizeLimit = true;
    s.SizeLimitValue = "1";
    s.SizeLimitUnit = 1;
    // The comparison is exact: the old words give the whole megabyte, not the 983040 bytes used
    // above, and add no faststart flag.
    EXPECT_EQ(Build(s, &oneTrack, EncoderDialect::Legacy).AdvParams, " -fs 1048576");
}

TEST(SourceFit, ScriptLinesWriteOutTheGroupsAFileChanges) {
    const TMediaInfo hdr = Probed(
        30, {"  Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 1920x1080", kAudioEng});
    const EncoderSettings s = Defaults();
    const ParamGroups run = Build(s, nullptr);
    const ParamGroups file = Build(s, &hdr);
    // Both checks are conditions for the rest: the HDR file must differ from the run in AdvParams
    // yet agree in VCodec. Only then can the script show one group written out beside others left
    // as variables.
    ASSERT_NE(run.AdvParams, file.AdvParams);
    ASSERT_EQ(run.VCodec, file.VCodec);

    ScriptBuilder sh(ScriptKind::Sh);
    // The header stores the run's groups as the script's variables, and each file added later is
    // compared with them. It must come before the files.
    sh.SetHeader("/usr/bin/ffmpeg", run);
    sh.AddFile("a.mov", "a.mp4", run);
    sh.AddFile("b.mov", "b.mp4", file);
    const std::string shText = sh.Text();
    // All groups of this file equal the header's, so only variables appear. A failed file raises
    // the counter and the script goes on to the next one.
    EXPECT_NE(shText.find("\"$ffmpeg\" -y -i 'a.mov' $VCodec $VParams $ACodec $AParams $AdvParams $AddParams "
                          "'a.mp4' || failed=$((failed + 1))\n"),
              std::string::npos)
        << shText;
    // Inside single quotes a shell cannot escape a quote, so each one in the filter becomes '\'':
    // close, an escaped quote, open again.
    EXPECT_NE(
        shText.find("\"$ffmpeg\" -y -i 'b.mov' $VCodec $VParams $ACodec $AParams '-vf' "
                    "'scale=w='\\''trunc(round(iw*sar)/2)*2'\\'':h='\\''trunc(ih/2)*2'\\'',setsar=1,zscale="),
        std::string::npos)
        << shText;
    // After the group that was written out, AddParams is a variable again, because the user's own
    // options are the same for both files.
    EXPECT_NE(shText.find(" '-movflags' '+faststart' $AddParams 'b.mp4' || failed=$((failed + 1))\n"),
              std::string::npos)
        << shText;

    ScriptBuilder bat(ScriptKind::Bat);
    bat.SetHeader("ffmpeg.exe", run);
    bat.AddFile("b.mov", "b.mp4", file);
    // The batch file uses percent variables and double quotes around the paths, and the filter
    // value starts without a quote. The rule for which groups are written out is the same as in
    // the shell script.
    EXPECT_NE(bat.Text().find("%ffmpeg% -y -i \"b.mov\" %VCodec% %VParams% %ACodec% %AParams% -vf scale="),
              std::string::npos)
        << bat.Text();
}

} // namespace
} // namespace cw
