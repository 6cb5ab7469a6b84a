/*
 * Pins the default encoder settings, the choice lists they refer to and the traits of each output
 * format. Several settings are positions in these lists, so the tests compare whole lists in
 * order: moving an item would change what a stored number means. The resolution list is the one
 * that can come from a file, and its tests cover both the parsing and the built-in fallback.
 */
#include <gtest/gtest.h>

#include "settings/EncoderSettings.h"
#include "support/SettingsRecords.h"
#include "support/TempDir.h"

namespace cw {
namespace {

using Items = std::vector<std::string>;

// Starts from a record in which every field differs from its default, so a field that
// SetDefaultParams forgets keeps its changed value and fails the comparison with a fresh record.
TEST(EncoderSettings, SetDefaultParamsGivesTheFreshStartState) {
    EncoderSettings s = test::EveryFieldChanged();

    SetDefaultParams(s);

    EXPECT_EQ(s.OutputFormat, 0);
    // Bitrate and frame rate are kept as text, not as a list position. The last two checks
    // therefore tie these texts to the default items of their lists.
    EXPECT_EQ(s.VideoBitrate, "500");
    EXPECT_EQ(s.VideoFPS, "30");
    EXPECT_EQ(s.AudioBitrate, 0);
    EXPECT_EQ(s.AudioSampling, 0);
    EXPECT_FALSE(s.DoNotCopyAudio);
    EXPECT_EQ(s.Volume, 100);
    EXPECT_EQ(s.Resolution, 0);
    EXPECT_EQ(s.ResWidth, 176);
    EXPECT_EQ(s.ResHeight, 144);
    EXPECT_EQ(s.CropTop + s.CropBottom + s.CropLeft + s.CropRight, 0);
    EXPECT_FALSE(s.SizeLimit);
    EXPECT_EQ(s.SizeLimitValue, "");
    // Position 1 of the unit list, which is MB.
    EXPECT_EQ(s.SizeLimitUnit, 1);
    EXPECT_FALSE(s.TimeLimitDuration);
    EXPECT_FALSE(s.TimeLimitStart);
    EXPECT_EQ(s.TimeLimitDH + s.TimeLimitDM + s.TimeLimitDS + s.TimeLimitSH + s.TimeLimitSM + s.TimeLimitSS,
              0);
    EXPECT_TRUE(s.AdditionalParams.empty());
    // The record's own initial values are the same state.
    EXPECT_EQ(s, EncoderSettings{});
    EXPECT_EQ(s.VideoBitrate, VideoBitrateItems()[kDefaultVideoBitrateItem]);
    EXPECT_EQ(s.VideoFPS, VideoFpsItems()[kDefaultVideoFpsItem]);
}

TEST(EncoderSettings, ChoiceListsInOrder) {
    EXPECT_EQ(OutputFormatItems(),
              (Items{"MP4 (H.264 / AAC)", "M4V (H.264 / AAC)", "MP4 (MPEG-4 / AAC)", "MOV (MPEG-4 / AAC)",
                     "MP3 - audio", "AAC - audio", "WAV - audio", "AIFF - audio", "MP4 (H.265 / AAC)",
                     "M4A (AAC)", "M4A (Apple Lossless)"}));
    // kFormatLast is a position, not a count, hence the + 1. A format added to the list without
    // moving the constant, or the reverse, fails here.
    EXPECT_EQ(OutputFormatItems().size(), static_cast<size_t>(kFormatLast + 1));
    // ASSERT stops the test on a wrong size, because front(), back() and the index below are
    // undefined on a list that is too short.
    ASSERT_EQ(VideoBitrateItems().size(), 30u);
    EXPECT_EQ(VideoBitrateItems().front(), "50");
    EXPECT_EQ(VideoBitrateItems()[kDefaultVideoBitrateItem], "500");
    EXPECT_EQ(VideoBitrateItems().back(), "1500");
    // The order is not numeric: 24 stands before 23.976. Sorting the list would move items to
    // other positions.
    EXPECT_EQ(VideoFpsItems(), (Items{"12.5", "14.985", "24", "23.976", "25", "29.97", "30"}));
    EXPECT_EQ(VideoFpsItems()[kDefaultVideoFpsItem], "30");
    EXPECT_EQ(AudioBitrateItems(), (Items{"Auto", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112",
                                          "128", "160", "192", "224", "256", "320"}));
    EXPECT_EQ(AudioSamplingItems(),
              (Items{"Auto", "11025", "16000", "22050", "24000", "32000", "44100", "48000"}));
    EXPECT_EQ(SizeLimitUnitItems(), (Items{"KB", "MB"}));
}

// What each of the eleven formats is; -1 (no selection) counts as video, as the builder treats it.
TEST(EncoderSettings, WhatEachFormatIs) {
    // `later` is true just for H.265 and the two M4A formats. `shortStatus` is true for MPEG-4
    // video and for every sound format, but not for H.264, H.265 or no selection.
    struct Case {
        int format;
        bool video, h264, mpeg4, hevc, m4a, later, shortStatus;
    } cases[] = {
        {-1, true, false, false, false, false, false, false},
        {kFormatMp4H264, true, true, false, false, false, false, false},
        {kFormatM4vH264, true, true, false, false, false, false, false},
        {kFormatMp4Mpeg4, true, false, true, false, false, false, true},
        {kFormatMovMpeg4, true, false, true, false, false, false, true},
        {kFormatMp3, false, false, false, false, false, false, true},
        {kFormatAac, false, false, false, false, false, false, true},
        {kFormatWav, false, false, false, false, false, false, true},
        {kFormatAiff, false, false, false, false, false, false, true},
        {kFormatMp4Hevc, true, false, false, true, false, true, false},
        {kFormatM4aAac, false, false, false, false, true, true, true},
        {kFormatM4aAlac, false, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(IsVideoFormat(c.format), c.video);
        // Sound is the exact opposite of video, so the table has no column for it; no selection is
        // therefore not sound.
        EXPECT_EQ(IsSoundFormat(c.format), !c.video);
        EXPECT_EQ(IsH264Format(c.format), c.h264);
        EXPECT_EQ(IsMpeg4Format(c.format), c.mpeg4);
        EXPECT_EQ(IsHevcFormat(c.format), c.hevc);
        EXPECT_EQ(IsM4aFormat(c.format), c.m4a);
        EXPECT_EQ(IsLaterFormat(c.format), c.later);
        EXPECT_EQ(HasShortStatus(c.format), c.shortStatus);
    }
}

TEST(EncoderSettings, LanguageDependentItems) {
    // Both languages list the actions in the same order, so a position keeps its meaning when the
    // language changes.
    EXPECT_EQ(OutputExistsItems(Language::English), (Items{"Rename file", "Overwrite it", "Skip file"}));
    EXPECT_EQ(OutputExistsItems(Language::Polish), (Items{"Zmień nazwę", "Nadpisz", "Pomiń plik"}));
    // The system is passed explicitly, so both wordings are tested whichever platform runs the
    // test.
    EXPECT_EQ(AfterConversionItems(Language::English, SystemWords::Windows),
              (Items{"Do nothing", "Close application", "Close Windows"}));
    EXPECT_EQ(AfterConversionItems(Language::Polish, SystemWords::Windows),
              (Items{"Nic nie rób", "Zamknij program", "Zamknij Windows"}));
    // A Linux desktop has no Windows to close; the settings file keeps the item's index either way.
    EXPECT_EQ(AfterConversionItems(Language::English, SystemWords::Linux),
              (Items{"Do nothing", "Close application", "Shut down the computer"}));
    EXPECT_EQ(AfterConversionItems(Language::Polish, SystemWords::Linux),
              (Items{"Nic nie rób", "Zamknij program", "Wyłącz komputer"}));
    // The short form must use the wording of the system the program is built for; comparing with
    // kSystemWords keeps this check valid on each of them.
    EXPECT_EQ(AfterConversionItems(Language::Polish), AfterConversionItems(Language::Polish, kSystemWords));
    EXPECT_EQ(ResolutionCustomText(Language::English), "Custom");
    EXPECT_EQ(ResolutionCustomText(Language::Polish), "Własne");
}

TEST(EncoderSettings, ResolutionListFromFileOrBuiltIn) {
    test::TempDir dir;

    // With no file, the list is the two fixed entries followed by 15 built-in sizes.
    const Items builtIn = LoadResolutionItems(dir.File("missing.txt"));
    ASSERT_EQ(builtIn.size(), 17u);
    EXPECT_EQ(builtIn[0], "Auto");
    EXPECT_EQ(builtIn[1], "Custom");
    EXPECT_EQ(builtIn[2], "320 x 240 - QVGA");
    EXPECT_EQ(builtIn[8], "160 x 120 - QQVGA");
    EXPECT_EQ(builtIn[16], "1920 x 1080 - HD1080");

    struct FileCase {
        const char* Name;
        std::string Content;
        Items Expected;
    };
    // Auto and Custom come first whatever the file holds. Lines are trimmed, and blank lines and
    // those starting with // are dropped. In the third row a bare CR ends the indented comment,
    // the line with only a tab vanishes, and the last line counts without a line end. The byte
    // order mark is a separate literal because its final hex escape would otherwise take in the
    // digits of 640.
    const std::vector<FileCase> cases{
        {"comment, empty line, padded size",
         "// my sizes\r\n\r\n   480 x 272 - PSP \t\r\n",
         {"Auto", "Custom", "480 x 272 - PSP"}},
        {"empty file adds no built-in sizes", "", {"Auto", "Custom"}},
        {"bare CR and LF line ends, indented comment, no final line end",
         "  //x\r100 x 100\n\t\n200 x 200",
         {"Auto", "Custom", "100 x 100", "200 x 200"}},
        {"lines are not checked",
         "not a size\n/ single slash",
         {"Auto", "Custom", "not a size", "/ single slash"}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "640 x 360\n",
         {"Auto", "Custom", "640 x 360"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row overwrites the same res.txt, so the loader has to read the file anew on each
        // call.
        EXPECT_EQ(LoadResolutionItems(dir.Write("res.txt", c.Content)), c.Expected);
    }

    // A directory where the file should be is no list file.
    EXPECT_EQ(LoadResolutionItems(dir.Path()).size(), 17u);
}

// Positions count from 0, with Auto first, so 11 is "128". The 17 items end at position 16, which
// makes 17 the first one past the end; it is treated like -1 and must not read outside the list.
TEST(EncoderSettings, ItemTextOfNoSelectionIsEmpty) {
    EXPECT_EQ(ItemText(AudioBitrateItems(), 11), "128");
    EXPECT_EQ(ItemText(AudioBitrateItems(), -1), "");
    EXPECT_EQ(ItemText(AudioBitrateItems(), 17), "");
}

} // namespace
} // namespace cw
