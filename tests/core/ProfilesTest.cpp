/*
 * Writes encoder settings to INI profiles, reads them back, and turns a directory of profiles into
 * the list a user picks from. Most tests put a file into their own temporary directory, through
 * SaveProfile or as hand-written text, load it and compare the settings field by field or as
 * profile text. Loads mostly start from settings changed in every field, so that a field the file
 * does not mention can be seen to keep its value. The later tests follow the list: which files
 * enter it, in what order, and what choosing an item or saving a profile means for the selection.
 */
#include "settings/Profiles.h"

#include "conversion/ArgumentBuilder.h"
#include "settings/DeviceTargets.h"
#include "support/IniFile.h"

#include "support/SettingsRecords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

namespace cw {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// The adjacent literals join into one text, so CLIPWRIGHT_VERSION has to be a string literal
// itself, and the expected version follows the build. The order of sections and keys is part of
// what is compared.
const char* const kDefaultProfile = "[MAIN]\n"
                                    "AppName=Tolvane Clipwright\n"
                                    "AppVer=" CLIPWRIGHT_VERSION "\n"
                                    "DisplayName=\n"
                                    "[VIDEO]\n"
                                    "OutputFormat=0\n"
                                    "VideoBitrate=500\n"
                                    "VideoFPS=30\n"
                                    "[AUDIO]\n"
                                    "AudioBitrate=0\n"
                                    "AudioSampling=0\n"
                                    "DoNotCopyAudio=0\n"
                                    "Volume=100\n"
                                    "[ADVANCED]\n"
                                    "Resolution=0\n"
                                    "ResWidth=176\n"
                                    "ResHeight=144\n"
                                    "CropTop=0\n"
                                    "CropBottom=0\n"
                                    "CropLeft=0\n"
                                    "CropRight=0\n"
                                    "SizeLimit=0\n"
                                    "SizeLimitValue=\n"
                                    "SizeLimitUnit=MB\n"
                                    "TimeLimitDuration=0\n"
                                    "TimeLimitDH=0\n"
                                    "TimeLimitDM=0\n"
                                    "TimeLimitDS=0\n"
                                    "TimeLimitStart=0\n"
                                    "TimeLimitSH=0\n"
                                    "TimeLimitSM=0\n"
                                    "TimeLimitSS=0\n"
                                    "AdditionalParams=\n";

// Settings that differ from the defaults in every field, so that a load that
// touches a field it should not is seen.
EncoderSettings Unusual() {
    return test::EveryFieldChanged();
}

// The settings as a saved profile reads, for failures that show what differs.
std::string AsProfileText(const EncoderSettings& s) {
    // Only what a profile stores takes part in this comparison. The memo is joined into one line
    // on saving, so {"a", "b"} and {"a b"} read the same here, and callers that care about its
    // lines have to compare them separately.
    TempDir dir;
    SaveProfile(dir.File("p.ini"), s);
    return ReadText(dir.File("p.ini"));
}

TEST(ProfilesTest, DefaultProfileHoldsThe29KeysInOrder) {
    TempDir dir;
    const std::string path = dir.File("default.ini");
    SaveProfile(path, EncoderSettings{});
    EXPECT_EQ(ReadText(path), kDefaultProfile);
}

TEST(ProfilesTest, SavedSettingsLoadBackUnchanged) {
    TempDir dir;
    const std::string path = dir.File("unusual.ini");
    SaveProfile(path, Unusual());
    // Loading starts from the defaults, from which every saved field differs, so a field lost in
    // saving or loading would keep its default and fail the comparison.
    EncoderSettings loaded;
    ASSERT_TRUE(LoadProfile(path, loaded));
    EXPECT_EQ(loaded, Unusual());
}

TEST(ProfilesTest, MemoLinesAreStoredAsOneLine) {
    EXPECT_EQ(JoinAdditionalParams({"-threads 2", "-g 250"}), "-threads 2 -g 250");
    // An empty line in the middle still brings its separator, which gives two spaces. Only the
    // ends of the joined text are trimmed, as the next check shows with its blanks and tabs.
    EXPECT_EQ(JoinAdditionalParams({"-a", "", "-b"}), "-a  -b");
    EXPECT_EQ(JoinAdditionalParams({"  ", "\t-x\t"}), "-x");
    EXPECT_EQ(JoinAdditionalParams({}), "");

    TempDir dir;
    const std::string path = dir.File("memo.ini");
    EncoderSettings s;
    s.AdditionalParams = {"-threads 2", "-g 250"};
    SaveProfile(path, s);
    EXPECT_EQ(IniFile(path).ReadString("ADVANCED", "AdditionalParams", ""), "-threads 2 -g 250");
    EncoderSettings loaded;
    // The old lines have to vanish: loading replaces the memo and does not add to it. Two saved
    // lines come back as one.
    loaded.AdditionalParams = {"old", "lines"};
    LoadProfile(path, loaded);
    EXPECT_EQ(loaded.AdditionalParams, std::vector<std::string>{"-threads 2 -g 250"});
    // An empty stored line leaves an empty memo, not one empty line.
    SaveProfile(path, EncoderSettings{});
    LoadProfile(path, loaded);
    EXPECT_TRUE(loaded.AdditionalParams.empty());
}

TEST(ProfilesTest, SavingOverAFileKeepsItsOtherKeys) {
    TempDir dir;
    const std::string path = dir.File("hand.ini");
    // Sections and keys are spelled in other cases than the program uses, to show that they are
    // matched without regard to case.
    WriteText(path, "; my phone\n"
                    "[main]\n"
                    "displayname=My Phone\n"
                    "Owner=me\n"
                    "[Video]\n"
                    "outputformat=5\n"
                    "Comment=keep\n"
                    "[Extra]\n"
                    "x=1\n");
    SaveProfile(path, EncoderSettings{});
    const IniFile ini(path);
    // The fallback "?" tells an emptied key from one that is missing.
    EXPECT_EQ(ini.ReadString("MAIN", "DisplayName", "?"), "");
    EXPECT_EQ(ini.ReadString("MAIN", "Owner", ""), "me");
    EXPECT_EQ(ini.ReadInteger("VIDEO", "OutputFormat", -1), 0);
    EXPECT_EQ(ini.ReadString("VIDEO", "Comment", ""), "keep");
    EXPECT_EQ(ini.ReadInteger("Extra", "x", 0), 1);
    const std::string text = ReadText(path);
    // A known key is replaced where it stands and takes the program's spelling, while the section
    // header keeps its own. Keys the section lacks follow its existing ones, so AppName comes
    // after Owner.
    EXPECT_EQ(text.rfind("; my phone\n[main]\nDisplayName=\nOwner=me\nAppName=Tolvane Clipwright\n", 0), 0u)
        << text;
    // A section the file lacks is added at its end, after those already there.
    EXPECT_LT(text.find("[Extra]"), text.find("[AUDIO]"));
}

// Each case names only the fields its file changes. expect applies them to a fresh Unusual(), and
// everything it leaves alone must have survived the load.
TEST(ProfilesTest, LoadingAppliesDefaultsClampsAndNoSelection) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(EncoderSettings&)> expect; // applied to Unusual()
    };
    // The size limit is the exception to the rule that a missing key keeps the old value: without
    // its keys it is switched off, its text is emptied and its unit goes back to 1. A unit that is
    // not known, such as GB, gives 1 too.
    const auto sizeLimitOff = [](EncoderSettings& s) {
        s.SizeLimit = false;
        s.SizeLimitValue.clear();
        s.SizeLimitUnit = 1;
    };
    const std::vector<Case> cases = {
        {"no ADVANCED section", "[MAIN]\nAppName=Other program\n[VIDEO]\n[AUDIO]\n", sizeLimitOff},
        {"any INI file", "[Fonts]\nSize=12\n", sizeLimitOff},
        {"output format above the list",
         "[VIDEO]\nOutputFormat=12\n[ADVANCED]\nSizeLimit=1\nSizeLimitValue=\"\"1,5\"\"\nSizeLimitUnit=KB",
         [](EncoderSettings& s) { s.OutputFormat = kFormatLast; }},
        {"output format below the list", "[VIDEO]\nOutputFormat=-3\n",
         [&](EncoderSettings& s) {
             sizeLimitOff(s);
             s.OutputFormat = 0;
         }},
        {"output format not a number", "[VIDEO]\nOutputFormat=mp4\n", sizeLimitOff},
        {"volume above", "[AUDIO]\nVolume=999\n",
         [&](EncoderSettings& s) {
             // The volume is clamped to 0 to 300, so 999 becomes 300 and, in the next case, -5
             // becomes 0.
             sizeLimitOff(s);
             s.Volume = 300;
         }},
        {"volume below", "[AUDIO]\nVolume=-5\n",
         [&](EncoderSettings& s) {
             sizeLimitOff(s);
             s.Volume = 0;
         }},
        {"indices outside their lists",
         "[AUDIO]\nAudioBitrate=40\nAudioSampling=8\n[ADVANCED]\nResolution=17\n",
         [&](EncoderSettings& s) {
             // An index past its list is not clamped but becomes -1, no selection. The lists hold
             // 17, 8 and 17 items, so 8 is already outside the second and 17 outside the third.
             sizeLimitOff(s);
             s.AudioBitrate = -1;
             s.AudioSampling = -1;
             s.Resolution = -1;
         }},
        {"last items of the lists", "[AUDIO]\nAudioBitrate=16\nAudioSampling=7\n[ADVANCED]\nResolution=16\n",
         [&](EncoderSettings& s) {
             // The highest valid indices are each one below the length of their list and have to
             // be kept.
             sizeLimitOff(s);
             s.AudioBitrate = 16;
             s.AudioSampling = 7;
             s.Resolution = 16;
         }},
        {"unit kb", "[ADVANCED]\nSizeLimit=5\nSizeLimitValue= 700 \nSizeLimitUnit=kb\n",
         [](EncoderSettings& s) {
             // Any non-zero number would do for the flag, as 5 does here. The blanks around 700
             // are dropped, and the unit is recognised in lower case.
             s.SizeLimit = true;
             s.SizeLimitValue = "700";
             s.SizeLimitUnit = 0;
         }},
        {"unit GB", "[ADVANCED]\nSizeLimitUnit=GB\n", sizeLimitOff},
        {"spinners as 16-bit values within their limits",
         "[ADVANCED]\nResWidth=70000\nResHeight=1\nCropTop=-4\nCropLeft=65536\nTimeLimitDH=101\nTimeLimitDM="
         "99\n"
         "TimeLimitSS=x\n",
         [&](EncoderSettings& s) {
             sizeLimitOff(s);
             // The cut to 16 bits comes before the limits: 70000 - 65536 is 4464, while clamping
             // first would give the upper limit. In the same way 65536 becomes 0 for CropLeft.
             // Only then are values brought into range, as with 101 hours to 100 and 99 minutes to
             // 60. TimeLimitSS=x is no number and keeps the old value.
             s.ResWidth = 4464; // 70000 taken as a 16-bit number
             s.ResHeight = 2;
             s.CropTop = 0;
             s.CropLeft = 0;
             s.TimeLimitDH = 100;
             s.TimeLimitDM = 60;
         }},
        {"texts, flags and the memo",
         "[video]\nvideobitrate=\nVideoFPS=\"  25 \"\n[audio]\nDoNotCopyAudio=0\n"
         "[advanced]\nTimeLimitStart=0\nAdditionalParams=-threads 2 -g 250\n",
         [&](EncoderSettings& s) {
             sizeLimitOff(s);
             s.VideoBitrate = "";
             // The quotes are what keep the blanks at both ends, and the quotes themselves are
             // removed.
             s.VideoFPS = "  25 ";
             s.DoNotCopyAudio = false;
             s.TimeLimitStart = false;
             s.AdditionalParams = {"-threads 2 -g 250"};
         }},
    };
    TempDir dir;
    const std::string path = dir.File("case.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, c.text);
        // Each case starts from the same changed settings, or the result of one load would carry
        // over into the next.
        EncoderSettings loaded = Unusual();
        ASSERT_TRUE(LoadProfile(path, loaded));
        EncoderSettings expected = Unusual();
        c.expect(expected);
        EXPECT_EQ(AsProfileText(loaded), AsProfileText(expected));
        // The profile text cannot show how the memo is divided into lines, so the lines are
        // compared on their own.
        EXPECT_EQ(loaded.AdditionalParams, expected.AdditionalParams);
    }
}

