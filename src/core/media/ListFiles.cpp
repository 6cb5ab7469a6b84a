#include "media/ListFiles.h"

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangSettings.h"

#include <algorithm>

namespace cw {

namespace {

// False for a row whose path holds a line break: its line would name other files.
bool ListFileCanHoldRow(const TLiRec& rec) {
    return (rec.Directory + rec.VideoFile).find_first_of("\r\n") == std::string::npos;
}

} // namespace

std::vector<std::string> SplitListFileLines(std::string_view data) {
    const size_t zero = data.find('\0');
    if (zero != std::string_view::npos)
        data = data.substr(0, zero);
    return SplitLines(data);
}

std::string RebuildListPath(std::string_view line) {
    const auto sep = std::find_if(line.rbegin(), line.rend(), IsPathSeparator);
    if (sep == line.rend())
        return std::string(line);
    // A reverse iterator's distance to rend is one more than the forward index: in
    // "/video/clip.avi" it is 7, so the last separator is at 6.
    const size_t slash = static_cast<size_t>(line.rend() - sep) - 1;
    // The root directory normalises to the empty text; the "/" still goes in
    // front of the name, so "/clip.avi" stays absolute.
    std::string path = NormalizeDir(line.substr(0, slash));
    path.push_back(line[slash]);
    path.append(line.substr(slash + 1));
    return path;
}

std::vector<std::string> ListFilePaths(std::string_view data) {
    std::vector<std::string> paths;
    // The limit is inclusive: a line of 4096 bytes is kept, one of 4097 is skipped.
    for (const std::string& line : SplitListFileLines(data)) {
        // A list names files by absolute paths; anything else would be taken
        // against whatever the current directory happens to be.
        if (line.size() > kMaxListLineLength || !IsAbsolutePath(line))
            continue;
        paths.push_back(RebuildListPath(line));
    }
    return paths;
}

std::string ListFileTooLarge(const std::string& fileName, Language lang) {
    return FileLargerThan(fileName, kMaxListFileBytes) ? FileTooLargeText(lang, fileName, "64 MB")
                                                       : std::string();
}

std::vector<std::string> ReadListFile(const std::string& fileName) {
    return ListFilePaths(ReadWholeFile(fileName, kMaxListFileBytes));
}

std::vector<std::string> RowsListFileCannotHold(const std::vector<FileRow>& rows) {
    std::vector<std::string> paths;
    for (const FileRow& row : rows)
        if (!ListFileCanHoldRow(row.Rec))
            paths.push_back(RowFullPath(row.Rec));
    return paths;
}

std::string BuildListFileText(const std::vector<FileRow>& rows) {
    std::string text;
    for (const FileRow& row : rows) {
        if (!ListFileCanHoldRow(row.Rec))
            continue;
        text += JoinPath(NormalizeDir(row.Rec.Directory), row.Rec.VideoFile);
        text += "\r\n";
    }
    return text;
}

// Rows left out of the text are not reported here; RowsListFileCannotHold gives their paths.
void WriteListFile(const std::string& fileName, const std::vector<FileRow>& rows) {
    WriteFileAtomically(fileName, BuildListFileText(rows));
}

bool IsListFileName(std::string_view fileName) {
    // The dot is part of the comparison here, unlike in IsSupportedFile, which strips it.
    return UpperCase(ExtractFileExt(fileName)) == ".LST";
}

} // namespace cw
