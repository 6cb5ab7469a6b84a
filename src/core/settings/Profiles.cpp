/*
 * Stores encoder settings as INI profiles, reads them back, and maps the items of the profile list
 * to what loading them does. Loading brings numbers into their ranges and turns an index outside
 * its list into no selection, so a hand-edited file cannot put such values into the record. The
 * list has one layout, fixed items, device targets, then stored profiles, and the functions that
 * build it, find an item after a save or resolve a selection all count on it. Stored profiles are
 * matched by position, so the entries passed in must be those the shown list was built from.
 */
#include "settings/Profiles.h"

#include "settings/DeviceTargets.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangProfiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace cw {

namespace {

constexpr const char* kMain = "MAIN";
constexpr const char* kVideo = "VIDEO";
constexpr const char* kAudio = "AUDIO";
constexpr const char* kAdvanced = "ADVANCED";
// The settings device targets brought; a file without them converts as before.
constexpr const char* kTarget = "TARGET";

constexpr const char* kProfileAppName = "Tolvane Clipwright";
constexpr const char* kProfileAppVer = CLIPWRIGHT_VERSION;
constexpr size_t kProfileNameMaxChars = 250;

// A spinner takes the value as a 16-bit number and keeps it within its limits.
int16_t SpinnerValue(int32_t value, int16_t low, int16_t high) {
    // The cut to 16 bits comes before the clamp: 70000 becomes 4464 and stays within 2..5000,
    // while 40000 becomes -25536 and ends at the low limit.
    return std::clamp(static_cast<int16_t>(value), low, high);
}

// The field's present value is the fallback for the key, and it passes through the same limits.
void ReadSpinner(const IniFile& ini, const char* key, int16_t& field, int16_t low, int16_t high) {
    field = SpinnerValue(ini.ReadInteger(kAdvanced, key, field), low, high);
}

// An index selected without a range check: outside its list means no selection.
int ListIndex(int32_t value, int count) {
    return value >= 0 && value < count ? value : -1;
}

// Appends the entry of one profile file: MAIN "DisplayName" when the file
// has one, else its file name without extension.
void AP_AddProfile(std::vector<TProfileEntry>& profiles, const std::string& fileName) {
    std::string displayName;
    if (FileExists(fileName))
        displayName = IniFile(fileName).ReadString(kMain, "DisplayName", "");
    const std::string name = ExtractFileName(fileName);
    // SaveProfile writes an empty DisplayName, so profiles saved here are listed by file name;
    // "Phone.ini" shows as "Phone".
    if (displayName.empty())
        displayName = ChangeFileExt(name, "");
    profiles.push_back(
        {CutUtf8Chars(name, kProfileNameMaxChars), CutUtf8Chars(displayName, kProfileNameMaxChars)});
}

} // namespace

std::string JoinAdditionalParams(const std::vector<std::string>& lines) {
    // The additional parameter group of the command line, trimmed.
    return Trim(JoinMemoLines(lines));
}

namespace {

// Compares with a freshly initialised record. A new setting of this section has to be added here,
// in WriteTargetPart and in ReadTargetPart; if it is left out here, a profile in which it alone
// differs gets no section and loses the value.
bool HasTargetPart(const EncoderSettings& s) {
    const EncoderSettings d{};
    return s.RateMode != d.RateMode || s.VideoQuality != d.VideoQuality ||
           s.VideoMaxBitrate != d.VideoMaxBitrate || s.SizeUpTo != d.SizeUpTo || s.FpsMode != d.FpsMode ||
           s.VideoProfile != d.VideoProfile || s.VideoLevel != d.VideoLevel ||
           s.SurroundTrack != d.SurroundTrack || s.KeepSourceRate != d.KeepSourceRate ||
           s.CopyStreams != d.CopyStreams;
}

// Written only when something differs from before, so that a profile of
// today's settings is the same file it always was; a section already in the
// file is rewritten, so that none of its old values outlives a change.
void WriteTargetPart(IniFile& ini, const EncoderSettings& s) {
    if (!HasTargetPart(s) && !ini.SectionExists(kTarget))
        return;
    ini.WriteInteger(kTarget, "ConstantQuality", s.RateMode == VideoRateMode::ConstantQuality ? 1 : 0);
    ini.WriteInteger(kTarget, "VideoQuality", s.VideoQuality);
    ini.WriteInteger(kTarget, "VideoMaxBitrate", s.VideoMaxBitrate);
    ini.WriteBool(kTarget, "SizeUpTo", s.SizeUpTo);
    // The enum's numbers are the file format (0, 1, 2), so they must not be renumbered.
    ini.WriteInteger(kTarget, "FpsMode", static_cast<int>(s.FpsMode));
    ini.WriteString(kTarget, "VideoProfile", s.VideoProfile);
    ini.WriteString(kTarget, "VideoLevel", s.VideoLevel);
    ini.WriteBool(kTarget, "SurroundTrack", s.SurroundTrack);
    ini.WriteBool(kTarget, "KeepSourceRate", s.KeepSourceRate);
    // Written only when on, so that a target's profile of before this key reads back the same.
    if (s.CopyStreams || ini.ValueExists(kTarget, "CopyStreams"))
        ini.WriteBool(kTarget, "CopyStreams", s.CopyStreams);
}

} // namespace

