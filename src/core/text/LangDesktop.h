// The texts the program hands to the desktop: the reason it keeps the machine
// awake and the title of the notification at the end of a run.
#pragma once

#include <string>

#include "text/Lang.h"

namespace cw::txt {

inline constexpr LangText RunFinished{"Conversion finished", "Konwersja zakończona"};

// "Converting 20 files": shown by the desktop beside the lock that keeps it awake.
std::string KeepAwakeReason(int files, Language lang);

} // namespace cw::txt
