// The option table called directly: the encoder options' values and
// refusals that the process tests in CliTest.cpp do not reach, and --jobs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "cli/CliOptions.h"
#include "settings/AppParams.h"
#include "settings/DeviceTargets.h"
#include "settings/EncoderSettings.h"

namespace cw::cli {
namespace {

// Differs from every value a row below sets, so that each change shows.
EncoderSettings Before() {
    EncoderSettings s;
    // The defaults go in first, so that the values set below have the last word.
    SetDefaultParams(s);
    s.OutputFormat = kFormatMovMpeg4;
    // The size rows expect item 0 for auto, 1 for a typed size and 14 for a named one. Starting at
    // 5, none of them can pass without a write.
    s.Resolution = 5;
    s.AudioBitrate = 3;
    s.AudioSampling = 3;
    s.Volume = 42;
    // The rows without a unit, or with mb, expect 1 and so show a change from 0. The kb row
    // expects 0 and leaves the unit out of its change.
    s.SizeLimitUnit = 0;
    // One entry is there already, so the "extra" row can tell adding to the list from replacing
    // it.
    s.AdditionalParams = {"-threads 1"};
    return s;
}

using Change = std::function<void(EncoderSettings&)>;
// The option refuses the value and leaves the settings as they were.
const Change kRefused = nullptr;

// One row: an option name without its dashes, the text typed after it, and the edit that turns the
// starting settings into the expected ones.
struct SettingCase {
    std::string option;
    std::string value;
    // A null function does double duty: the call must return false, and the expected settings stay
    // equal to the starting ones.
    Change change;
};

// Each row runs on settings of its own, so no row depends on the order or on what an earlier one
// changed. A change names only the fields that should differ; the comparison at the end covers the
// rest.
TEST(CliSettingOptionTest, EachValueIsTakenOrLeftOut) {
    std::vector<std::string> sizes = LoadResolutionItems("");
    // Item 1 is the custom entry, the same index a typed size selects in Resolution. With its
    // English text in the list, the "Custom" row below checks that matching an item's text is not
    // enough to be taken as a size.
    sizes[1] = ResolutionCustomText(Language::English);
    const std::vector<SettingCase> cases{
        {.option = "format", .value = " MP4-MPEG4 ", .change = [](auto& s) { s.OutputFormat = 2; }},
        {.option = "format", .value = "7", .change = [](auto& s) { s.OutputFormat = kFormatAiff; }},
        {.option = "format", .value = "8", .change = [](auto& s) { s.OutputFormat = kFormatMp4Hevc; }},
        {.option = "format", .value = "M4A-ALAC", .change = [](auto& s) { s.OutputFormat = kFormatM4aAlac; }},
        {.option = "format", .value = "m4a", .change = [](auto& s) { s.OutputFormat = kFormatM4aAac; }},
        {.option = "format", .value = "11", .change = kRefused},
        {.option = "format", .value = "", .change = kRefused},
        // Free text, kept as typed: the run checks it with the window's warning.
        {.option = "fps", .value = " 29,97 ", .change = [](auto& s) { s.VideoFPS = " 29,97 "; }},
        {.option = "video-bitrate", .value = "", .change = [](auto& s) { s.VideoBitrate = ""; }},
        {.option = "size", .value = " AUTO ", .change = [](auto& s) { s.Resolution = 0; }},
        {.option = "size", .value = " 852 X 480 - hd480 ", .change = [](auto& s) { s.Resolution = 2 + 12; }},
        {.option = "size",
         .value = "320 X 240",
         .change =
             [](auto& s) {
                 // A typed size needs all three fields: Resolution 1 selects the custom entry, and
                 // the width and height carry the numbers. Blanks around the X and its case do not
                 // matter.
                 s.Resolution = 1;
                 s.ResWidth = 320;
                 s.ResHeight = 240;
             }},
        {.option = "size",
         .value = "2x5000",
         .change =
             [](auto& s) {
                 // A width of 2 is still taken, while the row with a width of 1 is refused. 5000
                 // is taken as a height here, and as a crop further down.
                 s.Resolution = 1;
                 s.ResWidth = 2;
                 s.ResHeight = 5000;
             }},
        // "Custom" is an item of the list but no size.
        {.option = "size", .value = "Custom", .change = kRefused},
        {.option = "size", .value = "1x100", .change = kRefused},
        {.option = "size", .value = "320x", .change = kRefused},
        {.option = "size", .value = "320", .change = kRefused},
        {.option = "crop",
         .value = " 1, 2 ,3,4 ",
         .change =
             [](auto& s) {
                 // The order is top, bottom, left, right. Four different numbers make a swapped
                 // pair show, which equal ones would hide. Exactly four parts are needed: five, or
                 // an empty one, are refused.
                 s.CropTop = 1;
                 s.CropBottom = 2;
                 s.CropLeft = 3;
                 s.CropRight = 4;
             }},
        {.option = "crop", .value = "0,0,0,5000", .change = [](auto& s) { s.CropRight = 5000; }},
        {.option = "crop", .value = "0,0,0,5001", .change = kRefused},
        {.option = "crop", .value = "1,2,3,4,5", .change = kRefused},
        {.option = "crop", .value = "1,,3,4", .change = kRefused},
        {.option = "crop", .value = "-1,0,0,0", .change = kRefused},
        {.option = "audio-bitrate", .value = "auto", .change = [](auto& s) { s.AudioBitrate = 0; }},
        {.option = "audio-bitrate", .value = " 320 ", .change = [](auto& s) { s.AudioBitrate = 16; }},
        {.option = "sample-rate", .value = "48000", .change = [](auto& s) { s.AudioSampling = 7; }},
        {.option = "sample-rate", .value = "44", .change = kRefused},
        {.option = "volume", .value = " 0 ", .change = [](auto& s) { s.Volume = 0; }},
        {.option = "volume", .value = "300", .change = [](auto& s) { s.Volume = 300; }},
        {.option = "volume", .value = "-1", .change = kRefused},
        {.option = "volume", .value = "1.5", .change = kRefused},
        {.option = "no-audio", .value = "", .change = [](auto& s) { s.DoNotCopyAudio = true; }},
        {.option = "start",
         .value = "1:02:03",
         .change =
             [](auto& s) {
                 // Three parts are hours, minutes and seconds. The start also needs its own switch
                 // turned on, apart from the one for the duration.
                 s.TimeLimitStart = true;
                 s.TimeLimitSH = 1;
                 s.TimeLimitSM = 2;
                 s.TimeLimitSS = 3;
             }},
        // A single number is seconds, up to the spinners' 100 hours.
        {.option = "start",
         .value = "360000",
         .change =
             [](auto& s) {
                 // 360000 / 3600 is exactly 100 hours with nothing left over, so no minutes or
                 // seconds are named. This is the last value in range: for the duration, 100:00:01
                 // is refused one second later.
                 s.TimeLimitStart = true;
                 s.TimeLimitSH = 100;
             }},
        {.option = "duration",
         .value = " 90 ",
         .change =
             [](auto& s) {
                 // 90 seconds are carried over into 1 minute and 30 seconds. That holds for a
                 // single number only: written as 1:60, the seconds part is out of range and the
                 // value is refused.
                 s.TimeLimitDuration = true;
                 s.TimeLimitDM = 1;
                 s.TimeLimitDS = 30;
             }},
        {.option = "duration", .value = "100:00:01", .change = kRefused},
        {.option = "duration", .value = "1:60", .change = kRefused},
        {.option = "start", .value = "1:2:3:4", .change = kRefused},
        {.option = "start", .value = "", .change = kRefused},
        // The unit is cut off; the number is checked when the run starts.
        {.option = "size-limit",
         .value = "700",
         .change =
             [](auto& s) {
                 // With no unit typed the number counts in unit 1, the one "mb" selects too. The
                 // unit is written even so, since the settings may hold another from before, as
                 // the 0 here does.
                 s.SizeLimit = true;
                 s.SizeLimitValue = "700";
                 s.SizeLimitUnit = 1;
             }},
        {.option = "size-limit",
         .value = " 2 mb ",
         .change =
             [](auto& s) {
                 // The blanks on both sides and the one between number and unit are dropped,
                 // leaving "2" as the value.
                 s.SizeLimit = true;
                 s.SizeLimitValue = "2";
                 s.SizeLimitUnit = 1;
             }},
        {.option = "size-limit",
         .value = "5kb",
         .change =
             [](auto& s) {
                 s.SizeLimit = true;
                 s.SizeLimitValue = "5";
             }},
        // A unit alone is the number.
        {.option = "size-limit",
         .value = "KB",
         .change =
             [](auto& s) {
                 // Cutting the unit off would leave no number at all, so the text is kept whole
                 // and gets the unit of a value typed without one. The option itself still
                 // succeeds.
                 s.SizeLimit = true;
                 s.SizeLimitValue = "KB";
                 s.SizeLimitUnit = 1;
             }},
        {.option = "extra",
         .value = "-an",
         .change =
             [](auto& s) {
                 // The new text goes after the entry that was there, as an entry of its own.
                 s.AdditionalParams = {"-threads 1", "-an"};
             }},
        {.option = "copy", .value = " Auto ", .change = [](auto& s) { s.CopyStreams = true; }},
        {.option = "copy", .value = "never", .change = [](auto& s) { s.CopyStreams = false; }},
        {.option = "copy", .value = "always", .change = kRefused},
        // Not encoder settings.
        {.option = "profile", .value = "Phone", .change = kRefused},
        {.option = "frobnicate", .value = "1", .change = kRefused},
    };
    for (const SettingCase& c : cases) {
        // Two equal copies: the option is applied to one and the row's change to the other, so
        // that they can be compared whole.
        EncoderSettings s = Before();
        EncoderSettings expected = Before();
        // Calling an empty std::function throws std::bad_function_call, so refused rows must skip
        // this step.
        if (c.change)
            c.change(expected);
        EXPECT_EQ(ApplySettingOption(c.option, c.value, s, sizes), c.change != nullptr)
            << "--" << c.option << " \"" << c.value << "\"";
        // Comparing the whole struct also catches a field changed by mistake, and a refused value
        // that was half written before the refusal, such as the first crop numbers of a bad list.
        EXPECT_TRUE(s == expected) << "--" << c.option << " \"" << c.value << "\"";
    }
}

// The options of the settings device targets brought, applied over a
// target's settings as "--target NAME --option" does: each changes only what
// it names, and the mode it implies.
TEST(CliSettingOptionTest, TargetSettingsOneAtATime) {
    std::vector<std::string> sizes = LoadResolutionItems("");
    sizes[1] = ResolutionCustomText(Language::English);
    // A copy of the target's settings, kept const so that every row starts from the same values.
    const EncoderSettings target = FindDeviceTarget("apple-1080p30")->Settings;
    // The bit-rate row expects a switch to VideoRateMode::Bitrate. Were the target in that mode
    // already, the row would pass without showing the switch, so the test stops here instead.
    ASSERT_EQ(target.RateMode, VideoRateMode::ConstantQuality);
    const std::vector<SettingCase> cases{
        {.option = "video-quality", .value = " 20 ", .change = [](auto& s) { s.VideoQuality = 20; }},
        {.option = "video-quality", .value = "0", .change = [](auto& s) { s.VideoQuality = 0; }},
        {.option = "video-quality", .value = "52", .change = kRefused},
        {.option = "video-quality", .value = "20.5", .change = kRefused},
        // A bit rate typed goes back to the bit-rate mode.
        {.option = "video-bitrate",
         .value = "2000",
         .change =
             [](auto& s) {
                 // The number alone is not enough: the target is in constant-quality mode, so the
                 // mode has to change with it. The quality value stays as it was.
                 s.VideoBitrate = "2000";
                 s.RateMode = VideoRateMode::Bitrate;
             }},
        {.option = "max-video-bitrate", .value = "8000", .change = [](auto& s) { s.VideoMaxBitrate = 8000; }},
        {.option = "max-video-bitrate", .value = "-1", .change = kRefused},
        {.option = "fps", .value = "auto", .change = [](auto& s) { s.FpsMode = FrameRateMode::Source; }},
        {.option = "fps",
         .value = "25",
         .change =
             [](auto& s) {
                 // A number sets both the rate and the fixed mode, while "auto" changes the mode
                 // alone and keeps the rate text. The fps-up-to row names no mode, so there the
                 // target's own must stay.
                 s.VideoFPS = "25";
                 s.FpsMode = FrameRateMode::Fixed;
             }},
        {.option = "fps-up-to", .value = "24", .change = [](auto& s) { s.VideoFPS = "24"; }},
        {.option = "fps-up-to", .value = " ", .change = kRefused},
        {.option = "video-profile", .value = "Main", .change = [](auto& s) { s.VideoProfile = "main"; }},
        {.option = "video-profile", .value = "auto", .change = [](auto& s) { s.VideoProfile = ""; }},
        {.option = "video-profile", .value = "high10", .change = kRefused},
        {.option = "video-level", .value = "4", .change = [](auto& s) { s.VideoLevel = "4.0"; }},
        {.option = "video-level", .value = "3,1", .change = [](auto& s) { s.VideoLevel = "3.1"; }},
        {.option = "video-level", .value = "AUTO", .change = [](auto& s) { s.VideoLevel = ""; }},
        {.option = "video-level", .value = "4.3", .change = kRefused},
        {.option = "video-level", .value = "", .change = [](auto& s) { s.VideoLevel = ""; }},
        // An exact size leaves the box; a box keeps the shape and never enlarges.
        {.option = "size",
         .value = "1280x720",
         .change =
             [](auto& s) {
                 // Resolution is not named, so it must still be the target's after the call.
                 // SizeUpTo has to be cleared, or the new numbers would remain a box to fit into.
                 s.ResWidth = 1280;
                 s.ResHeight = 720;
                 s.SizeUpTo = false;
             }},
        {.option = "size-up-to",
         .value = "852 x 480 - HD480",
         .change = [](auto& s) { s.Resolution = 2 + 12; }},
        {.option = "size-up-to",
         .value = "640x360",
         .change =
             [](auto& s) {
                 // Only the two numbers differ: SizeUpTo and Resolution keep the target's values.
                 // Unlike "size", this option refuses "auto".
                 s.ResWidth = 640;
                 s.ResHeight = 360;
             }},
        {.option = "size-up-to", .value = "auto", .change = kRefused},
        {.option = "size-up-to", .value = "640x", .change = kRefused},
        {.option = "no-surround", .value = "", .change = [](auto& s) { s.SurroundTrack = false; }},
        {.option = "surround", .value = "", .change = [](auto&) {}},
        {.option = "no-keep-sample-rate", .value = "", .change = [](auto& s) { s.KeepSourceRate = false; }},
        {.option = "format", .value = "mp4-hevc", .change = [](auto& s) { s.OutputFormat = kFormatMp4Hevc; }},
        // Not encoder settings.
        {.option = "target", .value = "apple-720p30", .change = kRefused},
        {.option = "list-targets", .value = "", .change = kRefused},
    };
    for (const SettingCase& c : cases) {
        EncoderSettings s = target;
        EncoderSettings expected = target;
        if (c.change)
            c.change(expected);
        // The return value and the settings are checked apart: an option may be taken and change
        // nothing, as "surround" does on a target that has the track on.
        EXPECT_EQ(ApplySettingOption(c.option, c.value, s, sizes), c.change != nullptr)
            << "--" << c.option << " \"" << c.value << "\"";
        EXPECT_TRUE(s == expected) << "--" << c.option << " \"" << c.value << "\"";
    }
    // The switches turn on what they name, from today's settings too.
    EncoderSettings today;
    // In the table "surround" changes nothing, so turning it on can only be seen from settings
    // that are not a target's. Both switches go into the same settings, which shows that the
    // second leaves the first alone.
    ASSERT_TRUE(ApplySettingOption("surround", "", today, sizes));
    ASSERT_TRUE(ApplySettingOption("keep-sample-rate", "", today, sizes));
    EXPECT_TRUE(today.SurroundTrack && today.KeepSourceRate);
}

// Parsing sorts the arguments into separate places: the target and the list switch have fields of
// their own, encoder options are collected as name and value pairs, and what remains is a file.
TEST(CliTargetOptionTest, KeptAsGivenBesideTheSettings) {
    CliOptions opt;
    std::string error;
    // Both spellings are covered, "--name value" and "--name=value". The switch takes no value, so
    // the "f.mkv" after it must end up as a file.
    ASSERT_TRUE(
        ParseCliArguments({"--video-quality", "20", "--target=apple-1080p30", "--list-targets", "f.mkv"}, opt,
                          error, Language::English))
        << error;
    EXPECT_EQ(opt.Target, "apple-1080p30");
    EXPECT_TRUE(opt.ListTargets);
    // One pair only: the target and the switch must not be collected here, since
    // ApplySettingOption refuses both names.
    ASSERT_EQ(opt.Settings.size(), 1u);
    // The name is stored without its dashes, the form ApplySettingOption takes.
    EXPECT_EQ(opt.Settings[0].first, "video-quality");
    EXPECT_EQ(opt.Files, std::vector<std::string>{"f.mkv"});
    // A switch given a value is an error, and so is an option at the end with its value missing.
    // The options object is used again, so only the return values are checked from here on.
    EXPECT_FALSE(ParseCliArguments({"--list-targets=yes"}, opt, error, Language::English));
    EXPECT_FALSE(ParseCliArguments({"--target"}, opt, error, Language::English));
}

// --jobs takes what the settings file's FilesAtOnce takes; what the file would
// fall back to 1 for is refused.
TEST(CliJobsTest, AutoOrAWholeNumberOfAtLeastOne) {
    // An empty optional stands for a refusal, which keeps it apart from every setting, the
    // automatic one included.
    struct JobsCase {
        std::string text;
        std::optional<FilesAtOnceSetting> setting;
    };
    // Blanks at the ends and the case of "auto" are ignored, but the whole text must match:
    // "auto2" and "4 files" are refused rather than read up to the first odd character.
    const std::vector<JobsCase> cases{
        {.text = "auto", .setting = kFilesAtOnceAuto},
        {.text = " AUTO ", .setting = kFilesAtOnceAuto},
        {.text = "1", .setting = 1},
        {.text = " 12 ", .setting = 12},
        {.text = "0", .setting = std::nullopt},
        {.text = "-2", .setting = std::nullopt},
        {.text = "", .setting = std::nullopt},
        {.text = "many", .setting = std::nullopt},
        {.text = "2.5", .setting = std::nullopt},
        {.text = "auto2", .setting = std::nullopt},
        {.text = "4 files", .setting = std::nullopt},
    };
    // Two optionals are equal only if both are empty or both hold the same value, so this one
    // check covers values and refusals.
    for (const JobsCase& c : cases)
        EXPECT_EQ(JobsFromText(c.text), c.setting) << "\"" << c.text << "\"";
}

TEST(CliJobsTest, KeptAsGivenAndNoEncoderSetting) {
    CliOptions opt;
    std::string error;
    // The option is given twice, once in each spelling, with a file between them: the file must
    // not be taken as part of either.
    ASSERT_TRUE(ParseCliArguments({"--jobs", "3", "a.avi", "--jobs=auto"}, opt, error, Language::English))
        << error;
    EXPECT_EQ(opt.Jobs, "auto"); // the last one given
    EXPECT_EQ(opt.Files, std::vector<std::string>{"a.avi"});
    // The number of jobs stays out of the encoder pairs.
    EXPECT_TRUE(opt.Settings.empty());
    EXPECT_FALSE(ParseCliArguments({"--jobs"}, opt, error, Language::English));
    // The message names the option with its dashes, as it was typed.
    EXPECT_EQ(error, "missing value after --jobs");
}

} // namespace
} // namespace cw::cli