// A bit rate the list does not hold leaves no selection, which a conversion refuses.
TEST(ProfilesTest, UnknownAudioBitrateIsRefusedByTheConversion) {
    // Collects the warnings, so that the test can count them without a window.
    struct Sink : MessageSink {
        std::vector<std::string> warnings;
        void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    } sink;
    TempDir dir;
    const std::string path = dir.File("rate.ini");
    WriteText(path, "[AUDIO]\nAudioBitrate=40\n");
    EncoderSettings s;
    LoadProfile(path, s);
    ASSERT_EQ(s.AudioBitrate, -1);
    // The input takes the addresses of the settings and the sink, so both have to outlive the call
    // below.
    BuilderInput in;
    in.Settings = &s;
    in.Sink = &sink;
    // No selection is turned into an error result together with a single warning, and no bit rate
    // is guessed in its place.
    EXPECT_EQ(GetAudioParamsStr(in), kErrorGroup);
    EXPECT_EQ(sink.warnings.size(), 1u);
}

TEST(ProfilesTest, LoadingAMissingFileChangesNothing) {
    TempDir dir;
    EncoderSettings s = Unusual();
    EXPECT_FALSE(LoadProfile(dir.File("none.ini"), s));
    EXPECT_FALSE(LoadProfile(dir.Path(), s)); // a directory is not a profile
    // A load that returns false must leave the caller's settings as they were, with no defaults
    // put in.
    EXPECT_EQ(s, Unusual());
}

