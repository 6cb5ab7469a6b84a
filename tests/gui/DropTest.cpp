// Files and list files dropped on the main window, and the two list-file actions.
#include <QStatusBar>
#include <QTableView>

#include <system_error>

#include "support/FilesMainFixture.h"
#include "support/TL_FileSystem.h"

using namespace cw;
using namespace cw::test;

// Feeds paths to the main window and compares the resulting rows, their numbers and the status bar
// text with fixed expectations. Five of the tests send drops through the fixture, one calls the
// drop handler directly, and the last two trigger the list-file actions with dialog answers queued
// beforehand. Each test builds its own fixture, so no rows carry over from one to the next, but
// inside a test the drops build on each other and their order decides the expected lists.
class DropTest : public QObject {
    Q_OBJECT
private slots:
    void namesAreSortedAndListFilesLoaded() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        // The extension is in capitals and the line ends in CRLF, so c.avi turns up only if both
        // are accepted.
        const QString list = f.Touch("list.LST", (f.Path("c.avi") + "\r\n").toStdString());
        f.Drop({f.Touch("b.avi"), f.Touch("A.mkv"), list});
        // A.mkv and b.avi in case-insensitive order, then the list file's own file.
        QCOMPARE(f.FileNames(), QStringList({"A.mkv", "b.avi", "c.avi"}));
        QCOMPARE(f.Numbers(), QStringList({"1", "2", "3"}));
        for (const FileRow& row : f.main->Files().Rows())
            QVERIFY(row.Checked);
    }

    void dropOnTheListItself() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        // An item view receives its drag and mouse events on its viewport, so this drop lands on a
        // child widget and not on the window itself.
        f.Drop({f.Touch("on list.mp4")}, Find<QTableView>(*f.main, "lv")->viewport());
        QCOMPARE(f.FileNames(), QStringList({"on list.mp4"}));
    }

    void directoriesAddTheFilesBelowThem() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        QDir().mkpath(f.Path("Videos"));
        QDir().mkpath(f.Path("Holiday.avi"));
        f.Touch("Videos/inside.avi");
        f.Touch("Holiday.avi/beach.mp4", "12345");
        f.Drop({f.Path("Videos")});
        QCOMPARE(f.FileNames(), QStringList({"inside.avi"}));
        // A folder named like a clip is a folder all the same.
        f.Drop({f.Path("Holiday.avi") + "/"});
        QCOMPARE(f.FileNames(), QStringList({"inside.avi", "beach.mp4"}));
        // The five bytes written to beach.mp4 above; the size text starts with a space.
        QCOMPARE(f.main->Files().Row(1).Rec.Size, std::string(" 5 bytes"));
        // The same folder again adds nothing twice; unsupported names are told.
        f.Drop({f.Path("Holiday.avi"), f.Touch("notes.txt")});
        // This time the folder came without its trailing slash, and beach.mp4 must still be
        // recognised as already listed.
        QCOMPARE(f.FileNames(), QStringList({"inside.avi", "beach.mp4"}));
        QCOMPARE(f.main->statusBar()->currentMessage(),
                 QStringLiteral("1 file was not added: not a supported file type (.txt)"));
        // Today's kinds are all admitted, and a list file's refusals are told too.
        f.Drop({f.Touch("a.mts"), f.Touch("b.m2ts"), f.Touch("c.webm"), f.Touch("d.m4a"), f.Touch("e.opus"),
                f.Touch("f.ts"), f.Touch("g.flac"), f.Touch("h.ogg"), f.Touch("i.wma"), f.Touch("j.3gp"),
                f.Touch("k.vob")});
        // The two rows from before plus the eleven files just dropped.
        QCOMPARE(f.main->Files().Count(), 13);
        // Neither document is created on disk: the names are refused for their extension.
        const QString list =
            f.Touch("more.lst", (f.Path("x.doc") + "\r\n" + f.Path("y.docx") + "\r\n").toStdString());
        f.Drop({list});
        QCOMPARE(f.main->Files().Count(), 13);
        QCOMPARE(f.main->statusBar()->currentMessage(),
                 QStringLiteral("2 files were not added: not a supported file type (.doc, .docx)"));
    }

    void rowsAreRenumberedAfterRemovalsAndDrops() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        f.Drop({f.Touch("1.avi"), f.Touch("2.avi"), f.Touch("3.avi")});
        // New rows start out checked, so unticking the first and third leaves 2.avi as the one row
        // to remove.
        f.main->FilesModel()->SetChecked(0, false);
        f.main->FilesModel()->SetChecked(2, false);
        Action(*f.main, "actRemoveChecked")->trigger(); // leaves 1.avi and 3.avi
        f.Drop({f.Touch("4.avi"), f.Touch("5.avi")});
        QCOMPARE(f.FileNames(), QStringList({"1.avi", "3.avi", "4.avi", "5.avi"}));
        QCOMPARE(f.Numbers(), QStringList({"1", "2", "3", "4"}));
    }

    void dropDuringARunWaitsForItsEnd() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        f.main->AddToList(f.Touch("first.avi"));
        // Puts the window into the state of a run without starting an encoder: the flag is set and
        // the controls are switched off.
        f.ctx.Conversion.Converting = true;
        f.main->DisableAll();
        f.Drop({f.Touch("late.avi")});
        QTest::qWait(600); // the run pumps events meanwhile
        QCOMPARE(f.FileNames(), QStringList({"first.avi"}));
        QVERIFY(!Action(*f.main, "actConvert")->isEnabled()); // the rules the run switched off stay off

        // The flag is cleared before the controls come back, so the waiting drop finds no run in
        // progress.
        f.ctx.Conversion.Converting = false;
        f.main->EnableAll();
        // The held files may arrive a little later, through the event loop, hence the retrying
        // comparison.
        QTRY_COMPARE(f.FileNames(), QStringList({"first.avi", "late.avi"}));
        QCOMPARE(f.Numbers(), QStringList({"1", "2"}));
    }

    void unreadableListFileStopsTheDrop() {
        FilesMainFixture f;
        QDir().mkpath(f.Path("b.lst")); // a directory: cannot be read as a list file
        const QStringList names{f.Touch("c.avi"), f.Touch("a.avi"), f.Path("b.lst")};
        // Called directly and not through a drop event, so that the exception reaches the macro
        // without having to pass through Qt's event handling. Sorted, the names are a.avi, b.lst,
        // c.avi: the first is added, the second throws, and the third is never reached.
        QVERIFY_THROWS_EXCEPTION(std::system_error, f.main->HandleDroppedFiles(names));
        QCOMPARE(f.FileNames(), QStringList({"a.avi"}));
        QCOMPARE(f.Numbers(), QStringList({"1"}));
    }

    void saveAndLoadThroughTheActions() {
        FilesMainFixture f;
        f.main->AddToList(f.Touch("x.avi"));
        f.main->AddToList("/root-clip.mkv");
        f.main->AddToList(f.Touch("y.mp3"));
        f.ui.saveFileNameAnswers << f.Path("saved"); // ".lst" is added
        Action(*f.main, "actSaveFileList")->trigger();
        QCOMPARE(f.ui.dialogFilters.value(0), QString("File list (*.lst)"));
        QCOMPARE(ReadWholeFile(f.Path("saved.lst").toStdString()),
                 (f.Path("x.avi") + "\r\n/root-clip.mkv\r\n" + f.Path("y.mp3") + "\r\n").toStdString());

        // A second program with its own directory and one row of its own, which shows that loading
        // appends to the list and does not replace it.
        FilesMainFixture g;
        g.main->AddToList(g.Touch("first.avi"));
        g.ui.openFileNameAnswers << f.Path("saved.lst");
        Action(*g.main, "actLoadFileList")->trigger();
        QCOMPARE(g.FileNames(), QStringList({"first.avi", "x.avi", "root-clip.mkv", "y.mp3"}));
        QCOMPARE(g.main->Files().Row(2).Rec.Directory, std::string("/"));
        QCOMPARE(g.Numbers(), QStringList({"1", "2", "3", "4"}));

        // Cancelled dialogs change nothing.
        Action(*g.main, "actLoadFileList")->trigger();
        // No answer is queued for this dialog, which counts as cancelling it.
        QCOMPARE(g.main->Files().Count(), 4);
    }

    void garbageListFileAddsOnlySupportedNames() {
        FilesMainFixture f;
        std::string data;
        // Yields byte values from 1 to 255 and never zero: 8 for i = 0, 139 for i = 1, 15 for i =
        // 2. As 131 and 255 share no factor, each value comes up, line breaks included, so the
        // garbage falls into many lines.
        for (int i = 0; i < 4096; ++i)
            data += static_cast<char>((i * 131 + 7) % 255 + 1);
        // The leading line break keeps real.avi apart from the garbage. The last name is ten
        // megabytes long with a supported extension; the test does not say whether it is listed,
        // just that loading survives it.
        data +=
            "\n" + f.Path("real.avi").toStdString() + "\n" + std::string(10 * 1024 * 1024, 'z') + ".avi\n";
        f.ui.openFileNameAnswers << f.Touch("garbage.lst", data);
        Action(*f.main, "actLoadFileList")->trigger();
        QVERIFY(f.FileNames().contains("real.avi"));
        for (const FileRow& row : f.main->Files().Rows())
            QVERIFY(IsSupportedFile(row.Rec.VideoFile));
    }
};

QTEST_MAIN(DropTest)
#include "DropTest.moc"
