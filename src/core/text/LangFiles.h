// Texts of the file info window in both languages.
#pragma once

#include "text/Lang.h"

namespace cw::lang_files {

inline constexpr LangText caption{"Video file properties", "Właściwości pliku video"};
inline constexpr LangText lblFileNameDesc{"File name :", "Nazwa pliku :"};
inline constexpr LangText lblDirectoryDesc{"Directory :", "Katalog :"};
inline constexpr LangText lblFileSizeDesc{"File size :", "Rozmiar :"};
inline constexpr LangText lblDurationDesc{"Duration :", "Czas :"};
inline constexpr const char* lblFPSDesc = "FPS :";
// In place of the frame rate of a file whose streams hold no picture (sound only, cover art).
inline constexpr LangText NoVideo{"no video stream", "brak strumienia video"};
// "&&" shows as one ampersand.
inline constexpr LangText lblStreams{"Audio && Video Streams :", "Strumienie Audio && Video :"};
// The index is the column number, and each inner pair is English, then Polish.
inline constexpr LangText valColumns[2] = {{"Stream", "Strumień"}, {"Details", "Szczegóły"}};
inline constexpr LangText actSave{"Save...", "Zapisz..."};
inline constexpr LangText actClose{"Close", "Zamknij"};
// Description, bar, pattern: the form ToDialogFilter of LangMain takes, which turns the English
// text into "Text files (*.txt)".
inline constexpr LangText dlgSaveFilter{"Text files (*.TXT)|*.txt", "Pliki tekstowe (*.TXT)|*.txt"};

} // namespace cw::lang_files
