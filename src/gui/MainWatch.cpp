// The watched folder of the main window: "Watch folder..." and "Stop
// watching" on one menu item, and each ready file converted by the window's
// own run, on the settings shown.
#include <QAction>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstdio>
#include <set>

#include "FileListModel.h"
#include "FolderWatch.h"
#include "Main.h"
#include "QtText.h"
#include "UiServices.h"
#include "support/TL_FileSystem.h"
#include "text/LangWatch.h"

namespace cw {

namespace {

bool ConvertedOutcome(const RunResult::Row& row) {
    if (!row.Touched)
        return false;
    switch (row.Result.Outcome) {
    case FileOutcome::Converted:
    case FileOutcome::Renamed:
    case FileOutcome::Overwritten:
    case FileOutcome::SizeLimitReached:
        return true;
    default:
        return false;
    }
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

bool TFormMain::IsWatching() const {
    return watch_ && watch_->Active();
}

void TFormMain::actWatchFolderExecute() {
    if (IsWatching()) {
        StopWatching();
        return;
    }
    if (IsConverting())
        return;
    const QString folder =
        ui_.GetExistingDirectory(this, Q(txt::WatchChooseCaption(ctx_.AppLang)), dlgOpenVideoDir);
    if (folder.isEmpty())
        return;
    const bool recursive = ui_.Question(this, Q(txt::WatchSubfolders(ctx_.AppLang)));
    WatchFolder(S(folder), recursive);
}

void TFormMain::WatchFolder(const std::string& folder, bool recursive) {
    if (!watch_)
        watch_ = new FolderWatch(
            this, [this] { return IsConverting() || closed_; },
            [this](const std::vector<std::string>& ready) { return ConvertWatchedFiles(ready); });
    std::string error;
    if (!watch_->Start(folder, recursive, error)) {
        ui_.Warning(this, Q(std::string(txt::WatchCannotFolder(ctx_.AppLang)) + error));
        SetWatchCaption();
        return;
    }
    watchConverted_ = 0;
    unreadableDirs_ = watch_->TakeUnreadable();
    SetWatchCaption();
    ShowWatchNote({});
    ReportRefusedFiles();
    InitControls();
}

void TFormMain::StopWatching() {
    if (!IsWatching())
        return;
    const std::string folder = watch_->Folder();
    watch_->Stop();
    SetWatchCaption();
    statusBar()->showMessage(Q(std::string(txt::WatchStopped(ctx_.AppLang)) + folder));
    if (TrayIcon())
        TrayIcon()->setToolTip(QString::fromUtf8(kProductName));
    InitControls();
}

void TFormMain::SetWatchCaption() {
    const Language lang = ctx_.AppLang;
    const QString text = Q(IsWatching() ? txt::WatchStopMenu(lang) : txt::WatchMenu(lang));
    actWatchFolder->setText(text);
    // The hint reads like the caption, as every action's does.
    actWatchFolder->setToolTip(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void TFormMain::ShowWatchNote(const std::string& line) {
    if (!IsWatching()) {
        // Stopped while its last files converted: their end is still told.
        if (line.empty())
            return;
        statusBar()->showMessage(Q(line));
        if (TrayIcon())
            TrayIcon()->setToolTip(QString::fromUtf8(kProductName) + QLatin1Char('\n') + Q(line));
        return;
    }
    const std::string folder = watch_->Folder();
    // The status bar: the folder, and what it does now.
    statusBar()->showMessage(Q(line.empty() ? std::string(txt::WatchStatus(ctx_.AppLang)) + folder : line));
    if (!TrayIcon())
        return;
    char head[512];
    std::snprintf(head, sizeof head, txt::WatchTrayWaiting(ctx_.AppLang), folder.c_str(), watchConverted_);
    QString tip = QString::fromUtf8(kProductName) + QLatin1Char('\n') + QString::fromUtf8(head);
    if (!line.empty())
        tip += QLatin1Char('\n') + Q(line);
    TrayIcon()->setToolTip(tip);
}

size_t TFormMain::ConvertWatchedFiles(const std::vector<std::string>& ready) {
    if (closed_ || IsConverting() || !IsWatching() || ready.empty())
        return 0;
    // As many as convert at once go together, so that a stop finishes the
    // files under way and starts no more.
    const size_t step = static_cast<size_t>(std::max(1, BuildRequest({}).FilesAtOnce));
    const size_t count = std::min(ready.size(), step);
    std::set<std::string> wanted(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(count));

    // A file the list holds already (changed since) is converted in its row.
    std::vector<FolderFile> fresh;
    std::set<std::string> listed;
    for (const FileRow& row : files_.Rows())
        listed.insert(RowFullPath(row.Rec));
    for (const std::string& path : wanted)
        if (!listed.count(path))
            fresh.push_back({path, watch_->TreeDirOf(path)});
    if (!fresh.empty()) {
        model_->AddTreeFiles(fresh, ctx_.AppLang);
        RenumLv();
        InitControls();
    }

    RunRequest rq = BuildRequest({});
    std::vector<size_t> rows;
    std::vector<std::string> names;
    for (size_t i = 0; i < rq.Rows.size(); ++i) {
        const std::string path = RowFullPath(rq.Rows[i].Rec);
        rq.Rows[i].Checked = wanted.count(path) > 0;
        if (rq.Rows[i].Checked) {
            rows.push_back(i);
            names.push_back(rq.Rows[i].Rec.VideoFile);
            wanted.erase(path); // a path listed twice converts once
        }
    }
    if (rows.empty())
        return count; // the list refused them (not a regular file after all)
    // A watch has no end: nothing is closed or powered off after its files.
    rq.After = AfterConversionAction::Nothing;
    ShowWatchNote(txt::WatchTaking(ctx_.AppLang) + JoinNames(names));
    const RunResult result = RunPlannedConversion(rq);
    if (closed_)
        return count;
    std::vector<std::string> converted;
    std::vector<std::string> failed;
    for (size_t row : rows) {
        const RunResult::Row done = row < result.Rows.size() ? result.Rows[row] : RunResult::Row{};
        // Converted or not, the input as it is now is taken; a change makes it new.
        if (watch_)
            watch_->Handled(RowFullPath(rq.Rows[row].Rec));
        if (ConvertedOutcome(done))
            converted.push_back(rq.Rows[row].Rec.VideoFile);
        else
            failed.push_back(rq.Rows[row].Rec.VideoFile);
    }
    watchConverted_ += static_cast<int>(converted.size());
    std::string line;
    if (!converted.empty())
        line = txt::WatchTrayConverted(ctx_.AppLang) + JoinNames(converted);
    if (!failed.empty())
        line +=
            (line.empty() ? "" : "  ") + std::string(txt::WatchTrayFailed(ctx_.AppLang)) + JoinNames(failed);
    ShowWatchNote(line);
    return count;
}

void TFormMain::WatchSawRun(const RunResult& result) {
    if (!IsWatching())
        return;
    for (const RunResult::Row& row : result.Rows)
        if (!row.OutputPath.empty())
            watch_->Handled(row.OutputPath);
}

} // namespace cw
