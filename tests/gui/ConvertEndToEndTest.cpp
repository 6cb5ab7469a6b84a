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
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FileListModel.h"
#include "Main.h"
#include "Progress.h"
#include "media/FileList.h"
#include "support/FakeUiServices.h"
#include "support/RunningProgram.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace cw;
using namespace cw::test;

namespace {

// The windows of main(), shown and exposed before a test goes on.
struct Program : test::RunningProgram {
    using RunningProgram::RunningProgram;
    // Hides the base's Start and waits until the main window is exposed, so that keys sent
    // afterwards reach a window that is really shown. QVERIFY returns only from this function: on
    // a timeout the test is marked failed, but its body goes on.
    void Start(const QStringList& arguments) {
        RunningProgram::Start(arguments);
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    // The same wait for arguments given as raw bytes, which a QStringList could not carry
    // unchanged when they are not UTF-8.
    void StartWithBytes(const std::vector<std::string>& arguments) {
        RunningProgram::StartWithBytes(arguments);
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
};

// Reads in binary mode so that line ends such as "\r\n" arrive as they were written. A file that
// cannot be opened gives an empty string, the same as an empty file, so compare the result with
// expected content.
std::string ReadBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string data;
    if (!f)
        return data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    std::fclose(f);
    return data;
}

// A stand-in encoder: a small shell script of the test's own, made executable.
QString WriteScriptEncoder(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    // Returns an empty name if the file cannot be written. The first line written names the shell
    // that runs the body, and closing before the permissions are set makes sure the whole script
    // is on disk before anyone starts it.
    const QString path = dir.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The close a window manager sends for the title bar's button or Alt+F4
// (spontaneous, unlike a close by the program itself).
void CloseAsTheUserDoes(QWidget* window) {
    QCloseEvent close;
    // The flag is set through Qt's own test helper because QEvent does not offer it publicly. The
    // event goes straight to notify(), since sendEvent() would clear the flag again and the close
    // would look like the program's own.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window, &close);
}

// Each file takes 1.2 s to "convert" and then writes its output.
const char* kSlowFilesScript = "--out\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 64 kb/s\\n\n"
                               "--if-arg\n-y\n--sleep\n1200\n--if-arg\n-y\n--file\n@last\n10\n--exit\n0";

// Makes one second of picture and tone, with the container chosen by the path's extension. The
// call blocks until the encoder ends; a failed start or a crash gives a negative code and so also
// false. The path is passed as its own argument, so spaces need no quoting.
bool MakeClip(const QString& path) {
    return QProcess::execute(QStringLiteral(FFMPEG_PATH),
                             {"-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=duration=1:size=160x120:rate=25", "-f", "lavfi", "-i",
                              "sine=duration=1", "-shortest", path}) == 0;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies rows for its
// namesake. A test builds its own Program, whose fake services hold the dialog answers and record
// the calls. Triggering a conversion returns only when the run is over, so results are checked
// right after it, while anything that must happen during a run is scheduled with a timer
// beforehand.
class ConvertEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlEConvertsTheFileGivenAsArgument() {
        Program program;
        const QString clip = program.dir.filePath(QStringLiteral("my clip.avi"));
        QVERIFY(MakeClip(clip));
        program.Start({clip});
        QCOMPARE(program.main->Files().Count(), 1);

        // The key goes through the shortcut to the action and the whole conversion runs inside
        // this call.
        QTest::keyClick(program.main, Qt::Key_E, Qt::ControlModifier);

        const QString out = program.dir.filePath(QStringLiteral("my clip.mp4"));
        QVERIFY(QFile::exists(out));
        QVERIFY(QFileInfo(out).size() > 0);
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Done"));
        QCOMPARE(program.progress->pbFile->value(), 100);
        QCOMPARE(program.progress->btnAbort->text(), QStringLiteral("Close"));
        QCOMPARE(program.progress->lblOutputFile->text(), out);
        QVERIFY(program.progress->isVisible());
        // The run must leave the program ready for another one: the flag is cleared and the action
        // is enabled again.
        QVERIFY(!program.ctx.Conversion.Converting);
        QVERIFY(Action(*program.main, "actConvert")->isEnabled());
        QVERIFY(!program.errors->isVisible());
        // No temporary file is left beside the output.
        QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part-").size(), 0);

        // Escape closes the progress window first; F11 shows and hides the error log.
        QTest::keyClick(program.main, Qt::Key_Escape);
        QVERIFY(!program.progress->isVisible());
        QTest::keyClick(program.main, Qt::Key_F11);
        QVERIFY(program.errors->isVisible());
        QTest::keyClick(program.main, Qt::Key_F11);
        QVERIFY(!program.errors->isVisible());
        QTest::keyClick(program.main, Qt::Key_F8);
        QVERIFY(program.progress->isVisible());
    }

    void namesThatAreNotUtf8KeepTheirBytesFromCommandLineToOutputAndListFile() {
        Program program;
        const std::string dir = program.dir.path().toStdString();
        const std::string clip = dir + "/clip \xff\xfe\xe9.avi"; // Latin-1 bytes, no UTF-8
        // The clip is made under a plain name and renamed with the C call, because a QString path
        // cannot hold the bytes 0xff and 0xfe as they are.
        QVERIFY(MakeClip(program.dir.filePath(QStringLiteral("made.avi"))));
        QCOMPARE(::rename((dir + "/made.avi").c_str(), clip.c_str()), 0);
        program.StartWithBytes({clip});
        QCOMPARE(program.main->Files().Count(), 1);
        // The row keeps the name without its directory; RowFullPath below joins the two again.
        QCOMPARE(program.main->Files().Row(0).Rec.VideoFile, std::string("clip \xff\xfe\xe9.avi"));
        // Only the screen shows replacement characters.
        QVERIFY(program.main->FilesModel()->index(0, 1).data().toString().contains(QChar(0xFFFD)));

        QTest::keyClick(program.main, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Done"));
        struct stat st {};
        // Checked with stat() on the raw bytes for the same reason as the rename: a Qt file check
        // would convert the name first.
        QCOMPARE(::stat((dir + "/clip \xff\xfe\xe9.mp4").c_str(), &st), 0);
        QVERIFY(st.st_size > 0);

        // Saved and loaded back through a list file: the same bytes.
        program.ui.saveFileNameAnswers << program.dir.filePath(QStringLiteral("list.lst"));
        program.main->findChild<QAction*>(QStringLiteral("actSaveFileList"))->trigger();
        // A list file holds one full path to a line, ended by CR LF, with the bytes unconverted.
        QCOMPARE(ReadBytes(dir + "/list.lst"), clip + "\r\n");
        program.main->HandleDroppedFiles({program.dir.filePath(QStringLiteral("list.lst"))});
        // Dropping the list adds its entries to the rows already there, so the same clip now
        // stands in the list twice.
        QCOMPARE(program.main->Files().Count(), 2);
        QCOMPARE(RowFullPath(program.main->Files().Row(1).Rec), clip);
        QCOMPARE(program.main->Files().Row(1).Rec.Size, program.main->Files().Row(0).Rec.Size);
    }

    void scriptExportOffersBothFormatsAndRunsNothing() {
        Program program;
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        // An empty file is enough, as the export never runs the encoder on it. The temporary QFile
        // closes it at the end of the statement.
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        // A name without an extension takes the one of the chosen filter.
        program.ui.saveFileNameAnswers << program.dir.filePath(QStringLiteral("convert"));
        // Must be set before the action is triggered, because the dialog is answered inside that
        // call. The name "convert" with this filter becomes convert.sh.
        program.ui.saveSelectedFilter = QStringLiteral("Shell scripts (*.sh)");
        Action(*program.main, "actSaveBAT")->trigger();
        QCOMPARE(program.ui.dialogFilters.last(),
                 QStringLiteral("Batch files (*.bat);;Shell scripts (*.sh)"));
        const QString script = program.dir.filePath(QStringLiteral("convert.sh"));
        QVERIFY(QFile::exists(script));
        QVERIFY(QFileInfo(script).isExecutable());
        QFile text(script);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY(text.readAll().startsWith("#!/bin/sh\n"));
        // Script mode may last only for the export; left on, it would affect the next real
        // conversion. The row stays Ready and no clip.mp4 appears, which shows that nothing was
        // converted.
        QVERIFY(!program.ctx.Conversion.ScriptMode);
        QVERIFY(!program.progress->isVisible());
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Ready"));
        QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("clip.mp4"))));
        // Cancelling the dialog writes nothing.
        Action(*program.main, "actSaveBAT")->trigger();
        // The single answer was used up by the first export, so the count is still the one script
        // written then.
        QCOMPARE(QDir(program.dir.path()).entryList({"*.sh", "*.bat"}, QDir::Files).size(), 1);
    }

