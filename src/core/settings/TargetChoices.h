// The choice lists of the settings device targets brought (profile, level,
// frame-rate mode, rate mode) and the values they stand for, shared by the
// settings panel and the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

// "Auto", then the profiles by their encoder names; item 0 stands for the empty value.
const std::vector<std::string>& VideoProfileValues(); // "", "baseline", "main", "high"
std::vector<std::string> VideoProfileItems(Language lang);
// "Auto", then the levels as the targets write them ("3.0", "4.2"); item 0 is the empty value.
const std::vector<std::string>& VideoLevelValues();
std::vector<std::string> VideoLevelItems(Language lang);
// The item of a stored value; 0 ("Auto") for an empty value, -1 for one not listed.
int ItemOfValue(const std::vector<std::string>& values, const std::string& value);

// "4", "4.0", "4,0" -> "4.0"; "auto" and "" -> ""; nothing for a level no
// encoder knows.
std::optional<std::string> LevelFromText(const std::string& text);
// "auto", "baseline", "main", "high" (any case) -> the stored value; nothing otherwise.
std::optional<std::string> ProfileFromText(const std::string& text);

// The rate modes and frame-rate modes in list order (the enums' values).
std::vector<std::string> VideoRateModeItems(Language lang); // bit rate, constant quality
std::vector<std::string> FrameRateModeItems(Language lang); // fixed, the source's, up to

} // namespace cw
