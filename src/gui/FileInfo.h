// The file information window: what the media probe found out about the file
// of the selected row, with its name and directory clickable, saved as text.
#pragma once

#include <QWidget>

#include "AppContext.h"
#include "media/FileInfoText.h"

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cw {

struct TMediaInfo;
class TFormMain;
class UiServices;

class TFormFileInfo : public QWidget {
    Q_OBJECT
public:
    TFormFileInfo(AppContext& ctx, UiServices& ui, TFormMain& main);

    // Shows a probe result; every call replaces the whole content.
    // `copyVerdict`: what the current settings would copy of it (empty: not asked).
    void UpdateList(const TMediaInfo& info, const std::string& copyVerdict = {});
    void ShowFields(const FileInfoFields& fields);
    void ClearAll();
    void SetLang();
    // What the controls show, as the saved text is built from it.
    FileInfoFields Fields() const;

    void lblFileNameClick();
    void lblDirectoryClick();
    void actSaveExecute();
    void actCloseExecute();
    void actEscExecute();

    QAction* actSave = nullptr;
    QAction* actClose = nullptr;
    QAction* actEsc = nullptr;

    // Controls tests look at.
    QLabel* FileNameLabel() const { return lblFileName; }
    QLabel* DirectoryLabel() const { return lblDirectory; }
    QLabel* FileSizeLabel() const { return lblFileSize; }
    QLabel* DurationLabel() const { return lblDuration; }
    QLabel* FpsLabel() const { return lblFPS; }
    QLabel* StreamsLabel() const { return lblStreams; }
    QTableWidget* StreamList() const { return val; }
    QLabel* CopyLabel() const { return lblCopy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildFileFields();
    void BuildStreamList();
    void BuildActions(TFormMain& main);
    QWidget* BuildButtons();
    void SetStreamRows(const std::vector<StreamRow>& rows);

    AppContext& ctx_;
    UiServices& ui_;
    QLabel* lblFileNameDesc = nullptr;
    QLabel* lblDirectoryDesc = nullptr;
    QLabel* lblFileSizeDesc = nullptr;
    QLabel* lblDurationDesc = nullptr;
    QLabel* lblFPSDesc = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblDirectory = nullptr;
    QLabel* lblFileSize = nullptr;
    QLabel* lblDuration = nullptr;
    QLabel* lblFPS = nullptr;
    QLabel* lblStreams = nullptr;
    QTableWidget* val = nullptr;
    QLabel* lblCopy = nullptr;
    std::string copy_; // the copy verdict shown
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace cw
