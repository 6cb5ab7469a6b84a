// Texts of the progress status line, English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw {

inline constexpr LangText kStatusSeeking{"Seeking start position...", "Wyszukiwanie pozycji startowej..."};
inline constexpr LangText kStatusConverting{"Converting file: ", "Konwertowanie pliku: "};
inline constexpr LangText kStatusSpeed{"Speed: ", "Szybkość: "};
inline constexpr LangText kStatusFramesPerSec{" frames/sec", " klatek/sek"};
inline constexpr LangText kStatusFrame{"Frame ", "Klatka "};
inline constexpr LangText kStatusComplete{"Complete: ", "Zakończono: "};
inline constexpr const char* kStatusSeparator = "  ::::  ";
// Stands in the echo for the lines of a long output that are no longer kept.
inline constexpr LangText kLinesNotShownBefore{"[… ", "[… nie pokazano wierszy: "};
inline constexpr LangText kLinesNotShownAfter{" lines not shown …]", " …]"};

} // namespace cw
