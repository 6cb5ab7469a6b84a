// The words for a file the program will not convert because of what the
// probe shows, and for an output that did not come out whole.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// Row statuses, before the encoder runs.
inline constexpr LangText NoSoundToExtract{"Error: the file has no sound track to extract",
                                           "Błąd: plik nie ma ścieżki dźwiękowej do wyodrębnienia"};
inline constexpr LangText NothingToConvert{"Error: the file has no picture or sound to convert",
                                           "Błąd: plik nie ma obrazu ani dźwięku do konwersji"};
inline constexpr LangText CannotReadFile{
    "Error: this FFmpeg cannot read the file (damaged, incomplete or of an unknown kind)",
    "Błąd: ten FFmpeg nie potrafi odczytać pliku (uszkodzony, niepełny lub nieznanego rodzaju)"};
// Followed by the extension, as ".vob", and then CannotReadKindEnd.
inline constexpr LangText CannotReadKind{"Error: this FFmpeg cannot read ",
                                         "Błąd: ten FFmpeg nie potrafi odczytać plików "};
inline constexpr LangText CannotReadKindEnd{" files", ""};

// Row statuses after the encode: "Error: " and what is wrong with the output.
inline constexpr LangText OutputError{"Error: ", "Błąd: "};
inline constexpr LangText OutputHasNoVideo{"the output has no video", "plik wynikowy nie ma obrazu"};
inline constexpr LangText OutputHasNoSound{"the output has no sound", "plik wynikowy nie ma dźwięku"};
inline constexpr LangText OutputUnreadable{"the output cannot be read back",
                                           "nie można odczytać pliku wynikowego"};
// "the output is 2.5 s of 4.0 s": OutputIs, the output's seconds, OutputOf, the expected seconds, " s".
inline constexpr LangText OutputIs{"the output is ", "plik wynikowy ma "};
inline constexpr LangText OutputOf{" s of ", " s z "};

// The error log's line for a row whose picture is interlaced.
inline constexpr LangText LogInterlaced{"The picture is interlaced.", "Obraz jest z przeplotem."};

// The error log's line before the encoder's output of such a row.
inline constexpr LangText LogEncoderOutput{"Encoder output:", "Wyjście kodera:"};

} // namespace cw::txt
