// Where the program's own files and the encoder are, the chosen language and
// the progress window's colours: filled once at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace cw {

struct TRgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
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
    TRgb ProgressColor{0, 0, 0};
    TRgb SuccessColor{0, 0, 255};
    TRgb FailureColor{255, 0, 0};
};

} // namespace cw
