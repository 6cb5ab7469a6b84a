// The interface language and the pattern every text of the program follows:
// English and Polish side by side, picked when the text is shown.
#pragma once

#include "Version.h"

namespace cw {

enum class Language { English = 0, Polish = 1 };

struct LangText {
    const char* en;
    const char* pl;
    const char* operator()(Language lang) const { return lang == Language::Polish ? pl : en; }
};

inline constexpr const char* kProductName = "Tolvane Clipwright";
inline constexpr const char* kProductVersion = CLIPWRIGHT_VERSION;
inline constexpr const char* kMainCaption = "Tolvane Clipwright " CLIPWRIGHT_VERSION;

} // namespace cw
