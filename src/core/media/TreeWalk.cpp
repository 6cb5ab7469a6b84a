/*
 * Lists a tree with a stack of pending folders instead of recursion: each folder popped adds its
 * sorted files to the result and, in a recursive walk, pushes its subfolders. A folder that fails
 * is noted and the walk goes on with the next.
 */
#include "media/TreeWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

namespace cw {

TreeListing WalkTree(const std::string& root, bool recursive) {
    namespace fs = std::filesystem;
    TreeListing out;
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(FsPath(dir), ec);
        if (ec) {
            out.Unreadable.push_back(dir);
            continue;
        }
        out.Dirs.push_back(dir);
        std::vector<std::string> files;
        std::vector<std::string> dirs;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            const std::string path = JoinPath(dir, FsPathText(it->path().filename()));
            std::error_code kindError;
            // Links are tested first because is_directory() follows them and would queue a linked
            // folder.
            if (it->is_symlink(kindError)) {
                if (it->is_regular_file(kindError))
                    files.push_back(path);
            } else if (it->is_directory(kindError)) {
                dirs.push_back(path);
            } else if (it->is_regular_file(kindError)) {
                files.push_back(path);
            }
        }
        // A listing that broke off midway leaves the folder in both Dirs and Unreadable, with the
        // files found so far kept.
        if (ec)
            out.Unreadable.push_back(dir);
        std::sort(files.begin(), files.end());
        out.Files.insert(out.Files.end(), files.begin(), files.end());
        if (recursive) {
            // Reversed onto the stack, so that the folders come out in name order.
            std::sort(dirs.rbegin(), dirs.rend());
            // With a and b pushed as b, a, folder a is popped first, and its subfolders come
            // before b.
            pending.insert(pending.end(), dirs.begin(), dirs.end());
        }
    }
    return out;
}

} // namespace cw
