// The files a folder adds to the list: every admitted file below it, found
// recursively in name order. Links are followed only where they point inside
// the folder (a file reached twice is listed once), hidden entries (the
// temporary files of a run among them) are passed over, and a subfolder that
// cannot be read is named rather than silently missed.
#pragma once

#include <string>
#include <vector>

namespace cw {

struct FolderFile {
    std::string Path;
    // The file's folder relative to the folder added ("" for a file directly
    // in it; "a/b" below), which a mirrored output tree repeats.
    std::string TreeDir;
};

struct FolderScan {
    std::vector<FolderFile> Files;
    // The folder itself or subfolders that could not be read.
    std::vector<std::string> Unreadable;
};

FolderScan ScanFolder(const std::string& folder);

// Whether a tree folder taken from a row may be joined under an output
// directory: relative, no ".." or "." step, no empty step.
bool IsSafeTreeDir(const std::string& treeDir);

} // namespace cw
