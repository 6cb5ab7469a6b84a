// Texts of folders, the record of finished conversions and resuming a run,
// English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// The row status of a file whose output is already up to date.
inline constexpr LangText UpToDate{"Already converted", "Już przekonwertowano"};

// Followed by where the damaged file now is, then RecordDamagedEnd.
inline constexpr LangText RecordDamaged{
    "The record of finished conversions was damaged and has been set aside as ",
    "Zapis ukończonych konwersji był uszkodzony i odłożono go jako "};
inline constexpr LangText RecordDamagedEnd{"; a new record has been started.", "; rozpoczęto nowy zapis."};
// Followed by the database's path.
inline constexpr LangText RecordLocked{
    "The record of finished conversions is in use by another program, so this run is not recorded and skips "
    "nothing: ",
    "Zapis ukończonych konwersji jest używany przez inny program, więc ten przebieg nie zostanie zapisany i "
    "niczego nie pominie: "};
// Followed by the database's path, ": " and its own words.
inline constexpr LangText RecordUnavailable{
    "The record of finished conversions cannot be used, so this run is not recorded and skips nothing: ",
    "Nie można użyć zapisu ukończonych konwersji, więc ten przebieg nie zostanie zapisany i niczego nie "
    "pominie: "};
inline constexpr LangText RecordNotBuilt{
    "This build keeps no record of finished conversions: every file is converted and a run cannot be "
    "resumed.",
    "Ta wersja programu nie prowadzi zapisu ukończonych konwersji: każdy plik jest konwertowany, a przebiegu "
    "nie można wznowić."};
// Followed by the database's own words.
inline constexpr LangText RecordFailed{
    "The record of finished conversions failed; the rest of this run is not recorded: ",
    "Zapis ukończonych konwersji zawiódł; reszta tego przebiegu nie zostanie zapisana: "};

// "Resume the interrupted conversion (7 files left)?"; Polish counts have
// three forms (1 plik, 2-4 pliki, 5 plików).
inline constexpr LangText ResumeRun{"Resume the interrupted conversion (", "Wznowić przerwaną konwersję ("};
inline constexpr LangText ResumeRunOneLeft{" file left)?", " pozostały plik)?"};
inline constexpr LangText ResumeRunFewLeft{" files left)?", " pozostałe pliki)?"};
inline constexpr LangText ResumeRunManyLeft{" files left)?", " pozostałych plików)?"};

inline constexpr LangText ResumeUnreadable{"The interrupted conversion's settings cannot be read back: its "
                                           "files are back in the list, to be converted "
                                           "with the settings shown.",
                                           "Nie można odczytać ustawień przerwanej konwersji: jej pliki "
                                           "wróciły na listę i można je przekonwertować z "
                                           "widocznymi ustawieniami."};

// The status bar after a folder add; followed by the folders' paths.
inline constexpr LangText FoldersUnreadable{"Folders that could not be read: ",
                                            "Nie można odczytać folderów: "};

} // namespace cw::txt