void SaveProfile(const std::string& fileName, const EncoderSettings& s) {
    IniFile ini(fileName);
    ini.WriteString(kMain, "AppName", kProfileAppName);
    ini.WriteString(kMain, "AppVer", kProfileAppVer);
    // Replaces a display name the file already had; the list then falls back to the file name.
    ini.WriteString(kMain, "DisplayName", "");
    ini.WriteInteger(kVideo, "OutputFormat", s.OutputFormat);
    ini.WriteString(kVideo, "VideoBitrate", s.VideoBitrate);
    ini.WriteString(kVideo, "VideoFPS", s.VideoFPS);
    ini.WriteInteger(kAudio, "AudioBitrate", s.AudioBitrate);
    ini.WriteInteger(kAudio, "AudioSampling", s.AudioSampling);
    ini.WriteBool(kAudio, "DoNotCopyAudio", s.DoNotCopyAudio);
    ini.WriteInteger(kAudio, "Volume", s.Volume);
    ini.WriteInteger(kAdvanced, "Resolution", s.Resolution);
    ini.WriteInteger(kAdvanced, "ResWidth", s.ResWidth);
    ini.WriteInteger(kAdvanced, "ResHeight", s.ResHeight);
    ini.WriteInteger(kAdvanced, "CropTop", s.CropTop);
    ini.WriteInteger(kAdvanced, "CropBottom", s.CropBottom);
    ini.WriteInteger(kAdvanced, "CropLeft", s.CropLeft);
    ini.WriteInteger(kAdvanced, "CropRight", s.CropRight);
    ini.WriteBool(kAdvanced, "SizeLimit", s.SizeLimit);
    ini.WriteString(kAdvanced, "SizeLimitValue", s.SizeLimitValue);
    // The unit is stored as text, not as its index. No selection (-1) is stored empty and comes
    // back from LoadProfile as "MB".
    ini.WriteString(kAdvanced, "SizeLimitUnit",
                    s.SizeLimitUnit == 0   ? "KB"
                    : s.SizeLimitUnit == 1 ? "MB"
                                           : "");
    ini.WriteBool(kAdvanced, "TimeLimitDuration", s.TimeLimitDuration);
    ini.WriteInteger(kAdvanced, "TimeLimitDH", s.TimeLimitDH);
    ini.WriteInteger(kAdvanced, "TimeLimitDM", s.TimeLimitDM);
    ini.WriteInteger(kAdvanced, "TimeLimitDS", s.TimeLimitDS);
    ini.WriteBool(kAdvanced, "TimeLimitStart", s.TimeLimitStart);
    ini.WriteInteger(kAdvanced, "TimeLimitSH", s.TimeLimitSH);
    ini.WriteInteger(kAdvanced, "TimeLimitSM", s.TimeLimitSM);
    ini.WriteInteger(kAdvanced, "TimeLimitSS", s.TimeLimitSS);
    // The memo is flattened to one line: "-a" and "-b" are stored as "-a -b" and load as a single
    // memo line, so the line breaks are not kept.
    ini.WriteString(kAdvanced, "AdditionalParams", JoinAdditionalParams(s.AdditionalParams));
    WriteTargetPart(ini, s);
    ini.Save();
}

namespace {

void ReadTargetPart(const IniFile& ini, EncoderSettings& s) {
    // Missing keys are today's behaviour, not the current values: a profile
    // of before loaded after a target must convert as it always did.
    const EncoderSettings defaults{};
    s.RateMode = ini.ReadInteger(kTarget, "ConstantQuality", 0) == 1 ? VideoRateMode::ConstantQuality
                                                                     : VideoRateMode::Bitrate;
    // Out-of-range numbers move to the nearest limit, 60 to 51 for example; a missing key gives
    // the record's default of 22.
    s.VideoQuality = std::clamp(ini.ReadInteger(kTarget, "VideoQuality", defaults.VideoQuality), 0, 51);
    s.VideoMaxBitrate = std::clamp(ini.ReadInteger(kTarget, "VideoMaxBitrate", 0), 0, 1000000);
    s.SizeUpTo = ini.ReadBool(kTarget, "SizeUpTo", false);
    const int fps = ini.ReadInteger(kTarget, "FpsMode", 0);
    // Any number other than 1 or 2 means the fixed rate.
    s.FpsMode = fps == 1 ? FrameRateMode::Source : fps == 2 ? FrameRateMode::UpTo : FrameRateMode::Fixed;
    // Lower-cased because the entries of VideoProfileValues are lower case and ItemOfValue
    // compares exactly. Text that is not in that list is still taken over here.
    s.VideoProfile = LowerCase(Trim(ini.ReadString(kTarget, "VideoProfile", "")));
    s.VideoLevel = Trim(ini.ReadString(kTarget, "VideoLevel", ""));
    s.SurroundTrack = ini.ReadBool(kTarget, "SurroundTrack", false);
    s.KeepSourceRate = ini.ReadBool(kTarget, "KeepSourceRate", false);
    s.CopyStreams = ini.ReadBool(kTarget, "CopyStreams", false);
}

} // namespace

