/*
 * Checks ComputeEnabling, which turns one EnablingInputs into an EnablingState of control flags
 * and menu captions. The format-dependent picture and audio controls run as a parameterized suite,
 * one test per table row; the device-target controls and the list actions loop over local tables;
 * the remaining tests set fields step by step and compute again. An input that a test leaves alone
 * keeps its EnablingInputs default, so changing a default there can change results here. The tests
 * share no state and need no particular order.
 */
#include "settings/EnablingRules.h"

#include "settings/EncoderSettings.h"

#include <gtest/gtest.h>

namespace cw {
namespace {

// The audio group and the format-dependent controls, one row per situation.
struct FormatCase {
    // The first three members go into EnablingInputs and the bools after them are expected
    // results. Since the flags default to false, a row that omits one demands a disabled control;
    // it does not skip the check.
    int format = 0;
    bool dontCopy = false;
    int resolution = 0;
    // dontCopyBox is the expected state of the tick box, while dontCopy above is whether it is
    // ticked. With format 2 and the tick set, the box stays enabled while bitrate, sampling and
    // volume go off; with format 5 the tick is ignored and the box itself is off.
    bool video = false, dontCopyBox = false, bitrate = false, sampling = false, volume = false, crop = false,
         resList = false, resSize = false;
};

// Holds no state; it only gives TEST_P a parameter type, with inputs and results both living in
// the row.
class FormatRules : public ::testing::TestWithParam<FormatCase> {};

// The checks are EXPECT, not ASSERT, so a failing row reports each control that differs instead of
// stopping at the first.
TEST_P(FormatRules, AudioVideoAndPictureControls) {
    const FormatCase& c = GetParam();
    EnablingInputs in;
    in.OutputFormat = c.format;
    in.DoNotCopyAudio = c.dontCopy;
    in.Resolution = c.resolution;
    const EnablingState s = ComputeEnabling(in);
    EXPECT_EQ(s.VideoOptions, c.video);
    EXPECT_EQ(s.AudioDontCopy, c.dontCopyBox);
    EXPECT_EQ(s.AudioBitrate, c.bitrate);
    EXPECT_EQ(s.AudioSampling, c.sampling);
    EXPECT_EQ(s.AudioVolume, c.volume);
    EXPECT_EQ(s.Cropping, c.crop);
    EXPECT_EQ(s.Resolution, c.resList);
    // The size fields need both a picture format and resolution 1. Format 0 with resolution 0
    // enables the list but not the size, format 3 with resolution 1 enables both, and format 4
    // with resolution 1 enables neither.
    EXPECT_EQ(s.ResSize, c.resSize);
}

// Each row names the controls it expects enabled; the others are expected
// disabled (GCC 12 warns about fields left out even when designated).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EnablingRules, FormatRules,
    ::testing::Values(
        FormatCase{.format = 0, .video = true, .dontCopyBox = true, .bitrate = true, .sampling = true,
                   .volume = true, .crop = true, .resList = true},
        // Custom under video
        FormatCase{.format = 3, .resolution = 1, .video = true, .dontCopyBox = true, .bitrate = true,
                   .sampling = true, .volume = true, .crop = true, .resList = true, .resSize = true},
        // no audio copied
        FormatCase{.format = 2, .dontCopy = true, .resolution = 1, .video = true, .dontCopyBox = true,
                   .crop = true, .resList = true, .resSize = true},
        // MP3 greys the picture
        FormatCase{.format = 4, .resolution = 1, .bitrate = true, .sampling = true, .volume = true},
        // the tick greys nothing
        FormatCase{.format = 5, .dontCopy = true, .bitrate = true, .sampling = true, .volume = true},
        FormatCase{.format = 6, .sampling = true, .volume = true},
        // AIFF after the tick
        FormatCase{.format = 7, .dontCopy = true, .sampling = true, .volume = true},
        // HEVC is a video format like the others
        FormatCase{.format = 8, .video = true, .dontCopyBox = true, .bitrate = true, .sampling = true,
                   .volume = true, .crop = true, .resList = true},
        // AAC in M4A has a bit rate; Apple Lossless has none
        FormatCase{.format = 9, .dontCopy = true, .resolution = 1, .bitrate = true, .sampling = true,
                   .volume = true},
        FormatCase{.format = 10, .resolution = 1, .sampling = true, .volume = true},
        // no selection
        FormatCase{.format = -1, .resolution = 1, .video = true, .dontCopyBox = true, .bitrate = true,
                   .sampling = true, .volume = true, .crop = true, .resList = true, .resSize = true}));
// clang-format on
#pragma GCC diagnostic pop

// The controls device targets brought: each follows the format and its own mode box.
TEST(EnablingRules, TargetControlsFollowFormatAndModes) {
    // Rows are filled by position, so a member added in the middle shifts the values after it, and
    // constants such as false and 0 can convert between bool and int without an error.
    struct Case {
        const char* what;
        int format;
        bool constantQuality = false;
        // In the rows with picture controls, modes -1, 0 and 2 expect the rate field enabled and
        // mode 1 expects it disabled.
        int fpsMode = 0;
        int resolution = 0;
        bool dontCopy = false;
        // In the video rows rateMode is on and constantQuality picks exactly one of bitrateValue
        // and quality; in the two sound-only rows all three are off. upTo is expected only for a
        // video row with a nonzero resolution, here 1 or 5.
        bool rateMode, bitrateValue, quality, fpsValue, profile, level, upTo, surround, keepRate;
    } cases[] = {
        {"H.264 by bit rate", kFormatMp4H264, false, 0, 0, false, true, true, false, true, true, true, false,
         true, true},
        {"constant quality, the source's rate, a listed size", kFormatM4vH264, true, 1, 5, false, true, false,
         true, false, true, true, true, true, true},
        {"HEVC has levels but no H.264 profile; custom size", kFormatMp4Hevc, true, 2, 1, false, true, false,
         true, true, false, true, true, true, true},
        {"MPEG-4 has neither", kFormatMovMpeg4, false, 0, 1, false, true, true, false, true, false, false,
         true, true, true},
        {"no sound copied: no surround, no rate to keep", kFormatMp4H264, false, 0, 0, true, true, true,
         false, true, true, true, false, false, false},
        {"sound formats grey every video control", kFormatM4aAac, true, 0, 1, false, false, false, false,
         false, false, false, false, false, true},
        {"Apple Lossless keeps its rate box", kFormatM4aAlac, false, 0, 1, true, false, false, false, false,
         false, false, false, false, true},
        {"no fps mode selected: the typed rate", -1, false, -1, 0, false, true, true, false, true, true, true,
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh inputs for each row, so nothing set by an earlier row carries over.
        EnablingInputs in;
        in.OutputFormat = c.format;
        in.ConstantQuality = c.constantQuality;
        in.FpsMode = c.fpsMode;
        in.Resolution = c.resolution;
        in.DoNotCopyAudio = c.dontCopy;
        const EnablingState s = ComputeEnabling(in);
        EXPECT_EQ(s.VideoRateMode, c.rateMode);
        EXPECT_EQ(s.VideoBitrateValue, c.bitrateValue);
        EXPECT_EQ(s.VideoQuality, c.quality);
        EXPECT_EQ(s.FpsValue, c.fpsValue);
        EXPECT_EQ(s.VideoProfile, c.profile);
        EXPECT_EQ(s.VideoLevel, c.level);
        EXPECT_EQ(s.SizeUpTo, c.upTo);
        EXPECT_EQ(s.SurroundTrack, c.surround);
        EXPECT_EQ(s.KeepSourceRate, c.keepRate);
    }
}

TEST(EnablingRules, ListActionsFollowRowsSelectionAndTicks) {
    struct Case {
        // Each expected flag stands for a group of controls that switch together: explore for two,
        // convert for three and checkAll for two.
        int rows, selected, checked;
        bool explore, convert, checkAll;
    } cases[] = {
        {0, 0, 0, false, false, false}, // empty list
        {3, 0, 0, false, false, true},  // rows, none ticked
        {3, 1, 0, true, false, true},
        {3, 2, 3, true, true, true},
    };
    // The three counts act separately. With 3 rows, 1 selected and 0 ticked, the selection enables
    // explore and the rows enable checkAll, but convert stays off until something is ticked.
    for (const Case& c : cases) {
        EnablingInputs in;
        in.RowCount = c.rows;
        in.SelectedCount = c.selected;
        in.CheckedCount = c.checked;
        const EnablingState s = ComputeEnabling(in);
        SCOPED_TRACE(testing::Message()
                     << c.rows << " rows, " << c.selected << " selected, " << c.checked << " ticked");
        EXPECT_EQ(s.ExploreDirectory, c.explore);
        EXPECT_EQ(s.ShowHideFileInfo, c.explore);
        EXPECT_EQ(s.Convert, c.convert);
        EXPECT_EQ(s.SaveBAT, c.convert);
        EXPECT_EQ(s.RemoveChecked, c.convert);
        EXPECT_EQ(s.CheckAll, c.checkAll);
        EXPECT_EQ(s.InvertSelection, c.checkAll);
        // Expected even for the empty list; only the running conversion in the last test turns it
        // off.
        EXPECT_TRUE(s.OtherActions);
    }
}

TEST(EnablingRules, LimitsAndOutputDirectoryFollowTheirBoxes) {
    EnablingInputs in;
    EnablingState s = ComputeEnabling(in);
    EXPECT_FALSE(s.SizeLimitValue);
    EXPECT_FALSE(s.TimeLimitD);
    EXPECT_FALSE(s.TimeLimitS);
    EXPECT_FALSE(s.OutDirEdit);
    EXPECT_FALSE(s.BrowseOutDir);
    EXPECT_FALSE(s.ExploreOutDir);

    // The start limit enables its own field alone, so TimeLimitD must stay disabled below.
    in.SizeLimit = true;
    in.TimeLimitStart = true;
    in.OwnOutputDir = true;
    // The state is a result computed once and does not follow later changes to the inputs, so it
    // has to be computed again.
    s = ComputeEnabling(in);
    EXPECT_TRUE(s.SizeLimitValue);
    EXPECT_FALSE(s.TimeLimitD);
    EXPECT_TRUE(s.TimeLimitS);
    EXPECT_TRUE(s.OutDirEdit);
    EXPECT_TRUE(s.BrowseOutDir);
    EXPECT_TRUE(s.ExploreOutDir);
}

TEST(EnablingRules, CaptionsInBothLanguages) {
    EnablingInputs in;
    // With nothing selected the directory is empty, and the caption keeps its pair of quotes
    // around nothing.
    EXPECT_EQ(ComputeEnabling(in).ExploreDirectoryCaption, "Open directory \"\"");
    EXPECT_EQ(ComputeEnabling(in).ShowHideMainWindowCaption, "Minimize to tray");

    in.SelectedCount = 1;
    in.FirstSelectedDir = "/home/ola/Video";
    in.MainVisible = false;
    EXPECT_EQ(ComputeEnabling(in).ExploreDirectoryCaption, "Open directory \"/home/ola/Video\"");
    EXPECT_EQ(ComputeEnabling(in).ShowHideMainWindowCaption, "Show main window");

    // Only the language changes here, so the directory must appear unaltered inside the translated
    // text.
    in.Lang = Language::Polish;
    EXPECT_EQ(ComputeEnabling(in).ExploreDirectoryCaption, "Otwórz katalog \"/home/ola/Video\"");
    EXPECT_EQ(ComputeEnabling(in).ShowHideMainWindowCaption, "Pokaż okno główne");
    in.MainVisible = true;
    EXPECT_EQ(ComputeEnabling(in).ShowHideMainWindowCaption, "Minimalizuj do zasobnika");
}

TEST(EnablingRules, ARunningConversionLocksEveryAction) {
    EnablingInputs in;
    // Without Converting these values would enable the controls checked below: rows for CheckAll,
    // a selection for ExploreDirectory, ticks for Convert and the own directory for BrowseOutDir.
    // That way a false result comes from the running conversion and not from an empty list.
    in.RowCount = 2;
    in.SelectedCount = 1;
    in.CheckedCount = 2;
    in.OwnOutputDir = true;
    in.Converting = true;
    const EnablingState s = ComputeEnabling(in);
    EXPECT_FALSE(s.Convert);
    EXPECT_FALSE(s.CheckAll);
    EXPECT_FALSE(s.ExploreDirectory);
    EXPECT_FALSE(s.BrowseOutDir);
    EXPECT_FALSE(s.TrayEntries);
    EXPECT_FALSE(s.OtherActions);
}

} // namespace
} // namespace cw
