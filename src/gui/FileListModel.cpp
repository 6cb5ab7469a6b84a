/*
 * Presents a FileList to Qt's views as a table of five columns: reads come straight from the list,
 * and changes are made to it together with the signals the views need. Insertions announce their
 * exact range beforehand, so the admissible files are gathered first; removing and clearing reset
 * the model instead. A drag carries only the number of its source row, which dropMimeData turns
 * into an exchange with the target row. Code that changes the list directly has to call
 * RowsChanged afterwards, or the views go on showing the old rows.
 */
#include "FileListModel.h"
#include "QtText.h"

#include <QMimeData>

#include <algorithm>
#include <limits>
#include <set>

#include "text/LangMain.h"

namespace cw {

namespace {} // namespace

// Only a reference is kept, so the list has to outlive the model.
FileListModel::FileListModel(FileList& files, QObject* parent) : QAbstractTableModel(parent), files_(files) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table; answering with the
    // full count there would make the table look like a tree.
    return parent.isValid() ? 0 : files_.Count();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the present count, because an index may be older than the last
    // change of the list.
    if (!index.isValid() || index.row() >= files_.Count())
        return {};
    const FileRow& row = files_.Row(index.row());
    const int col = index.column();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (col) {
        case 0:
            // The number is worked out from the position, row 0 showing "1", so nothing stored has
            // to be renumbered after a change. It has no tooltip.
            return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
        case 1:
            return Q(row.Rec.VideoFile);
        case 2:
            return Q(row.Rec.Directory);
        case 3:
            return Q(row.Rec.Size);
        case 4:
            return Q(row.Rec.Status);
        }
    }
    if (role == Qt::CheckStateRole && col == 0)
        return row.Checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        if (col == 3)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (col == 4)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the tick in column 0 can be changed through the view; the texts are read-only.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    files_.SetChecked(index.row(), checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Sent from here and not from SetChecked, so a listener that calls SetChecked in answer does
    // not set itself off again.
    emit checkToggled(index.row());
    return true;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(lang_main::lvColumns[section](lang_));
    // The same alignment per column as in data(), so that a heading stands over its values; change
    // the two together.
    if (role == Qt::TextAlignmentRole) {
        if (section == 3)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (section == 4)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows accept drops on themselves, which is how dropMimeData learns the row under the pointer
    // as its parent.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                      Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList FileListModel::mimeTypes() const {
    return {QString::fromLatin1(kRowMimeType)};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    // The first selected row, the one with the lowest index, is the one exchanged.
    int first = std::numeric_limits<int>::max();
    // The view passes one index per selected cell, so a row can occur several times and in no
    // promised order; the minimum copes with both.
    for (const QModelIndex& i : indexes)
        if (i.isValid())
            first = std::min(first, i.row());
    // The start value is still there when no index was valid; without data the view starts no
    // drag.
    if (first == std::numeric_limits<int>::max())
        return nullptr;
    auto* mime = new QMimeData;
    // The row travels as decimal text, row 11 as "11", and dropMimeData reads it back with toInt.
    mime->setData(QString::fromLatin1(kRowMimeType), QByteArray::number(first));
    return mime;
}

bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
    // Over the list every drag of a row is accepted; what a drop does is decided on the drop.
    return data && data->hasFormat(QString::fromLatin1(kRowMimeType));
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
    if (action == Qt::IgnoreAction || !data || !data->hasFormat(QString::fromLatin1(kRowMimeType)))
        return false;
    bool ok = false;
    const int source = data->data(QString::fromLatin1(kRowMimeType)).toInt(&ok);
    if (!ok)
        return false;
    // The row under the drop point; a drop below the last row changes nothing.
    const int target = parent.isValid() ? parent.row() : row;
    // A drop on a cell comes with that cell as parent and row -1, a drop between rows with no
    // parent and the row below the gap. Below the last row the value is -1 or the count itself,
    // and both are turned away here.
    if (target < 0 || target >= files_.Count())
        return false;
    ReplaceLvItems(source, target);
    emit rowsSwapped(source, target);
    // Rows are only ever dragged with the copy action, so the view never removes the source row.
    return true;
}

Qt::DropActions FileListModel::supportedDropActions() const {
    return Qt::CopyAction;
}

Qt::DropActions FileListModel::supportedDragActions() const {
    return Qt::CopyAction;
}

bool FileListModel::AddToList(const std::string& name, Language lang) {
    // Tested before the insertion is announced, because beginInsertRows has to be followed by a
    // row that really arrives.
    if (!IsAdmissibleFile(name))
        return false;
    // The count before the insertion is the new row's index: with three rows, 0 to 2, the new one
    // is row 3.
    const int row = files_.Count();
    beginInsertRows({}, row, row);
    files_.AddToList(name, lang);
    endInsertRows();
    return true;
}