// The values already in `s` are the fallbacks, so what an incomplete file yields depends on the
// record passed in. The size limit and the TARGET settings are the exceptions: they fall back to
// fixed values.
bool LoadProfile(const std::string& fileName, EncoderSettings& s, const ProfileListSizes& sizes) {
    if (!FileExists(fileName))
        return false;
    const IniFile ini(fileName);

    // Clamped instead of checked with ListIndex, so a format is always selected: a stored -1 loads
    // as 0 and 99 as 10. The casts give std::clamp three arguments of one type.
    s.OutputFormat = std::clamp(ini.ReadInteger(kVideo, "OutputFormat", s.OutputFormat),
                                static_cast<int32_t>(kFormatMp4H264), static_cast<int32_t>(kFormatLast));
    s.VideoBitrate = ini.ReadString(kVideo, "VideoBitrate", s.VideoBitrate);
    s.VideoFPS = ini.ReadString(kVideo, "VideoFPS", s.VideoFPS);

    s.AudioSampling =
        ListIndex(ini.ReadInteger(kAudio, "AudioSampling", s.AudioSampling), sizes.AudioSampling);
    s.AudioBitrate = ListIndex(ini.ReadInteger(kAudio, "AudioBitrate", s.AudioBitrate), sizes.AudioBitrate);
    s.DoNotCopyAudio = ini.ReadBool(kAudio, "DoNotCopyAudio", s.DoNotCopyAudio);
    s.Volume = std::clamp(ini.ReadInteger(kAudio, "Volume", s.Volume), 0, 300);

    // The default for sizes.Resolution is 17, the fifteen built-in sizes and two fixed items. With
    // a resolution list file the caller has to pass the real length, or valid indices from 17 on
    // would become -1.
    s.Resolution = ListIndex(ini.ReadInteger(kAdvanced, "Resolution", s.Resolution), sizes.Resolution);
    ReadSpinner(ini, "ResWidth", s.ResWidth, 2, 5000);
    ReadSpinner(ini, "ResHeight", s.ResHeight, 2, 5000);
    ReadSpinner(ini, "CropTop", s.CropTop, 0, 5000);
    ReadSpinner(ini, "CropBottom", s.CropBottom, 0, 5000);
    ReadSpinner(ini, "CropLeft", s.CropLeft, 0, 5000);
    ReadSpinner(ini, "CropRight", s.CropRight, 0, 5000);

    s.SizeLimit = ini.ReadBool(kAdvanced, "SizeLimit", false);
    s.SizeLimitValue = ini.ReadString(kAdvanced, "SizeLimitValue", "");
    // Anything but "KB", in whatever case, selects "MB".
    s.SizeLimitUnit = UpperCase(ini.ReadString(kAdvanced, "SizeLimitUnit", "MB")) == "KB" ? 0 : 1;

    s.TimeLimitDuration = ini.ReadBool(kAdvanced, "TimeLimitDuration", s.TimeLimitDuration);
    ReadSpinner(ini, "TimeLimitDH", s.TimeLimitDH, 0, 100);
    ReadSpinner(ini, "TimeLimitDM", s.TimeLimitDM, 0, 60);
    ReadSpinner(ini, "TimeLimitDS", s.TimeLimitDS, 0, 60);
    s.TimeLimitStart = ini.ReadBool(kAdvanced, "TimeLimitStart", s.TimeLimitStart);
    ReadSpinner(ini, "TimeLimitSH", s.TimeLimitSH, 0, 100);
    ReadSpinner(ini, "TimeLimitSM", s.TimeLimitSM, 0, 60);
    ReadSpinner(ini, "TimeLimitSS", s.TimeLimitSS, 0, 60);

    // The stored line becomes the whole memo; an empty memo has no lines.
    if (ini.ValueExists(kAdvanced, "AdditionalParams")) {
        const std::string params = ini.ReadString(kAdvanced, "AdditionalParams", "");
        // A key that is present but empty clears the memo, while a missing key leaves the current
        // lines alone.
        s.AdditionalParams = params.empty() ? std::vector<std::string>{} : std::vector<std::string>{params};
    }
    ReadTargetPart(ini, s);
    return true;
}

