// Settings records and checks that several test files share.
#pragma once

#include <optional>
#include <string>

#include "settings/EncoderSettings.h"
#include "support/IniFile.h"

namespace cw::test {

// Settings that differ from the defaults in every field, so that a load,
// a save or a reset that misses a field is seen.
inline EncoderSettings EveryFieldChanged() {
    EncoderSettings s;
    s.OutputFormat = 3;
    s.VideoBitrate = " 750 ";
    s.VideoFPS = "29,97";
    s.AudioBitrate = 11;
    s.AudioSampling = 6;
    s.DoNotCopyAudio = true;
    s.Volume = 250;
    s.Resolution = 1;
    s.ResWidth = 640;
    s.ResHeight = 360;
    s.CropTop = 8;
    s.CropBottom = 10;
    s.CropLeft = 12;
    s.CropRight = 14;
    s.SizeLimit = true;
    s.SizeLimitValue = "\"1,5\"";
    s.SizeLimitUnit = 0;
    s.TimeLimitDuration = true;
    s.TimeLimitDH = 1;
    s.TimeLimitDM = 60;
    s.TimeLimitDS = 59;
    s.TimeLimitStart = true;
    s.TimeLimitSH = 100;
    s.TimeLimitSM = 2;
    s.TimeLimitSS = 3;
    s.AdditionalParams = {"-metadata title=\"a;b=c\""};
    return s;
}

// The settings file's MAIN keys that a session's end writes from the main
// window: language, format, existing-file choice and the window's place.
struct StoredMainKeys {
    std::string Language; // "EN" or "PL"
    int OutputFormat = -1;
    int OutputExists = -1; // cbOutputExists
    int Left = -1, Top = -1, Width = -1, Height = -1;
    std::optional<bool> Maximized;
    std::optional<bool> BottomPanelVisible;
};

// The keys of `expected` that the settings file holds otherwise, as
// "key: found (expected)" lines; empty when all match.
inline std::string StoredMainKeyDifferences(const IniFile& ini, const StoredMainKeys& expected) {
    std::string out;
    const auto check = [&out](const char* key, const std::string& found, const std::string& want) {
        if (found != want)
            out += std::string(key) + ": " + found + " (" + want + ")\n";
    };
    const auto number = [&](const char* key, int want) {
        check(key, std::to_string(ini.ReadInteger("MAIN", key, -1)), std::to_string(want));
    };
    const auto flag = [&](const char* key, const std::optional<bool>& want) {
        if (want)
            check(key, ini.ReadBool("MAIN", key, !*want) ? "1" : "0", *want ? "1" : "0");
    };
    check("Language", ini.ReadString("MAIN", "Language", ""), expected.Language);
    number("OutputFormat", expected.OutputFormat);
    number("cbOutputExists", expected.OutputExists);
    number("Left", expected.Left);
    number("Top", expected.Top);
    number("Width", expected.Width);
    number("Height", expected.Height);
    flag("Maximized", expected.Maximized);
    flag("BottomPanelVisible", expected.BottomPanelVisible);
    return out;
}

} // namespace cw::test
