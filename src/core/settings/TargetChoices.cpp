/*
 * Pairs the stored values of video profile and level with the items shown for them, and turns
 * typed text into such values. Each value list runs parallel to its item list, so a position found
 * by ItemOfValue is valid in both; place 0 is the empty value, shown as the automatic choice. The
 * text functions return nullopt for refused text and an empty string for the automatic choice,
 * which callers must keep apart.
 */
#include "settings/TargetChoices.h"

#include <algorithm>

#include "support/TL_Strings.h"
#include "text/LangTargetSettings.h"

namespace cw {

const std::vector<std::string>& VideoProfileValues() {
    static const std::vector<std::string> values{"", "baseline", "main", "high"};
    return values;
}

std::vector<std::string> VideoProfileItems(Language lang) {
    return {txt::ChoiceAuto(lang), "Baseline", "Main", "High"};
}

const std::vector<std::string>& VideoLevelValues() {
    // H.264's and HEVC's levels together; each encoder refuses what it lacks.
    static const std::vector<std::string> values{"",    "1.0", "1.1", "1.2", "1.3", "2.0", "2.1",
                                                 "2.2", "3.0", "3.1", "3.2", "4.0", "4.1", "4.2",
                                                 "5.0", "5.1", "5.2", "6.0", "6.1", "6.2"};
    return values;
}

std::vector<std::string> VideoLevelItems(Language lang) {
    // Copied from the values, so the two lists cannot drift apart when a level is added.
    std::vector<std::string> items = VideoLevelValues();
    items[0] = txt::ChoiceAuto(lang);
    return items;
}

int ItemOfValue(const std::vector<std::string>& values, const std::string& value) {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

std::optional<std::string> LevelFromText(const std::string& text) {
    std::string t = LowerCase(Trim(text));
    if (t.empty() || t == "auto")
        return std::string();
    std::replace(t.begin(), t.end(), ',', '.');
    // "4" becomes "4.0" and, through the replacement above, "4,1" becomes "4.1".
    if (t.size() == 1)
        t += ".0";
    if (ItemOfValue(VideoLevelValues(), t) <= 0)
        return std::nullopt;
    return t;
}

std::optional<std::string> ProfileFromText(const std::string& text) {
    const std::string t = LowerCase(Trim(text));
    if (t == "auto")
        return std::string();
    // Empty text is refused here, while LevelFromText takes it as the automatic choice.
    if (t.empty() || ItemOfValue(VideoProfileValues(), t) <= 0)
        return std::nullopt;
    return t;
}

std::vector<std::string> VideoRateModeItems(Language lang) {
    // The order follows the numbers of VideoRateMode.
    return {txt::RateModeBitrate(lang), txt::RateModeQuality(lang)};
}

std::vector<std::string> FrameRateModeItems(Language lang) {
    // The order follows the numbers of FrameRateMode.
    return {txt::FpsModeFixed(lang), txt::FpsModeSource(lang), txt::FpsModeUpTo(lang)};
}

} // namespace cw
