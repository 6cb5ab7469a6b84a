// Shows the rows of the core FileList in the list view: the number and tick in
// column 0, then file, directory, size and status. Exchanging two rows by
// dragging uses a private MIME type and the copy action, so the view never
// deletes the source row; only the texts move, the ticks stay in place.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "media/FileList.h"
#include "media/FolderScan.h"
#include "text/Lang.h"

namespace cw {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr const char* kRowMimeType = "application/x-clipwright-row";

    FileListModel(FileList& files, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // Admits one file as a new last row; false when IsAdmissibleFile is. Names
    // are the file system's bytes, UTF-8 or not.
    bool AddToList(const std::string& fileName, Language lang);
    bool AddToList(const QString& fileName, Language lang) { return AddToList(fileName.toStdString(), lang); }
    // Several files in one insertion (list files); returns how many were admitted.
    int AddFiles(const std::vector<std::string>& fileNames, Language lang);
    // The files of a folder with their places in its tree, leaving out paths
    // the list holds already; how many were added.
    int AddTreeFiles(const std::vector<FolderFile>& files, Language lang);
    // Rows as they are (a resumed run's list), after the rows there are.
    void AddRows(const std::vector<FileRow>& rows);
    void ReplaceLvItems(int index1, int index2);
    void CheckAll();
    void InvertSelection();
    void RemoveChecked();
    void Clear();
    void SetStatus(int row, const QString& text);
    // One text for many rows, told to the views once.
    void SetStatuses(const std::vector<int>& rows, const QString& text);
    void SetChecked(int row, bool checked);
    // The numbers follow the positions; tells the view to repaint them.
    void RenumLv();
    // The core list was changed behind the model's back: show it afresh.
    void RowsChanged();
    // The column headings follow the language.
    void SetLang(Language lang);

    FileList& Files() { return files_; }

signals:
    // A tick changed through the view (mouse or space bar).
    void checkToggled(int row);
    // Two rows were exchanged by dragging.
    void rowsSwapped(int index1, int index2);

private:
    FileList& files_;
    Language lang_ = Language::English;
};

} // namespace cw
