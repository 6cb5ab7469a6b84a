// The window's watched folder: Qt's file system watcher on the folder (and
// its subfolders, those that appear later too) and the settle rule on what
// changes in it. A file that was there when the watch began is left alone
// until it changes; a new or changed one is handed on once it holds still.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/SettleTracker.h"

namespace cw {

class FolderWatch final : public QObject {
public:
    // True while ready files must wait (a run is going).
    using Busy = std::function<bool()>;
    // Converts some of the ready files, from the front; returns how many it
    // took (at least one), or 0 to leave them all waiting.
    using Take = std::function<size_t(const std::vector<std::string>&)>;

    FolderWatch(QObject* parent, Busy busy, Take take);

    // The settle time: CLIPWRIGHT_WATCH_SETTLE_MS when set (tests), else 3 s.
    static std::chrono::milliseconds SettleTime();

    // Begins a watch (ending any other); false with the folder's name in
    // `error` when it cannot be read or watched.
    bool Start(const std::string& folder, bool recursive, std::string& error);
    // Takes no more files; a run under way is not touched.
    void Stop();
    bool Active() const { return active_; }
    // The watched folder as a real path ("" when not watching).
    const std::string& Folder() const { return folder_; }
    // The file as it is now is not new (converted, or written by a run).
    void Handled(const std::string& path);
    // The file's folder below the watched one ("" directly in it), as a row
    // added with a folder keeps it.
    std::string TreeDirOf(const std::string& path) const;
    // Folders below the watched one that could not be read or watched, since
    // the last call.
    std::vector<std::string> TakeUnreadable();

private:
    void AddTree(const std::string& dir, bool filesAreNew);
    void DirChanged(const QString& dir);
    void FileChanged(const QString& file);
    void Poll();
    void WatchFile(const std::string& path);

    Busy busy_;
    Take take_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::unique_ptr<SettleTracker> tracker_;
    QTimer poll_;
    std::deque<std::string> ready_;
    // What the watcher watches, asked often and cheaply.
    std::set<std::string> dirs_;
    std::set<std::string> files_;
    std::vector<std::string> unreadable_;
    std::string folder_;
    bool recursive_ = false;
    bool active_ = false;
    bool taking_ = false;
};

} // namespace cw
