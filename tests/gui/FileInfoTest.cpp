// The file info window on its own: what it shows of a probe result, clicking
// the name and the directory, hover, Esc, and the saved text; with copying
// on, what the settings would copy of the selected file, in this window and
// in the command-line preview.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <system_error>

#include <QTableView>

#include "CmdLine.h"
#include "FileInfo.h"
#include "media/MediaProbe.h"
#include "support/FakeUiServices.h"
#include "support/FilesMainFixture.h"
#include "support/TL_FileSystem.h"

using namespace cw;
using namespace cw::test;

// Checks the window at two levels. The first tests hand a made-up probe result to UpdateList and
// read the labels, the stream table and the saved file back, with no encoder involved. The later
// ones go through the main window, where F10 and the row selection decide when a file is probed
// and what is shown. Those with real clips need a working encoder, and the last one also runs
// ffmpeg itself to make its input.
class FileInfoTest : public QObject {
    Q_OBJECT

    struct Fixture : test::ProgramFixture {
        // Just a shorter name for the base fixture's fileInfo, valid once the constructor has run.
        TFormFileInfo* info = nullptr;
        Fixture() {
            InitPaths();
            Build();
            info = fileInfo;
        }
        // Builds the name without creating the file; tests that need it on disk write it
        // themselves.
        QString Path(const QString& name) const { return dir.path() + "/" + name; }
        // A probe result of two streams for a file of 1536 bytes in the temporary directory.
        TMediaInfo Probe() const {
            // The middle stream is marked as not present, so a correct table has two rows, taken
            // from entries 0 and 2. The values are chosen for easy checking: 1536 bytes are 1.50
            // KB, and 25 frames per second must gain two decimals.
            TMediaInfo m;
            m.FilePath = Path("clip.avi").toStdString();
            m.FileSize = 1536;
            m.DurationText = "00:00:10.00";
            m.FPS = 25;
            m.Streams[0] = {true, "Stream #0.0: Video: mpeg4, 640x480, 25.00 tb(r)"};
            m.Streams[1] = {false, "ignored: not present"};
            m.Streams[2] = {true, "Stream #0.1: Audio: mp3, 44100 Hz, stereo"};
            return m;
        }
    };

private slots:
    void cutDetailsCanBeReadWholeInTheirTooltips() {
        Fixture f;
        f.info->UpdateList(f.Probe());
        QCOMPARE(f.info->DirectoryLabel()->toolTip(), f.dir.path());
        QCOMPARE(f.info->FileNameLabel()->toolTip(), QString("clip.avi"));
        // Column 0 holds the stream's name and column 1 its details, the part likely to be cut
        // off.
        const QTableWidgetItem* value = f.info->StreamList()->item(0, 1);
        QCOMPARE(value->toolTip(), value->text());
        QVERIFY(value->toolTip().startsWith("Video: mpeg4"));
    }

    void showsAProbeResult() {
        Fixture f;
        // The comma shows up in the frame rate, while the file size below keeps its point.
        f.ctx.DecimalSep = ',';
        f.info->UpdateList(f.Probe());
        QCOMPARE(f.info->FileNameLabel()->text(), QString("clip.avi"));
        QCOMPARE(f.info->DirectoryLabel()->text(), f.dir.path());
        QCOMPARE(f.info->FileSizeLabel()->text(), QString("1.50 KB"));
        QCOMPARE(f.info->DurationLabel()->text(), QString("00:00:10.00"));
        QCOMPARE(f.info->FpsLabel()->text(), QString("25,00"));
        QTableWidget* val = f.info->StreamList();
        QCOMPARE(val->rowCount(), 2);
        // The stream line is split at the colon followed by a space: "Stream #0.0: Video: mpeg4"
        // gives "Stream #0.0" and a detail text that begins with "Video:".
        QCOMPARE(val->item(0, 0)->text(), QString("Stream #0.0"));
        QVERIFY(val->item(0, 1)->text().startsWith("Video:"));
        QCOMPARE(val->item(1, 0)->text(), QString("Stream #0.1"));
        QVERIFY(val->item(1, 1)->text().startsWith("Audio:"));

        // A new result replaces everything; no stream leaves one empty row.
        TMediaInfo empty;
        // A directory of "/" joined to a name by another slash gives this doubled form; it must be
        // shown as the plain root.
        empty.FilePath = "//clip.avi"; // a row in the root directory
        f.info->UpdateList(empty);
        QCOMPARE(f.info->DirectoryLabel()->text(), QString("/"));
        QCOMPARE(f.info->DurationLabel()->text(), QString());
        // A missing frame rate is written as zero, whereas a missing duration leaves its label
        // empty.
        QCOMPARE(f.info->FpsLabel()->text(), QString("0,00"));
        QCOMPARE(val->rowCount(), 1);
        QCOMPARE(val->item(0, 0)->text(), QString());
    }

