// The window's watched folder against real files and the real encoder: a
// file written slowly in chunks is converted once, after its last chunk, and
// its output is whole; a file there before the watch is left alone; its own
// outputs are not taken as new; a stop during a file lets it finish and takes
// no more; a folder that appears in a recursive watch is watched too.
#include <QElapsedTimer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QtTest>

#include <fstream>

#include "support/FilesMainFixture.h"
#include "text/LangWatch.h"

using namespace cw;
using namespace cw::test;

namespace {

constexpr int kSettleMs = 900;

// The rows as "tree folder | name | status".
QStringList RowsOf(TFormMain& main) {
    QStringList rows;
    for (const FileRow& row : main.Files().Rows())
        rows << QString::fromStdString(row.TreeDir + " | " + row.Rec.VideoFile + " | " + row.Rec.Status);
    return rows;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How long the output's picture lasts when the encoder decodes all of it;
// -1 when it cannot be decoded without an error.
double DecodedSeconds(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(FFMPEG_PATH, {"-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-f", "null",
                               "-progress", "pipe:1", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0 || !ffmpeg.readAllStandardError().isEmpty())
        return -1;
    double seconds = -1;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
        if (line.startsWith("out_time_us="))
            seconds = line.mid(12).toDouble() / 1e6;
    return seconds;
}

struct WatchFixture : FilesMainFixture {
    WatchFixture() {
        qputenv("CLIPWRIGHT_WATCH_SETTLE_MS", QByteArray::number(kSettleMs));
        QObject::connect(main, &TFormMain::runStarted, main, [this](int) {
            ++runs;
            takenNote = main->statusBar()->currentMessage();
            if (onRunStarted)
                onRunStarted();
        });
    }
    ~WatchFixture() { qunsetenv("CLIPWRIGHT_WATCH_SETTLE_MS"); }

    void Watch(const QString& folder, bool recursive) {
        ui.directoryAnswers = {folder};
        ui.questionAnswers = {recursive};
        Action(*main, "actWatchFolder")->trigger();
    }
    QString Caption() const { return Action(*main, "actWatchFolder")->text(); }
    QString Status() const { return main->statusBar()->currentMessage(); }
    // Events and the settle time go by with nothing started meanwhile.
    bool NothingStartsFor(int ms) {
        const int before = runs;
        QTest::qWait(ms);
        return runs == before;
    }

    int runs = 0;
    QString takenNote;
    std::function<void()> onRunStarted;
};

} // namespace

class WatchFolderTest : public QObject {
    Q_OBJECT
private slots:
    void aFileWrittenInChunksIsConvertedOnceAfterItsLastChunk() {
        WatchFixture f;
        QVERIFY(f.ShowMain());
        QVERIFY(QDir().mkpath(f.Path("in")));
        QVERIFY(QDir().mkpath(f.Path("src")));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("in/before.avi"), 10, 1));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("src/clip.avi"), 10, 2));
        const QByteArray clip = ReadAll(f.Path("src/clip.avi"));
        QVERIFY(clip.size() > 1000);

        QCOMPARE(f.Caption(), QString::fromUtf8(txt::WatchMenu(Language::English)));
        f.Watch(f.Path("in"), false);
        QCOMPARE(f.ui.dialogCaptions.value(0), QString::fromUtf8(txt::WatchChooseCaption(Language::English)));
        QCOMPARE(f.Caption(), QString::fromUtf8(txt::WatchStopMenu(Language::English)));
        QCOMPARE(f.Status(), QString::fromUtf8(txt::WatchStatus(Language::English)) + f.Path("in"));
        // The other language names the toggled item in its own words.
        f.ctx.AppLang = Language::Polish;
        f.main->SetLangAll();
        QCOMPARE(f.Caption(), QString::fromUtf8(txt::WatchStopMenu(Language::Polish)));
        f.ctx.AppLang = Language::English;
        f.main->SetLangAll();

        // Ten chunks, each well within the settle time of the one before.
        QElapsedTimer clock;
        clock.start();
        qint64 startedAt = -1;
        f.onRunStarted = [&] { startedAt = clock.elapsed(); };
        {
            std::ofstream out(f.Path("in/clip.avi").toStdString(), std::ios::binary);
            const qsizetype chunk = clip.size() / 10 + 1;
            for (qsizetype at = 0; at < clip.size(); at += chunk) {
                out.write(clip.constData() + at, std::min(chunk, clip.size() - at));
                out.flush();
                QTest::qWait(kSettleMs / 6);
            }
        }
        const qint64 lastChunkAt = clock.elapsed();
        QCOMPARE(f.runs, 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.main->Files().Count() == 1 && !f.main->IsConverting() &&
                                     f.main->Files().Row(0).Rec.Status == "Done",
                                 60000);
        QVERIFY2(startedAt >= lastChunkAt + kSettleMs / 2,
                 qPrintable(QString::number(startedAt - lastChunkAt)));
        QCOMPARE(f.takenNote, QString::fromUtf8(txt::WatchTaking(Language::English)) + "clip.avi");
        QCOMPARE(f.Status(), QString::fromUtf8(txt::WatchTrayConverted(Language::English)) + "clip.avi");
        if (f.main->TrayIcon())
            QVERIFY(f.main->TrayIcon()->toolTip().endsWith("Converted: clip.avi"));
        // The whole input went in: the output lasts as long as the clip.
        const double seconds = DecodedSeconds(f.Path("in/clip.mp4"));
        QVERIFY2(seconds > 1.7 && seconds < 2.3, qPrintable(QString::number(seconds)));

        // Its output beside it, and the file there before, are no new files.
        QVERIFY(f.NothingStartsFor(kSettleMs * 3));
        QCOMPARE(f.runs, 1);
        QCOMPARE(RowsOf(*f.main), QStringList({" | clip.avi | Done"}));
        QCOMPARE(QDir(f.Path("in")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"before.avi", "clip.avi", "clip.mp4"}));

        // Written over in place (only the file's own watch hears it), it is
        // converted once more, in its own row.
        QVERIFY(QFile::remove(f.Path("in/clip.mp4")));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("src/clip.avi"), 10, 1));
        const QByteArray shorter = ReadAll(f.Path("src/clip.avi"));
        std::ofstream(f.Path("in/clip.avi").toStdString(), std::ios::binary | std::ios::trunc)
            .write(shorter.constData(), shorter.size());
        QTRY_COMPARE_WITH_TIMEOUT(f.runs, 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->IsConverting(), 30000);
        QVERIFY(f.NothingStartsFor(kSettleMs * 3));
        QCOMPARE(RowsOf(*f.main), QStringList({" | clip.avi | Done"}));
        const double again = DecodedSeconds(f.Path("in/clip.mp4"));
        QVERIFY2(again > 0.7 && again < 1.3, qPrintable(QString::number(again)));
    }

    void aStopLetsTheFileUnderWayFinishAndTakesNoMore() {
        WatchFixture f;
        QVERIFY(f.ShowMain());
        QVERIFY(QDir().mkpath(f.Path("in")));
        QVERIFY(QDir().mkpath(f.Path("src")));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("src/a.avi"), 10, 2));
        f.main->SetOutDirIsInDir(false);
        f.main->SetOutDir(f.Path("out"));
        f.Watch(f.Path("in"), false);
        // "Stop watching" chosen while the file converts.
        bool stoppable = false;
        f.onRunStarted = [&] {
            QAction* watch = Action(*f.main, "actWatchFolder");
            stoppable = watch->isEnabled();
            watch->trigger();
        };
        QVERIFY(QFile::copy(f.Path("src/a.avi"), f.Path("in/a.avi")));
        QTRY_COMPARE_WITH_TIMEOUT(f.runs, 1, 30000);
        QVERIFY(stoppable);
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->IsConverting(), 60000);
        QCOMPARE(RowsOf(*f.main), QStringList({" | a.avi | Done"}));
        const double seconds = DecodedSeconds(f.Path("out/a.mp4"));
        QVERIFY2(seconds > 1.7 && seconds < 2.3, qPrintable(QString::number(seconds)));
        QCOMPARE(f.Caption(), QString::fromUtf8(txt::WatchMenu(Language::English)));
        QVERIFY(Action(*f.main, "actWatchFolder")->isEnabled());

        QVERIFY(QFile::copy(f.Path("src/a.avi"), f.Path("in/b.avi")));
        QVERIFY(f.NothingStartsFor(kSettleMs * 4));
        QCOMPARE(f.main->Files().Count(), 1);
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.mp4"}));
    }

    void aRecursiveWatchTakesAFolderThatAppearsAndMirrorsItsPlace() {
        WatchFixture f;
        QVERIFY(f.ShowMain());
        QVERIFY(QDir().mkpath(f.Path("in/old")));
        QVERIFY(QDir().mkpath(f.Path("src")));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("src/c.avi"), 10, 1));
        QVERIFY(QFile::copy(f.Path("src/c.avi"), f.Path("in/old/kept.avi")));
        f.main->SetOutDirIsInDir(false);
        f.main->SetOutDir(f.Path("out"));
        f.Watch(f.Path("in"), true);
        QVERIFY(f.main->IsWatching());

        // A folder moved in whole, and one made and then filled.
        QVERIFY(QDir().mkpath(f.Path("src/Trip/Day 1")));
        QVERIFY(QFile::copy(f.Path("src/c.avi"), f.Path("src/Trip/Day 1/beach.avi")));
        QVERIFY(QFile::rename(f.Path("src/Trip"), f.Path("in/Trip")));
        QVERIFY(QDir().mkpath(f.Path("in/old/new")));
        QTest::qWait(kSettleMs / 2);
        QVERIFY(QFile::copy(f.Path("src/c.avi"), f.Path("in/old/new/late.avi")));
        f.Touch("in/old/new/notes.txt");

        QTRY_VERIFY_WITH_TIMEOUT(f.main->Files().Count() == 2 && !f.main->IsConverting() &&
                                     f.main->Files().Row(1).Rec.Status == "Done",
                                 60000);
        QVERIFY(f.NothingStartsFor(kSettleMs * 3));
        QStringList rows = RowsOf(*f.main);
        rows.sort();
        QCOMPARE(rows, QStringList({"Trip/Day 1 | beach.avi | Done", "old/new | late.avi | Done"}));
        QVERIFY(DecodedSeconds(f.Path("out/Trip/Day 1/beach.mp4")) > 0.7);
        QVERIFY(DecodedSeconds(f.Path("out/old/new/late.mp4")) > 0.7);
        QVERIFY(!QFile::exists(f.Path("out/old/kept.mp4")));
    }
};

QTEST_MAIN(WatchFolderTest)
#include "WatchFolderTest.moc"
