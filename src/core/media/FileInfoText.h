// What the file info window shows of a probe result, and the text it saves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Lang.h"

namespace cw {

// One row of the stream list: the stream's identifier and its description.
struct StreamRow {
    std::string Key;
    std::string Value;
    bool operator==(const StreamRow&) const = default;
};

// Splits a stream line at the first ": ", both parts trimmed, so that
// "Stream #0:0[0x1](und): Video: h264" keeps its identifier whole. Without
// ": " the key is empty and the value is the whole text.
StreamRow SplitStreamText(std::string_view text);

// The frame rate with exactly two decimals and the given separator ("25.00", "29,97").
std::string FormatFps(double fps, char decimalSep);

// The texts of the window's value labels and its stream list.
struct FileInfoFields {
    std::string FileName;
    std::string Directory; // the root directory shows as "/"
    std::string FileSize;
    std::string Duration;
    std::string FPS;
    std::vector<StreamRow> Streams;
    // Whether the file would be copied with the current settings, and if
    // not, the first reason; empty when not asked (copying is off).
    std::string Copy;
};

// Fields for a probed file. The rate of an interlaced picture says so and
// names its field order: "25.00 (interlaced, top field first)"; streams that
// hold no picture (sound, cover art) and no rate give "no video stream" in
// `lang` instead of 0.00. Doubled "/" in the directory (a path built from the root,
// "//clip.avi") are shown single.
FileInfoFields MakeFileInfoFields(std::string_view filePath, uint64_t fileSize, std::string_view durationText,
                                  double fps, const std::vector<std::string>& streamTexts, char decimalSep,
                                  Language lang = Language::English);

// The file the window describes: NormalizeDir of the directory, "/", the name.
std::string InfoBasePath(std::string_view directory, std::string_view fileName);
// The name "Save..." proposes: the base path followed by "_info.txt".
std::string ProposedInfoFileName(std::string_view directory, std::string_view fileName);

// The saved description; its labels are English whatever the interface language.
// Every line ends with CR LF; an empty stream list gives one row "   - ".
// A copy verdict, when there is one, is the last line ("Copy: ...").
std::string BuildFileInfoText(const FileInfoFields& fields);

} // namespace cw
