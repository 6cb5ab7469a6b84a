/*
 * Turns the probed facts of a media file into display texts and a plain text report.
 * MakeFileInfoFields formats the values once, and BuildFileInfoText only joins those strings, so
 * both show the same. The Copy line is not filled here: the caller sets it between the two calls
 * if the report is to have it.
 */
#include "media/FileInfoText.h"

#include <charconv>
#include <cmath>

#include "media/MediaProbe.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangFiles.h"

namespace cw {

StreamRow SplitStreamText(std::string_view text) {
    // Colon and space together separate, so "Stream #0:0: Video: h264" splits into "Stream #0:0"
    // and "Video: h264". A text without them becomes a value with an empty key.
    const size_t colon = text.find(": ");
    if (colon == std::string_view::npos)
        return {std::string(), std::string(text)};
    return {Trim(text.substr(0, colon)), Trim(text.substr(colon + 1))};
}

std::string FormatFps(double fps, char decimalSep) {
    if (!std::isfinite(fps))
        fps = 0;
    char buffer[64];
    // std::to_chars writes a point whatever the locale, and the loop below swaps it: 23.976 with a
    // comma gives "23,98". A number too long for the buffer falls back to "0.00".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fps, std::chars_format::fixed, 2);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.empty())
        text = "0.00";
    for (char& c : text)
        if (c == '.')
            c = decimalSep;
    return text;
}

FileInfoFields MakeFileInfoFields(std::string_view filePath, uint64_t fileSize, std::string_view durationText,
                                  double fps, const std::vector<std::string>& streamTexts, char decimalSep,
                                  Language lang) {
    FileInfoFields fields;
    fields.FileName = ExtractFileName(filePath);
    std::string dir = ExtractFileDir(filePath);
    // Repeated because a longer run of slashes can still hold a pair after one pass.
    while (Contains(dir, "//"))
        dir = ReplaceAll(dir, "//", "/");
    if (dir.empty() && !filePath.empty() && filePath.front() == '/')
        dir = "/";
    fields.Directory = dir;
    fields.FileSize = GetFileSizeStr(fileSize);
    fields.Duration = std::string(durationText);
    fields.FPS = FormatFps(fps, decimalSep);
    bool pictureSeen = false;
    bool streamSeen = false;
    for (const std::string& text : streamTexts) {
        fields.Streams.push_back(SplitStreamText(text));
        // The rate is the picture's, and so is its scan: named beside it.
        SourceStream stream;
        // Later streams are still listed above, but no longer parsed once the first picture is
        // found. Cover art does not count as a picture, so a song with a cover can still end as
        // having no video.
        if (pictureSeen || !ParseStreamLine(text, stream))
            continue;
        streamSeen = true;
        if (stream.Kind != StreamKind::Video || stream.AttachedPic)
            continue;
        pictureSeen = true;
        if (IsInterlaced(stream.Fields))
            fields.FPS += std::string(" (interlaced, ") + FieldOrderWords(stream.Fields) + ")";
    }
    // Streams, none of them a picture, and so no rate: 0.00 would read as a broken video.
    if (streamSeen && !pictureSeen && !(fps > 0))
        fields.FPS = lang_files::NoVideo(lang);
    return fields;
}

std::string InfoBasePath(std::string_view directory, std::string_view fileName) {
    std::string path = NormalizeDir(directory);
    path.push_back('/');
    path.append(fileName);
    return path;
}

std::string ProposedInfoFileName(std::string_view directory, std::string_view fileName) {
    return InfoBasePath(directory, fileName) + "_info.txt";
}

// The labels are fixed English and lines end in CR LF, whatever the window's language.
std::string BuildFileInfoText(const FileInfoFields& fields) {
    std::string text;
    text += "File: " + InfoBasePath(fields.Directory, fields.FileName) + "\r\n";
    text += "File size: " + fields.FileSize + "\r\n";
    text += "Duration: " + fields.Duration + "\r\n";
    text += "FPS: " + fields.FPS + "\r\n";
    text += "Audio & Video streams:\r\n";
    // The window's stream list always shows at least one (empty) row.
    const std::vector<StreamRow> empty{StreamRow{}};
    for (const StreamRow& row : fields.Streams.empty() ? empty : fields.Streams)
        text += "  " + row.Key + " - " + row.Value + "\r\n";
    if (!fields.Copy.empty())
        text += "Copy: " + fields.Copy + "\r\n";
    return text;
}

} // namespace cw
