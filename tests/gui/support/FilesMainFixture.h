// The program's windows on private settings in a temporary directory (program
// and data directories apart), with fake dialogs; real drops onto them.
#pragma once

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include <fstream>
#include <memory>

#include "FileListModel.h"
#include "ProgramFixture.h"
#include "settings/AppParams.h"

namespace cw::test {

// Builds the windows over separate program and data directories, then lets a test make files, drop
// them on the main window and read the list back. The constructor prepares the paths and the
// encoder setting before Build, because the windows receive the context when they are created.
// ShowMain comes before Drop, which needs the native window. The list can be read in two ways:
// FileNames takes the stored records, Numbers the text that the model displays.
struct FilesMainFixture : ProgramFixture {
    explicit FilesMainFixture(bool withEncoder = true) {
        QDir().mkpath(dir.path() + "/app");
        QDir().mkpath(dir.path() + "/data");
        InitAppParams(ctx.AppParams, (dir.path() + "/app").toStdString(),
                      (dir.path() + "/data").toStdString());
        // The constructor creates no file called no-ffmpeg, so withEncoder = false gives a path at
        // which there is no encoder.
        ctx.AppParams.EncoderFile =
            withEncoder ? std::string(FFMPEG_PATH) : (dir.path() + "/no-ffmpeg").toStdString();
        Build();
    }

    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    // Replaces an existing file. The temporary stream closes at the end of its statement, so the
    // data is on disk before the path is returned. Missing parent directories are not created.
    QString Touch(const QString& name, const std::string& data = "x") const {
        std::ofstream(Path(name).toStdString(), std::ios::binary) << data;
        return Path(name);
    }

    // False when the window does not become active within Qt's default waiting time, so callers
    // should check the result.
    bool ShowMain() {
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main);
    }

    // Enter, move and drop events with file URLs, sent to the main window's
    // platform window at the given widget's centre, so Qt routes them as a real drop.
    void Drop(const QStringList& paths, QWidget* over = nullptr) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime.setUrls(urls);
        QWidget* target = over ? over : Find(*main, "pnMid");
        // The events go to the main window, so the point must be in its coordinates: a 100x40
        // child at (10, 200) has its centre at (49, 19) and gives (59, 219).
        const QPoint pos = target->mapTo(main, target->rect().center());
        // Null until the main window has a native window, which showing it creates.
        QWindow* window = main->windowHandle();
        // Qt chooses the receiving widget during enter and move, so a drop sent alone would reach
        // no widget. The events hold a pointer to the local mime; that works because sendEvent
        // returns after delivery.
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
    }

    QStringList FileNames() const {
        QStringList names;
        for (const FileRow& row : main->Files().Rows())
            names.append(QString::fromStdString(row.Rec.VideoFile));
        return names;
    }
    // Reads column 0 through the model's display role, one text per row from the top.
    QStringList Numbers() const {
        QStringList numbers;
        FileListModel* model = main->FilesModel();
        for (int r = 0; r < model->rowCount(); ++r)
            numbers.append(model->data(model->index(r, 0), Qt::DisplayRole).toString());
        return numbers;
    }

    // A short clip made by the real encoder.
    static bool MakeClip(const QString& path, int fps, int seconds) {
        // Picture and sound come from ffmpeg's own generators, so no input file is needed; fps 25
        // and seconds 2 give "testsrc=duration=2:size=160x120:rate=25" and "sine=duration=2".
        QProcess ffmpeg;
        ffmpeg.start(FFMPEG_PATH, {"-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                                   QString("testsrc=duration=%1:size=160x120:rate=%2").arg(seconds).arg(fps),
                                   "-f", "lavfi", "-i", QString("sine=duration=%1").arg(seconds), "-c:v",
                                   "mpeg4", "-c:a", "aac", "-shortest", path});
        // False as well when ffmpeg cannot start or needs more than 60 seconds.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
};

} // namespace cw::test
