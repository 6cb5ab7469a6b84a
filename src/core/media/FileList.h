// The rows of the input file list. The list view only shows these rows; every
// rule about what a row holds and how rows move lives here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Lang.h"

namespace cw {

// The four texts of one row.
struct TLiRec {
    std::string VideoFile; // name with extension, no directory
    std::string Directory; // directory part, no trailing "/"; the root directory is "/"
    std::string Size;      // GetFileSizeStr of the size when the row was added
    std::string Status;    // "Ready" / "Gotowy", later the conversion's outcome

    bool operator==(const TLiRec&) const = default;
};

struct FileRow {
    TLiRec Rec;
    bool Checked = true;
    // Added with a folder: the file's folder below it ("a/b"), which the
    // output tree repeats; "" for a file added on its own.
    std::string TreeDir{};
};

// The admitted extensions, upper-case, without the dot, in their order.
const std::vector<std::string>& SupportedExts();
// True when the name's extension (after the last "." of the name part) is admitted.
bool IsSupportedFile(std::string_view fileName);
// Whether AddToList takes the file: a supported extension, and no FIFO,
// socket or device at the path (links followed; a missing file and a
// directory are admitted).
bool IsAdmissibleFile(std::string_view fileName);
// The row a file would become: absolute path split into name and directory, size text,
// and the "Ready" status in the given language.
TLiRec MakeRow(std::string_view fileName, Language lang);
// The full path a row names: Directory, "/", VideoFile (a root directory gives "/name").
std::string RowFullPath(const TLiRec& rec);

class FileList {
public:
    // Admits one file as a new last row, ticked; false when IsAdmissibleFile is.
    bool AddToList(std::string_view fileName, Language lang);
    // The same for a file found in an added folder, with its place in the tree.
    bool AddTreeFile(std::string_view fileName, std::string treeDir, Language lang);
    // Rows as they are, after the last one.
    void AddRows(const std::vector<FileRow>& rows) { rows_.insert(rows_.end(), rows.begin(), rows.end()); }
    // Exchanges the four texts of two rows (and their places in a tree); ticks stay with the positions. Bad
    // indexes are ignored.
    void ReplaceLvItems(int index1, int index2);
    int GetCheckedCount() const;
    void CheckAll();
    void InvertSelection();
    // Deletes every ticked row.
    void RemoveChecked();
    void Clear() { rows_.clear(); }

    int Count() const { return static_cast<int>(rows_.size()); }
    const FileRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    void SetChecked(int index, bool checked) { rows_.at(static_cast<size_t>(index)).Checked = checked; }
    void SetStatus(int index, std::string status) {
        rows_.at(static_cast<size_t>(index)).Rec.Status = std::move(status);
    }
    const std::vector<FileRow>& Rows() const { return rows_; }

private:
    std::vector<FileRow> rows_;
};

} // namespace cw
