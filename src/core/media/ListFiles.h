// List files (".lst"): one path per line. Saving writes every row of the list;
// loading offers every line to the list, which admits only supported files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/FileList.h"

namespace cw {

// Longest line offered to the list: no longer path can name a file here.
inline constexpr size_t kMaxListLineLength = 4096;

// The lines of a list file's content: lines end at CR LF, CR or LF; a last line
// without a line end counts; the text ends at the first zero byte; nothing is trimmed.
std::vector<std::string> SplitListFileLines(std::string_view data);

// The path a list file line names: its directory part through NormalizeDir and
// one "/", then its name part ("/video/./clip.avi" gives "/video/clip.avi").
// A line without "/" stays a bare name.
std::string RebuildListPath(std::string_view line);

// The paths of a list file's content, in file order, ready for AddToList.
// Lines longer than kMaxListLineLength and lines that are not absolute paths
// are left out (never taken against the current directory).
std::vector<std::string> ListFilePaths(std::string_view data);

// A list file of a few hundred thousand paths; a larger one is not read.
inline constexpr uint64_t kMaxListFileBytes = 64 * 1024 * 1024;

// Reads a list file; throws std::system_error when it cannot be read, and
// (EFBIG) without reading it when it is larger than kMaxListFileBytes.
std::vector<std::string> ReadListFile(const std::string& fileName);

// The warning for a list file larger than kMaxListFileBytes; empty for any other.
std::string ListFileTooLarge(const std::string& fileName, Language lang);

// The full paths of the rows a list file cannot hold, in list order.
std::vector<std::string> RowsListFileCannotHold(const std::vector<FileRow>& rows);

// The content "Save file list..." writes: one line per row, ticked or not, in
// list order, each ended by CR LF, leaving out the rows a list file cannot
// hold; an empty list gives the empty text.
std::string BuildListFileText(const std::vector<FileRow>& rows);

// Writes the list file, replacing any existing content; throws std::system_error.
void WriteListFile(const std::string& fileName, const std::vector<FileRow>& rows);

// True when a dropped name is a list file (its extension is ".lst" in any case).
bool IsListFileName(std::string_view fileName);

} // namespace cw
