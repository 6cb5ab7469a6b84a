// Several files at once in the program's windows: row percentages, the overall
// bar, the time left and the summary; the Options window's choice.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

#include "AppContext.h"
#include "FileListModel.h"
#include "Main.h"
#include "Options.h"
#include "Progress.h"
#include "settings/AppParams.h"
#include "support/RunningProgram.h"

using namespace cw;

namespace {

// Every file lasts 4 s by the probe; the encoder reports 1 s of it, waits, and
// writes its output (the conversion only: its arguments hold "-y").
const char* kScript = "--out\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 64 kb/s\\n\n"
                      "--if-arg\n-y\n--out\nframe=25 fps=25 q=2.0 size=10kB time=00:00:01.00 bitrate=1\\r\n"
                      "--if-arg\n-y\n--sleep\n1200\n--if-arg\n-y\n--file\n@last\n10\n--exit\n0";

// The same files reporting as they go, so that each has a time left once it
// has run for a second.
const char* kSteadyScript =
    "--out\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 64 kb/s\\n\n"
    "--if-arg\n-y\n--out\nframe=25 fps=25 q=2.0 size=10kB time=00:00:01.00 bitrate=1\\r\n"
    "--if-arg\n-y\n--sleep\n700\n"
    "--if-arg\n-y\n--out\nframe=50 fps=25 q=2.0 size=20kB time=00:00:02.00 bitrate=1\\r\n"
    "--if-arg\n-y\n--sleep\n700\n"
    "--if-arg\n-y\n--out\nframe=75 fps=25 q=2.0 size=30kB time=00:00:03.00 bitrate=1\\r\n"
    "--if-arg\n-y\n--sleep\n300\n--if-arg\n-y\n--file\n@last\n10\n--exit\n0";

} // namespace

