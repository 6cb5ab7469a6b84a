// The program's windows as main() builds them, driven by keys: Ctrl+E converts
// a generated clip with the real encoder; closing the main window during a run
// stops it and closes the window once the run has returned.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "Main.h"
#include "Progress.h"
#include "support/FakeUiServices.h"

using namespace cw;

namespace {

// The windows of main(), over a private program and settings directory.
struct Program {
    QTemporaryDir dir;
    AppContext ctx;
    test::FakeUiServices ui;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TFormProgress> progress;
    std::unique_ptr<TFormErrors> errors;
    std::unique_ptr<TFormCmdLine> cmdLine;

    explicit Program(const QString& encoderFile = QStringLiteral("ffmpeg")) {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::string app = dir.path().toStdString();
        InitAppParams(ctx.AppParams, app, app);
        ctx.AppParams.EncoderFile = encoderFile.toStdString();
        ctx.Ui = &ui;
    }
    void Start(const QStringList& arguments) {
        main = std::make_unique<TFormMain>(ctx, arguments);
        progress = std::make_unique<TFormProgress>(ctx, main.get());
        ctx.Progress = progress.get();
        errors = std::make_unique<TFormErrors>(ctx, main.get());
        ctx.Errors = errors.get();
        cmdLine = std::make_unique<TFormCmdLine>(ctx, main.get());
        ctx.CmdLine = cmdLine.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    ~Program() {
        cmdLine.reset();
        errors.reset();
        progress.reset();
        if (main)
            main->close();
        main.reset();
    }
};

bool MakeClip(const QString& path) {
    return QProcess::execute(QStringLiteral(FFMPEG_PATH),
                             {"-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=duration=1:size=160x120:rate=25", "-f", "lavfi", "-i",
                              "sine=duration=1", "-shortest", path}) == 0;
}

} // namespace

class ConvertEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlEConvertsTheFileGivenAsArgument() {
        Program program;
        const QString clip = program.dir.filePath(QStringLiteral("my clip.avi"));
        QVERIFY(MakeClip(clip));
        program.Start({clip});
        QCOMPARE(program.main->Files().Count(), 1);

        QTest::keyClick(program.main.get(), Qt::Key_E, Qt::ControlModifier);

        const QString out = program.dir.filePath(QStringLiteral("my clip.mp4"));
        QVERIFY(QFile::exists(out));
        QVERIFY(QFileInfo(out).size() > 0);
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Done"));
        QCOMPARE(program.progress->pbFile->value(), 100);
        QCOMPARE(program.progress->btnAbort->text(), QStringLiteral("Close"));
        QCOMPARE(program.progress->lblOutputFile->text(), out);
        QVERIFY(program.progress->isVisible());
        QVERIFY(!program.ctx.Conversion.Converting);
        QVERIFY(program.main->actConvert->isEnabled());
        QVERIFY(!program.errors->isVisible());
        // No temporary file is left beside the output.
        QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part-").size(), 0);

        // Escape closes the progress window first; F11 shows and hides the error log.
        QTest::keyClick(program.main.get(), Qt::Key_Escape);
        QVERIFY(!program.progress->isVisible());
        QTest::keyClick(program.main.get(), Qt::Key_F11);
        QVERIFY(program.errors->isVisible());
        QTest::keyClick(program.main.get(), Qt::Key_F11);
        QVERIFY(!program.errors->isVisible());
        QTest::keyClick(program.main.get(), Qt::Key_F8);
        QVERIFY(program.progress->isVisible());
    }

    void scriptExportOffersBothFormatsAndRunsNothing() {
        Program program;
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        // A name without an extension takes the one of the chosen filter.
        program.ui.saveFileNameAnswers << program.dir.filePath(QStringLiteral("convert"));
        program.ui.saveSelectedFilter = QStringLiteral("Shell scripts (*.sh)");
        program.main->actSaveBAT->trigger();
        QCOMPARE(program.ui.dialogFilters.last(),
                 QStringLiteral("Batch files (*.bat);;Shell scripts (*.sh)"));
        const QString script = program.dir.filePath(QStringLiteral("convert.sh"));
        QVERIFY(QFile::exists(script));
        QVERIFY(QFileInfo(script).isExecutable());
        QFile text(script);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY(text.readAll().startsWith("#!/bin/sh\n"));
        QVERIFY(!program.ctx.Conversion.ScriptMode);
        QVERIFY(!program.progress->isVisible());
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Ready"));
        QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("clip.mp4"))));
        // Cancelling the dialog writes nothing.
        program.main->actSaveBAT->trigger();
        QCOMPARE(QDir(program.dir.path()).entryList({"*.sh", "*.bat"}, QDir::Files).size(), 1);
    }

    void previewShowsTheParametersOfTheDialectInUse() {
        Program program;
        program.Start({});
        QTest::keyClick(program.main.get(), Qt::Key_F2);
        QVERIFY(program.cmdLine->isVisible());
        QCOMPARE(program.cmdLine->windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
        const QString text = program.cmdLine->me->toPlainText();
        // Today's encoder: the modern words.
        QVERIFY2(text.startsWith(QStringLiteral("-y -i <input_file> -c:v libx264")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral(" <output_file>")));
        QVERIFY(!text.contains(QStringLiteral("   ")));
    }

    void afterConversionPowersOffThenCloses() {
        QTemporaryDir tools;
        const QString encoder = tools.filePath(QStringLiteral("quick-encoder"));
        QFile script(encoder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Program program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        program.main->SetAfterConversionIndex(2);
        program.ui.powerOffResult = false; // refused: the window closes all the same
        QSignalSpy closed(program.main.get(), &TFormMain::formClosed);
        program.main->actConvert->trigger();
        QCOMPARE(program.ui.powerOffCalls, 1);
        QCOMPARE(closed.count(), 1);
    }

    void closingTheMainWindowDuringARunStopsItThenCloses() {
        // An encoder that answers the probe at once and takes 3 s to "convert".
        QTemporaryDir tools;
        const QString encoder = tools.filePath(QStringLiteral("slow-encoder"));
        QFile script(encoder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncase \"$1\" in -y) sleep 3 ;; esac\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        Program program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        QSignalSpy closed(program.main.get(), &TFormMain::formClosed);
        QTimer::singleShot(500, program.main.get(), [&] {
            QVERIFY(program.ctx.Conversion.Converting);
            program.main->close();
            // Still open: the run has not returned yet.
            QVERIFY(program.main->isVisible());
            QCOMPARE(closed.count(), 0);
        });
        program.main->actConvert->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!program.main->isVisible());
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Aborted"));
    }
};

QTEST_MAIN(ConvertEndToEndTest)
#include "ConvertEndToEndTest.moc"