int FileListModel::AddFiles(const std::vector<std::string>& fileNames, Language lang) {
    std::vector<std::string> admitted;
    for (const std::string& name : fileNames) {
        if (IsAdmissibleFile(name))
            admitted.push_back(name);
    }
    // With nothing to add, the range below would end before it starts, which beginInsertRows does
    // not allow.
    if (admitted.empty())
        return 0;
    const int first = files_.Count();
    // The last row has to be known in advance, hence the separate pass for admission: four rows
    // and three admitted names announce rows 4 to 6. Names already listed are added again here,
    // unlike in AddTreeFiles.
    beginInsertRows({}, first, first + static_cast<int>(admitted.size()) - 1);
    for (const std::string& name : admitted)
        files_.AddToList(name, lang);
    endInsertRows();
    return static_cast<int>(admitted.size());
}

int FileListModel::AddTreeFiles(const std::vector<FolderFile>& files, Language lang) {
    std::set<std::string> listed;
    // Both sides are compared by the full path made from a row, so a new file is first turned into
    // a row for the test.
    for (const FileRow& row : files_.Rows())
        listed.insert(RowFullPath(row.Rec));
    // Pointers into the caller's vector, which stays unchanged during the call. A path enters the
    // set the first time it is met, so a file given twice in one call is also added only once;
    // inadmissible files never reach the set.
    std::vector<const FolderFile*> added;
    for (const FolderFile& file : files)
        if (IsAdmissibleFile(file.Path) && listed.insert(RowFullPath(MakeRow(file.Path, lang))).second)
            added.push_back(&file);
    if (added.empty())
        return 0;
    const int first = files_.Count();
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const FolderFile* file : added)
        files_.AddTreeFile(file->Path, file->TreeDir, lang);
    endInsertRows();
    return static_cast<int>(added.size());
}

void FileListModel::AddRows(const std::vector<FileRow>& rows) {
    // An empty batch would announce an invalid range. The rows are tested neither for
    // admissibility nor for duplicates.
    if (rows.empty())
        return;
    const int first = files_.Count();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    files_.AddRows(rows);
    endInsertRows();
}

void FileListModel::ReplaceLvItems(int index1, int index2) {
    if (index1 < 0 || index2 < 0 || index1 >= files_.Count() || index2 >= files_.Count())
        return;
    files_.ReplaceLvItems(index1, index2);
    // Column 0 is left out because number and tick belong to the position, not to the texts that
    // change places.
    emit dataChanged(index(index1, 1), index(index1, 4));
    emit dataChanged(index(index2, 1), index(index2, 4));
    RenumLv();
}

void FileListModel::CheckAll() {
    files_.CheckAll();
    // With no rows there is no last cell to name, so the signal is skipped.
    if (files_.Count() > 0)
        emit dataChanged(index(0, 0), index(files_.Count() - 1, 0), {Qt::CheckStateRole});
}

void FileListModel::InvertSelection() {
    files_.InvertSelection();
    if (files_.Count() > 0)
        emit dataChanged(index(0, 0), index(files_.Count() - 1, 0), {Qt::CheckStateRole});
}

void FileListModel::RemoveChecked() {
    // Ticked rows may lie scattered, and removing them singly would need an announcement for each
    // block. The reset covers them all at once, at the price of the views' selection.
    beginResetModel();
    files_.RemoveChecked();
    endResetModel();
}

void FileListModel::Clear() {
    beginResetModel();
    files_.Clear();
    endResetModel();
}

void FileListModel::SetStatus(int row, const QString& text) {
    if (row < 0 || row >= files_.Count())
        return;
    files_.SetStatus(row, text.toStdString());
    emit dataChanged(index(row, 4), index(row, 4));
}

void FileListModel::SetStatuses(const std::vector<int>& rows, const QString& text) {
    const std::string status = text.toStdString();
    // Both bounds start outside the list, so when no row is valid, last stays below first and no
    // signal is sent. For rows 7, 2 and 99 in a list of ten, 99 is skipped and one signal covers
    // rows 2 to 7; those between are merely read again.
    int first = files_.Count();
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= files_.Count())
            continue;
        files_.SetStatus(row, status);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first)
        emit dataChanged(index(first, 4), index(last, 4));
}

// For changes made by the program: the views repaint the tick, but checkToggled is not sent.
void FileListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= files_.Count())
        return;
    files_.SetChecked(row, checked);
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void FileListModel::RenumLv() {
    // The display role alone is named, since the ticks in the same column have not changed.
    if (files_.Count() > 0)
        emit dataChanged(index(0, 0), index(files_.Count() - 1, 0), {Qt::DisplayRole});
}

void FileListModel::RowsChanged() {
    // Nothing stands between the two calls because the list has changed already; the reset makes
    // the views ask for the row count and contents again.
    beginResetModel();
    endResetModel();
}

void FileListModel::SetLang(Language lang) {
    lang_ = lang;
    // Sections 0 to 4 are the five columns; the views then fetch the headings again through
    // headerData, which reads lang_, so that is set first.
    emit headerDataChanged(Qt::Horizontal, 0, 4);
}

} // namespace cw
