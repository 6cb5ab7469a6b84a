// Where the program's own files and the encoder are, the chosen language and
// the progress window's colours: filled once at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <string_view>

#include "text/Lang.h"
#include "text/LangSettings.h" // EncoderMissingText, kHomePageUrl, kHomePageUrlPl

namespace cw {

// The settings-file key EncoderDialect: "auto" (the default), "legacy" or "modern".
enum class DialectSetting { Auto, Legacy, Modern };
inline constexpr const char* kDialectSettingKey = "EncoderDialect";
const char* DialectSettingToText(DialectSetting setting);
// Letter case and surrounding blanks do not matter; anything unknown is Auto.
DialectSetting DialectSettingFromText(std::string_view text);

// The settings-file key FilesAtOnce: "auto", or how many files are converted
// at once (1, the default, converts them one after the other).
inline constexpr const char* kFilesAtOnceKey = "FilesAtOnce";
// The setting's value: kFilesAtOnceAuto or a count of at least 1.
using FilesAtOnceSetting = int;
inline constexpr FilesAtOnceSetting kFilesAtOnceAuto = 0;
std::string FilesAtOnceToText(FilesAtOnceSetting setting);
// "auto" (letter case and blanks aside) or a whole number of at least 1;
// nothing for anything else.
std::optional<FilesAtOnceSetting> ReadFilesAtOnce(std::string_view text);
// As ReadFilesAtOnce, with anything else read as 1.
FilesAtOnceSetting FilesAtOnceFromText(std::string_view text);
// How many files a run converts at once: the setting up to `cores`; Auto is
// every core, for H.264 too (measured: x264's own threads do not fill a
// machine the way one file per core does). Memory may then hold fewer: see
// EncodesMemoryHolds, which the run applies to Auto.
int ResolveFilesAtOnce(FilesAtOnceSetting setting, int cores);
// The memory one encode to `outputFormat` holds, in MB, for an output picture
// of `pixels` (0: unknown, taken as 1080 lines): from peak sizes measured at
// 720 and 1080 lines (x264 485 and 912 MB, MPEG-4 144 and 234 MB), in a line
// through them and never below a sound encode's 60 MB.
int64_t EncodeMemoryMB(int outputFormat, int64_t pixels);
// Whether `memoryMB` (the run's budget; below 0: unknown, no limit) holds one
// more encode of `encodeMB` beside the running ones' `runningMB`.
bool MemoryHoldsAnother(int64_t memoryMB, int64_t runningMB, int64_t encodeMB);
// How many encodes of `encodeMB` each run at once: `cores`, or fewer where
// `memoryMB` (below 0: unknown) holds fewer, at least 1.
int EncodesMemoryHolds(int cores, int64_t memoryMB, int64_t encodeMB);
// What the encoders of a run at Auto may hold together, in MB: three
// quarters of AvailableMemoryMB(); -1 when that is unknown.
int64_t EncoderMemoryBudgetMB();
// The memory this process may still take, in MB, -1 when unknown: the
// system's available memory, less where a control group's limit (and every
// parent group's) leaves less room; the environment variable
// CLIPWRIGHT_MEMORY_MB, a whole number, stands for it where set.
int64_t AvailableMemoryMB();
// The system's own answer, without the environment variable.
int64_t SystemAvailableMemoryMB();
// The same from the texts of /proc/meminfo ("MemAvailable:" in kB) and of
// each control group level's memory.max ("max" or bytes) and memory.current
// (bytes), nearest level first; levels that say nothing are passed over.
struct CgroupMemory {
    std::string Max;
    std::string Current;
};
int64_t AvailableMemoryFrom(std::string_view meminfo, const std::vector<CgroupMemory>& levels);
// The processors this process may use, at least 1.
int ProcessorCount();

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

struct TAppParams {
    bool LangPolish = false;
    std::string EncoderFile;     // "ffmpeg" or the settings file's "ffmpeg" key
    std::string AppDir;          // the program directory, no trailing "/"
    std::string DataDir;         // where the settings and profiles live (AppDir when writable)
    std::string IniFile;         // DataDir + "/clipwright.ini"
    std::string ResolutionsFile; // DataDir + "/clipwright_resolutions.txt"
    std::string ProfilesDir;     // DataDir + "/profiles"
    std::string LastProfileFile; // ProfilesDir + "/__Last.ini"
    Rgb ProgressColor{0, 0, 0};
    Rgb SuccessColor{0, 0, 255};
    Rgb FailureColor{255, 0, 0};
    DialectSetting EncoderDialect = DialectSetting::Auto; // the settings file's "EncoderDialect"
    int FilesAtOnce = 1;                                  // the settings file's "FilesAtOnce"
    bool KeepFolderStructure = true; // "KeepFolderStructure": a folder's tree kept in the output directory
    bool SkipConverted = false;      // "SkipConverted": up-to-date outputs are not made again
    std::string SharedDataDir;       // an installed program's <prefix>/share/clipwright; empty otherwise
    std::string IconsDir;            // the hicolor icon theme holding the program's icon; empty when unknown
};

// The encoder's file name: "ffmpeg", or "ffmpeg.exe" on Windows.
extern const char* const kDefaultEncoderFile;
inline constexpr const char* kIniFileName = "clipwright.ini";
inline constexpr const char* kResolutionsFileName = "clipwright_resolutions.txt";
inline constexpr const char* kProfilesDirName = "profiles";
inline constexpr const char* kLastProfileFileName = "__Last.ini";
inline constexpr const char* kEncoderHelpFileName = "ffmpeg_help.txt";

// Full path of the running program (/proc/self/exe); empty when it cannot be read.
std::string GetProgramPath();

// The directory part of the program path without its trailing "/", and
// without a trailing "/." ("/opt/cw/./clipwright" gives "/opt/cw"; a program
// in "/" gives the empty text, so AppDir + "/" + name stays right).
std::string GetAppDir(const std::string& programPath);

// Where the settings file, the resolution list and the profiles live: the
// program directory when it is writable (portable use), otherwise
// UserConfigDir(). Creates nothing.
std::string ChooseDataDir(const std::string& appDir);

// Fills the record from scratch: EncoderFile "ffmpeg", English, the paths
// under `dataDir`, the three colours. Touches no file.
void InitAppParams(TAppParams& p, const std::string& appDir, const std::string& dataDir);

// How the program directory relates to the rest of an installed tree. A
// program counts as installed when the desktop entry installed with it lies
// in <appDir>/../share/applications, or its shared data directory
// <appDir>/../share/clipwright exists (the relative steps as configured), so
// a build tree or a portable copy never does.
struct InstallLayout {
    bool Installed = false;
    std::string SharedDataDir; // <prefix>/share/clipwright when installed
    std::string IconsDir;      // <prefix>/share/icons/hicolor installed, else <appDir>/icons/hicolor
};
InstallLayout GetInstallLayout(const std::string& appDir);

// The settings directory of the user: $XDG_CONFIG_HOME/clipwright, or
// ~/.config/clipwright when that variable is unset or not absolute (on
// Windows "Clipwright" in the roaming application data folder).
std::string UserConfigDir();

// The record for the running program in `appDir`: an installed program keeps
// its settings in the user's configuration directory (never beside a program
// that root may be running from /usr/bin) and finds its optional data files
// there first, then in the shared data directory; a program in a build tree or
// a portable copy keeps the rule of ChooseDataDir and its files beside itself.
void InitProgramAppParams(TAppParams& p, const std::string& appDir);

// The directories an optional data file (the resolution list, the encoder's
// help text) is looked up in, in order: installed, the settings directory and
// then the shared data directory; otherwise the program directory and then
// the settings directory.
std::vector<std::string> DataFileDirs(const TAppParams& p);
// The first existing file of that name in DataFileDirs; empty when none.
std::string FindDataFile(const TAppParams& p, const std::string& name);

// Where dialogs start and the own output directory points at first: the
// program directory, except for an installed program, whose directory is no
// place for the user's files: there the home directory.
std::string DefaultFilesDir(const TAppParams& p);

// The PNG sizes of the program's icon found under `iconsDir`, smallest first.
std::vector<std::string> ProgramIconFiles(const std::string& iconsDir);
// The Icon value of a desktop shortcut: the theme name for an installed
// program, else the icon file beside the program; empty when there is none.
std::string ShortcutIcon(const TAppParams& p);

// The encoder to run, or the empty text when there is none. A bare file name
// is looked up beside the program first, then in the absolute directories of
// PATH (an executable file there); a name with a directory part is used as
// it stands (relative to the current directory when relative).
std::string GetEncoderPath(const TAppParams& p);

// The settings file's "ffmpeg" key: a value naming an existing file becomes
// the encoder file, anything else falls back to "ffmpeg".
void ApplyEncoderOverride(TAppParams& p, const std::string& iniValue);

} // namespace cw
