// Texts of the settings and the argument builder in both languages: the
// language-dependent list items, the encoder-missing warning and the warnings
// of the two validating parameter groups.
#pragma once

#include <string>

#include "text/Lang.h"
#include "text/LangSystem.h"

namespace cw {

// The product's home pages, named in the encoder-missing warning and the About window.
inline constexpr const char* kHomePageUrl = "https://clipwright.example.org/";
inline constexpr const char* kHomePageUrlPl = "https://clipwright.example.org/pl/";
const char* HomePageUrl(Language lang);

namespace texts {

inline constexpr LangText ResolutionCustom{"Custom", "Własne"};

inline constexpr LangText OutputExistsRename{"Rename file", "Zmień nazwę"};
inline constexpr LangText OutputExistsOverwrite{"Overwrite it", "Nadpisz"};
inline constexpr LangText OutputExistsSkip{"Skip file", "Pomiń plik"};

inline constexpr LangText AfterConversionNothing{"Do nothing", "Nic nie rób"};
inline constexpr LangText AfterConversionClose{"Close application", "Zamknij program"};
inline constexpr SystemLangText AfterConversionShutdown{{"Close Windows", "Zamknij Windows"},
                                                        {"Shut down the computer", "Wyłącz komputer"}};

} // namespace texts

// The three paragraphs of the encoder-missing warning, separated by CR LF CR LF.
std::string EncoderMissingText(Language lang);

// Why a settings or profile file at `path` is left alone.
std::string NotRegularSettingsFileText(Language lang, const std::string& path);
// A settings, profile or list file larger than the program reads; `limit` as "1 MB".
std::string FileTooLargeText(Language lang, const std::string& path, const std::string& limit);

// The warnings of the argument builder; `text` is the setting's text as the user sees it.
std::string VideoBitrateWarning(Language lang, const std::string& text);
std::string VideoFpsWarning(Language lang, const std::string& text);
// A number, but not one the encoder can take (none, negative, beyond any
// real file's); the range is part of the text.
std::string VideoBitrateRangeWarning(Language lang, const std::string& text);
std::string VideoFpsRangeWarning(Language lang, const std::string& text);
inline constexpr int kMaxVideoKbps = 1000000;
inline constexpr int kMaxVideoFps = 1000;
std::string AudioBitrateWarning(Language lang, const std::string& text);
std::string AudioSamplingWarning(Language lang, const std::string& text);

} // namespace cw
