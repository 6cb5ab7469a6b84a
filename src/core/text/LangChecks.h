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

// "the output is outside its target: " and the first reason.
inline constexpr LangText OutsideTarget{"the output is outside its target: ",
                                        "plik wynikowy wykracza poza cel: "};
inline constexpr LangText TargetVideoCodec{"video codec ", "kodek obrazu "};
inline constexpr LangText TargetNot{", not ", ", a nie "};
inline constexpr LangText TargetProfile{"profile ", "profil "};
inline constexpr LangText TargetAbove{" above ", " powyżej "};
inline constexpr LangText TargetLevel{"level ", "poziom "};
inline constexpr LangText TargetLevelUnread{"its level cannot be read", "nie można odczytać jego poziomu"};
inline constexpr LangText TargetPicture{"picture ", "obraz "};
inline constexpr LangText TargetLargerThan{" larger than ", " większy niż "};
inline constexpr LangText TargetFrameRate{"frame rate ", "liczba klatek "};
inline constexpr LangText TargetPixelFormat{"pixel format ", "format pikseli "};
inline constexpr LangText TargetCodecTag{"codec tag ", "znacznik kodeka "};
inline constexpr LangText TargetSoundCodec{"sound codec ", "kodek dźwięku "};
inline constexpr LangText TargetChannels{"sound channels ", "kanały dźwięku "};
inline constexpr LangText TargetSoundRate{"sound rate ", "częstotliwość dźwięku "};
inline constexpr LangText TargetNoSurround{"no surround track", "brak ścieżki przestrzennej"};
inline constexpr LangText TargetExtraSurround{"a surround track it should not have",
                                              "ścieżka przestrzenna, której nie powinno być"};

// The error log's line for a row whose picture is interlaced.
inline constexpr LangText LogInterlaced{"The picture is interlaced.", "Obraz jest z przeplotem."};

// The error log's line before the encoder's output of such a row.
inline constexpr LangText LogEncoderOutput{"Encoder output:", "Wyjście kodera:"};

} // namespace cw::txt