TEST(ProfilesTest, ResolutionIndexFollowsTheListLength) {
    TempDir dir;
    const std::string path = dir.File("res.ini");
    WriteText(path, "[ADVANCED]\nResolution=3\n");
    EncoderSettings s;
    // The third number is the length of the resolution list. With 3 sizes the valid indices are 0
    // to 2, so 3 gives no selection, and with 4 sizes the same file selects the last one. The file
    // itself is not changed between the two loads.
    LoadProfile(path, s, ProfileListSizes{17, 8, 3}); // a resolution file with one size
    EXPECT_EQ(s.Resolution, -1);
    LoadProfile(path, s, ProfileListSizes{17, 8, 4});
    EXPECT_EQ(s.Resolution, 3);
}

TEST(ProfilesTest, HostileProfilesLoadWithoutHarm) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(300000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);
    std::string huge = "[VIDEO]\nOutputFormat=2\n";
    // Repeats one section and key until the text passes 10 MB. The values grow with the text and
    // soon lie far above the highest volume, so the range checks below have something to catch.
    while (huge.size() < 10 * 1024 * 1024)
        huge += "[AUDIO]\nVolume=" + std::to_string(huge.size()) + "\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"binary garbage", garbage},
        {"10 MB", huge},
        {"duplicates",
         "[VIDEO]\nOutputFormat=2\nOutputFormat=5\n[AUDIO]\nVolume=50\n[video]\nOutputFormat=6\n"},
    };
    TempDir dir;
    const std::string path = dir.File("hostile.ini");
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        WriteText(path, text);
        EncoderSettings s = Unusual();
        // A file that can be read counts as a profile whatever it holds, so empty text and random
        // bytes return true as well.
        ASSERT_TRUE(LoadProfile(path, s));
        // Whatever the file said, the loaded values must fit the ranges of their lists: 0 to 7 for
        // the format, 0 to 300 for the volume, and -1 to 16 for the bit rate, where -1 is no
        // selection.
        EXPECT_GE(s.OutputFormat, 0);
        EXPECT_LE(s.OutputFormat, 7);
        EXPECT_GE(s.Volume, 0);
        EXPECT_LE(s.Volume, 300);
        EXPECT_GE(s.AudioBitrate, -1);
        EXPECT_LT(s.AudioBitrate, 17);
        // And the file can still be saved over and read back.
        SaveProfile(path, s);
        EncoderSettings again;
        LoadProfile(path, again);
        // Values already brought into range must survive a further save and load unchanged, or
        // they would drift each time a profile is stored.
        EXPECT_EQ(again, s);
    }
    WriteText(path, "[VIDEO]\nOutputFormat=2\nOutputFormat=5\n[AUDIO]\nVolume=50\n[video]\nOutputFormat=6\n");
    EncoderSettings s;
    LoadProfile(path, s);
    EXPECT_EQ(s.OutputFormat, 2); // the first section and key of a name win
    EXPECT_EQ(s.Volume, 50);
}

