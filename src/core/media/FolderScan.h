// The one walk of a folder's tree, for the list and for a watched folder:
// every admitted file below it, found recursively in name order. Links are followed only where they point
// inside the folder (a file reached twice is listed once), hidden entries (the temporary files of a run among
// them) are passed over, and a subfolder that cannot be read is named rather than silently missed.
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
    // The folders walked, as real paths: the folder itself first, then those
    // below it in the order they were walked (what a watch watches).
    std::vector<std::string> Dirs;
    // The folder itself or subfolders that could not be read.
    std::vector<std::string> Unreadable;
};

// `recursive` false: the folder's own files alone.
FolderScan ScanFolder(const std::string& folder, bool recursive = true);

// A path as the walk names the folders it walks: links resolved, a last
// step that does not exist kept as it is.
std::string RealPathOf(const std::string& path);

// Whether a tree folder taken from a row may be joined under an output
// directory: relative, no ".." or "." step, no empty step.
bool IsSafeTreeDir(const std::string& treeDir);

} // namespace cw