    void previewShowsTheParametersOfTheDialectInUse() {
        Program program;
        program.Start({});
        // No file is loaded, so the preview has to show placeholders in place of the input and
        // output names.
        QTest::keyClick(program.main, Qt::Key_F2);
        QVERIFY(program.cmdLine->isVisible());
        QCOMPARE(program.cmdLine->windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
        const QString text = program.cmdLine->me->toPlainText();
        // Today's encoder: the modern words.
        QVERIFY2(text.startsWith(QStringLiteral("-y -i <input_file> -map 0:V:0? -map 0:a? -c:v libx264")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral(" <output_file>")));
        // Three spaces in a row would betray an option that was left empty when the parts were
        // joined.
        QVERIFY(!text.contains(QStringLiteral("   ")));
    }

    void afterConversionPowersOffThenCloses() {
        // Declared before Program so that it is destroyed after it: the directory with the encoder
        // script must outlast the program that uses it.
        QTemporaryDir tools;
        const QString encoder = WriteScriptEncoder(tools, QStringLiteral("quick-encoder"), "exit 0\n");
        QVERIFY(!encoder.isEmpty());
        Program program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        program.main->SetAfterConversionIndex(2);
        program.ui.powerOffResult = false; // refused: the window closes all the same
        // The spy has to exist before the trigger, because both the run and the close that follows
        // happen within that call.
        QSignalSpy closed(program.main, &TFormMain::formClosed);
        Action(*program.main, "actConvert")->trigger();
        QCOMPARE(program.ui.countdowns, QList<int>{60}); // a minute's countdown comes first
        QCOMPARE(program.ui.powerOffCalls, 1);
        QCOMPARE(closed.count(), 1);
    }

    void cancellingThePowerOffCountdownKeepsMachineAndProgram() {
        QTemporaryDir tools;
        const QString encoder = WriteScriptEncoder(tools, QStringLiteral("quick-encoder"), "exit 0\n");
        Program program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        program.main->SetAfterConversionIndex(2);
        // Hidden in the tray while it runs: the countdown comes all the same.
        program.main->hide();
        // The countdown is answered with No. It must still have been offered once, but no
        // power-off call may follow, the window may not close, and a new conversion must be
        // possible.
        program.ui.countdownAnswers = {false};
        QSignalSpy closed(program.main, &TFormMain::formClosed);
        Action(*program.main, "actConvert")->trigger();
        QCOMPARE(program.ui.countdowns, QList<int>{60});
        QCOMPARE(program.ui.powerOffCalls, 0);
        QCOMPARE(closed.count(), 0);
        QVERIFY(Action(*program.main, "actConvert")->isEnabled());
    }

    void closingTheMainWindowDuringARunStopsItThenCloses() {
        // An encoder that answers the probe at once and takes 3 s to "convert".
        QTemporaryDir tools;
        // The script tells the two uses apart by the first argument: a conversion starts with -y,
        // as the preview test shows, and sleeps, while other calls fall through to exit 0
        // immediately.
        const QString encoder = WriteScriptEncoder(tools, QStringLiteral("slow-encoder"),
                                                   "case \"$1\" in -y) sleep 3 ;; esac\nexit 0\n");
        QVERIFY(!encoder.isEmpty());

        Program program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        QSignalSpy closed(program.main, &TFormMain::formClosed);
        // Half a second lands well within the three seconds of the conversion. The lambda runs in
        // the event loop of the running conversion and may use the locals by reference, since the
        // trigger below has not returned yet. A failed QVERIFY leaves only the lambda.
        QTimer::singleShot(500, program.main, [&] {
            QVERIFY(program.ctx.Conversion.Converting);
            program.main->close();
            // Still open: the run has not returned yet.
            QVERIFY(program.main->isVisible());
            QCOMPARE(closed.count(), 0);
        });
        Action(*program.main, "actConvert")->trigger();
        // Exactly one close, and only after the run has returned. The row can still be read
        // because closing hides the window and does not delete it.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!program.main->isVisible());
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Aborted"));
    }

    void closingByTheUserDuringARunAsksFirst_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("No keeps converting") << false;
        QTest::newRow("Yes stops the run, then closes") << true;
    }
    void closingByTheUserDuringARunAsksFirst() {
        QFETCH(bool, stop);
        // Set before the program starts, as the fake encoder inherits its script through the
        // environment.
        qputenv("FAKE_ENCODER_SCRIPT", kSlowFilesScript);
        Program program(QStringLiteral(FAKE_ENCODER_PATH));
        QStringList clips;
        for (int i = 0; i < 3; ++i) {
            clips << program.dir.filePath(QStringLiteral("clip%1.avi").arg(i));
            QFile(clips.back()).open(QIODevice::WriteOnly);
        }
        program.Start(clips);
        QSignalSpy closed(program.main, &TFormMain::formClosed);
        const QString question = QStringLiteral("A conversion is running. Stop it and quit?");
        // The times matter. The question comes at 400 ms and the answer 600 ms later, at about
        // 1000 ms, while the first file still needs 1200 ms. So a Yes always meets clip0
        // unfinished, and shifting these numbers past 1200 would change the expected result.
        QTimer::singleShot(400, program.main, [&] {
            QVERIFY(program.ctx.Conversion.Converting);
            CloseAsTheUserDoes(program.main);
            CloseAsTheUserDoes(program.main); // a second close while the question waits asks nothing more
            QCOMPARE(program.ui.MessageTexts(QStringLiteral("question")), QStringList{question});
            // One question is pending, not two, although the window was asked to close twice.
            QCOMPARE(program.ui.laterAnswers.size(), 1);
            // The run goes on while the question waits.
            QTimer::singleShot(600, program.main, [&] {
                QVERIFY(program.ctx.Conversion.Converting);
                QVERIFY(program.ui.AnswerLater(stop));
            });
        });
        Action(*program.main, "actConvert")->trigger();
        // Removed once the run is over, so that later tests do not inherit the slow script.
        qunsetenv("FAKE_ENCODER_SCRIPT");
        const auto status = [&](int row) {
            return QString::fromStdString(program.main->Files().Row(row).Rec.Status);
        };
        // After Yes the first file is aborted before the script reaches the step that writes its
        // output, so no clip0.mp4 may exist. After No all three files must finish as if nothing
        // had been asked.
        if (stop) {
            QCOMPARE(closed.count(), 1);
            QVERIFY(!program.main->isVisible());
            QCOMPARE(status(0), QStringLiteral("Aborted"));
            QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("clip0.mp4"))));
        } else {
            QCOMPARE(closed.count(), 0);
            QVERIFY(program.main->isVisible());
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(status(i), QStringLiteral("Done"));
                QVERIFY(QFile::exists(program.dir.filePath(QStringLiteral("clip%1.mp4").arg(i))));
            }
        }
    }

    // The counterpart of the test above: the same spontaneous close, but without a run there is
    // nothing to ask, so the signal comes within the call and no message is recorded.
    void theUsersCloseOfAnIdleWindowClosesAtOnce() {
        Program program;
        program.Start({});
        QSignalSpy closed(program.main, &TFormMain::formClosed);
        CloseAsTheUserDoes(program.main);
        QCOMPARE(closed.count(), 1);
        QVERIFY(program.ui.messages.isEmpty());
    }
};

// Supplies main() with the application object and runs the slots. The .moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(ConvertEndToEndTest)
#include "ConvertEndToEndTest.moc"
