/*
 * Builds and edits the rows of the input list. A file name is first tested by extension and then
 * by what stands at its path; only a name that passes both is turned into the texts of a row and
 * appended to the shared vector `rows_`. The remaining methods reorder, tick or delete rows in
 * that vector, so a row is known only by its current index.
 */
#include "media/FileList.h"

#include <algorithm>
#include <sys/stat.h>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

namespace cw {

const std::vector<std::string>& SupportedExts() {
    static const std::vector<std::string> exts = {
        "AVI", "DIVX", "XVID", "MPG", "MPEG", "MPE", "WMV", "ASF", "MP4", "M4V", "MOV", "QT", "3GP", "3GPP",
        "3G2", "3GP2", "MKV", "FLV", "SWF", "VOB", "DAT", "RM", "RMVB", "WAV", "MP3", "AC3", "AAC", "MPC",
        "MPA", "MP2", "WMA", "FLAC", "SHN", "APE", "OGG",
        // What camcorders, phones and the web give people today.
        "MTS", "M2TS", "TS", "WEBM", "M4A", "OPUS"};
    return exts;
}

bool IsSupportedFile(std::string_view fileName) {
    // Upper-casing lets the exact search below ignore letter case: "clip.Mp4" gives ".MP4", then
    // "MP4", which is in the table. A new table entry must therefore be upper-case and without the
    // dot.
    std::string ext = UpperCase(ExtractFileExt(fileName));
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    if (ext.empty())
        return false;
    const auto& exts = SupportedExts();
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

bool IsAdmissibleFile(std::string_view fileName) {
    if (!IsSupportedFile(fileName))
        return false;
    // A FIFO, a socket or a device would block (or never end) every read of
    // it. A directory named like a clip is taken like a file: it blocks nothing.
    struct stat st {};
    // A failed stat admits the name, and the || keeps `st` from being examined in that case.
    return ::stat(std::string(fileName).c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

TLiRec MakeRow(std::string_view fileName, Language lang) {
    const std::string full = ExpandFileName(fileName);
    TLiRec rec;
    rec.VideoFile = ExtractFileName(full);
    rec.Directory = ExtractFileDir(full);
    if (rec.Directory.empty())
        rec.Directory = "/";
    rec.Size = GetFileSizeStr(FileSizeByName(full));
    rec.Status = lang == Language::Polish ? "Gotowy" : "Ready";
    return rec;
}

std::string RowFullPath(const TLiRec& rec) {
    return JoinPath(NormalizeDir(rec.Directory), rec.VideoFile);
}

bool FileList::AddToList(std::string_view fileName, Language lang) {
    if (!IsAdmissibleFile(fileName))
        return false;
    rows_.push_back(FileRow{MakeRow(fileName, lang), true});
    return true;
}

bool FileList::AddTreeFile(std::string_view fileName, std::string treeDir, Language lang) {
    if (!IsAdmissibleFile(fileName))
        return false;
    rows_.push_back(FileRow{MakeRow(fileName, lang), true, std::move(treeDir)});
    return true;
}

void FileList::ReplaceLvItems(int index1, int index2) {
    // Checked while still signed: a negative index cast to size_t would become a huge one.
    if (index1 < 0 || index2 < 0 || index1 >= Count() || index2 >= Count())
        return;
    FileRow& a = rows_[static_cast<size_t>(index1)];
    FileRow& b = rows_[static_cast<size_t>(index2)];
    // Fields are swapped one by one to leave Checked behind, so a field added to FileRow that
    // belongs to the file needs its own swap here.
    std::swap(a.Rec, b.Rec);
    std::swap(a.TreeDir, b.TreeDir);
}

int FileList::GetCheckedCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const FileRow& r) { return r.Checked; }));
}

void FileList::CheckAll() {
    for (FileRow& row : rows_)
        row.Checked = true;
}

void FileList::InvertSelection() {
    for (FileRow& row : rows_)
        row.Checked = !row.Checked;
}

void FileList::RemoveChecked() {
    // The unticked rows keep their relative order but move up, so indexes taken earlier no longer
    // fit.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const FileRow& r) { return r.Checked; }),
                rows_.end());
}

} // namespace cw
