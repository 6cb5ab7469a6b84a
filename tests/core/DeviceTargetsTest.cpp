#include "settings/DeviceTargets.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/Profiles.h"
#include "settings/TargetChoices.h"
#include "support/SettingsRecords.h"
#include "support/TempDir.h"

namespace cw {
namespace {

using test::ReadText;
using test::TempDir;

// The targets as the devices need them: container, codec profile and level,
// the box, the frame-rate limit, the sound.
struct TargetRow {
    const char* name;
    int format;
    const char* profile = "";
    const char* level = "";
    int width = 0, height = 0;
    const char* fpsUpTo = "";
    const char* audioKbps = "Auto";
    bool surround = false;
    int maxKbps = 0;
};

// clang-format off
const TargetRow kRows[] = {
    {.name = "apple-2160p60-hevc", .format = kFormatMp4Hevc, .profile = "main", .level = "5.1",
     .width = 3840, .height = 2160, .fpsUpTo = "60", .audioKbps = "160", .surround = true},
    {.name = "apple-1080p60", .format = kFormatMp4H264, .profile = "high", .level = "4.2",
     .width = 1920, .height = 1080, .fpsUpTo = "60", .audioKbps = "160", .surround = true},
    {.name = "apple-1080p30", .format = kFormatMp4H264, .profile = "high", .level = "4.0",
     .width = 1920, .height = 1080, .fpsUpTo = "30", .audioKbps = "160", .surround = true},
    {.name = "apple-720p30", .format = kFormatMp4H264, .profile = "high", .level = "3.1",
     .width = 1280, .height = 720, .fpsUpTo = "30", .audioKbps = "160"},
    {.name = "apple-540p30", .format = kFormatMp4H264, .profile = "main", .level = "3.1",
     .width = 960, .height = 540, .fpsUpTo = "30", .audioKbps = "128"},
    {.name = "ipod-480p", .format = kFormatMp4H264, .profile = "baseline", .level = "3.0",
     .width = 640, .height = 480, .fpsUpTo = "30", .audioKbps = "128", .maxKbps = 1500},
    {.name = "apple-music-aac", .format = kFormatM4aAac, .audioKbps = "256"},
    {.name = "apple-lossless", .format = kFormatM4aAlac},
};
// clang-format on

TEST(DeviceTargets, EveryTargetHoldsItsDevicesLimits) {
    const std::vector<DeviceTarget>& targets = DeviceTargets();
    ASSERT_EQ(targets.size(), std::size(kRows));
    for (size_t i = 0; i < targets.size(); ++i) {
        const TargetRow& row = kRows[i];
        const EncoderSettings& s = targets[i].Settings;
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(targets[i].Name, row.name); // the list order: newest devices first, sound last
        EXPECT_EQ(FindDeviceTarget(row.name), &targets[i]);
        EXPECT_EQ(s.OutputFormat, row.format);
        EXPECT_EQ(ItemText(AudioBitrateItems(), s.AudioBitrate), row.audioKbps);
        EXPECT_TRUE(s.KeepSourceRate);
        EXPECT_EQ(s.SurroundTrack, row.surround);
        EXPECT_EQ(s.VideoMaxBitrate, row.maxKbps);
        // Nothing of a hand-made setting comes along.
        EXPECT_FALSE(s.DoNotCopyAudio);
        EXPECT_EQ(s.Volume, 100);
        EXPECT_FALSE(s.SizeLimit || s.TimeLimitDuration || s.TimeLimitStart);
        EXPECT_TRUE(s.AdditionalParams.empty());
        if (IsSoundFormat(row.format))
            continue;
        EXPECT_EQ(s.RateMode, VideoRateMode::ConstantQuality);
        EXPECT_GE(s.VideoQuality, 18);
        EXPECT_LE(s.VideoQuality, 28);
        EXPECT_EQ(s.VideoProfile, row.profile);
        EXPECT_EQ(s.VideoLevel, row.level);
        // A box never enlarged, the source's rate halved down to the limit.
        EXPECT_EQ(s.Resolution, 1);
        EXPECT_EQ(s.ResWidth, row.width);
        EXPECT_EQ(s.ResHeight, row.height);
        EXPECT_TRUE(s.SizeUpTo);
        EXPECT_EQ(s.FpsMode, FrameRateMode::UpTo);
        EXPECT_EQ(s.VideoFPS, row.fpsUpTo);
        // The panel's lists can show every value.
        EXPECT_GT(ItemOfValue(VideoProfileValues(), s.VideoProfile), 0);
        EXPECT_GT(ItemOfValue(VideoLevelValues(), s.VideoLevel), 0);
    }
}

// Each level must hold its box at the frame-rate limit, and the level below
// must not (a lower one would serve more devices). Limits in macroblocks (H.264)
// and luma samples (HEVC).
TEST(DeviceTargets, EachLevelIsTheLowestThatHoldsTheBox) {
    struct Level {
        const char* name;
        double maxRate;  // macroblocks or luma samples per second
        double maxFrame; // macroblocks or luma samples per picture
    };
    const std::vector<Level> h264 = {{"2.2", 20250, 1620},  {"3.0", 40500, 1620},  {"3.1", 108000, 3600},
                                     {"3.2", 216000, 5120}, {"4.0", 245760, 8192}, {"4.1", 245760, 8192},
                                     {"4.2", 522240, 8704}, {"5.0", 589824, 22080}};
    const std::vector<Level> hevc = {{"5.0", 267386880, 8912896}, {"5.1", 534773760, 8912896}};
    for (const DeviceTarget& t : DeviceTargets()) {
        const EncoderSettings& s = t.Settings;
        if (IsSoundFormat(s.OutputFormat))
            continue;
        SCOPED_TRACE(t.Name);
        const bool isHevc = IsHevcFormat(s.OutputFormat);
        const std::vector<Level>& levels = isHevc ? hevc : h264;
        const double fps = std::stod(s.VideoFPS);
        const double frame = isHevc ? double(s.ResWidth) * s.ResHeight
                                    : double((s.ResWidth + 15) / 16) * ((s.ResHeight + 15) / 16);
        size_t at = levels.size();
        for (size_t i = 0; i < levels.size(); ++i)
            if (s.VideoLevel == levels[i].name)
                at = i;
        ASSERT_LT(at, levels.size());
        EXPECT_LE(frame, levels[at].maxFrame);
        EXPECT_LE(frame * fps, levels[at].maxRate);
        // The next lower level with smaller limits cannot hold it.
        size_t below = at;
        while (below > 0 && levels[below - 1].maxRate == levels[at].maxRate &&
               levels[below - 1].maxFrame == levels[at].maxFrame)
            --below;
        if (below > 0) {
            EXPECT_TRUE(frame > levels[below - 1].maxFrame || frame * fps > levels[below - 1].maxRate);
        }
    }
}

TEST(DeviceTargets, NamesAndLinesInBothLanguages) {
    std::set<std::string> names;
    for (const DeviceTarget& t : DeviceTargets()) {
        names.insert(t.Name);
        EXPECT_FALSE(t.Description(Language::English).empty()) << t.Name;
        EXPECT_FALSE(t.Description(Language::Polish).empty()) << t.Name;
        EXPECT_NE(t.Description(Language::English), t.Description(Language::Polish)) << t.Name;
    }
    EXPECT_EQ(names.size(), DeviceTargets().size());
    // Exact names only: the command line tells an unknown one.
    for (const char* unknown : {"", "apple", "Apple-1080p30", "apple-1080p30 ", "apple-1080p24"})
        EXPECT_EQ(FindDeviceTarget(unknown), nullptr) << unknown;
    const std::vector<std::string> items = DeviceTargetItems(Language::English);
    ASSERT_EQ(items.size(), DeviceTargets().size());
    EXPECT_EQ(items[2],
              "apple-1080p30 - iPhone 5 and later, Apple TV 3rd generation: H.264 up to 1080p at 30 "
              "frames, surround track");
}

TEST(DeviceTargets, SavedAsAProfileATargetLoadsBackEqual) {
    TempDir dir;
    for (const DeviceTarget& t : DeviceTargets()) {
        SCOPED_TRACE(t.Name);
        const std::string path = dir.File(std::string(t.Name) + ".ini");
        SaveProfile(path, t.Settings);
        EXPECT_NE(ReadText(path).find("[TARGET]"), std::string::npos);
        // Loaded over settings that differ everywhere, so a key left unread shows.
        EncoderSettings loaded = test::EveryFieldChanged();
        loaded.RateMode = VideoRateMode::ConstantQuality;
        loaded.VideoQuality = 40;
        loaded.VideoLevel = "6.2";
        loaded.FpsMode = FrameRateMode::Source;
        ASSERT_TRUE(LoadProfile(path, loaded));
        EXPECT_EQ(loaded, t.Settings);
    }
}

// A profile of today's settings is the file it always was, for every format of
// before; loaded after a target it brings back today's behaviour, not the target's.
TEST(DeviceTargets, TodaysProfilesKeepTheirBytesAndMeaning) {
    TempDir dir;
    for (int format = kFormatMp4H264; format <= kFormatAiff; ++format) {
        SCOPED_TRACE(format);
        EncoderSettings today = test::EveryFieldChanged();
        today.OutputFormat = format;
        const std::string path = dir.File("today" + std::to_string(format) + ".ini");
        SaveProfile(path, today);
        EXPECT_EQ(ReadText(path).find("TARGET"), std::string::npos);

        EncoderSettings loaded = FindDeviceTarget("apple-2160p60-hevc")->Settings;
        ASSERT_TRUE(LoadProfile(path, loaded));
        EXPECT_EQ(loaded, today);
    }
}

TEST(DeviceTargets, ChoiceValuesFromText) {
    struct Case {
        const char* text;
        std::optional<std::string> level;
    } levels[] = {{"4", "4.0"}, {"4.0", "4.0"}, {"4,2", "4.2"}, {" 3.1 ", "3.1"}, {"auto", ""},
                  {"", ""},     {"AUTO", ""},   {"4.3", {}},    {"41", {}},       {"x", {}},
                  {"0", {}},    {"-3", {}},     {"6.2", "6.2"}};
    for (const Case& c : levels)
        EXPECT_EQ(LevelFromText(c.text), c.level) << c.text;
    EXPECT_EQ(ProfileFromText("High"), "high");
    EXPECT_EQ(ProfileFromText(" baseline"), "baseline");
    EXPECT_EQ(ProfileFromText("auto"), "");
    EXPECT_EQ(ProfileFromText(""), std::nullopt);
    EXPECT_EQ(ProfileFromText("high10"), std::nullopt);
    // Item 0 of each list is "Auto", the empty value; an unknown value has no item.
    EXPECT_EQ(ItemOfValue(VideoLevelValues(), ""), 0);
    EXPECT_EQ(ItemOfValue(VideoProfileValues(), "main"), 2);
    EXPECT_EQ(ItemOfValue(VideoLevelValues(), "9.9"), -1);
    EXPECT_EQ(VideoProfileItems(Language::English).size(), VideoProfileValues().size());
    EXPECT_EQ(VideoLevelItems(Language::Polish).size(), VideoLevelValues().size());
    EXPECT_EQ(VideoRateModeItems(Language::English).size(), 2u);
    EXPECT_EQ(FrameRateModeItems(Language::Polish).size(), 3u);
}

} // namespace
} // namespace cw