TEST(ProfilesTest, SaveErrorsReachTheCaller) {
    TempDir dir;
    // Saving does not create a missing directory but throws, so a caller has to be ready for
    // std::system_error.
    EXPECT_THROW(SaveProfile(dir.File("missing/x.ini"), EncoderSettings{}), std::system_error);
}

TEST(ProfilesTest, ProfileListOfTheDirectory) {
    TempDir dir;
    const std::string profiles = dir.File("profiles");
    std::filesystem::create_directory(profiles);
    // This file ends in .ini like the others and is kept out of the list only because its path is
    // handed to GetProfiles. It has its own fixed item at the top.
    const std::string last = profiles + "/__Last.ini";
    SaveProfile(profiles + "/b.ini", EncoderSettings{});
    SaveProfile(profiles + "/A.ini", EncoderSettings{});
    SaveProfile(last, EncoderSettings{});
    WriteText(profiles + "/c.INI", "");
    WriteText(profiles + "/hand.ini", "[MAIN]\nDisplayName=  My Phone, typed by hand\n");
    WriteText(profiles + "/notes.txt", "[MAIN]\n");
    WriteText(profiles + "/old.ini.bak", "[MAIN]\n");
    // Neither a directory with the right ending nor the link below, whose target does not exist,
    // is a profile. Files in subdirectories are not looked for either.
    std::filesystem::create_directory(profiles + "/folder.ini");
    std::filesystem::create_directory(profiles + "/sub");
    WriteText(profiles + "/sub/deep.ini", "");
    std::filesystem::create_symlink(profiles + "/gone", profiles + "/dangling.ini");

    const std::vector<TProfileEntry> list = GetProfiles(profiles, last);
    // The order ignores case, or b.ini would come after all capitals only by chance of spelling.
    // The extension is matched without case too, which lets c.INI in. A display name is trimmed
    // and shown in place of the file name, and an empty one falls back to the name without its
    // extension.
    const std::vector<TProfileEntry> expected = {
        {"A.ini", "A"}, {"b.ini", "b"}, {"c.INI", "c"}, {"hand.ini", "My Phone, typed by hand"}};
    EXPECT_EQ(list, expected);
    // The fixed items, the device targets, then the stored profiles.
    std::vector<std::string> english{"The last session settings", "Default encoder settings"};
    for (const std::string& target : DeviceTargetItems(Language::English))
        english.push_back(target);
    std::vector<std::string> polish{"Ustawienia z ostatniej sesji programu", "Domyślne ustawienia kodera"};
    for (const std::string& target : DeviceTargetItems(Language::Polish))
        polish.push_back(target);
    // The two fixed items and the targets fill the places before FirstStoredProfileItem(), so a
    // stored profile's position is that number plus its index in the list. A wrong count ends the
    // test before the items are indexed.
    ASSERT_EQ(english.size(), static_cast<size_t>(FirstStoredProfileItem()));
    EXPECT_EQ(english[2].rfind("apple-2160p60-hevc - iPhone 8 and later", 0), 0u);
    EXPECT_EQ(polish[2].rfind("apple-2160p60-hevc - iPhone 8 i nowsze", 0), 0u);
    for (const char* name : {"A", "b", "c", "My Phone, typed by hand"})
        english.push_back(name);
    EXPECT_EQ(ProfileListItems(list, Language::English), english);
    EXPECT_EQ(ProfileListItems({}, Language::Polish), polish);

    // The caller's order is used (here: reversed).
    const auto reversed = GetProfiles(profiles, last, [](const std::string& a, const std::string& b) {
        // Swapping the arguments turns the order round, so hand.ini, the last in the default
        // order, comes first.
        return ProfileNameLessNoCase(b, a);
    });
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_EQ(reversed.front().FileName, "hand.ini");

    // Saving over the hand-made profile from the program empties its display name again.
    SaveProfile(profiles + "/hand.ini", EncoderSettings{});
    EXPECT_EQ(GetProfiles(profiles, last).back(), (TProfileEntry{"hand.ini", "hand"}));

    // A directory that does not exist gives an empty list and no exception.
    EXPECT_TRUE(GetProfiles(dir.File("no-such-dir"), last).empty());
}

