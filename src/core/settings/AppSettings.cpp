/*
 * Carries the main window's state and several program options between runs through one INI
 * section, and prepares and checks the files involved. Loading overwrites the caller's two records
 * in place, so they must already hold their defaults and paths; saving writes the same keys back
 * from them. Numbers from the file that could put the window off screen or select a missing list
 * item are corrected on loading, not on saving. The closing step saves the settings and the
 * last-session profile independently, turning exceptions into a false result.
 */
#include "settings/AppSettings.h"

#include "settings/Profiles.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangSettings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace cw {

namespace {

constexpr const char* kMain = "MAIN";

// Valid indexes are 0 to 2 for both lists. If a list gains an item, its count must grow too, or
// the new item loads as no selection.
constexpr int kOutputExistsItemCount = 3;
constexpr int kAfterConversionItemCount = 3;

// An index selected without a range check: outside the list means no selection.
int ListIndex(int value, int count) {
    // With a count of 3, 2 is kept while 3 and -7 both give -1; a saved -1 therefore loads as -1
    // again.
    return value >= 0 && value < count ? value : -1;
}

// A left edge beyond the primary screen's width either way becomes 0.
int LimitWindowLeft(int left, int screenWidth) {
    // On a 1920-wide screen -1920 and 1920 are kept, and 1921 becomes 0. Negative values stay
    // allowed, as a monitor to the left of the primary one has them.
    return left > screenWidth || left < -screenWidth ? 0 : left;
}

// A top edge above the screen or below its height becomes 0.
int LimitWindowTop(int top, int screenHeight) {
    return top < 0 || top > screenHeight ? 0 : top;
}

} // namespace

// IniFile must be set beforehand. With a settings file present the language is left alone here,
// and loading decides it.
void DecideStartLanguage(TAppParams& params, bool localeIsPolish) {
    if (!FileExists(params.IniFile))
        params.LangPolish = localeIsPolish;
}

bool LoadSettingsFromIni(const std::string& fileName, AppSettings& s, TAppParams& params, ScreenSize screen) {
    if (!FileExists(fileName))
        return false;
    const IniFile ini(fileName);
    // Anything but exactly "PL" means English, and so does a missing key, whatever the locale.
    params.LangPolish = ini.ReadString(kMain, "Language", "EN") == "PL";
    ApplyEncoderOverride(params, ini.ReadString(kMain, "ffmpeg", params.EncoderFile));
    // Unlike the list indexes below, an out-of-range format moves to the nearest valid one, so a
    // stored -1 loads as the first format, never as no selection.
    s.OutputFormat = std::clamp(ini.ReadInteger(kMain, "OutputFormat", s.OutputFormat),
                                static_cast<int32_t>(kFormatMp4H264), static_cast<int32_t>(kFormatLast));
    s.Left = LimitWindowLeft(ini.ReadInteger(kMain, "Left", s.Left), screen.Width);
    s.Top = LimitWindowTop(ini.ReadInteger(kMain, "Top", s.Top), screen.Height);
    s.Width = ini.ReadInteger(kMain, "Width", s.Width);
    s.Height = ini.ReadInteger(kMain, "Height", s.Height);
    s.Maximized = ini.ReadBool(kMain, "Maximized", s.Maximized);
    s.OutputExists =
        ListIndex(ini.ReadInteger(kMain, "cbOutputExists", s.OutputExists), kOutputExistsItemCount);
    s.AfterConversion =
        ListIndex(ini.ReadInteger(kMain, "cbAfterConversion", s.AfterConversion), kAfterConversionItemCount);
    s.OutIn = ini.ReadBool(kMain, "OutIn", s.OutIn);
    s.OutDir = ini.ReadString(kMain, "OutDir", s.OutDir);
    // Keys count from 1: index 0 is "lvColumn1". The save loop must build the same names.
    for (size_t i = 0; i < s.ColumnWidths.size(); ++i)
        s.ColumnWidths[i] = ini.ReadInteger(kMain, "lvColumn" + std::to_string(i + 1), s.ColumnWidths[i]);
    s.GridLines = ini.ReadBool(kMain, "GridLines", s.GridLines);
    const std::string lastDir = ini.ReadString(kMain, "LastDir", s.LastDir);
    if (DirExists(lastDir))
        s.LastDir = lastDir;
    // A missing key shows the panel, whatever the field held before.
    s.BottomPanelVisible = ini.ReadBool(kMain, "BottomPanelVisible", true);
    // The current value goes in as text, so a missing key converts back to the same setting, while
    // an unknown word gives Auto. For FilesAtOnce below, unreadable text gives 1.
    params.EncoderDialect = DialectSettingFromText(
        ini.ReadString(kMain, kDialectSettingKey, DialectSettingToText(params.EncoderDialect)));
    params.FilesAtOnce =
        FilesAtOnceFromText(ini.ReadString(kMain, kFilesAtOnceKey, FilesAtOnceToText(params.FilesAtOnce)));
    params.KeepFolderStructure = ini.ReadBool(kMain, "KeepFolderStructure", params.KeepFolderStructure);
    params.SkipConverted = ini.ReadBool(kMain, "SkipConverted", params.SkipConverted);
    return true;
}

