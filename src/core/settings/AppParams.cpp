/*
 * Turns setting texts into values and back, estimates how many encodes the memory can hold, and
 * works out where the program's files, icons and encoder are. For paths, the install layout is
 * settled first, then the whole TAppParams is reset and filled, and the layout's fields and the
 * search for data files come after that. An empty SharedDataDir is read from then on as "not
 * installed" and changes search order, default folder and shortcut icon. For memory, a negative
 * amount means unknown; it passes through the budget unchanged and lifts the memory limit in the
 * checks.
 */
#include "settings/AppParams.h"

#include "settings/EncoderSettings.h"
#include "support/TL_Strings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Version.h"
#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

namespace cw {

const char* DialectSettingToText(DialectSetting setting) {
    switch (setting) {
    case DialectSetting::Legacy:
        return "legacy";
    case DialectSetting::Modern:
        return "modern";
    // Leaves the switch, so Auto and a value outside the enumeration both end as "auto".
    case DialectSetting::Auto:
        break;
    }
    return "auto";
}

DialectSetting DialectSettingFromText(std::string_view text) {
    const std::string value = Trim(text);
    if (SameText(value, "legacy"))
        return DialectSetting::Legacy;
    if (SameText(value, "modern"))
        return DialectSetting::Modern;
    // Empty or unknown text counts as Auto, so a bad setting is not an error.
    return DialectSetting::Auto;
}

std::string FilesAtOnceToText(FilesAtOnceSetting setting) {
    // Auto is tested before max() touches the number; another value below 1 is written as "1",
    // which ReadFilesAtOnce accepts.
    return setting == kFilesAtOnceAuto ? "auto" : std::to_string(std::max(1, setting));
}

// Gives nullopt for text such as "0", "-2" or "many", so that a caller can tell bad input from a
// real 1; FilesAtOnceFromText turns it into 1.
std::optional<FilesAtOnceSetting> ReadFilesAtOnce(std::string_view text) {
    const std::string value = Trim(text);
    if (SameText(value, "auto"))
        return kFilesAtOnceAuto;
    int32_t n = 0;
    if (TryStrToInt(value, n) && n >= 1)
        return n;
    return std::nullopt;
}

FilesAtOnceSetting FilesAtOnceFromText(std::string_view text) {
    return ReadFilesAtOnce(text).value_or(1);
}

int ResolveFilesAtOnce(FilesAtOnceSetting setting, int cores) {
    // std::clamp below needs an upper bound of at least 1, also when the core count is reported as
    // 0. With 8 cores a setting of 12 becomes 8.
    cores = std::max(1, cores);
    if (setting == kFilesAtOnceAuto)
        return cores;
    return std::clamp(setting, 1, cores);
}

int64_t EncodeMemoryMB(int outputFormat, int64_t pixels) {
    constexpr int64_t kSoundMB = 60;
    if (IsSoundFormat(outputFormat))
        return kSoundMB;
    constexpr int64_t k720 = 1280 * 720;
    constexpr int64_t k1080 = 1920 * 1080;
    // With the frame size unknown, the 1080p figure is used.
    if (pixels <= 0)
        pixels = k1080;
    const bool mpeg4 = IsMpeg4Format(outputFormat);
    const int64_t at720 = mpeg4 ? 144 : 485;
    const int64_t at1080 = mpeg4 ? 234 : 912;
    // A straight line through the 720p and 1080p figures, continued on both sides. For 3840x2160
    // outside MPEG-4: 485 + 7372800 * 427 / 1152000 = 3217 MB. Multiplying before dividing keeps
    // the integer division from losing the slope.
    const int64_t mb = at720 + (pixels - k720) * (at1080 - at720) / (k1080 - k720);
    return std::max(kSoundMB, mb);
}

bool MemoryHoldsAnother(int64_t memoryMB, int64_t runningMB, int64_t encodeMB) {
    // An exact fit is still accepted: 1824 running plus 912 fits in 2736.
    return memoryMB < 0 || runningMB + encodeMB <= memoryMB;
}

int EncodesMemoryHolds(int cores, int64_t memoryMB, int64_t encodeMB) {
    cores = std::max(1, cores);
    if (memoryMB < 0 || encodeMB <= 0)
        return cores;
    // At least one encode is granted even when memory is too small for it: 3000 / 912 gives 3, 500
    // / 912 gives 0 and is raised to 1.
    return static_cast<int>(std::clamp<int64_t>(memoryMB / encodeMB, 1, cores));
}

namespace {

// A whole number of at least 0 filling the trimmed text; -1 otherwise.
int64_t WholeNumber(std::string_view text) {
    const std::string t = Trim(text);
    // Eighteen digits always fit in int64_t, so the loop below needs no overflow check.
    if (t.empty() || t.size() > 18)
        return -1;
    int64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

int64_t AvailableMemoryMB() {
    // The variable replaces the measured amount, 0 included; text that is not a whole number is
    // ignored and the system is asked.
    if (const char* forced = std::getenv("CLIPWRIGHT_MEMORY_MB"); forced != nullptr) {
        const int64_t mb = WholeNumber(forced);
        if (mb >= 0)
            return mb;
    }
    return SystemAvailableMemoryMB();
}

int64_t EncoderMemoryBudgetMB() {
    const int64_t available = AvailableMemoryMB();
    // Three quarters of what is available, divided first: 1003 gives 250 * 3 = 750.
    return available < 0 ? -1 : available / 4 * 3;
}

// Combines the system's figure in kB with the limits of the cgroup levels in bytes; the smallest
// room wins. With 16384000 kB available (16000 MB) and a level limited to 2147483648 with
// 536870912 in use, the result is 1536.
int64_t AvailableMemoryFrom(std::string_view meminfo, const std::vector<CgroupMemory>& levels) {
    int64_t mb = -1;
    for (const std::string& line : SplitLines(meminfo)) {
        constexpr std::string_view key = "MemAvailable:";
        if (line.rfind(key, 0) != 0)
            continue;
        // WholeNumber takes digits only, so the unit is cut off here and the padding is left to
        // its Trim.
        std::string_view rest = std::string_view(line).substr(key.size());
        if (const size_t unit = rest.find("kB"); unit != std::string_view::npos)
            rest = rest.substr(0, unit);
        if (const int64_t kb = WholeNumber(rest); kb >= 0)
            mb = kb / 1024;
        break;
    }
    for (const CgroupMemory& level : levels) {
        const int64_t max = WholeNumber(level.Max);
        if (max < 0)
            continue; // "max", or nothing there
        // An unreadable usage counts as 0, and usage above the limit leaves a room of 0 rather
        // than a negative one, which would read as unknown.
        const int64_t current = std::max<int64_t>(0, WholeNumber(level.Current));
        const int64_t room = std::max<int64_t>(0, max - current) / (1024 * 1024);
        mb = mb < 0 ? room : std::min(mb, room);
    }
    return mb;
}

std::string GetProgramPath() {
    return RunningProgramPath();
}

std::string GetAppDir(const std::string& programPath) {
    // Ends one past the last separator, or at 0 when the name has no directory: "/opt/app/prog"
    // stops at 9 and passes "/opt/app/" on.
    size_t slash = programPath.size();
    while (slash > 0 && !IsPathSeparator(programPath[slash - 1]))
        --slash;
    if (slash == 0)
        return {};
    --slash;
    // The directory part keeps its "/" here, as NormalizeDir expects.
    return NormalizeDir(std::string_view(programPath).substr(0, slash + 1));
}

std::string ChooseDataDir(const std::string& appDir) {
    if (IsWritableDir(appDir))
        return appDir;
    return UserConfigDir();
}

void InitAppParams(TAppParams& p, const std::string& appDir, const std::string& dataDir) {
    // Drops everything set before, so fields not filled here must be assigned after this call.
    p = TAppParams{};
    p.EncoderFile = kDefaultEncoderFile;
    p.LangPolish = false;
    p.AppDir = appDir;
    p.DataDir = dataDir;
    p.IniFile = JoinPath(dataDir, kIniFileName);
    p.ResolutionsFile = JoinPath(dataDir, kResolutionsFileName);
    p.ProfilesDir = JoinPath(dataDir, kProfilesDirName);
    p.LastProfileFile = JoinPath(p.ProfilesDir, kLastProfileFileName);
    p.ProgressColor = {0, 0, 0};
    p.SuccessColor = {0, 0, 255};
    p.FailureColor = {255, 0, 0};
}

InstallLayout GetInstallLayout(const std::string& appDir) {
    namespace fs = std::filesystem;
    InstallLayout layout;
    const fs::path bin = appDir.empty() ? fs::path("/") : fs::path(appDir);
    // lexically_normal resolves ".." in the text alone, without reading the disk or following
    // links.
    const fs::path dataRoot = (bin / CLIPWRIGHT_BIN_TO_DATAROOT).lexically_normal();
    const std::string entry =
        (dataRoot / "applications" / (std::string(CLIPWRIGHT_APP_ID) + ".desktop")).string();
    const std::string shared = NormalizeDir((bin / CLIPWRIGHT_BIN_TO_DATADIR).lexically_normal().string());
    // Either sign is enough: the desktop entry or the shared data directory.
    layout.Installed = FileExists(entry) || DirExists(shared);
    if (layout.Installed) {
        layout.SharedDataDir = shared;
        layout.IconsDir = NormalizeDir((dataRoot / "icons" / "hicolor").string());
    } else {
        layout.IconsDir = appDir + "/icons/hicolor";
    }
    return layout;
}

void InitProgramAppParams(TAppParams& p, const std::string& appDir) {
    const InstallLayout layout = GetInstallLayout(appDir);
    InitAppParams(p, appDir, layout.Installed ? UserConfigDir() : ChooseDataDir(appDir));
    p.SharedDataDir = layout.SharedDataDir;
    p.IconsDir = layout.IconsDir;
    // Must follow the SharedDataDir assignment, which decides where FindDataFile looks. If nothing
    // is found, the path in the data directory stays.
    if (const std::string found = FindDataFile(p, kResolutionsFileName); !found.empty())
        p.ResolutionsFile = found;
}

std::vector<std::string> DataFileDirs(const TAppParams& p) {
    std::vector<std::string> dirs;
    const auto add = [&dirs](const std::string& dir) {
        // The program's directory may also be the data directory; it is then listed once.
        if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    };
    // The order is the priority, since FindDataFile takes the first hit: when installed, a user's
    // file overrides the shared one; otherwise the program's directory comes first.
    if (!p.SharedDataDir.empty()) {
        add(p.DataDir);
        add(p.SharedDataDir);
    } else {
        // A program in "/" has the empty AppDir, and its files are in "/".
        add(p.AppDir.empty() ? std::string("/") : p.AppDir);
        add(p.DataDir);
    }
    return dirs;
}

std::string FindDataFile(const TAppParams& p, const std::string& name) {
    for (const std::string& dir : DataFileDirs(p)) {
        const std::string path = JoinPath(dir, name);
        if (FileExists(path))
            return path;
    }
    return {};
}

std::string DefaultFilesDir(const TAppParams& p) {
    if (p.SharedDataDir.empty())
        return p.AppDir;
    return HomeDir();
}

std::vector<std::string> ProgramIconFiles(const std::string& iconsDir) {
    std::vector<std::string> files;
    if (iconsDir.empty())
        return files;
    // Keep the sizes ascending: ShortcutIcon takes the last file as the largest.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string n = std::to_string(size);
        const std::string path = iconsDir + "/" + n + "x" + n + "/apps/" + CLIPWRIGHT_ICON_NAME + ".png";
        if (FileExists(path))
            files.push_back(path);
    }
    return files;
}

std::string ShortcutIcon(const TAppParams& p) {
    // A bare name without directory or extension, to be looked up in the icon theme; the other
    // results are file paths or empty.
    if (!p.SharedDataDir.empty())
        return CLIPWRIGHT_ICON_NAME;
    const std::string svg = p.IconsDir + "/scalable/apps/" + CLIPWRIGHT_ICON_NAME + ".svg";
    if (!p.IconsDir.empty() && FileExists(svg))
        return svg;
    const std::vector<std::string> png = ProgramIconFiles(p.IconsDir);
    return png.empty() ? std::string() : png.back();
}

std::string GetEncoderPath(const TAppParams& p) {
    const std::string& file = p.EncoderFile;
    if (file.empty())
        return {};
    // A name with a separator is a path: it is used as it stands or not at all, without a search.
    if (std::any_of(file.begin(), file.end(), IsPathSeparator))
        return FileExists(file) ? file : std::string();

    const std::string beside = JoinPath(p.AppDir, file);
    if (FileExists(beside))
        return beside;

    // Only absolute PATH entries: an empty or relative one would run whatever
    // "ffmpeg" lies in the current directory.
    const std::string pathVar = GetEnvVar("PATH");
    std::string_view rest(pathVar);
    while (!rest.empty()) {
        const size_t colon = rest.find(kPathListSeparator);
        // Without a further separator colon is npos, and substr takes the whole remainder as the
        // last entry.
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!IsAbsolutePath(dir))
            continue;
        const std::string candidate = JoinPath(dir, file);
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

void ApplyEncoderOverride(TAppParams& p, const std::string& iniValue) {
    // A value that names no existing file falls back to the default name, which GetEncoderPath
    // resolves later.
    p.EncoderFile = FileExists(iniValue) ? iniValue : std::string(kDefaultEncoderFile);
}

} // namespace cw
