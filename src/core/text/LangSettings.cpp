/*
 * Builds the settings warnings as finished strings in the requested language. Nearly every
 * function makes the same choice: Polish gets its own text, and any other Language value falls
 * through to English. The six bitrate, FPS and sampling warnings pass their wording to one local
 * helper, which fixes the order of the parts, while the file and encoder messages put theirs
 * together themselves. No state is kept between calls, so they can be made in any order.
 */
#include "text/LangSettings.h"

namespace cw {

namespace {

constexpr const char* kCrLf = "\r\n";

// English: the setting's name and value first, then the rule; Polish the other way round.
std::string Warning(Language lang, const char* enName, const char* enRule, const char* plRule,
                    const std::string& text) {
    // The Polish rule already names the setting, so enName is not used here. For "abc" as video
    // bitrate the first line is the rule and the second is "Podano: abc". The std::string around
    // plRule is needed because two char pointers cannot be added.
    if (lang == Language::Polish)
        return std::string(plRule) + kCrLf + "Podano: " + text;
    // The same "abc" gives "Video bitrate: abc" and then the rule. enName must bring its own colon
    // and space, as none is added here.
    return std::string(enName) + text + kCrLf + enRule;
}

} // namespace

const char* HomePageUrl(Language lang) {
    // Both results point to constants with static lifetime, so the caller must not free them.
    return lang == Language::Polish ? kHomePageUrlPl : kHomePageUrl;
}

std::string EncoderMissingText(Language lang) {
    const std::string paragraphBreak = "\r\n\r\n";
    if (lang == Language::Polish)
        return std::string("Nie można odnaleźć kodera FFmpeg!") + paragraphBreak +
               "Przed rozpoczęciem korzystania z programu Tolvane Clipwright należy wypakować WSZYSTKIE "
               "pliki "
               "z dystrybucyjnego archiwum Tolvane_Clipwright.zip (a w szczególności wszystkie pliki EXE)." +
               paragraphBreak +
               "Jeśli przez przypadek usunąłeś potrzebne pliki, możesz pobrać najnowszą wersję programu ze "
               "strony " +
               kHomePageUrlPl + ".";
    return std::string("Could not find FFmpeg encoder!") + paragraphBreak +
           "Remember to extract all files from the original ZIP archive (Tolvane_Clipwright.zip). Especially "
           "all EXE files." +
           paragraphBreak + "You can download the latest version of Tolvane Clipwright from " + kHomePageUrl +
           ".";
}

std::string NotRegularSettingsFileText(Language lang, const std::string& path) {
    if (lang == Language::Polish)
        return "\"" + path + "\" nie jest zwykłym plikiem: program go nie odczytuje i nie zapisuje.";
    return "\"" + path + "\" is not a regular file: the program neither reads nor writes it.";
}

// The limit arrives already formatted with its unit and is inserted unchanged.
std::string FileTooLargeText(Language lang, const std::string& path, const std::string& limit) {
    if (lang == Language::Polish)
        return "\"" + path + "\" jest większy niż " + limit + ": program go nie odczytuje.";
    return "\"" + path + "\" is larger than " + limit + ": the program does not read it.";
}

std::string VideoBitrateWarning(Language lang, const std::string& text) {
    return Warning(lang, "Video bitrate: ", "Bitrate must be a integer value!",
                   "Bitrate video musi być liczbą całkowitą!", text);
}

std::string VideoFpsWarning(Language lang, const std::string& text) {
    return Warning(lang, "Video FPS: ", "FPS must be a float value!", "FPS musi być liczbą rzeczywistą!",
                   text);
}

// The range is typed into both texts, not taken from kMaxVideoKbps, so a new maximum must be
// changed in three places.
std::string VideoBitrateRangeWarning(Language lang, const std::string& text) {
    return Warning(lang, "Video bitrate: ", "Bitrate must be a whole number from 1 to 1000000 (kbit/s)!",
                   "Bitrate video musi być liczbą całkowitą od 1 do 1000000 (kbit/s)!", text);
}

// The 1000 repeats kMaxVideoFps by hand in both languages.
std::string VideoFpsRangeWarning(Language lang, const std::string& text) {
    return Warning(lang, "Video FPS: ", "FPS must be greater than 0 and at most 1000!",
                   "FPS musi być większe od 0 i nie większe niż 1000!", text);
}

std::string AudioBitrateWarning(Language lang, const std::string& text) {
    return Warning(lang, "Audio bitrate: ", "Bitrate must be a real number!",
                   "Bitrate audio musi być liczbą rzeczywistą!", text);
}

std::string AudioSamplingWarning(Language lang, const std::string& text) {
    return Warning(lang, "Audio sampling frequency: ", "Frequency must be a integer value!",
                   "Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!", text);
}

} // namespace cw
