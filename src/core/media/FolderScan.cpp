/*
 * Walks a folder depth first and collects its supported files, the folders walked and those that
 * could not be read. A scanner resolves the root once, then calls itself for each subfolder, with
 * two sets of real paths shared by the whole walk to stop loops and duplicates. Files and
 * subfolders of one folder are handled in a single name order, so a subfolder's files can come
 * before a later file of its parent.
 */
#include "media/FolderScan.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "media/FileList.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

namespace cw {

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string Name;
    fs::path Path;
};

// Name order as a person reads it: letter case aside, then byte order so that
// the order is total.
bool NameLess(const Entry& a, const Entry& b) {
    // "b.avi" sorts after "A.avi" despite the byte values; "A.avi" and "a.avi" tie in lower case,
    // and the byte comparison puts "A.avi" first.
    const std::string la = LowerCase(a.Name);
    const std::string lb = LowerCase(b.Name);
    return la != lb ? la < lb : a.Name < b.Name;
}

// Compares whole path steps, so "/video2/a.avi" is not inside "/video", as a text prefix test
// would say. The root counts as inside itself. Both paths must be canonical, or a link could hide
// where a path leads.
bool Inside(const fs::path& path, const fs::path& root) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

class Scanner {
public:
    Scanner(FolderScan& out, bool recursive) : out_(out), recursive_(recursive) {}

    void Run(const std::string& folder) {
        std::error_code ec;
        root_ = fs::canonical(FsPath(folder), ec);
        if (ec || !fs::is_directory(root_, ec)) {
            out_.Unreadable.push_back(folder);
            return;
        }
        Walk(root_, "");
    }

private:
    void Walk(const fs::path& dir, const std::string& treeDir) {
        std::error_code ec;
        // The insert stands last in the condition so that only folders inside the root are
        // recorded as seen.
        const fs::path real = fs::canonical(dir, ec);
        // A link back up the tree (or to a folder seen already) is walked once.
        if (ec || !Inside(real, root_) || !dirsSeen_.insert(real).second)
            return;
        std::vector<Entry> entries;
        fs::directory_iterator it(dir, fs::directory_options::none, ec);
        for (fs::directory_iterator end; !ec && it != end; it.increment(ec))
            entries.push_back({FsPathText(it->path().filename()), it->path()});
        // An error part way through the listing also ends here, and the entries gathered so far
        // are dropped with the folder.
        if (ec) {
            out_.Unreadable.push_back(FsPathText(dir));
            return;
        }
        out_.Dirs.push_back(FsPathText(real));
        std::sort(entries.begin(), entries.end(), NameLess);
        for (const Entry& e : entries) {
            if (e.Name.empty() || e.Name.front() == '.')
                continue;
            std::error_code typeError;
            const fs::file_status st = fs::status(e.Path, typeError);
            if (typeError)
                continue; // a dangling link
            if (fs::is_directory(st)) {
                // The tree text grows by one name a level: "" becomes "a", then "a/b".
                if (recursive_)
                    Walk(e.Path, treeDir.empty() ? e.Name : treeDir + "/" + e.Name);
                continue;
            }
            if (!fs::is_regular_file(st) || !IsSupportedFile(e.Name))
                continue;
            std::error_code linkError;
            const fs::path target = fs::canonical(e.Path, linkError);
            // Of two names for one target, the first one walked wins. The entry's own path is
            // listed, not the target, so a link keeps its name and place in the tree.
            if (linkError || !Inside(target, root_) || !filesSeen_.insert(target).second)
                continue;
            out_.Files.push_back({FsPathText(e.Path), treeDir});
        }
    }

    FolderScan& out_;
    bool recursive_;
    fs::path root_;
    std::set<fs::path> dirsSeen_;
    std::set<fs::path> filesSeen_;
};

} // namespace

FolderScan ScanFolder(const std::string& folder, bool recursive) {
    FolderScan scan;
    Scanner(scan, recursive).Run(folder);
    return scan;
}

std::string RealPathOf(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(FsPath(path), ec);
    return ec ? path : FsPathText(real);
}

bool IsSafeTreeDir(const std::string& treeDir) {
    if (treeDir.empty())
        return true;
    if (treeDir.front() == '/')
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = treeDir.find('/', start);
        const std::string step =
            treeDir.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // "a//b" fails at its second step, and "a/" at the empty step after the slash.
        if (step.empty() || step == "." || step == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace cw
