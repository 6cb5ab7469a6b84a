// The files and folders below a folder, for a watched tree: what is there
// when the watch begins, and what a folder that appears brings with it.
#pragma once

#include <string>
#include <vector>

namespace cw {

struct TreeListing {
    // The folder itself first, then the folders below it (recursive walks only).
    std::vector<std::string> Dirs;
    // Regular files, links to regular files included, in name order per folder.
    std::vector<std::string> Files;
    // Folders that could not be read.
    std::vector<std::string> Unreadable;
};

// Walks `root` (one level, or every level when `recursive`). A link to a
// folder is never followed: it could lead out of the tree or round in a circle.
TreeListing WalkTree(const std::string& root, bool recursive);

} // namespace cw