    void textsInBothLanguages() {
        Fixture f;
        QCOMPARE(f.info->windowTitle(), QString("Video file properties"));
        QCOMPARE(f.info->StreamsLabel()->text(), QString("Audio & Video Streams :"));
        QCOMPARE(f.info->StreamList()->horizontalHeaderItem(0)->text(), QString("Stream"));
        QCOMPARE(f.info->actSave->text(), QString("Save..."));
        f.ctx.AppLang = Language::Polish;
        // The new language is set in the shared context first, since SetLang takes no argument and
        // has to find it there.
        f.info->SetLang();
        QCOMPARE(f.info->windowTitle(), QString::fromUtf8("Właściwości pliku video"));
        QCOMPARE(f.info->StreamsLabel()->text(), QString("Strumienie Audio & Video :"));
        QCOMPARE(f.info->StreamList()->horizontalHeaderItem(1)->text(), QString::fromUtf8("Szczegóły"));
        QCOMPARE(f.info->actClose->text(), QString("Zamknij"));
    }

    void savesTheEnglishTextUnderTheProposedName() {
        Fixture f;
        f.ctx.AppLang = Language::Polish; // the saved labels stay English
        f.info->SetLang();
        f.info->UpdateList(f.Probe());
        f.ui.saveFileNameAnswers << f.Path("saved"); // no extension: ".txt" is added
        f.info->actSave->trigger();
        // The dialog is offered a whole path, the media file's own name with "_info.txt" appended,
        // so clip.avi keeps its extension in the proposal.
        QCOMPARE(f.ui.dialogDirs.value(0), f.Path("clip.avi_info.txt"));
        QVERIFY(f.ui.dialogFilters.value(0).contains("*.txt"));
        // Unlike in the table, name and details are joined by " - ", and lines end in CRLF.
        const std::string expected = "File: " + f.Path("clip.avi").toStdString() +
                                     "\r\n"
                                     "File size: 1.50 KB\r\n"
                                     "Duration: 00:00:10.00\r\n"
                                     "FPS: 25.00\r\n"
                                     "Audio & Video streams:\r\n"
                                     "  Stream #0.0 - Video: mpeg4, 640x480, 25.00 tb(r)\r\n"
                                     "  Stream #0.1 - Audio: mp3, 44100 Hz, stereo\r\n";
        QCOMPARE(ReadWholeFile(f.Path("saved.txt").toStdString()), expected);

        // Cancelling writes nothing; an unwritable place is an error for the error box.
        f.info->actSave->trigger();
        // The answer queue is empty by now, so the second dialog was cancelled and the proposed
        // name must not have been used.
        QVERIFY(!QFile::exists(f.Path("clip.avi_info.txt")));
        f.ui.saveFileNameAnswers << f.Path("missing dir/x.txt");
        // The method is called directly, so the exception comes straight to the macro and does not
        // cross the action's signal.
        QVERIFY_THROWS_EXCEPTION(std::system_error, f.info->actSaveExecute());
    }

