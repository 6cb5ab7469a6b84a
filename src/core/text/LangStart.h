// What the program itself prints on the console before any window opens.
#pragma once

#include "text/Lang.h"

namespace cw::lang_start {

// Each half is a single string joined from adjacent pieces, so a piece without its \n would run
// into the next line. A new option needs its line in both halves, with the description starting at
// the same column.
inline constexpr LangText usage{
    "Usage: clipwright [OPTION]... [FILE]...\n"
    "Converts video and sound files with the FFmpeg encoder.\n"
    "Every FILE is added to the list of files; a file list (*.lst) adds the files it names.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "  --             every argument after this one is a file\n",
    "Użycie: clipwright [OPCJA]... [PLIK]...\n"
    "Konwertuje pliki video i audio koderem FFmpeg.\n"
    "Każdy PLIK trafia na listę plików; lista plików (*.lst) dodaje pliki, które wymienia.\n"
    "\n"
    "  -h, --help     wypisz tę pomoc i zakończ\n"
    "  -v, --version  wypisz wersję i zakończ\n"
    "  --             każdy następny argument jest plikiem\n"};

// One line of output in two pieces: the space that ends the first piece keeps the words apart.
inline constexpr LangText noDisplay{
    "clipwright: no graphical display found (DISPLAY and WAYLAND_DISPLAY are not set); "
    "start the program inside a desktop session.\n",
    "clipwright: nie znaleziono ekranu graficznego (zmienne DISPLAY i WAYLAND_DISPLAY nie są ustawione); "
    "uruchom program w sesji pulpitu.\n"};

// The %s marks the option's place in a printf-style format, so both translations must keep exactly
// one.
inline constexpr LangText unknownOption{"clipwright: unknown option %s (see --help)\n",
                                        "clipwright: nieznana opcja %s (zobacz --help)\n"};

} // namespace cw::lang_start