TEST(ProfilesTest, LongNamesAreCut) {
    TempDir dir;
    // The two-byte letter sits just before the limit, so counting bytes instead of characters
    // would cut in another place.
    const std::string name = std::string(247, 'n') + "ł" + "x.ini"; // 253 characters in 254 bytes
    WriteText(dir.File(name), "[MAIN]\nDisplayName=" + std::string(300, 'd') + "\n");
    const auto list = GetProfiles(dir.Path(), "");
    ASSERT_EQ(list.size(), 1u);
    // The limit is 250 characters: 247 times n, the letter, x and the dot. The cut name no longer
    // ends in .ini, so a file has to be tested for its extension before its name is shortened.
    EXPECT_EQ(list[0].FileName, std::string(247, 'n') + "łx.");
    EXPECT_EQ(list[0].DisplayName, std::string(250, 'd'));
}

TEST(ProfilesTest, SelectionAfterSave) {
    TempDir dir;
    const std::string profiles = dir.File("profiles");
    std::filesystem::create_directory(profiles);
    std::filesystem::create_directory(dir.File("Desktop"));
    SaveProfile(profiles + "/A.ini", EncoderSettings{});
    SaveProfile(profiles + "/My Phone.ini", EncoderSettings{});
    SaveProfile(profiles + "/z.ini", EncoderSettings{});

    EXPECT_TRUE(IsInProfilesDir(profiles + "/My Phone.ini", profiles));
    // The directory is compared without regard to case, and the next path shows that ".." is
    // resolved before the comparison.
    EXPECT_TRUE(IsInProfilesDir(dir.File("PROFILES/x.ini"), profiles));
    EXPECT_TRUE(IsInProfilesDir(dir.File("Desktop/../profiles/x.ini"), profiles));
    EXPECT_FALSE(IsInProfilesDir(dir.File("Desktop/My Phone.ini"), profiles));
    // Only files directly in the directory count, not those in a directory below it.
    EXPECT_FALSE(IsInProfilesDir(profiles + "/sub/x.ini", profiles));

    const auto list = GetProfiles(profiles, profiles + "/__Last.ini");
    // The list is A, My Phone, z, so the saved file has index 1 among the stored profiles and is
    // found without regard to case.
    EXPECT_EQ(ProfileIndexAfterSave(list, profiles + "/My Phone.ini"), FirstStoredProfileItem() + 1);
    EXPECT_EQ(ProfileIndexAfterSave(list, profiles + "/my phone.INI"), FirstStoredProfileItem() + 1);
    // The last session's file is not in the list, so it selects its fixed item, number 0.
    EXPECT_EQ(ProfileIndexAfterSave(list, profiles + "/__Last.ini"), 0);
}