void SaveSettingsToIni(const std::string& fileName, const AppSettings& s, const TAppParams& params) {
    // Opening the existing file first keeps its lines that are not written here, which the skipped
    // geometry keys below rely on.
    IniFile ini(fileName);
    ini.WriteString(kMain, "Language", params.LangPolish ? "PL" : "EN");
    ini.WriteString(kMain, "ffmpeg", params.EncoderFile);
    ini.WriteBool(kMain, "Maximized", s.Maximized);
    if (!s.Maximized) {
        ini.WriteInteger(kMain, "Left", s.Left);
        ini.WriteInteger(kMain, "Top", s.Top);
        ini.WriteInteger(kMain, "Width", s.Width);
        ini.WriteInteger(kMain, "Height", s.Height);
    }
    ini.WriteInteger(kMain, "OutputFormat", s.OutputFormat);
    ini.WriteBool(kMain, "BottomPanelVisible", s.BottomPanelVisible);
    ini.WriteInteger(kMain, "cbOutputExists", s.OutputExists);
    ini.WriteInteger(kMain, "cbAfterConversion", s.AfterConversion);
    ini.WriteBool(kMain, "OutIn", s.OutIn);
    ini.WriteString(kMain, "OutDir", s.OutDir);
    for (size_t i = 0; i < s.ColumnWidths.size(); ++i)
        ini.WriteInteger(kMain, "lvColumn" + std::to_string(i + 1), s.ColumnWidths[i]);
    ini.WriteBool(kMain, "GridLines", s.GridLines);
    ini.WriteString(kMain, "LastDir", s.LastDir);
    ini.WriteString(kMain, kDialectSettingKey, DialectSettingToText(params.EncoderDialect));
    ini.WriteString(kMain, kFilesAtOnceKey, FilesAtOnceToText(params.FilesAtOnce));
    ini.WriteBool(kMain, "KeepFolderStructure", params.KeepFolderStructure);
    ini.WriteBool(kMain, "SkipConverted", params.SkipConverted);
    ini.Save();
}

void CreateDataDirs(const TAppParams& params) {
    std::error_code ec;
    if (!params.DataDir.empty() && !DirExists(params.DataDir))
        std::filesystem::create_directories(FsPath(params.DataDir), ec);
    // Makes a single level only, so it has to follow the creation of DataDir, its parent. The
    // error code keeps both calls from throwing on file system errors.
    if (!params.ProfilesDir.empty() && !DirExists(params.ProfilesDir))
        std::filesystem::create_directory(FsPath(params.ProfilesDir), ec);
}

std::vector<std::string> SettingsFilesNotRegular(const TAppParams& params) {
    std::vector<std::string> paths;
    for (const std::string* path : {&params.IniFile, &params.LastProfileFile})
        if (ExistsButNotRegular(*path))
            paths.push_back(*path);
    return paths;
}

std::string SettingsFileTooLarge(const std::string& path, Language lang) {
    // The "1 MB" shown is separate text, so it must change together with kMaxSettingsBytes.
    return FileLargerThan(path, IniFile::kMaxSettingsBytes) ? FileTooLargeText(lang, path, "1 MB")
                                                            : std::string();
}

std::vector<std::string> SettingsFilesTooLarge(const TAppParams& params, Language lang) {
    std::vector<std::string> warnings;
    for (const std::string* path : {&params.IniFile, &params.LastProfileFile})
        if (std::string w = SettingsFileTooLarge(*path, lang); !w.empty())
            warnings.push_back(std::move(w));
    return warnings;
}

bool SaveSettingsAndLastProfile(const TAppParams& params, const AppSettings& s,
                                const EncoderSettings& encoder) {
    // A file refused as too large was never read: nothing of it is kept (a
    // rewrite would keep its other lines, and the refusal, for good).
    const auto startOver = [](const std::string& path) {
        // Must run before the save opens the file, because the size is judged on what is on disk;
        // a file within the limit keeps its contents.
        if (FileLargerThan(path, IniFile::kMaxSettingsBytes))
            RewriteFile(path, "");
    };
    bool ok = true;
    try {
        startOver(params.IniFile);
        SaveSettingsToIni(params.IniFile, s, params);
    } catch (const std::exception&) {
        ok = false;
    }
    // A separate try block lets the profile be saved even after the settings failed; ok stays
    // false from the first failure.
    try {
        startOver(params.LastProfileFile);
        SaveProfile(params.LastProfileFile, encoder);
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

} // namespace cw
