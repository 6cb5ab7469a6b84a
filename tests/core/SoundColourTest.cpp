// What the probe reads of a stream's sound and picture, and what today's
// dialect makes of it: surround sound mixed down to stereo without clipping,
// and every video output tagged with its colours.
#include <gtest/gtest.h>

#include <functional>

#include "conversion/ArgumentBuilder.h"
#include "conversion/FilterChain.h"
#include "conversion/FormatSupport.h"
#include "core/BuilderFixtures.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "support/CapabilityLists.h"

namespace cw {
namespace {

using test::Build;
using test::Defaults;
using test::Line;

// A file of 30 seconds with these stream lines.
TMediaInfo Probed(const std::vector<std::string>& streamLines) {
    return test::Probed(30, streamLines);
}

const char* const kHd = "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, "
                        "bt709, progressive), 1920x1080 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr (default)";
const char* const kStereo =
    "  Stream #0:1(eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp (default)";
const char* const kAc3Side = "  Stream #0:1(pol): Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s";
// Same channel count as the side layout, but the surround pair is BL and BR instead of SL and SR,
// so it needs a different matrix.
const char* const kAc3Back = "  Stream #0:2: Audio: ac3, 48000 Hz, 5.1, fltp, 448 kb/s";
const char* const kAac71 =
    "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, 7.1, fltp, 465 "
    "kb/s (default)";

// With "<" in place of "=" the pan filter scales the gains so that they add up to 1, which is what
// prevents clipping. Here 1 + 0.707 + 0.707 = 2.414, so FL enters at about 0.414 and FC and SL at
// about 0.293 each. The low-frequency channel is left out.
constexpr const char* kPan51Side = "pan=stereo|FL<FL+0.707*FC+0.707*SL|FR<FR+0.707*FC+0.707*SR";

TEST(SoundColour, StreamLinesGiveChannelsColoursAndSize) {
    struct Case {
        const char* Line;
        const char* Layout;
        // Follows from the layout: "5.1(side)" gives 6, "7.1" gives 8 and "3 channels" gives 3.
        // Picture lines leave it at 0.
        int Channels;
        // FFmpeg prints either one name that stands for all three, as in "bt709", or three in the
        // order space/primaries/transfer. "bt470bg/unknown/unknown" therefore fills the space
        // only.
        const char* Space;
        const char* Primaries;
        const char* Transfer;
        // The pixel shape is 1:1 unless the line gives a usable one. Sound lines keep that default
        // too, and "SAR 0:1" falls back to it.
        int Width, Height, SarNum, SarDen;
    };
    const std::vector<Case> cases{
        {kHd, "", 0, "bt709", "bt709", "bt709", 1920, 1080, 1, 1},
        {kAc3Side, "5.1(side)", 6, "", "", "", 0, 0, 1, 1},
        {kAac71, "7.1", 8, "", "", "", 0, 0, 1, 1},
        {kStereo, "stereo", 2, "", "", "", 0, 0, 1, 1},
        {"    Stream #0.1: Audio: mp3, 44100 Hz, mono, s16, 128 kb/s", "mono", 1, "", "", "", 0, 0, 1, 1},
        {"  Stream #0:0: Audio: pcm_s16le, 48000 Hz, 3 channels, s16, 2304 kb/s", "3 channels", 3, "", "", "",
         0, 0, 1, 1},
        // Three names when they differ; "unknown" is no tag.
        {"  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, bt470bg/bt470bg/smpte170m, top first), "
         "720x576 [SAR 16:15 DAR 4:3], 25 fps",
         "", 0, "bt470bg", "bt470bg", "smpte170m", 720, 576, 16, 15},
        {"  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 600x600 [SAR 1:1 "
         "DAR 1:1], 90k tbr, 90k tbn (attached pic)",
         "", 0, "bt470bg", "", "", 600, 600, 1, 1},
        // Untagged, with and without the parentheses; a broken pixel shape is square.
        {"  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 1280x720 [SAR 0:1 DAR "
         "0:1], "
         "30 fps",
         "", 0, "", "", "", 1280, 720, 1, 1},
        {"  Stream #0:0: Video: h264, yuv420p(progressive), 640x360, 30 fps", "", 0, "", "", "", 640, 360, 1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // A new object for each line, so a field the parser leaves alone shows its default and not
        // the previous line's value.
        SourceStream st;
        ASSERT_TRUE(ParseStreamLine(c.Line, st));
        EXPECT_EQ(st.ChannelLayout, c.Layout);
        EXPECT_EQ(st.Channels, c.Channels);
        EXPECT_EQ(st.ColorSpace, c.Space);
        EXPECT_EQ(st.ColorPrimaries, c.Primaries);
        EXPECT_EQ(st.ColorTransfer, c.Transfer);
        EXPECT_EQ(st.Width, c.Width);
        EXPECT_EQ(st.Height, c.Height);
        EXPECT_EQ(st.SarNum, c.SarNum);
        EXPECT_EQ(st.SarDen, c.SarDen);
    }
}

TEST(SoundColour, DownmixMatricesNameOnlyTheLayoutsChannels) {
    EXPECT_EQ(DownmixFilter("5.1(side)"), kPan51Side);
    EXPECT_EQ(DownmixFilter("5.1"), "pan=stereo|FL<FL+0.707*FC+0.707*BL|FR<FR+0.707*FC+0.707*BR");
    EXPECT_EQ(DownmixFilter("7.1"),
              "pan=stereo|FL<FL+0.707*FC+0.707*SL+0.707*BL|FR<FR+0.707*FC+0.707*SR+0.707*BR");
    // The single back channel BC feeds both sides, at 0.5 each, while the side pair keeps 0.707.
    EXPECT_EQ(DownmixFilter("6.1"),
              "pan=stereo|FL<FL+0.707*FC+0.707*SL+0.5*BC|FR<FR+0.707*FC+0.707*SR+0.5*BC");
    // An empty result means no filter. "6 channels" gives a count but not which speakers they are,
    // so no matrix can be chosen for it.
    for (const char* plain : {"stereo", "mono", "", "6 channels", "2.1"})
        EXPECT_EQ(DownmixFilter(plain), "") << plain;
}

TEST(SoundColour, SurroundIsMixedDownBeforeTheVolumeInEveryFormat) {
    const TMediaInfo side = Probed({kHd, kAc3Side});
    const TMediaInfo eight = Probed({kHd, kAac71});
    const TMediaInfo stereo = Probed({kHd, kStereo});
    // One -af chain serves both tracks, and a matrix written for SL and SR does not fit the track
    // that has BL and BR. The expected group therefore has no pan, and -ac 2 is left to do the
    // mixing.
    const TMediaInfo mixed = Probed({kHd, kAc3Side, kAc3Back});
    const TMediaInfo twoAlike =
        Probed({kHd, kAc3Side, "  Stream #0:2: Audio: ac3, 48000 Hz, 5.1(side), fltp"});
    struct Case {
        const char* Name;
        std::function<void(EncoderSettings&)> Change;
        // Null stands for groups built for a whole run, before a file is known; no downmix can be
        // chosen then.
        const TMediaInfo* Source;
        std::string AParams; // the whole group, trimmed
    };
    // The group is command line text, where a bare "|" or "<" would be a shell operator, so the
    // chain carries double quotes.
    const std::string quoted = std::string("\"") + kPan51Side + "\"";
    const std::vector<Case> cases{
        {"5.1 to MP4", [](EncoderSettings&) {}, &side, "-b:a 96k -ar 48000 -ac 2 -af " + quoted},
        {"5.1 to MP3", [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; }, &side,
         "-b:a 96k -ar 44100 -ac 2 -af " + quoted},
        {"5.1 to WAV with the volume and a typed filter after it",
         [](EncoderSettings& s) {
             // The three filters must share one -af, because FFmpeg takes only the last one given
             // for a stream. The order is pan, then the volume (150 percent becomes 1.5), then the
             // typed filter, which so works on the stereo mix.
             s.OutputFormat = kFormatWav;
             s.Volume = 150;
             s.AdditionalParams = {"-af highpass=f=50"};
         },
         &side, "-b:a 96k -ar 44100 -ac 2 -af \"" + std::string(kPan51Side) + ",volume=1.5,highpass=f=50\""},
        {"7.1 to AAC", [](EncoderSettings& s) { s.OutputFormat = kFormatAac; }, &eight,
         "-b:a 96k -ar 44100 -ac 2 -af \"" + DownmixFilter("7.1") + "\""},
        {"two tracks of one layout share the chain",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; }, &twoAlike,
         "-b:a 96k -ar 44100 -ac 2 -af " + quoted},
        {"stereo is left alone", [](EncoderSettings&) {}, &stereo, "-b:a 96k -ar 48000 -ac 2"},
        {"tracks of two layouts: no chain fits both", [](EncoderSettings&) {}, &mixed,
         "-b:a 96k -ar 48000 -ac 2"},
        {"the run's groups know no file", [](EncoderSettings&) {}, nullptr, "-b:a 96k -ar 48000 -ac 2"},
        {"no sound kept", [](EncoderSettings& s) { s.DoNotCopyAudio = true; }, &side, ""},
        {"the user's own graph", [](EncoderSettings& s) { s.AdditionalParams = {"-filter_complex anull"}; },
         &side, "-b:a 96k -ar 48000 -ac 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        const ParamGroups g = TrimmedGroups(Build(s, c.Source));
        EXPECT_EQ(g.AParams, c.AParams);
        // The pan arguments reach the encoder as one word, without the quotes.
        if (c.AParams.find("pan=") != std::string::npos) {
            const std::vector<std::string> args = SplitParams(g.AParams);
            // Four options with one value each make eight words, and the chain is the last. The
            // assertion also guards the access to args[7].
            ASSERT_EQ(args.size(), 8u);
            EXPECT_EQ(args[7].find("pan=stereo|FL<"), 0u) << args[7];
        }
        // The text's words are not touched.
        EXPECT_EQ(Line(Build(s, c.Source, EncoderDialect::Legacy)),
                  Line(Build(s, nullptr, EncoderDialect::Legacy)));
    }
}

TEST(SoundColour, DownmixNeedsThePanFilter) {
    const TMediaInfo side = Probed({kHd, kAc3Side});
    const TMediaInfo stereo = Probed({kHd, kStereo});
    EncoderSettings s = Defaults();
    for (const char* encoder : {"ffmpeg-5.1", "ffmpeg-4.1", "ffmpeg-7.1"}) {
        SCOPED_TRACE(encoder);
        const EncoderCapabilities caps = test::CapabilitiesOf(encoder);
        ASSERT_TRUE(caps.HasFilter("pan"));
        FormatContext ctx;
        ctx.Source = &side;
        // The format is possible here, and the decision still lists pan among its needs. That list
        // is tied to the source's layout and is not a fixed property of MP3.
        const FormatDecision d = DecideFormat(kFormatMp3, s, caps, ctx);
        EXPECT_TRUE(d.Possible);
        EXPECT_EQ(d.Needs.Filters, std::vector<std::string>{"pan"});
    }
    // A copy of a real capability list with just this filter taken out, so the refusal below can
    // have no other cause.
    EncoderCapabilities noPan = test::CapabilitiesOf("ffmpeg-7.1");
    noPan.Filters.erase("pan");
    FormatContext ctx;
    ctx.Source = &side;
    const FormatDecision refused = DecideFormat(kFormatMp3, s, noPan, ctx);
    EXPECT_FALSE(refused.Possible);
    EXPECT_EQ(refused.Missing, MissingPart::Filter);
    EXPECT_EQ(FormatRefusalText(refused, Language::English),
              "this FFmpeg has no pan filter, needed to mix the surround sound down to stereo");
    // A stereo file, and one whose sound is not kept, need no pan.
    ctx.Source = &stereo;
    // Must come before DoNotCopyAudio is set; afterwards the stereo file would pass because its
    // sound is dropped, not because it needs no mixing.
    EXPECT_TRUE(DecideFormat(kFormatMp3, s, noPan, ctx).Possible);
    s.DoNotCopyAudio = true;
    ctx.Source = &side;
    // Switches to MP4 since an MP3 has nothing to hold once the sound is dropped.
    EXPECT_TRUE(DecideFormat(kFormatMp4H264, s, noPan, ctx).Possible);
}

// EncoderSettings::Resolution is an index into the size list. Looking it up by its text keeps the
// cases right when items are added or moved.
int ResolutionIndex(const char* item) {
    const std::vector<std::string> items = LoadResolutionItems("");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item)
            return static_cast<int>(i);
    // ADD_FAILURE marks the test as failed but lets it go on. The ASSERT macros cannot be used in
    // a function that returns a value.
    ADD_FAILURE() << "no size item " << item;
    return 0;
}

TEST(SoundColour, EveryVideoOutputIsTaggedAndTheMatrixFollowsTheSizeClass) {
    const auto video = [](const std::string& pixels, const std::string& size, const std::string& rate) {
        return Probed(
            {"  Stream #0:0: Video: h264 (High), " + pixels + ", " + size + ", " + rate + " fps", kStereo});
    };
    const TMediaInfo hdTagged = Probed({kHd, kStereo});
    const TMediaInfo hdBare = video("yuv420p", "1280x720 [SAR 1:1 DAR 16:9]", "30");
    // 576 lines at 25 fps is the 625-line case, and the 480 lines at 29.97 fps below are the
    // 525-line one. With no tags, height and source rate are what the standard is picked from.
    const TMediaInfo palBare = video("yuv420p(progressive)", "720x576 [SAR 16:15 DAR 4:3]", "25");
    const TMediaInfo ntscBare = video("yuv420p", "720x480 [SAR 8:9 DAR 4:3]", "29.97");
    const TMediaInfo tiny = video("yuv420p", "320x240", "30");
    const TMediaInfo tinyTagged = video("yuv420p(tv, bt709)", "320x240", "30");
    const TMediaInfo ntscTagged = video("yuv420p(tv, smpte170m)", "720x480", "29.97");
    const TMediaInfo hdAsPal = video("yuv420p(tv, bt470bg/bt470bg/smpte170m)", "1280x720", "50");
    // The space ycgco is not passed on and the transfer is unknown; at 1080 lines the expected
    // tags are plain BT.709.
    const TMediaInfo odd = video("yuv420p(tv, ycgco/bt709/unknown)", "1920x1080", "24");
    const TMediaInfo hdr = Probed(
        {"  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67), 1920x1080",
         kStereo});
    const std::string bt709 = " -color_primaries bt709 -color_trc bt709 -colorspace bt709";
    // The scale filter calls this matrix bt470 while the tag options say bt470bg, so the expected
    // Matrix and Tags differ in spelling for one and the same standard.
    const std::string pal = " -color_primaries bt470bg -color_trc smpte170m -colorspace bt470bg";
    const std::string ntsc = " -color_primaries smpte170m -color_trc smpte170m -colorspace smpte170m";
    const int hd720 = ResolutionIndex("1280 x 720 - HD720");
    // A 1280x720 picture fitted into 640 x 480 comes out as 640x360. That is below 480 lines,
    // where an untagged source gets no tags, yet here the conversion has fixed the matrix and so
    // the output is tagged.
    const int vga = ResolutionIndex("640 x 480 - VGA");
    struct Case {
        const char* Name;
        std::function<void(EncoderSettings&)> Change;
        const TMediaInfo* Source;
        std::string Tags;   // the colour options, "" for none
        // An untagged SD source enters the conversion as bt601, a tagged one under its own name
        // such as smpte170m.
        std::string Matrix; // the -vf chain's start, "" when it converts no matrix
    };
    const std::vector<Case> cases{
        {"tagged HD keeps BT.709", [](EncoderSettings&) {}, &hdTagged, bt709, ""},
        {"untagged 720p is BT.709", [](EncoderSettings&) {}, &hdBare, bt709, ""},
        {"untagged 576 lines at 25 fps is BT.601 625", [](EncoderSettings&) {}, &palBare, pal, ""},
        {"the source's rate decides, not the chosen one", [](EncoderSettings& s) { s.VideoFPS = "30"; },
         &palBare, pal, ""},
        {"untagged 480 lines at 29.97 fps is BT.601 525", [](EncoderSettings&) {}, &ntscBare, ntsc, ""},
        {"tags of the source are kept as they are", [](EncoderSettings&) {}, &hdAsPal, pal, ""},
        {"a name the encoders do not take is replaced", [](EncoderSettings&) {}, &odd, bt709, ""},
        {"SD into an HD size converts to BT.709", [hd720](EncoderSettings& s) { s.Resolution = hd720; },
         &palBare, bt709, "scale=in_color_matrix=bt601:out_color_matrix=bt709,scale=w="},
        {"a tagged matrix is converted from its own", [hd720](EncoderSettings& s) { s.Resolution = hd720; },
         &ntscTagged, bt709, "scale=in_color_matrix=smpte170m:out_color_matrix=bt709,scale=w="},
        {"HD tagged BT.601 going to SD needs no conversion",
         [vga](EncoderSettings& s) { s.Resolution = vga; }, &hdAsPal, pal, ""},
        {"HD into VGA converts to BT.601", [vga](EncoderSettings& s) { s.Resolution = vga; }, &hdTagged, pal,
         "scale=in_color_matrix=bt709:out_color_matrix=bt470,scale=w="},
        {"cropping below 720 lines counts as SD",
         [](EncoderSettings& s) {
             // 720 - 100 = 620 lines, which is below 720 and so counts as SD. The source runs at
             // 30 fps, which selects the 525-line standard. The matrix is converted ahead of the
             // crop.
             s.CropTop = 100;
             s.OutputFormat = kFormatMovMpeg4;
         },
         &hdBare, ntsc, "scale=in_color_matrix=bt709:out_color_matrix=smpte170m,crop="},
        {"untagged and below 480 lines: no standard to name", [](EncoderSettings&) {}, &tiny, "", ""},
        {"tagged and below 480 lines: kept", [](EncoderSettings&) {}, &tinyTagged, bt709, ""},
        {"below 480 lines after an HD source's conversion: tagged",
         [vga](EncoderSettings& s) { s.Resolution = vga; }, &hdBare, ntsc,
         "scale=in_color_matrix=bt709:out_color_matrix=smpte170m,scale=w="},
        {"HDR keeps its tone mapping's tags", [](EncoderSettings&) {}, &hdr, bt709, ""},
        {"the user's own graph: no tags", [](EncoderSettings& s) { s.AdditionalParams = {"-lavfi null"}; },
         &hdTagged, "", ""},
        {"the run's groups know no file", [](EncoderSettings&) {}, nullptr, "", ""},
        {"a sound file has no picture", [](EncoderSettings& s) { s.OutputFormat = kFormatAac; }, &hdTagged,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EncoderSettings s = Defaults();
        c.Change(s);
        const ParamGroups g = TrimmedGroups(Build(s, c.Source));
        // The second trace adds the whole group to a failure message, since the checks below look
        // only at parts of it.
        SCOPED_TRACE(g.AdvParams);
        const size_t tags = g.AdvParams.find(" -color_primaries");
        if (c.Tags.empty()) {
            EXPECT_EQ(tags, std::string::npos);
            // The colr box records the colour tags, so an output without tags must not ask for it
            // either.
            EXPECT_EQ(g.AdvParams.find("write_colr"), std::string::npos);
        } else {
            // Has to be fatal: substr throws when it is given npos.
            ASSERT_NE(tags, std::string::npos);
            // Once, and the MPEG-4 outputs have FFmpeg 4 write the container's colr box.
            const std::string flags =
                IsMpeg4Format(s.OutputFormat) && c.Source != &hdr ? "+faststart+write_colr" : "+faststart";
            // Compares everything from the first tag to the end of the group. A second set of tags
            // would show up in that tail and fail the check. The HDR case and the formats outside
            // MPEG-4 are expected without write_colr.
            EXPECT_EQ(g.AdvParams.substr(tags), c.Tags + " -movflags " + flags);
        }
        const size_t vf = g.AdvParams.find("-vf ");
        // Skips the four characters of "-vf ", so position 0 is the first filter. Without a -vf
        // option the chain is empty, which passes where no conversion is expected and fails where
        // one is.
        const std::string chain = vf == std::string::npos ? "" : g.AdvParams.substr(vf + 4);
        if (c.Matrix.empty())
            EXPECT_EQ(chain.find("color_matrix"), std::string::npos);
        else
            EXPECT_EQ(chain.find(c.Matrix), 0u);
        // The Legacy dialect must give the same words with and without the source, so nothing
        // learned from probing may change them.
        EXPECT_EQ(Line(Build(s, c.Source, EncoderDialect::Legacy)),
                  Line(Build(s, nullptr, EncoderDialect::Legacy)));
    }
}

} // namespace
} // namespace cw
