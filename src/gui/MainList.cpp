// The file list's operations and the enabling rules applied to the window.
#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>

#include "FileListModel.h"
#include "Main.h"
#include "QtText.h"
#include "SettingsPanel.h"
#include "UiServices.h"
#include "media/FolderScan.h"
#include "text/LangLibrary.h"
#include "text/LangMain.h"

namespace cw {

void TFormMain::AddToList(const QString& fileName) {
    AddToList(S(fileName));
}

// A refused name is only collected in refused_, not shown, so that a batch ends in one message.
// The caller has to run ReportRefusedFiles afterwards. A refusal also leaves the dialog
// directories and the controls as they were.
void TFormMain::AddToList(const std::string& fileName) {
    if (!model_->AddToList(fileName, ctx_.AppLang)) {
        refused_.push_back(fileName);
        return;
    }
    // The video and script dialogs open where the newest file is.
    const QString dir = QString::fromStdString(files_.Row(files_.Count() - 1).Rec.Directory);
    dlgOpenVideoDir = dir;
    dlgSaveBATDir = dir;
    InitControls();
}

void TFormMain::AddFilesToList(const QStringList& fileNames) {
    std::vector<std::string> names;
    for (const QString& name : fileNames)
        names.push_back(S(name));
    AddFilesToList(names);
}

// The whole batch goes to the model in one call, and the window is refreshed once. Unsupported
// names are put in refused_ here, because the model's answer is used only to tell whether anything
// was added.
void TFormMain::AddFilesToList(const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames)
        if (!IsSupportedFile(name))
            refused_.push_back(name);
    if (model_->AddFiles(fileNames, ctx_.AppLang) == 0)
        return;
    // Reached only when something was added, so the list has a last row to read. With an empty
    // list the index would be -1.
    const QString dir = QString::fromStdString(files_.Row(files_.Count() - 1).Rec.Directory);
    dlgOpenVideoDir = dir;
    dlgSaveBATDir = dir;
    InitControls();
}

// Tells in one status bar message what the add methods have collected. With nothing collected it
// returns at once and leaves the message on show alone. Refused files come first, then after two
// spaces the unreadable folders, joined as "a, b".
void TFormMain::ReportRefusedFiles() {
    if (refused_.empty() && unreadableDirs_.empty())
        return;
    std::string text = refused_.empty() ? std::string() : lang_main::SkippedFilesText(refused_, ctx_.AppLang);
    if (!unreadableDirs_.empty()) {
        text += (text.empty() ? "" : "  ") + std::string(txt::FoldersUnreadable(ctx_.AppLang));
        for (size_t i = 0; i < unreadableDirs_.size(); ++i)
            text += (i == 0 ? "" : ", ") + unreadableDirs_[i];
    }
    // The time is in milliseconds: the message stays for 15 seconds.
    statusBar()->showMessage(Q(text), 15000);
    // Both lists are emptied once shown, or the next batch would name the same files again.
    refused_.clear();
    unreadableDirs_.clear();
}

void TFormMain::AddFolderToList(const std::string& folder) {
    FolderScan scan = ScanFolder(folder);
    // Recorded before the early return, so that a folder which yields no files still has its
    // unreadable directories reported.
    unreadableDirs_.insert(unreadableDirs_.end(), scan.Unreadable.begin(), scan.Unreadable.end());
    if (model_->AddTreeFiles(scan.Files, ctx_.AppLang) == 0)
        return;
    const QString dir = QString::fromStdString(files_.Row(files_.Count() - 1).Rec.Directory);
    dlgOpenVideoDir = dir;
    dlgSaveBATDir = dir;
    InitControls();
}

void TFormMain::RenumLv() {
    model_->RenumLv();
}

void TFormMain::ReplaceLvItems(int index1, int index2) {
    model_->ReplaceLvItems(index1, index2);
}

int TFormMain::GetCheckedCount() const {
    return files_.GetCheckedCount();
}

// The selection model promises no row order, so the rows are sorted. Callers rely on first() being
// the topmost selected row.
QList<int> TFormMain::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : lv->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives the row when the whole selection lies in one row, and -1 when there is none or more than
// one. Several ranges may share a row: two ranges in row 3 give 3, a range over rows 2 to 4 gives
// -1, and so do ranges in rows 3 and 5.
int TFormMain::SingleSelectedRow() const {
    int row = -1;
    for (const QItemSelectionRange& range : lv->selectionModel()->selection()) {
        if (range.top() != range.bottom() || (row >= 0 && range.top() != row))
            return -1;
        row = range.top();
    }
    return row;
}

