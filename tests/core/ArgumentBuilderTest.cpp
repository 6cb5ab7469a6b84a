/*
 * Checks how encoder settings become the argument groups of an ffmpeg command, and how the groups
 * are joined into a command text and an argument list. Build runs the builder with a recording
 * sink and returns the groups together with the warnings shown. The table tests start from
 * Defaults, apply one change and compare the outcome for the Legacy and Modern dialects and for
 * both decimal separators. A refused value turns its group into an error mark and produces a
 * warning. The remaining tests call the helpers directly for volume, size limit, extensions,
 * times, picture sizes, splitting and final assembly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "conversion/ArgumentBuilder.h"
#include "settings/EncoderSettings.h"

namespace cw {
namespace {

// Takes the place of a message window: texts are kept in the order shown, so a test can check
// their number, order and wording.
class RecordingSink : public MessageSink {
public:
    void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
    std::vector<std::string> Warnings;
};

struct Built {
    ParamGroups Groups;
    std::vector<std::string> Warnings;
};

// The input holds pointers to the settings and to the sink, so both must live until the groups are
// built. The warnings are copied out afterwards, when the sink has received them all.
Built Build(const EncoderSettings& s, EncoderDialect dialect, char sep, bool volumeEnabled = true,
            Language lang = Language::English) {
    RecordingSink sink;
    BuilderInput in{&s, LoadResolutionItems(""), volumeEnabled, sep, dialect, lang, &sink};
    Built b{BuildParamGroups(in), {}};
    b.Warnings = sink.Warnings;
    return b;
}

EncoderSettings Defaults() {
    EncoderSettings s;
    // A value that could never pass the checks: if SetDefaultParams failed to replace it, the
    // cases built on these defaults would be refused.
    s.VideoBitrate = "garbage";
    SetDefaultParams(s);
    return s;
}

// Compares group by group, so that a failure names the group that differs and not just the whole
// set.
void ExpectGroups(const ParamGroups& actual, const ParamGroups& expected) {
    EXPECT_EQ(actual.InputParams, expected.InputParams);
    EXPECT_EQ(actual.VCodec, expected.VCodec);
    EXPECT_EQ(actual.VParams, expected.VParams);
    EXPECT_EQ(actual.ACodec, expected.ACodec);
    EXPECT_EQ(actual.AParams, expected.AParams);
    EXPECT_EQ(actual.AdvParams, expected.AdvParams);
    EXPECT_EQ(actual.AddParams, expected.AddParams);
}

// In ffmpeg's stream choice, the capital V leaves out cover pictures and thumbnails, and the
// question mark makes a stream optional, so a file without sound or without video is no error at
// this point.
constexpr const char* kH264 = "-map 0:V:0? -map 0:a? -c:v libx264 -profile:v baseline -pix_fmt yuv420p";
constexpr const char* kMpeg4 = "-map 0:V:0? -map 0:a? -c:v mpeg4 -pix_fmt yuv420p";
// "Auto" keeps the source's size with square pixels, even sides for H.264.
#define AUTO_EVEN " -vf scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2',setsar=1"
// The same without rounding to even sides. With a width of 720 and a pixel ratio of 16:15 both
// give 768. A width of 853 stays 853 here, while the even form makes it 852. These are macros so
// that the compiler can join them with the literals next to them.
#define AUTO_ANY " -vf scale=w='round(iw*sar)':h='ih',setsar=1"
// Moves the index of the file to its front, so that playing can begin before the whole file has
// arrived.
#define FASTSTART " -movflags +faststart"

// One change to the defaults with the groups expected in each dialect. The braces in the table
// fill ParamGroups by position: input, video codec, video, audio codec, audio, advanced and
// additional parameters. A new field in the middle of that struct would shift them all.
struct GroupCase {
    const char* Name;
    std::function<void(EncoderSettings&)> Change;
    bool VolumeEnabled;
    ParamGroups Legacy;
    ParamGroups Modern;
};

// Each case changes the defaults a little; both dialects are checked under
// both decimal separators, and no case shows a warning.
const std::vector<GroupCase>& GroupCases() {
    // Built once at the first call and then shared. Legacy names no video codec and no filter of
    // its own; Modern has to spell out streams, codec, pixel format and scaling.
    static const std::vector<GroupCase> cases{
        {"defaults",
         [](EncoderSettings&) {},
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2", AUTO_EVEN FASTSTART,
          ""}},
        {"m4v samples at 44100",
         [](EncoderSettings& s) { s.OutputFormat = kFormatM4vH264; },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 44100 -ac 2", AUTO_EVEN FASTSTART,
          ""}},
        {"mpeg-4 in mp4 names no container or audio codec",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp4Mpeg4; },
         true,
         {"", "", " -b 500k -r 30", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", kMpeg4, " -b:v 500k -r 30", "", " -b:a 96k -ar 44100 -ac 2", AUTO_ANY FASTSTART, ""}},
        {"mov",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMovMpeg4; },
         true,
         {"", "", " -b 500k -r 30", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", kMpeg4, " -b:v 500k -r 30", "", " -b:a 96k -ar 44100 -ac 2", AUTO_ANY FASTSTART, ""}},
        {"mp3",
         [](EncoderSettings& s) { s.OutputFormat = kFormatMp3; },
         true,
         {"", "", "", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", "-vn", "", "", " -b:a 96k -ar 44100 -ac 2", "", ""}},
        {"sound format ignores a broken video bit rate and frame rate",
         [](EncoderSettings& s) {
             // A sound format builds no video group, so these two texts are never checked. With a
             // video format each of them would be refused.
             s.OutputFormat = kFormatAiff;
             s.VideoBitrate = "fast";
             s.VideoFPS = "x";
         },
         true,
         {"", "", "", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", "-vn", "", "", " -b:a 96k -ar 44100 -ac 2", "", ""}},
        {"no selected format counts as the first kind",
         [](EncoderSettings& s) { s.OutputFormat = -1; },
         true,
         {"", "", " -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "", ""},
         {"", kH264, " -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2", AUTO_EVEN FASTSTART, ""}},
        {"no audio stream for a video format",
         [](EncoderSettings& s) { s.DoNotCopyAudio = true; },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-an", "", "", ""},
         {"", "-map 0:V:0? -c:v libx264 -profile:v baseline -pix_fmt yuv420p", " -f ipod -b:v 500k -r 30",
          "-an", "", AUTO_EVEN FASTSTART, ""}},
        {"no audio stream does not apply to a sound format",
         [](EncoderSettings& s) {
             // Sound formats already drop the picture with -vn in the Modern words; adding -an
             // would leave nothing to write. The switch is therefore ignored and the audio
             // parameters stay.
             s.OutputFormat = kFormatWav;
             s.DoNotCopyAudio = true;
         },
         true,
         {"", "", "", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         {"", "-vn", "", "", " -b:a 96k -ar 44100 -ac 2", "", ""}},
        {"chosen audio bit rate and sampling",
         [](EncoderSettings& s) {
             // Both fields are positions in lists and not the numbers themselves, so a position
             // outside the list means that nothing is selected.
             s.AudioBitrate = 11; // "128"
             s.AudioSampling = 3; // "22050"
         },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 128k -ar 22050 -ac 2", "", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 128k -ar 22050 -ac 2",
          AUTO_EVEN FASTSTART, ""}},
        {"volume",
         [](EncoderSettings& s) { s.Volume = 150; },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2 -vol 384", "", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2 -af volume=1.5",
          AUTO_EVEN FASTSTART, ""}},
        {"volume of a disabled bar",
         [](EncoderSettings& s) { s.Volume = 150; },
         false,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2", AUTO_EVEN FASTSTART,
          ""}},
        {"frame rate with a comma and blanks, bit rate with blanks",
         [](EncoderSettings& s) {
             // Blanks at the ends are dropped and the comma becomes a point, because ffmpeg reads
             // only the point: the result is 29.97 under both separators.
             s.VideoFPS = " 29,97 ";
             s.VideoBitrate = " 800 ";
         },
         true,
         {"", "", " -f ipod -b 800k -r 29.97", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "", ""},
         {"", kH264, " -f ipod -b:v 800k -r 29.97", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          AUTO_EVEN FASTSTART, ""}},
        {"every advanced option in order",
         [](EncoderSettings& s) {
             // The limit 1.5 is 1.5 * 1024 * 1024 = 1572864 bytes in the Legacy words. Modern
             // passes 1474560 for this format, which is fifteen sixteenths of it. The start 1:30
             // becomes 90 seconds; Legacy places it among the output options, Modern in the input
             // group, which goes before the input file.
             s.SizeLimit = true;
             s.SizeLimitValue = "1.5";
             s.TimeLimitDuration = true;
             s.TimeLimitDS = 20;
             s.TimeLimitStart = true;
             s.TimeLimitSM = 1;
             s.TimeLimitSS = 30;
             s.Resolution = 1;
             // Legacy has an option for each side. Modern needs one filter, crop=width:height:x:y,
             // so left 4 and right 2 are taken from the width, top 8 and bottom 6 from the height,
             // and 4:8 is the corner where the picture begins. The crop stands before the scaling,
             // so the sides are counted in pixels of the source.
             s.CropTop = 8;
             s.CropBottom = 6;
             s.CropLeft = 4;
             s.CropRight = 2;
         },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2",
          " -fs 1572864 -t 20 -ss 90 -s 176x144 -croptop 8 -cropbottom 6 -cropleft 4 -cropright 2", ""},
         {" -ss 90", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          " -fs 1474560 -t 20 -vf crop=iw-4-2:ih-8-6:4:8,scale=w='trunc(round(min(176,144*dar))/2)*2':"
          "h='trunc(round(min(144,176/dar))/2)*2',setsar=1" FASTSTART,
          ""}},
        {"zero limits add nothing, a preset size is parsed, one crop side",
         [](EncoderSettings& s) {
             // The limits are switched on but their times are all zero, and then neither -t nor
             // -ss is written.
             s.TimeLimitDuration = true;
             s.TimeLimitStart = true;
             s.Resolution = 2; // "320 x 240 - QVGA"
             // Legacy writes just the side that is set. The Modern filter always names all four,
             // so the others appear as 0.
             s.CropTop = 4;
         },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2",
          " -s 320x240 -croptop 4", ""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          " -vf crop=iw-0-0:ih-4-0:0:4,scale=w='trunc(round(min(320,240*dar))/2)*2':"
          "h='trunc(round(min(240,320/dar))/2)*2',setsar=1" FASTSTART,
          ""}},
        {"size and crop passed for a sound format in the old words only, unknown preset index adds nothing",
         [](EncoderSettings& s) {
             // A sound format has no picture to cut, so Modern leaves the crop out and keeps the
             // size limit. The limit is 1000 * 1024 = 1024000 bytes in both dialects here: the
             // blank inside "1 000" is skipped, and this format gets the full size in Modern too.
             s.OutputFormat = kFormatMp3;
             s.Resolution = 99;
             s.CropLeft = 2;
             s.SizeLimit = true;
             s.SizeLimitValue = "1 000";
             s.SizeLimitUnit = 0;
         },
         true,
         {"", "", "", "", " -ab 96k -ar 44100 -ac 2", " -fs 1024000 -cropleft 2", ""},
         {"", "-vn", "", "", " -b:a 96k -ar 44100 -ac 2", " -fs 1024000", ""}},
        {"additional parameters, an empty line leaves a blank",
         [](EncoderSettings& s) {
             // Legacy passes the lines on as they are, each after a blank, so the empty one leaves
             // two blanks together. ffmpeg uses only the last -vf given for a stream, so Modern
             // takes the user's filter out of the text and appends it to the chain it has built.
             // Otherwise one of the two would be lost.
             s.AdditionalParams = {"-threads 2", "", "-vf \"scale=320:-2\""};
         },
         true,
         {"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "",
          " -threads 2  -vf \"scale=320:-2\""},
         {"", kH264, " -f ipod -b:v 500k -r 30", "-c:a aac", " -b:a 96k -ar 48000 -ac 2",
          AUTO_EVEN ",scale=320:-2" FASTSTART, " -threads 2 "}},
    };
    return cases;
}

TEST(ArgumentBuilder, GroupTableInBothDialectsAndSeparators) {
    for (const GroupCase& c : GroupCases()) {
        // Fresh defaults for each case, because Change alters the object it is given.
        EncoderSettings s = Defaults();
        c.Change(s);
        // The separator stands for the system's locale. The expected groups are the same for both,
        // so no number in them may follow the locale.
        for (char sep : {'.', ','}) {
            SCOPED_TRACE(std::string(c.Name) + ", separator " + sep);
            const Built legacy = Build(s, EncoderDialect::Legacy, sep, c.VolumeEnabled);
            ExpectGroups(legacy.Groups, c.Legacy);
            EXPECT_TRUE(legacy.Warnings.empty());
            EXPECT_FALSE(legacy.Groups.HasError());
            const Built modern = Build(s, EncoderDialect::Modern, sep, c.VolumeEnabled);
            ExpectGroups(modern.Groups, c.Modern);
            EXPECT_TRUE(modern.Warnings.empty());
        }
    }
}

// Legacy counts 256 as full volume and rounds: 33 * 256 / 100 is 84.48 and gives 84, 105 gives
// 268.8 and thus 269. Modern writes the position divided by 100 without trailing zeros, so 150
// becomes 1.5 and 300 becomes 3.
TEST(ArgumentBuilder, VolumeAndSizeLimitValues) {
    struct VolumeCase {
        int Position;
        const char* Legacy;
        const char* Modern;
    };
    for (const VolumeCase& c : std::vector<VolumeCase>{{0, " -vol 0", " -af volume=0"},
                                                       {33, " -vol 84", " -af volume=0.33"},
                                                       {50, " -vol 128", " -af volume=0.5"},
                                                       {105, " -vol 269", " -af volume=1.05"},
                                                       {150, " -vol 384", " -af volume=1.5"},
                                                       {300, " -vol 768", " -af volume=3"}}) {
        SCOPED_TRACE(c.Position);
        EXPECT_EQ(VolumeOption(EncoderDialect::Legacy, c.Position), c.Legacy);
        EXPECT_EQ(VolumeOption(EncoderDialect::Modern, c.Position), c.Modern);
    }

    // Unit 0 counts in 1024 bytes and unit 1 in 1024 * 1024. No selected unit, -1, is taken as
    // unit 1, so "2" gives 2097152. Text that is no number yields no option at all, and this is no
    // refusal: the group stays empty instead of turning into an error.
    struct SizeCase {
        const char* Value;
        int Unit;
        const char* Expected;
    };
    for (const SizeCase& c :
         std::vector<SizeCase>{{"1.5", 1, " -fs 1572864"},
                               {"1,5", 1, " -fs 1572864"},
                               {"700", 0, " -fs 716800"},
                               {" 1 000 ", 0, " -fs 1024000"},
                               {"0.0005", 0, " -fs 1"}, // 0.512 bytes rounds, not truncates
                               {"2", -1, " -fs 2097152"},
                               {"abc", 1, ""},
                               {"1.2.3", 1, ""}}) {
        for (char sep : {'.', ','}) {
            SCOPED_TRACE(std::string(c.Value) + " " + sep);
            EncoderSettings s = Defaults();
            s.SizeLimit = true;
            s.SizeLimitValue = c.Value;
            s.SizeLimitUnit = c.Unit;
            BuilderInput in{&s, {}, true, sep, EncoderDialect::Legacy, Language::English, nullptr};
            EXPECT_EQ(GetAdvancedParamsStr(in), c.Expected);
            // The input keeps a pointer to these settings, so the change is seen by the next call
            // without building the input again.
            s.SizeLimit = false;
            EXPECT_EQ(GetAdvancedParamsStr(in), "");
        }
    }
}

// One refused setting with the outcome expected. The two flags say which group turns into the
// error mark; the lists hold the warnings in the order shown, in both languages.
struct WarningCase {
    const char* Name;
    std::function<void(EncoderSettings&)> Change;
    bool VideoRefused;
    bool AudioRefused;
    std::vector<std::string> English;
    std::vector<std::string> Polish;
};

TEST(ArgumentBuilder, RefusedValuesWarnInBothLanguagesAndGiveError) {
    // Two kinds of refusal have their own text: "5OO" or "500.5" is no whole number, while "-5"
    // and "1000001" are numbers outside 1 to 1000000. For the frame rate, "1e308" can be read but
    // lies above 1000. The user's text is repeated unaltered, leading blank included, which
    // explains the double blank before 29.97.1.
    const std::vector<WarningCase> cases{
        {"video bit rate",
         [](EncoderSettings& s) { s.VideoBitrate = "5OO"; },
         true,
         false,
         {"Video bitrate: 5OO\r\nBitrate must be a integer value!"},
         {"Bitrate video musi być liczbą całkowitą!\r\nPodano: 5OO"}},
        {"fractional video bit rate",
         [](EncoderSettings& s) { s.VideoBitrate = "500.5"; },
         true,
         false,
         {"Video bitrate: 500.5\r\nBitrate must be a integer value!"},
         {"Bitrate video musi być liczbą całkowitą!\r\nPodano: 500.5"}},
        {"frame rate, text shown unaltered",
         [](EncoderSettings& s) { s.VideoFPS = " 29.97.1"; },
         true,
         false,
         {"Video FPS:  29.97.1\r\nFPS must be a float value!"},
         {"FPS musi być liczbą rzeczywistą!\r\nPodano:  29.97.1"}},
        {"negative video bit rate",
         [](EncoderSettings& s) { s.VideoBitrate = "-5"; },
         true,
         false,
         {"Video bitrate: -5\r\nBitrate must be a whole number from 1 to 1000000 (kbit/s)!"},
         {"Bitrate video musi być liczbą całkowitą od 1 do 1000000 (kbit/s)!\r\nPodano: -5"}},
        {"video bit rate above the range",
         [](EncoderSettings& s) { s.VideoBitrate = "1000001"; },
         true,
         false,
         {"Video bitrate: 1000001\r\nBitrate must be a whole number from 1 to 1000000 (kbit/s)!"},
         {"Bitrate video musi być liczbą całkowitą od 1 do 1000000 (kbit/s)!\r\nPodano: 1000001"}},
        {"frame rate of nothing",
         [](EncoderSettings& s) { s.VideoFPS = "0,0"; },
         true,
         false,
         {"Video FPS: 0,0\r\nFPS must be greater than 0 and at most 1000!"},
         {"FPS musi być większe od 0 i nie większe niż 1000!\r\nPodano: 0,0"}},
        {"frame rate beyond any screen",
         [](EncoderSettings& s) { s.VideoFPS = "1e308"; },
         true,
         false,
         {"Video FPS: 1e308\r\nFPS must be greater than 0 and at most 1000!"},
         {"FPS musi być większe od 0 i nie większe niż 1000!\r\nPodano: 1e308"}},
        {"a bad bit rate hides a bad frame rate",
         [](EncoderSettings& s) {
             // Both belong to the video group, which stops at its first bad value. The bit rate is
             // checked first, so the frame rate gives no second warning.
             s.VideoBitrate = "";
             s.VideoFPS = "fast";
         },
         true,
         false,
         {"Video bitrate: \r\nBitrate must be a integer value!"},
         {"Bitrate video musi być liczbą całkowitą!\r\nPodano: "}},
        {"no audio bit rate selected",
         [](EncoderSettings& s) { s.AudioBitrate = -1; },
         false,
         true,
         {"Audio bitrate: \r\nBitrate must be a real number!"},
         {"Bitrate audio musi być liczbą rzeczywistą!\r\nPodano: "}},
        {"no sampling selected",
         [](EncoderSettings& s) { s.AudioSampling = 42; },
         false,
         true,
         {"Audio sampling frequency: \r\nFrequency must be a integer value!"},
         {"Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!\r\nPodano: "}},
        {"both groups refused: two warnings, video first",
         [](EncoderSettings& s) {
             // These lie in different groups, and a refused video group does not stop the audio
             // group from being checked. That makes two warnings, against one in the case of two
             // bad video values.
             s.VideoFPS = "";
             s.AudioSampling = -1;
         },
         true,
         true,
         {"Video FPS: \r\nFPS must be a float value!",
          "Audio sampling frequency: \r\nFrequency must be a integer value!"},
         {"FPS musi być liczbą rzeczywistą!\r\nPodano: ",
          "Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!\r\nPodano: "}},
    };
    for (const WarningCase& c : cases) {
        EncoderSettings s = Defaults();
        c.Change(s);
        // Kept for the comparison at the end of the loop: building may refuse a value but must not
        // correct it in the settings.
        const EncoderSettings before = s;
        for (EncoderDialect dialect : {EncoderDialect::Legacy, EncoderDialect::Modern}) {
            for (char sep : {'.', ','}) {
                SCOPED_TRACE(std::string(c.Name) +
                             (dialect == EncoderDialect::Legacy ? " legacy " : " modern ") + sep);
                const Built en = Build(s, dialect, sep, true, Language::English);
                // The language affects the warnings only; which group is refused is the same for
                // both dialects and both separators.
                EXPECT_EQ(en.Warnings, c.English);
                EXPECT_EQ(en.Groups.VParams == kErrorGroup, c.VideoRefused);
                EXPECT_EQ(en.Groups.AParams == kErrorGroup, c.AudioRefused);
                EXPECT_TRUE(en.Groups.HasError());
                EXPECT_EQ(Build(s, dialect, sep, true, Language::Polish).Warnings, c.Polish);
                EXPECT_EQ(s, before);
            }
        }
    }
}

TEST(ArgumentBuilder, NumberChecksAcceptEitherSeparatorUnderEitherLocale) {
    for (const char* fps : {"29.97", "29,97", "25", " 12.5 ", "1e1"}) {
        for (char sep : {'.', ','}) {
            SCOPED_TRACE(std::string(fps) + " " + sep);
            EncoderSettings s = Defaults();
            s.VideoFPS = fps;
            const Built b = Build(s, EncoderDialect::Legacy, sep);
            EXPECT_TRUE(b.Warnings.empty());
            // A comma in this group would mean that the frame rate was passed on as typed or
            // written in the locale's manner.
            EXPECT_EQ(b.Groups.VParams.find(','), std::string::npos);
        }
    }
    // The settings pointer is still null here and must be set before the first call that uses the
    // input.
    BuilderInput in{nullptr, {}, true, '.', EncoderDialect::Legacy, Language::English, nullptr};
    EncoderSettings s = Defaults();
    s.VideoBitrate = "abc";
    in.Settings = &s;
    EXPECT_EQ(GetVideoParamsStr(in), "ERROR"); // no sink: still refused
}

TEST(ArgumentBuilder, ExtensionsTimeLimitsAndResolutionTexts) {
    // The index is the output format. Values outside 0 to 7, such as -1 for no selection and 8,
    // fall back to "mp4".
    const std::vector<std::pair<int, const char*>> exts{{0, "mp4"},  {1, "m4v"}, {2, "mp4"}, {3, "mov"},
                                                        {4, "mp3"},  {5, "aac"}, {6, "wav"}, {7, "aiff"},
                                                        {-1, "mp4"}, {8, "mp4"}};
    for (const auto& [format, ext] : exts) {
        EXPECT_EQ(GetExt(format, false), ext);
        EXPECT_EQ(GetExt(format, true), std::string(".") + ext);
    }

    // The fields are filled while both switches are off, and the result is then -1, which differs
    // from a limit of 0 seconds.
    EncoderSettings s = Defaults();
    s.TimeLimitDH = 1;
    s.TimeLimitDM = 2;
    s.TimeLimitDS = 3;
    s.TimeLimitSH = 100;
    s.TimeLimitSM = 60;
    s.TimeLimitSS = 60;
    EXPECT_EQ(GetTimeLimitD(s), -1);
    EXPECT_EQ(GetTimeLimitS(s), -1);
    s.TimeLimitDuration = true;
    s.TimeLimitStart = true;
    // 1 hour, 2 minutes and 3 seconds are 3600 + 120 + 3 = 3723.
    EXPECT_EQ(GetTimeLimitD(s), 3723);
    // The parts are simply added, with no upper bound of 59: 100 hours, 60 minutes and 60 seconds
    // give 360000 + 3600 + 60 = 363660.
    EXPECT_EQ(GetTimeLimitS(s), 363660);

    // Each side is read on its own and becomes 2 when it has no number: "300 x" gives 300 by 2.
    // Text after the second number is ignored, but text before the first is not skipped, so "- 320
    // x 240" loses both sides.
    const std::vector<std::pair<const char*, std::pair<int32_t, int32_t>>> sizes{
        {"320 x 240 - QVGA", {320, 240}},
        {"1920 x 1080 - HD1080", {1920, 1080}},
        {"720X576", {720, 576}},
        {" 640 x 360 ", {640, 360}},
        {"no size here", {2, 2}},
        {"abc x 200", {2, 200}},
        {"300 x", {300, 2}},
        {"- 320 x 240", {2, 2}},
        {"", {2, 2}}};
    for (const auto& [text, expected] : sizes) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseResolution(text), expected);
    }
}

// Double quotes hold blanks together and are themselves removed, even in the middle of a word:
// a\"b c\"d is one argument. An empty pair still makes an argument, which keeps an empty value
// from vanishing. A quote that is never closed runs to the end of the text.
TEST(ArgumentBuilder, SplitParamsHonoursDoubleQuotes) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"", {}},
        {"   ", {}},
        {" -f ipod  -b 500k ", {"-f", "ipod", "-b", "500k"}},
        {"-vf \"scale=320:-2\"", {"-vf", "scale=320:-2"}},
        {"-metadata title=\"My Film\"", {"-metadata", "title=My Film"}},
        {"-metadata comment=\"\" -an", {"-metadata", "comment=", "-an"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"\t-g\t250", {"-g", "250"}},
        {"-vf \"unterminated here", {"-vf", "unterminated here"}},
    };
    for (const auto& [group, expected] : cases) {
        SCOPED_TRACE(group);
        EXPECT_EQ(SplitParams(group), expected);
    }
}

TEST(ArgumentBuilder, LegacyDefaultsReproduceTheClassicCommandLine) {
    const EncoderSettings s = Defaults();
    const ParamGroups g = Build(s, EncoderDialect::Legacy, ',').Groups;
    // In the Legacy text, empty groups show as extra blanks, two after the input and three before
    // the output. The list form below is split from the same groups and contains no empty elements
    // for them.
    EXPECT_EQ(BuildConversionText(g, "/video/in clip.avi", "/out/in clip.mp4"),
              "-y -i \"/video/in clip.avi\"  -f ipod -b 500k -r 30 -acodec libfaac -ab 96k -ar 48000 -ac 2   "
              "\"/out/in clip.mp4\"");
    EXPECT_EQ(BuildConversionArgs(g, "/video/in clip.avi", "/out/in clip.mp4"),
              (std::vector<std::string>{"-y", "-i", "/video/in clip.avi", "-f", "ipod", "-b", "500k", "-r",
                                        "30", "-acodec", "libfaac", "-ab", "96k", "-ar", "48000", "-ac", "2",
                                        "/out/in clip.mp4"}));

    EncoderSettings mp3 = Defaults();
    mp3.OutputFormat = kFormatMp3;
    EXPECT_EQ(BuildConversionText(Build(mp3, EncoderDialect::Legacy, '.').Groups, "a.avi", "a.mp3"),
              "-y -i \"a.avi\"    -ab 96k -ar 44100 -ac 2   \"a.mp3\"");
}

TEST(ArgumentBuilder, ModernAssemblySeeksBeforeInputAndKeepsPathsWhole) {
    EncoderSettings s = Defaults();
    // With the start in the input group, -ss comes before -i, and ffmpeg then seeks in the input
    // instead of decoding and dropping everything up to that point.
    s.TimeLimitStart = true;
    s.TimeLimitSM = 1;
    s.TimeLimitSS = 30;
    s.AdditionalParams = {"-metadata title=\"My Film\""};
    const ParamGroups g = Build(s, EncoderDialect::Modern, '.').Groups;
    // Quotes, the dollar sign, the semicolon and the star must arrive unchanged as a single
    // element. Paths are added to the list whole and do not go through SplitParams, which would
    // remove the quotes and break the name at its blanks.
    const std::string input = "/v/a \"quoted\" 'name' $HOME;*.avi";
    // The "-y" here follows a slash, so the argument does not begin with a dash and gets no
    // prefix.
    const std::string output = "/o/-y out.mp4";
    const std::vector<std::string> expected{"-y",
                                            "-ss",
                                            "90",
                                            "-i",
                                            input,
                                            "-map",
                                            "0:V:0?",
                                            "-map",
                                            "0:a?",
                                            "-c:v",
                                            "libx264",
                                            "-profile:v",
                                            "baseline",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-f",
                                            "ipod",
                                            "-b:v",
                                            "500k",
                                            "-r",
                                            "30",
                                            "-c:a",
                                            "aac",
                                            "-b:a",
                                            "96k",
                                            "-ar",
                                            "48000",
                                            "-ac",
                                            "2",
                                            "-vf",
                                            "scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2',setsar=1",
                                            "-movflags",
                                            "+faststart",
                                            "-metadata",
                                            "title=My Film",
                                            output};
    EXPECT_EQ(BuildConversionArgs(g, input, output), expected);
    // A relative path that begins with "-" would be taken for an option.
    const std::vector<std::string> relative = BuildConversionArgs(g, "-in.avi", "-out/clip.mp4");
    // Position 4 is the input path, after -y, -ss, 90 and -i.
    EXPECT_EQ(relative[4], "./-in.avi");
    EXPECT_EQ(relative.back(), "./-out/clip.mp4");
    // The text form keeps the user's quotes around My Film and puts quotes around both paths; in
    // the list the same title is the bare element title=My Film.
    EXPECT_EQ(BuildConversionText(g, "in.avi", "out.mp4"),
              "-y -ss 90 -i \"in.avi\" -map 0:V:0? -map 0:a? -c:v libx264 -profile:v baseline -pix_fmt "
              "yuv420p -f ipod "
              "-b:v 500k -r 30 -c:a aac -b:a 96k -ar 48000 -ac 2 -vf "
              "scale=w='trunc(round(iw*sar)/2)*2':h='trunc(ih/2)*2',"
              "setsar=1 -movflags +faststart -metadata title=\"My Film\" \"out.mp4\"");
}

TEST(ArgumentBuilder, HasErrorComparesTrimmedGroups) {
    ParamGroups g;
    EXPECT_FALSE(g.HasError());
    // Blanks around the mark do not hide it, but the whole group must equal it. The word inside a
    // longer text, as in the title below, is ordinary content and must not stop a conversion.
    g.AdvParams = " ERROR ";
    EXPECT_TRUE(g.HasError());
    g.AdvParams = " -metadata title=ERROR";
    EXPECT_FALSE(g.HasError());
}

} // namespace
} // namespace cw
