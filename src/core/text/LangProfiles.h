// Texts of the profile row, the profile list and the profile dialogs.
#pragma once

#include "text/Lang.h"

namespace cw {

// The two fixed items of the profile list as the list is built.
inline constexpr LangText kProfileItemLastSession{"The last session settings",
                                                  "Ustawienia z ostatniej sesji programu"};
inline constexpr LangText kProfileItemDefaults{"Default encoder settings", "Domyślne ustawienia kodera"};

// Titles of the file dialogs of "Load encoder settings..." and "Save encoder settings...".
inline constexpr LangText kProfileOpenCaption{"Load encoder settings", "Wczytaj ustawienia kodera"};
inline constexpr LangText kProfileSaveCaption{"Save encoder settings", "Zapisz ustawienia kodera"};
inline constexpr const char* kProfileDefaultExt = "ini";

} // namespace cw