class ParallelRunTest : public QObject {
    Q_OBJECT
private slots:
    void rowsBarTimeLeftAndSummary() {
        qputenv("FAKE_ENCODER_SCRIPT", kScript);
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        program.Start();
        QVERIFY(QTest::qWaitForWindowExposed(program.main));
        for (int i = 0; i < 4; ++i) {
            const QString clip = program.dir.filePath(QStringLiteral("clip%1.avi").arg(i));
            QFile(clip).open(QIODevice::WriteOnly);
            program.main->AddToList(clip);
        }
        program.ctx.AppParams.FilesAtOnce = 2;

        QStringList rowTexts, statuses, timesLeft;
        QList<int> bars;
        bool pauseShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            rowTexts << QString::fromStdString(program.main->Files().Row(0).Rec.Status);
            statuses << program.progress->lblStatus->text();
            timesLeft << program.progress->lblTimeLeft->text();
            bars << program.progress->pbFile->value();
            pauseShown = pauseShown || program.progress->btnPause->isVisible();
        });
        watch.start(50);
        test::Action(*program.main, "actConvert")->trigger(); // returns once the run has ended
        watch.stop();

        for (int i = 0; i < 4; ++i)
            QCOMPARE(QString::fromStdString(program.main->Files().Row(i).Rec.Status), QStringLiteral("Done"));
        QVERIFY2(rowTexts.contains(QStringLiteral("Converting... 25 %")), qPrintable(rowTexts.join('|')));
        QVERIFY2(statuses.filter(QStringLiteral("Files: 0 done, 2 running, 2 waiting")).size() > 0,
                 qPrintable(statuses.join('|')));
        QVERIFY2(timesLeft.filter(QStringLiteral("Time left: ")).size() > 0, qPrintable(timesLeft.join('|')));
        // The overall bar moves on while the files are under way, and ends full.
        QVERIFY(std::any_of(bars.begin(), bars.end(), [](int v) { return v > 0 && v < 100; }));
        QCOMPARE(program.progress->pbFile->value(), 100);
        QVERIFY(pauseShown);
        QVERIFY(!program.progress->btnPause->isVisible());
        QVERIFY2(program.progress->lblStatus->text().startsWith(QString::fromUtf8("4 files: 4 done \u2014 ")),
                 qPrintable(program.progress->lblStatus->text()));
        // The main window keeps the summary after the progress window has gone.
        QCOMPARE(program.main->statusBar()->currentMessage(), program.progress->lblStatus->text());
        qunsetenv("FAKE_ENCODER_SCRIPT");
    }

    // Four at once: the progress window lists the four running files with a
    // bar and a time left each; a pick there moves the echo to that file.
    // After the run the folder of the outputs is one click away.
    void progressWindowListsEveryRunningFileAndOpensTheOutputFolder() {
        qputenv("FAKE_ENCODER_SCRIPT", kSteadyScript);
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        program.Start();
        QStringList clips;
        for (int i = 0; i < 4; ++i) {
            clips << program.dir.filePath(QStringLiteral("clip%1.avi").arg(i));
            QFile(clips.back()).open(QIODevice::WriteOnly);
            program.main->AddToList(clips.back());
        }
        program.ctx.AppParams.FilesAtOnce = 4;
        QTreeWidget* list = program.progress->lvRunning;

        int most = 0;
        QStringList names, bars, left;
        QString inputAfterPick;
        int picks = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!program.ctx.Conversion.Converting || !list->isVisible())
                return;
            most = std::max(most, list->topLevelItemCount());
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                names << item->text(0);
                if (auto* bar = qobject_cast<QProgressBar*>(list->itemWidget(item, 1)))
                    bars << QStringLiteral("%1 %").arg(bar->value());
                QCOMPARE(item->text(2), bars.back()); // the bar's value in words beside it
                left << item->text(3);
            }
            if (list->topLevelItemCount() == 4 && picks == 0) {
                ++picks;
                list->topLevelItem(2)->setSelected(true); // clip2.avi
            } else if (picks == 1 && program.progress->lblInputFile->text() == clips[2]) {
                ++picks;
                inputAfterPick = program.progress->lblInputFile->text();
            }
        });
        watch.start(30);
        test::Action(*program.main, "actConvert")->trigger();
        watch.stop();
        qunsetenv("FAKE_ENCODER_SCRIPT");

        QCOMPARE(most, 4);
        names.removeDuplicates();
        names.sort();
        QCOMPARE(names, (QStringList{"clip0.avi", "clip1.avi", "clip2.avi", "clip3.avi"}));
        QVERIFY2(bars.contains(QStringLiteral("25 %")) && bars.contains(QStringLiteral("75 %")),
                 qPrintable(bars.join('|')));
        QVERIFY2(left.filter(QRegularExpression(QStringLiteral("^\\d+ s$"))).size() > 0,
                 qPrintable(left.join('|')));
        QCOMPARE(inputAfterPick, clips[2]);
        // The end state: no list, and the outputs' folder opens in the file manager.
        QVERIFY(!list->isVisible());
        QVERIFY(program.progress->btnOpenOutDir->isVisible());
        QCOMPARE(program.progress->btnOpenOutDir->text(), QStringLiteral("Open output folder"));
        program.progress->btnOpenOutDir->click();
        QCOMPARE(program.ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(program.dir.path())});
    }

    // A second run over the rows of a finished one: the queued rows read
    // "Waiting", not the last run's "Done", and an abort leaves the rows it
    // kept from starting saying so.
    void repeatRunShowsNoStaleDoneOnRowsNotReached() {
        qputenv("FAKE_ENCODER_SCRIPT", kScript);
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        program.Start();
        QStringList outputs;
        for (int i = 0; i < 8; ++i) {
            const QString clip = program.dir.filePath(QStringLiteral("clip%1.avi").arg(i));
            QFile(clip).open(QIODevice::WriteOnly);
            program.main->AddToList(clip);
            outputs << program.dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        }
        program.ctx.AppParams.FilesAtOnce = 4;
        const auto status = [&](int row) {
            return QString::fromStdString(program.main->Files().Row(row).Rec.Status);
        };
        test::Action(*program.main, "actConvert")->trigger();
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(status(i), QStringLiteral("Done"));
            QVERIFY(QFile::remove(outputs[i]));
        }

        QStringList queuedSeen; // rows 4 to 7 while rows 0 to 3 convert
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!program.ctx.Conversion.Converting)
                return;
            for (int i = 4; i < 8; ++i)
                queuedSeen << status(i);
            if (status(0).startsWith(QStringLiteral("Converting")))
                program.progress->actAbort->trigger();
        });
        watch.start(20);
        test::Action(*program.main, "actConvert")->trigger();
        watch.stop();
        qunsetenv("FAKE_ENCODER_SCRIPT");

        QVERIFY(!queuedSeen.isEmpty());
        queuedSeen.removeDuplicates();
        QCOMPARE(queuedSeen, QStringList{QStringLiteral("Waiting")});
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(status(i) != QStringLiteral("Done") || QFile::exists(outputs[i]), qPrintable(status(i)));
            QCOMPARE(status(i), i < 4 ? QStringLiteral("Aborted") : QStringLiteral("Not started"));
        }
        QVERIFY2(program.main->statusBar()->currentMessage().contains(QStringLiteral("4 not started")),
                 qPrintable(program.main->statusBar()->currentMessage()));
    }

    void optionsChoiceGoesToTheSettingsFile() {
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        program.Start();
        QComboBox* box = program.options->FilesAtOnceBox();
        QCOMPARE(box->currentIndex(), 0); // 1, the default
        QCOMPARE(box->count(), ProcessorCount() + 1);
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("Auto"));
        box->setCurrentIndex(box->count() - 1);
        emit box->activated(box->count() - 1);
        QCOMPARE(program.ctx.AppParams.FilesAtOnce, kFilesAtOnceAuto);
        program.ctx.AppParams.LangPolish = true;
        program.ctx.AppLang = Language::Polish;
        program.main->SetLangAll();
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("Automatycznie"));
        const QString ini = QString::fromStdString(program.ctx.AppParams.IniFile);
        program.main->close();
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("FilesAtOnce=auto"));
    }
};

QTEST_MAIN(ParallelRunTest)
#include "ParallelRunTest.moc"