    void clickingNameAndDirectoryOpensThem() {
        Fixture f;
        f.info->UpdateList(f.Probe());
        f.info->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.info));
        QTest::mouseClick(f.info->FileNameLabel(), Qt::LeftButton); // the file does not exist yet
        QVERIFY(f.ui.openedUrls.isEmpty());
        // The temporary stream closes at the end of the statement, so the file exists before the
        // next click.
        std::ofstream(f.Path("clip.avi").toStdString()) << "x";
        QTest::mouseClick(f.info->FileNameLabel(), Qt::LeftButton);
        QTest::mouseClick(f.info->DirectoryLabel(), Qt::LeftButton);
        // Two and not three: the click made before the file existed left nothing behind.
        QCOMPARE(f.ui.openedUrls.size(), 2);
        QCOMPARE(f.ui.openedUrls[0], QUrl::fromLocalFile(f.Path("clip.avi")));
        QCOMPARE(f.ui.openedUrls[1], QUrl::fromLocalFile(f.dir.path()));

        // The events are sent by hand, so the test does not depend on where the real mouse pointer
        // is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QCoreApplication::sendEvent(f.info->DirectoryLabel(), &enter);
        QVERIFY(f.info->DirectoryLabel()->font().underline());
        QCoreApplication::sendEvent(f.info->DirectoryLabel(), &leave);
        QVERIFY(!f.info->DirectoryLabel()->font().underline());
    }

    void escClosesAndKeepsTheContent() {
        Fixture f;
        f.info->UpdateList(f.Probe());
        f.info->show();
        f.info->activateWindow();
        // The key press is meant for an active window, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(f.info));
        QTest::keyClick(f.info, Qt::Key_Escape);
        QTRY_VERIFY(!f.info->isVisible());
        QCOMPARE(f.info->FileNameLabel()->text(), QString("clip.avi"));
    }

    void f10WithoutEncoderWarnsAndChangesNothing() {
        // The argument builds the program without an encoder.
        test::FilesMainFixture f(false);
        QVERIFY(f.ShowMain());
        f.main->AddToList(f.Touch("clip.avi"));
        Find<QTableView>(*f.main, "lv")->selectRow(0);
        f.main->InitControls();
        QVERIFY(Action(*f.main, "actShowHideFileInfo")->isEnabled());
        // Tried from both states, because a key that merely toggled the window would change it in
        // either case. Messages are cleared on each pass, so exactly one warning is expected each
        // time.
        for (const bool visible : {false, true}) {
            f.fileInfo->setVisible(visible);
            f.ui.messages.clear();
            QTest::keyClick(f.main, Qt::Key_F10);
            QCOMPARE(f.ui.MessageTexts("warning"),
                     QStringList(QString::fromStdString(EncoderMissingText(Language::English))));
            QCOMPARE(f.fileInfo->isVisible(), visible);
        }
        // Hidden again: no probe and no message when the selection changes.
        f.fileInfo->hide();
        Find<QTableView>(*f.main, "lv")->clearSelection();
        Find<QTableView>(*f.main, "lv")->selectRow(0);
        // The one message is the warning left from the loop's last pass; changing the selection
        // added none.
        QCOMPARE(f.ui.messages.size(), 1);
    }

    void visibleWindowFollowsTheSelectionWithTheRealEncoder() {
        test::FilesMainFixture f;
        // The clips differ in frame rate and length, 25 frames per second for 2 seconds and 10 for
        // 3, so stale details of one cannot pass for the other.
        QVERIFY(test::FilesMainFixture::MakeClip(f.Path("one.mp4"), 25, 2));
        QVERIFY(test::FilesMainFixture::MakeClip(f.Path("two.mp4"), 10, 3));
        QVERIFY(f.ShowMain());
        f.main->AddToList(f.Path("one.mp4"));
        f.main->AddToList(f.Path("two.mp4"));
        QTableView* lv = Find<QTableView>(*f.main, "lv");
        lv->selectRow(0);
        f.main->InitControls();
        TFormFileInfo* info = f.fileInfo;

        QTest::keyClick(f.main, Qt::Key_F10);
        QVERIFY(info->isVisible());
        QCOMPARE(info->FileNameLabel()->text(), QString("one.mp4"));
        QCOMPARE(info->DirectoryLabel()->text(), f.dir.path());
        // Only whole seconds are compared, since the container may add a fraction.
        QVERIFY2(info->DurationLabel()->text().startsWith("00:00:02"),
                 qPrintable(info->DurationLabel()->text()));
        QCOMPARE(info->FpsLabel()->text(), QString("25.00"));
        QTableWidget* val = info->StreamList();
        QCOMPARE(val->rowCount(), 2);
        // Here the stream number itself contains a colon, so the line must not be cut at the first
        // one.
        QVERIFY(val->item(0, 0)->text().startsWith("Stream #0:0"));
        QVERIFY(val->item(0, 1)->text().startsWith("Video: mpeg4"));
        QVERIFY(val->item(1, 1)->text().startsWith("Audio: aac"));

        lv->selectRow(1); // every selection change while visible probes the first selected row
        QCOMPARE(info->FileNameLabel()->text(), QString("two.mp4"));
        QVERIFY(info->DurationLabel()->text().startsWith("00:00:03"));
        QCOMPARE(info->FpsLabel()->text(), QString("10.00"));

        lv->clearSelection(); // no row selected: the last content stays
        QCOMPARE(info->FileNameLabel()->text(), QString("two.mp4"));
        // ... and F10 has nothing to show until a row is selected again.
        QVERIFY(!Action(*f.main, "actShowHideFileInfo")->isEnabled());
        // A selected row makes the action available again, which the next key press needs in order
        // to hide the window.
        lv->selectRow(1);

        QTest::keyClick(f.main, Qt::Key_F10); // hides it
        QVERIFY(!info->isVisible());
        lv->selectRow(0);
        // Row 0 is one.mp4, so the old name shows that a hidden window does not follow the
        // selection.
        QCOMPARE(info->FileNameLabel()->text(), QString("two.mp4"));
    }

    // With "Keep streams that already play" ticked, the window says what the
    // current settings would do with the selected file, and why it is encoded.
    void saysWhetherTheSelectedFileWouldBeCopied() {
        test::FilesMainFixture f;
        QVERIFY(test::FilesMainFixture::MakeClip(f.Path("one.mp4"), 25, 2));
        QVERIFY(f.ShowMain());
        f.main->AddToList(f.Path("one.mp4"));
        QTableView* lv = Find<QTableView>(*f.main, "lv");
        lv->selectRow(0);
        f.main->InitControls();
        TFormFileInfo* info = f.fileInfo;

        QTest::keyClick(f.main, Qt::Key_F10);
        QVERIFY(info->isVisible());
        // Asks for the label's own hidden flag, which does not depend on whether the window around
        // it is on screen.
        QVERIFY(info->CopyLabel()->isHidden()); // copying is off by default
        QVERIFY(info->Fields().Copy.empty());

        Find<QCheckBox>(*f.main, "chCopyStreams")->setChecked(true);
        QVERIFY(f.main->ReadSettings().CopyStreams);
        // Clearing and selecting again forces a selection change, which probes the file anew with
        // the box now ticked.
        lv->clearSelection();
        lv->selectRow(0);
        QVERIFY(!info->CopyLabel()->isHidden());
        // The clip's picture is MPEG-4 Part 2; the chosen format makes H.264.
        QCOMPARE(info->CopyLabel()->text(),
                 QString("With these settings: encoded: codec mpeg4 is not the format's"));
        // The field holds the bare verdict; the label puts "With these settings: " in front of it.
        QCOMPARE(QString::fromStdString(info->Fields().Copy),
                 QString("encoded: codec mpeg4 is not the format's"));
    }

    // Copying is decided per file: with it on, the command-line preview shows
    // the selected file's own arguments; with it off, the run's as before.
    void previewShowsTheSelectedFilesCopy() {
        test::FilesMainFixture f;
        QProcess ffmpeg;
        // Makes a two-second clip whose streams can be kept as they are: H.264 baseline picture in
        // yuv420p and AAC sound. The Matroska container differs from that of the clips in the
        // other tests.
        ffmpeg.start(FFMPEG_PATH, {"-nostdin",   "-y",
                                   "-v",         "error",
                                   "-f",         "lavfi",
                                   "-i",         "testsrc=duration=2:size=160x120:rate=30",
                                   "-f",         "lavfi",
                                   "-i",         "sine=r=48000:d=2",
                                   "-c:v",       "libx264",
                                   "-profile:v", "baseline",
                                   "-pix_fmt",   "yuv420p",
                                   "-c:a",       "aac",
                                   "-shortest",  f.Path("phone.mkv")});
        // The clip must be complete before it is listed, so a timeout or a failing exit code ends
        // the test here.
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        QVERIFY(f.ShowMain());
        f.main->AddToList(f.Path("phone.mkv"));
        Find<QTableView>(*f.main, "lv")->selectRow(0);
        f.main->InitControls();

        Action(*f.main, "actShowCmdLine")->trigger();
        const QString before = f.cmdLine->me->toPlainText();
        // With copying off the picture is encoded again, although the source is H.264 already.
        QVERIFY2(before.contains("libx264") && !before.contains("copy"), qPrintable(before));

        Find<QCheckBox>(*f.main, "chCopyStreams")->setChecked(true);
        // The action is triggered again after the change, and the text is read only then.
        Action(*f.main, "actShowCmdLine")->trigger();
        const QString copied = f.cmdLine->me->toPlainText();
        QVERIFY2(copied.contains("-c:v copy") && copied.contains("-c:a copy"), qPrintable(copied));
        // A filter needs decoded frames, so "-vf" cannot go together with a copied picture and has
        // to vanish along with the encoder's name.
        QVERIFY2(!copied.contains("libx264") && !copied.contains("-vf"), qPrintable(copied));
    }
};

// Supplies a main that creates the application object, which widgets need, and runs the slots in
// the order they are declared.
QTEST_MAIN(FileInfoTest)
#include "FileInfoTest.moc"
