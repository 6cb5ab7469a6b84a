#include "FolderWatch.h"

#include <QDir>

#include <cstdlib>

#include "QtText.h"
#include "media/FileList.h"
#include "media/FolderScan.h"
#include "support/TL_FileSystem.h"

namespace cw {

namespace {

using Clock = SettleTracker::Clock;

// Our own unfinished outputs, and the partial files of most copying tools.
bool Hidden(const std::string& path) {
    const std::string name = ExtractFileName(path);
    return name.empty() || name[0] == '.';
}

} // namespace

FolderWatch::FolderWatch(QObject* parent, Busy busy, Take take)
    : QObject(parent), busy_(std::move(busy)), take_(std::move(take)) {
    setObjectName(QStringLiteral("folderWatch"));
    // Only while something waits to settle; an idle watch waits on events alone.
    poll_.setInterval(200);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

std::chrono::milliseconds FolderWatch::SettleTime() {
    if (const char* env = std::getenv("CLIPWRIGHT_WATCH_SETTLE_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && ms > 0)
            return std::chrono::milliseconds(ms);
    }
    return std::chrono::milliseconds(3000);
}

bool FolderWatch::Start(const std::string& folder, bool recursive, std::string& error) {
    Stop();
    const std::string real = RealPathOf(folder);
    if (!DirExists(real)) {
        error = folder;
        return false;
    }
    watcher_ = std::make_unique<QFileSystemWatcher>();
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& d) { DirChanged(d); });
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this,
            [this](const QString& f) { FileChanged(f); });
    tracker_ = std::make_unique<SettleTracker>(SettleTime());
    folder_ = real;
    recursive_ = recursive;
    AddTree(folder_, false);
    if (!dirs_.count(folder_)) {
        Stop();
        error = folder;
        return false;
    }
    active_ = true;
    return true;
}

void FolderWatch::Stop() {
    active_ = false;
    poll_.stop();
    ready_.clear();
    // Events already queued for the old watcher go with it.
    watcher_.reset();
    tracker_.reset();
    dirs_.clear();
    files_.clear();
    folder_.clear();
}

void FolderWatch::Handled(const std::string& path) {
    if (tracker_)
        tracker_->Handled(RealPathOf(path));
}

std::string FolderWatch::TreeDirOf(const std::string& path) const {
    const std::string dir = ExtractFileDir(path);
    if (folder_.empty() || dir.size() <= folder_.size() || dir.compare(0, folder_.size(), folder_) != 0 ||
        dir[folder_.size()] != '/')
        return {};
    return dir.substr(folder_.size() + 1);
}

std::vector<std::string> FolderWatch::TakeUnreadable() {
    return std::exchange(unreadable_, {});
}

// Watches `dir` and, in a recursive watch, the folders below it; its files
// are new (a folder that appeared) or there before the watch (at its start).
void FolderWatch::AddTree(const std::string& dir, bool filesAreNew) {
    const FolderScan scan = ScanFolder(dir, recursive_);
    unreadable_.insert(unreadable_.end(), scan.Unreadable.begin(), scan.Unreadable.end());
    for (const std::string& d : scan.Dirs) {
        if (dirs_.count(d))
            continue;
        if (watcher_->addPath(Q(d)))
            dirs_.insert(d);
        else
            unreadable_.push_back(d);
    }
    const auto now = Clock::now();
    for (const FolderFile& f : scan.Files) {
        WatchFile(f.Path);
        if (filesAreNew)
            tracker_->Seen(f.Path, now);
        else
            tracker_->Handled(f.Path);
    }
    if (tracker_->Waiting())
        poll_.start();
}

void FolderWatch::WatchFile(const std::string& path) {
    // A change written into a file in place reaches only the file's own watch.
    if (files_.insert(path).second)
        watcher_->addPath(Q(path));
}

void FolderWatch::DirChanged(const QString& dirName) {
    if (!active_)
        return;
    const std::string dir = S(dirName);
    if (!DirExists(dir)) {
        // Gone: the watcher has let it go; one of its name may come again.
        dirs_.erase(dir);
        return;
    }
    // The folder's own files: a new one is watched and waits to settle.
    const auto now = Clock::now();
    for (const FolderFile& f : ScanFolder(dir, false).Files) {
        if (!files_.count(f.Path)) {
            WatchFile(f.Path);
            tracker_->Seen(f.Path, now);
        }
    }
    // A folder that appeared brings its files (and folders) with it.
    if (recursive_) {
        const QStringList subs =
            QDir(dirName).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& sub : subs) {
            const std::string path = JoinPath(dir, S(sub));
            if (!Hidden(path) && !dirs_.count(path))
                AddTree(path, true);
        }
    }
    if (tracker_->Waiting())
        poll_.start();
}

void FolderWatch::FileChanged(const QString& fileName) {
    if (!active_)
        return;
    const std::string path = S(fileName);
    // A file removed, or replaced by another of its name, loses its watch:
    // the new one gets it.
    if (!FileExists(path))
        files_.erase(path);
    else if (!watcher_->files().contains(fileName))
        watcher_->addPath(fileName);
    tracker_->Seen(path, Clock::now());
    poll_.start();
}

void FolderWatch::Poll() {
    if (!active_ || taking_ || busy_()) {
        // What settles during a run waits for its end: the run's own outputs
        // are known as handled by then.
        return;
    }
    for (const std::string& path : tracker_->Settled(Clock::now()))
        if (IsSupportedFile(path) && !Hidden(path))
            ready_.push_back(path);
    taking_ = true;
    while (active_ && !ready_.empty() && !busy_()) {
        const size_t taken = take_(std::vector<std::string>(ready_.begin(), ready_.end()));
        if (taken == 0)
            break;
        // A stop during the run has emptied the queue already.
        for (size_t i = 0; i < taken && !ready_.empty(); ++i)
            ready_.pop_front();
    }
    taking_ = false;
    if (active_ && !tracker_->Waiting() && ready_.empty())
        poll_.stop();
}

} // namespace cw
