// The application settings file: everything about the main window that is not
// an encoder setting, kept between runs in section MAIN of clipwright.ini.
#pragma once

#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

#include <array>
#include <string>
#include <vector>

namespace cw {

struct ScreenSize {
    int Width = 0;
    int Height = 0;
};

// Every key of the file. Before loading, the fields hold the window's current
// values, which are the defaults of missing or unreadable keys.
struct AppSettings {
    bool Maximized = false;
    // The normal (not maximized) geometry of the main window, outer frame.
    int Left = 256;
    int Top = 115;
    int Width = 786;
    int Height = 600;
    int OutputFormat = 0;           // 0..7
    bool BottomPanelVisible = true; // the settings panel is shown
    int OutputExists = 0;           // "If output file exists :", -1 = no selection
    int AfterConversion = 0;        // "After conversion :", -1 = no selection
    bool OutIn = true;              // "Output directory = Input directory"
    std::string OutDir;
    std::array<int, 5> ColumnWidths{42, 260, 285, 65, 90};
    bool GridLines = true;
    std::string LastDir; // where "Add files..." opens

    bool operator==(const AppSettings&) const = default;
};

// When the settings file does not exist, the language follows the locale.
void DecideStartLanguage(TAppParams& params, bool localeIsPolish);

// Reads the file into `s` and `params` (language, encoder file, encoder
// dialect); false and
// nothing changed when the file does not exist. "LastDir" is taken only when
// it names an existing directory.
bool LoadSettingsFromIni(const std::string& fileName, AppSettings& s, TAppParams& params, ScreenSize screen);

// Writes every key in its order (the four geometry keys only when not
// maximized, so the file keeps the last normal geometry), rewriting the file
// in place and atomically. Throws std::system_error.
void SaveSettingsToIni(const std::string& fileName, const AppSettings& s, const TAppParams& params);

// Start-up: the data directory (with its parents) and the profiles directory
// are created when missing; failures are left for the saves to meet.
void CreateDataDirs(const TAppParams& params);

// The settings file and the last-session profile when something other than a
// regular file stands at their paths (links followed): such a file is neither
// read nor written.
std::vector<std::string> SettingsFilesNotRegular(const TAppParams& params);
// The warning for a settings or profile file too large to be read (it is
// then neither read nor saved over); empty for any other.
std::string SettingsFileTooLarge(const std::string& path, Language lang);
// The warnings for the program's own settings files that are too large
// (SaveSettingsAndLastProfile writes such a file afresh).
std::vector<std::string> SettingsFilesTooLarge(const TAppParams& params, Language lang);

// Closing: the settings file, then the last-session profile. Each is written
// whole or not at all, and a failure of one does not stop the other. Returns
// false when something could not be written.
bool SaveSettingsAndLastProfile(const TAppParams& params, const AppSettings& s,
                                const EncoderSettings& encoder);

} // namespace cw