void TFormMain::actAddFilesExecute() {
    const QString filter = DialogFilter(lang_main::VideoOpenFilter(ctx_.AppLang));
    const QStringList chosen = ui_.GetOpenFileNames(this, QString(), dlgOpenVideoDir, filter);
    if (chosen.isEmpty())
        return;
    // Files are added one at a time, so dlgOpenVideoDir ends at the directory of the last one
    // accepted.
    for (const QString& file : chosen)
        AddToList(file);
    ReportRefusedFiles();
    InitControls();
}

void TFormMain::actAddFolderExecute() {
    const QString folder = ui_.GetExistingDirectory(
        this, QString::fromUtf8(lang_main::actAddFolder(ctx_.AppLang)).remove(QStringLiteral("...")),
        dlgOpenVideoDir);
    if (folder.isEmpty())
        return;
    AddFolderToList(S(folder));
    RenumLv();
    ReportRefusedFiles();
    InitControls();
}

void TFormMain::actRemoveCheckedExecute() {
    model_->RemoveChecked();
    RenumLv();
    // Comes last because it reads the row, selection and checked counts, which the removal
    // changes.
    InitControls();
}

void TFormMain::actCheckAllExecute() {
    model_->CheckAll();
    InitControls();
}

void TFormMain::actInvertSelectionExecute() {
    model_->InvertSelection();
    InitControls();
}

void TFormMain::actExploreDirectoryExecute() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The topmost selected row decides, the same one whose directory InitControls passes on as
    // FirstSelectedDir.
    GO(QString::fromStdString(files_.Row(rows.first()).Rec.Directory));
}

void TFormMain::lvClick() {
    InitControls();
}

void TFormMain::lvKeyUp() {
    InitControls();
}

// Reacts to the release of a key, when the list has already handled the press and its selection is
// up to date. The event still goes to the base class, so nothing is swallowed.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lv && event->type() == QEvent::KeyRelease)
        lvKeyUp();
    return QMainWindow::eventFilter(watched, event);
}

// Gathers the present state into one set of inputs, has the rules worked out from it and applies
// the result. Call it after any change to the list, the selection or the run state.
void TFormMain::InitControls() {
    FlagGuard updating(ctx_.UpdatingControls);
    EnablingInputs in;
    settingsPanel_->ReadEnablingInputs(in);
    in.OwnOutputDir = rbOutDir->isChecked();
    in.RowCount = files_.Count();
    const QList<int> selected = SelectedRows();
    in.SelectedCount = static_cast<int>(selected.size());
    // first() is not allowed on an empty list, so without a selection FirstSelectedDir keeps its
    // initial value.
    if (!selected.isEmpty())
        in.FirstSelectedDir = files_.Row(selected.first()).Rec.Directory;
    in.CheckedCount = files_.GetCheckedCount();
    in.Lang = ctx_.AppLang;
    in.MainVisible = isVisible();
    in.Converting = IsConverting();
    ApplyEnabling(ComputeEnabling(in));
}

void TFormMain::ApplyEnabling(const EnablingState& s) {
    // Every action the rules do not name follows the run state only.
    for (QAction* a : actions_)
        a->setEnabled(s.OtherActions);
    // The lines from here on override the value the loop gave to all actions, so they must stay
    // after it.
    actExploreDirectory->setEnabled(s.ExploreDirectory);
    actShowHideFileInfo->setEnabled(s.ShowHideFileInfo);
    // Stays enabled while a folder is watched, even when the other actions are off, because the
    // same action stops the watching.
    actWatchFolder->setEnabled(s.OtherActions || IsWatching());
    actConvert->setEnabled(s.Convert);
    actSaveBAT->setEnabled(s.SaveBAT);
    actRemoveChecked->setEnabled(s.RemoveChecked);
    actCheckAll->setEnabled(s.CheckAll);
    actInvertSelection->setEnabled(s.InvertSelection);
    actBrowseOutDir->setEnabled(s.BrowseOutDir);
    actExploreOutDir->setEnabled(s.ExploreOutDir);
    actShowHideMainWindow->setEnabled(s.TrayEntries);
    actExit->setEnabled(s.TrayEntries);
    settingsPanel_->ApplyEnabling(s);
    edOutDir->setEnabled(s.OutDirEdit);

    // A directory name may hold "&", which a caption would take for an accelerator.
    QString explore = QString::fromStdString(s.ExploreDirectoryCaption);
    explore.replace(QLatin1Char('&'), QStringLiteral("&&"));
    actExploreDirectory->setText(explore);
    // The tooltip takes the caption with its single "&", since only the action's text needs it
    // doubled.
    actExploreDirectory->setToolTip(QString::fromStdString(s.ExploreDirectoryCaption));
    const QString tray = QString::fromUtf8(s.ShowHideMainWindowCaption.c_str());
    actShowHideMainWindow->setText(tray);
    actShowHideMainWindow->setToolTip(tray);
}

} // namespace cw