bool ProfileNameLessNoCase(const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a);
    const std::string lb = LowerCase(b);
    // Without the comparison of the bytes, names that differ only in case would tie and keep the
    // order of the directory listing, which is unspecified.
    return la != lb ? la < lb : a < b;
}

std::vector<TProfileEntry> GetProfiles(const std::string& profilesDir, const std::string& lastProfileFile,
                                       const ProfileNameLess& less) {
    std::vector<std::string> paths;
    std::error_code ec;
    // Both the constructor and increment report through `ec` instead of throwing. An error ends
    // the loop, and the paths gathered until then are still used.
    for (auto it = std::filesystem::directory_iterator(FsPath(profilesDir), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = FsPathText(it->path().filename());
        // The length test must come first: for a shorter name, size() - 4 would wrap around and
        // substr would throw.
        if (name.size() < 4 || LowerCase(std::string_view(name).substr(name.size() - 4)) != ".ini")
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) // directories and dangling links are no profiles
            continue;
        // The last-session profile is recognised below by an exact comparison, so lastProfileFile
        // has to be spelled just as this joins directory and name.
        paths.push_back(JoinPath(profilesDir, name));
    }
    // Sorted by path before any display name is read, so a DisplayName has no influence on an
    // entry's place.
    std::stable_sort(paths.begin(), paths.end(), less);
    std::vector<TProfileEntry> profiles;
    for (const std::string& path : paths)
        if (path != lastProfileFile)
            AP_AddProfile(profiles, path);
    return profiles;
}

// With five targets, for example, the first stored profile is item 7.
int FirstStoredProfileItem() {
    return kFixedProfileItems + static_cast<int>(DeviceTargets().size());
}

int TargetOfProfileItem(int index) {
    // With five targets, items 2 to 6 give 0 to 4, and item 7, the first stored profile, gives -1.
    return index >= kFixedProfileItems && index < FirstStoredProfileItem() ? index - kFixedProfileItems : -1;
}

std::vector<std::string> ProfileListItems(const std::vector<TProfileEntry>& profiles, Language lang) {
    std::vector<std::string> items{kProfileItemLastSession(lang), kProfileItemDefaults(lang)};
    // DeviceTargetItems must yield one item for each entry of DeviceTargets(), in the same order,
    // or every later item would resolve to the wrong profile.
    for (const std::string& target : DeviceTargetItems(lang))
        items.push_back(target);
    for (const TProfileEntry& entry : profiles)
        items.push_back(entry.DisplayName);
    return items;
}

bool IsInProfilesDir(const std::string& fileName, const std::string& profilesDir) {
    // Both sides are expanded, so a relative and an absolute spelling of the directory can match.
    // Only the file's own directory counts: a file in a subdirectory gives false.
    return UpperCase(ExpandFileName(ExtractFileDir(fileName))) == UpperCase(ExpandFileName(profilesDir));
}

int ProfileIndexAfterSave(const std::vector<TProfileEntry>& profiles, const std::string& savedFile) {
    // Only the names are compared, so a file of the same name in another directory would match as
    // well; IsInProfilesDir is the test for the directory.
    const std::string name = UpperCase(ExtractFileName(savedFile));
    for (size_t i = 0; i < profiles.size(); ++i)
        if (UpperCase(profiles[i].FileName) == name)
            return static_cast<int>(i) + FirstStoredProfileItem();
    // Item 0 is the "last session" entry.
    return 0;
}

SelectedProfileAction ResolveSelectedProfile(int index, const std::vector<TProfileEntry>& profiles,
                                             const std::string& profilesDir,
                                             const std::string& lastProfileFile) {
    if (index == 0)
        return {SelectedProfileAction::LoadFile, lastProfileFile};
    if (index == 1)
        return {SelectedProfileAction::SetDefaults, {}};
    if (const int target = TargetOfProfileItem(index); target >= 0)
        return {SelectedProfileAction::LoadTarget, {}, target};
    // Reached by a negative index, or by an item behind the targets when there are no stored
    // profiles; the action is then Nothing.
    if (index < 0 || profiles.empty())
        return {};
    // The index is at least FirstStoredProfileItem() here, since all smaller ones returned above,
    // so the difference is not negative. With five targets and three profiles, item 8 gives k = 1;
    // item 12 gives 5, which is past the end and falls back to the first profile.
    size_t k = static_cast<size_t>(index - FirstStoredProfileItem());
    if (k >= profiles.size())
        k = 0;
    return {SelectedProfileAction::LoadFile, JoinPath(profilesDir, profiles[k].FileName)};
}

} // namespace cw
