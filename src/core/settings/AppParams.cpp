#include "settings/AppParams.h"

#include <algorithm>

#include "support/TL_Strings.h"
#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

namespace cw {

const char* DialectSettingToText(DialectSetting setting) {
    switch (setting) {
    case DialectSetting::Legacy:
        return "legacy";
    case DialectSetting::Modern:
        return "modern";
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
    return DialectSetting::Auto;
}

std::string GetProgramPath() { return RunningProgramPath(); }

std::string GetAppDir(const std::string& programPath) {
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
#ifdef _WIN32
    return JoinPath(UserConfigBaseDir(), "Clipwright");
#else
    return UserConfigBaseDir() + "/clipwright";
#endif
}

void InitAppParams(TAppParams& p, const std::string& appDir, const std::string& dataDir) {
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

std::string GetEncoderPath(const TAppParams& p) {
    const std::string& file = p.EncoderFile;
    if (file.empty())
        return {};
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
    p.EncoderFile = FileExists(iniValue) ? iniValue : std::string(kDefaultEncoderFile);
}

} // namespace cw
