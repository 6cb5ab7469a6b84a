// Encoder profiles: one EncoderSettings in an INI file, the list of the
// profiles directory, and the decisions of the profile row's actions.
#pragma once

#include "settings/EncoderSettings.h"
#include "text/Lang.h"

#include <functional>
#include <string>
#include <vector>

namespace cw {

struct TProfileEntry {
    std::string FileName;    // without directory, at most 250 characters
    std::string DisplayName; // shown in the list, at most 250 characters
    bool operator==(const TProfileEntry&) const = default;
};

// The lengths of the settings panel's lists that a loaded index is checked
// against (an index outside its list leaves that list without a selection).
struct ProfileListSizes {
    int AudioBitrate = static_cast<int>(AudioBitrateItems().size());
    int AudioSampling = static_cast<int>(AudioSamplingItems().size());
    int Resolution = static_cast<int>(BuiltInResolutionSizes().size()) + 2; // "Auto", "Custom" and the sizes
};

// Writes the 29 keys in their four sections, in order, rewriting an existing
// file in place and keeping its other sections and keys. Throws std::system_error.
void SaveProfile(const std::string& fileName, const EncoderSettings& s);

// Applies the file to `s`; false (and `s` untouched) when no file exists there.
// Keys that are missing or not numbers keep the current values, except the
// size limit, whose three keys fall back to off, empty and "MB".
bool LoadProfile(const std::string& fileName, EncoderSettings& s, const ProfileListSizes& sizes = {});

// The memo lines as stored: each preceded by one blank, then trimmed.
std::string JoinAdditionalParams(const std::vector<std::string>& lines);

// Less-than on two paths; the GUI passes the locale's case-insensitive order.
using ProfileNameLess = std::function<bool(const std::string&, const std::string&)>;
// ASCII case-insensitive order, ties broken by the bytes.
bool ProfileNameLessNoCase(const std::string& a, const std::string& b);

// The profiles of the directory in list order: "*.ini" files (any case)
// directly in it, sorted by `less`, the last-session profile left out
// (an exact comparison of paths). A missing directory gives none.
std::vector<TProfileEntry> GetProfiles(const std::string& profilesDir, const std::string& lastProfileFile,
                                       const ProfileNameLess& less = ProfileNameLessNoCase);

// The profile list: the two fixed items ("last session", "defaults"), the
// built-in device targets (read-only, in their table's order), then the
// stored profiles. The first stored profile's item:
inline constexpr int kFixedProfileItems = 2;
int FirstStoredProfileItem();
// The device target an item stands for (its place in DeviceTargets()), or -1.
int TargetOfProfileItem(int index);

// Items of the profile list: the two fixed items, each target's name and
// line, then every display name.
std::vector<std::string> ProfileListItems(const std::vector<TProfileEntry>& profiles, Language lang);

// Whether a saved file lies in the profiles directory (compared upper-cased),
// and the list item to select after the list was rebuilt: its entry's
// position + FirstStoredProfileItem(), or 0 when it is not listed.
bool IsInProfilesDir(const std::string& fileName, const std::string& profilesDir);
int ProfileIndexAfterSave(const std::vector<TProfileEntry>& profiles, const std::string& savedFile);

// What "<- Load" does for the selected list item: a file, the defaults, or
// a target's settings (`target`: its place in DeviceTargets()).
struct SelectedProfileAction {
    enum Kind { Nothing, LoadFile, SetDefaults, LoadTarget } kind = Nothing;
    std::string file;
    int target = -1;
    bool operator==(const SelectedProfileAction&) const = default;
};
SelectedProfileAction ResolveSelectedProfile(int index, const std::vector<TProfileEntry>& profiles,
                                             const std::string& profilesDir,
                                             const std::string& lastProfileFile);

} // namespace cw
