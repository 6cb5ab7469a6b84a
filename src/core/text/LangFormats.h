// Texts of what the encoder at hand can make: why a format cannot be made
// (a clause that follows "Error: " or stands in a tooltip) and the notes of the
// stand-ins taken for parts it lacks.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// "this FFmpeg cannot write " + file kind ("AIFF") + " files".
inline constexpr LangText CannotWriteFiles{"this FFmpeg cannot write ",
                                           "ten FFmpeg nie potrafi zapisywać plików "};
inline constexpr LangText CannotWriteFilesEnd{" files", ""};
// "this FFmpeg has no " + codec ("MPEG-4", "MP3") + " encoder".
inline constexpr LangText HasNoEncoder{"this FFmpeg has no ", "ten FFmpeg nie ma kodera "};
inline constexpr LangText HasNoEncoderEnd{" encoder", ""};
// "this FFmpeg has no " + filter name + " filter, " + what it is needed for.
inline constexpr LangText HasNoFilter{"this FFmpeg has no ", "ten FFmpeg nie ma filtra "};
inline constexpr LangText HasNoFilterEnd{" filter", ""};
inline constexpr LangText FilterForCropping{", needed for the cropping", ", potrzebnego do kadrowania"};
inline constexpr LangText FilterForSize{", needed to size the picture",
                                        ", potrzebnego do zmiany rozmiaru obrazu"};
inline constexpr LangText FilterForVolume{", needed for the volume", ", potrzebnego do zmiany głośności"};
inline constexpr LangText FilterForToneMapping{", needed to turn the HDR picture into SDR",
                                               ", potrzebnego do zamiany obrazu HDR na SDR"};
inline constexpr LangText FilterForDownmix{", needed to mix the surround sound down to stereo",
                                           ", potrzebnego do zmiksowania dźwięku przestrzennego do stereo"};
// "this FFmpeg is too old for " + format ("M4A (AAC)") + " files".
inline constexpr LangText TooOldFor{"this FFmpeg is too old for ", "ten FFmpeg jest za stary na pliki "};
inline constexpr LangText TooOldForEnd{" files", ""};
// After the codec of a file kind that shares it: " for WAV".
inline constexpr LangText ForFileKind{" for ", " dla "};

// The stand-ins, one line each in the log.
inline constexpr LangText Mp4MuxerForIpodNote{
    "This FFmpeg has no ipod muxer: the file is written by its mp4 muxer with the M4V brand.",
    "Ten FFmpeg nie ma multipleksera ipod: plik zapisuje multiplekser mp4 z marką M4V."};
inline constexpr LangText Mp4MuxerForM4aNote{
    "This FFmpeg has no ipod muxer: the file is written by its mp4 muxer with the M4A brand.",
    "Ten FFmpeg nie ma multipleksera ipod: plik zapisuje multiplekser mp4 z marką M4A."};
inline constexpr LangText ScaleWithoutSetsarNote{
    "This FFmpeg has no setsar filter: the scale filter alone makes the pixels square and tags the "
    "shape it leaves.",
    "Ten FFmpeg nie ma filtra setsar: sam filtr scale robi piksele kwadratowymi i zapisuje w pliku "
    "kształt, jaki zostawia."};
inline constexpr LangText TextSubtitlesLeftOutNote{
    "This FFmpeg has no mov_text encoder: the text subtitles are left out.",
    "Ten FFmpeg nie ma kodera mov_text: napisy tekstowe zostają pominięte."};
inline constexpr LangText OpenH264ForX264Note{
    "This FFmpeg has no libx264 encoder: the H.264 picture is encoded by libopenh264 (Constrained "
    "Baseline, bit-rate control).",
    "Ten FFmpeg nie ma kodera libx264: obraz H.264 koduje libopenh264 (Constrained Baseline, kontrola "
    "przepływności)."};
inline constexpr LangText YadifForBwdifNote{
    "The picture is interlaced and this FFmpeg has no bwdif filter: it is deinterlaced by yadif.",
    "Obraz jest z przeplotem, a ten FFmpeg nie ma filtra bwdif: przeplot usuwa filtr yadif."};
inline constexpr LangText LeftInterlacedNote{
    "The picture is interlaced and this FFmpeg has neither the bwdif nor the yadif filter: it stays "
    "interlaced.",
    "Obraz jest z przeplotem, a ten FFmpeg nie ma filtra bwdif ani yadif: przeplot zostaje."};

inline constexpr LangText SurroundLeftOutNote{
    "This FFmpeg has no AC-3 encoder: the surround track is left out (the stereo track is kept).",
    "Ten FFmpeg nie ma kodera AC-3: ścieżka przestrzenna zostaje pominięta (ścieżka stereo zostaje)."};

} // namespace cw::txt
