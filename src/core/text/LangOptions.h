// Texts of the options window in both languages.
#pragma once

#include "text/Lang.h"
#include "text/LangSystem.h"

namespace cw::lang_options {

inline constexpr LangText caption{"Options", "Opcje"};
inline constexpr LangText gbShortcuts{"Shortcuts", "Skróty"};
inline constexpr LangText chShortcutDesktop{"On the Desktop", "Skrót na Pulpicie"};
inline constexpr SystemLangText chShortcutStartMenu{{"In the Start Menu", "Skrót w Menu Start"},
                                                    {"In the applications menu", "Skrót w menu aplikacji"}};
inline constexpr LangText gbLanguage{"Language", "Język"};
inline constexpr const char* rbLangEnglish = "English";
inline constexpr const char* rbLangPolish = "Polski";
inline constexpr const char* btnOK = "OK";
inline constexpr LangText gbFilesAtOnce{"Files converted at once", "Pliki konwertowane naraz"};
// The last item of the list: as many as suit the format and the machine.
inline constexpr LangText filesAtOnceAuto{"Auto", "Automatycznie"};
inline constexpr LangText gbFolders{"Folders", "Foldery"};
inline constexpr LangText chKeepFolderStructure{"Keep the folder structure", "Zachowaj strukturę folderów"};
inline constexpr LangText chSkipConverted{"Skip files already converted", "Pomiń pliki już przekonwertowane"};
// The description a shortcut carries.
inline constexpr const char* shortcutDescription = "Tolvane Clipwright";

} // namespace cw::lang_options