TEST(ProfilesTest, WhatLoadDoesForEachItem) {
    const std::vector<TProfileEntry> list = {{"A.ini", "A"}, {"b.ini", "b"}};
    using A = SelectedProfileAction;
    const std::string dir = "/p";
    const std::string last = "/p/__Last.ini";
    // The stored profiles follow the fixed items and the targets.
    const int p0 = FirstStoredProfileItem();
    const int targets = static_cast<int>(DeviceTargets().size());
    // The item numbers are laid out as 0 for the last session, 1 for the defaults, then the
    // targets, then the stored profiles. The checks below rely on that.
    ASSERT_EQ(p0, 2 + targets);
    EXPECT_EQ(ResolveSelectedProfile(0, list, dir, last), (A{A::LoadFile, last}));
    EXPECT_EQ(ResolveSelectedProfile(1, list, dir, last), (A{A::SetDefaults, ""}));
    EXPECT_EQ(ResolveSelectedProfile(p0, list, dir, last), (A{A::LoadFile, "/p/A.ini"}));
    EXPECT_EQ(ResolveSelectedProfile(p0 + 1, list, dir, last), (A{A::LoadFile, "/p/b.ini"}));
    // A number past the end falls back to the first stored profile. With no stored profile to fall
    // back to, the next check gets the default action instead.
    EXPECT_EQ(ResolveSelectedProfile(p0 + 7, list, dir, last), (A{A::LoadFile, "/p/A.ini"}));
    EXPECT_EQ(ResolveSelectedProfile(p0, {}, dir, last), A{});
    EXPECT_EQ(ResolveSelectedProfile(-1, list, dir, last), A{});
    // The targets, read-only, with or without stored profiles.
    EXPECT_EQ(ResolveSelectedProfile(2, list, dir, last), (A{A::LoadTarget, "", 0}));
    // The last target lies directly before the first stored profile. Its index counts from the
    // first target, so item p0 - 1 is target p0 - 1 - 2, which equals targets - 1.
    EXPECT_EQ(ResolveSelectedProfile(p0 - 1, {}, dir, last), (A{A::LoadTarget, "", targets - 1}));
    // Items 1 and p0 are the neighbours of the targets on either side, and both must give -1.
    EXPECT_EQ(TargetOfProfileItem(1), -1);
    EXPECT_EQ(TargetOfProfileItem(p0), -1);
}

} // namespace
} // namespace cw
