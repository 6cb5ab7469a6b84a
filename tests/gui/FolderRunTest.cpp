// Folders in the window: a dropped tree adds exactly its admitted files in
// order, a run with an output directory writes the mirrored tree (the real
// encoder), a second run with "Skip files already converted" converts only
// what changed or is new, and a run a dead program left in the record is
// offered at start and resumed.
#include <QCheckBox>
#include <QStatusBar>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "conversion/RunRecord.h"
#include "library/LibraryRecord.h"
#include "settings/EncoderSettings.h"
#include "support/FilesMainFixture.h"
#include "text/LangLibrary.h"

using namespace cw;
using namespace cw::test;
namespace fs = std::filesystem;

namespace {

// The rows as "tree folder | name | status".
QStringList RowsOf(TFormMain& main) {
    QStringList rows;
    for (const FileRow& row : main.Files().Rows())
        rows << QString::fromStdString(row.TreeDir + " | " + row.Rec.VideoFile + " | " + row.Rec.Status);
    return rows;
}

fs::file_time_type Stamp(const QString& path) {
    return fs::last_write_time(path.toStdString());
}

// A run of one waiting row written by a process that then ends, as a killed window leaves it.
bool RecordOneRowRun(const std::string& record, const std::string& settings) {
    const pid_t child = ::fork();
    if (child == 0) {
        RecordOpenNote note;
        auto db = LibraryRecord::Open(record, note);
        RecordedRun run;
        run.FrontEnd = "window";
        run.Settings = settings;
        run.Rows.push_back({"a.avi", "/in", "", "Ready", "", true, "/out/a.mp4", RowState::Waiting});
        ::_exit(db && db->BeginRun(run) > 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class FolderRunTest : public QObject {
    Q_OBJECT
private slots:
    void aDroppedTreeAddsExactlyItsAdmittedFilesInOrder() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        QDir().mkpath(f.Path("Phone/2024/March"));
        QDir().mkpath(f.Path("Phone/.thumbnails"));
        for (const char* name :
             {"Phone/b.mp4", "Phone/A.mov", "Phone/readme.txt", "Phone/2024/clip 2.3gp",
              "Phone/2024/clip 10.mkv", "Phone/2024/photo.jpg", "Phone/2024/March/v.webm",
              "Phone/2024/March/.v.webm.part-1.mp4", "Phone/.thumbnails/t.avi", "outside.avi"})
            f.Touch(name);
        QVERIFY(QFile::link(f.Path("outside.avi"), f.Path("Phone/2024/link out.avi")));
        // One file dropped on its own first: the folder does not list it again.
        f.Drop({f.Path("Phone/b.mp4")});
        f.Drop({f.Path("Phone")});
        QCOMPARE(RowsOf(*f.main),
                 QStringList({" | b.mp4 | Ready", "2024 | clip 10.mkv | Ready", "2024 | clip 2.3gp | Ready",
                              "2024/March | v.webm | Ready", " | A.mov | Ready"}));
        QCOMPARE(f.Numbers(), QStringList({"1", "2", "3", "4", "5"}));
        // The same tree again adds nothing.
        f.Drop({f.Path("Phone") + "/"});
        QCOMPARE(f.main->Files().Count(), 5);

        // "Add folder..." takes the folder the dialog names.
        f.ui.directoryAnswers = {f.Path("Phone/2024")};
        f.main->FilesModel()->Clear();
        Action(*f.main, "actAddFolder")->trigger();
        QCOMPARE(RowsOf(*f.main),
                 QStringList({" | clip 10.mkv | Ready", " | clip 2.3gp | Ready", "March | v.webm | Ready"}));
    }

    void outputsLandInTheMirroredTreeAndASecondRunConvertsOnlyWhatChanged() {
        FilesMainFixture f;
        QVERIFY(f.ShowMain());
        QVERIFY(QDir().mkpath(f.Path("Series/S01/Extras")));
        for (const char* clip :
             {"Series/pilot.avi", "Series/S01/e1.avi", "Series/S01/e2.avi", "Series/S01/Extras/blooper.avi"})
            QVERIFY(FilesMainFixture::MakeClip(f.Path(clip), 10, 1));
        f.Touch("Series/S01/notes.txt");
        f.main->SetOutDirIsInDir(false);
        f.main->SetOutDir(f.Path("out"));
        // The window's own check box sets the option.
        QCheckBox* skip = Find<QCheckBox>(*f.options, "chSkipConverted");
        QVERIFY(!skip->isChecked());
        QVERIFY(Find<QCheckBox>(*f.options, "chKeepFolderStructure")->isChecked());
        skip->setChecked(true);
        QVERIFY(f.ctx.AppParams.SkipConverted);

        f.Drop({f.Path("Series")});
        QCOMPARE(f.main->Files().Count(), 4);
        Action(*f.main, "actConvert")->trigger();
        const QStringList outputs = {"out/pilot.mp4", "out/S01/e1.mp4", "out/S01/e2.mp4",
                                     "out/S01/Extras/blooper.mp4"};
        for (const QString& out : outputs)
            QVERIFY2(QFileInfo(f.Path(out)).size() > 0, qPrintable(out));
        QCOMPARE(RowsOf(*f.main), QStringList({" | pilot.avi | Done", "S01 | e1.avi | Done",
                                               "S01 | e2.avi | Done", "S01/Extras | blooper.avi | Done"}));
        const fs::file_time_type e2Written = Stamp(f.Path("out/S01/e2.mp4"));

        // One episode edited, one new: the next run converts those two alone.
        QVERIFY(FilesMainFixture::MakeClip(f.Path("Series/S01/e1.avi"), 12, 1));
        QVERIFY(FilesMainFixture::MakeClip(f.Path("Series/S01/e3.avi"), 10, 1));
        f.main->FilesModel()->Clear();
        f.Drop({f.Path("Series")});
        Action(*f.main, "actConvert")->trigger();
        const QString upToDate = QString::fromUtf8(txt::UpToDate(Language::English));
        QCOMPARE(RowsOf(*f.main),
                 QStringList({" | pilot.avi | " + upToDate, "S01 | e1.avi | OK - Overwritten",
                              "S01 | e2.avi | " + upToDate, "S01 | e3.avi | Done",
                              "S01/Extras | blooper.avi | " + upToDate}));
        QCOMPARE(Stamp(f.Path("out/S01/e2.mp4")), e2Written);
        QVERIFY(QFileInfo(f.Path("out/S01/e3.mp4")).size() > 0);
        QVERIFY(!QFile::exists(f.Path("out/S01/e1_001.mp4")));
        // Nothing of the run waits to be resumed.
        std::string note;
        QVERIFY(!FindInterruptedRun(f.Path("data/library.sqlite").toStdString(), "window", note,
                                    Language::English));
        QCOMPARE(QString::fromStdString(note), QString());
    }

    void anInterruptedRunIsOfferedAtStartAndResumed() {
        FilesMainFixture f(false);
        // The fake encoder writes each output and logs each conversion.
        const QString log = f.Path("conversions.log");
        qputenv("FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n100\n");
        qputenv("FAKE_ENCODER_CONVERSION_LOG", log.toUtf8());
        f.ctx.AppParams.EncoderFile = FAKE_ENCODER_PATH;
        QDir().mkpath(f.Path("in"));
        QDir().mkpath(f.Path("out"));
        // What a program killed after 3 of 10 files leaves: the record of its
        // run, 3 outputs, and the unfinished file of the fourth.
        RecordedRun run;
        run.FrontEnd = "window";
        EncoderSettings settings;
        SetDefaultParams(settings);
        run.Settings = SettingsText(settings, f.Path("data").toStdString());
        run.Resolutions = f.main->ResolutionItems();
        run.OutDirIsInDir = false;
        run.OutDir = f.Path("out").toStdString();
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("f%1.avi").arg(i);
            f.Touch("in/" + name);
            RecordedRow row{name.toStdString(),
                            f.Path("in").toStdString(),
                            " 1 bytes",
                            "Ready",
                            "",
                            true,
                            f.Path(QStringLiteral("out/f%1.mp4").arg(i)).toStdString(),
                            RowState::Waiting};
            if (i < 3) {
                row.State = RowState::Ended;
                row.Status = "Done";
                f.Touch(QStringLiteral("out/f%1.mp4").arg(i), "written then");
            }
            run.Rows.push_back(row);
        }
        run.Rows[3].State = RowState::Running;
        const std::string record = f.Path("data/library.sqlite").toStdString();
        const pid_t child = ::fork();
        if (child == 0) {
            RecordOpenNote note;
            auto db = LibraryRecord::Open(record, note);
            const int64_t id = db ? db->BeginRun(run) : 0;
            std::ofstream(f.Path("out/.f3.mp4.part-" + QString::number(::getpid()) + ".mp4").toStdString())
                << "half";
            ::_exit(id > 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        f.ui.questionAnswers = {true};
        f.main->OfferResume();
        QCOMPARE(f.ui.messages.value(0).kind, QStringLiteral("question"));
        QCOMPARE(f.ui.messages.value(0).text,
                 QStringLiteral("Resume the interrupted conversion (7 files left)?"));
        QStringList expected;
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral(" | f%1.avi | Done").arg(i);
        QCOMPARE(RowsOf(*f.main), expected);
        // Exactly the seven that had not ended, each once; the earlier outputs stay.
        QFile conversions(log);
        QVERIFY(conversions.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(conversions.readAll()).count(QStringLiteral("start")), 7);
        for (int i = 0; i < 3; ++i) {
            QFile out(f.Path(QStringLiteral("out/f%1.mp4").arg(i)));
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.readAll(), QByteArray("written then"));
        }
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files | QDir::Hidden).filter(".part-"), QStringList());
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files).size(), 10);

        // Once resumed, nothing is offered any more; a declined run is forgotten.
        f.ui.messages.clear();
        f.main->OfferResume();
        QCOMPARE(f.ui.messages.size(), 0);
        qunsetenv("FAKE_ENCODER_SCRIPT");
        qunsetenv("FAKE_ENCODER_CONVERSION_LOG");
    }

    void aDeclinedRunIsForgottenAndADamagedRecordIsSaid() {
        FilesMainFixture f(false);
        const std::string record = f.Path("data/library.sqlite").toStdString();
        QVERIFY(RecordOneRowRun(record, "[VIDEO]\nOutputFormat=4\n"));
        f.main->OfferResume(); // answered No
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].text, QStringLiteral("Resume the interrupted conversion (1 file left)?"));
        f.main->OfferResume();
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.main->Files().Count(), 0);

        std::ofstream(record, std::ios::trunc) << "not a database at all, just some bytes of another file";
        f.main->OfferResume();
        QVERIFY2(f.main->statusBar()->currentMessage().startsWith(
                     QString::fromUtf8(txt::RecordDamaged(Language::English))),
                 qPrintable(f.main->statusBar()->currentMessage()));
        QCOMPARE(f.ui.messages.size(), 1);

        // Settings that do not read back: the list comes back all the same, unconverted.
        QVERIFY(RecordOneRowRun(record, "not a profile"));
        f.ui.questionAnswers = {true};
        f.main->OfferResume();
        QCOMPARE(f.ui.messages.size(), 3);
        QCOMPARE(f.ui.messages[2].kind, QStringLiteral("warning"));
        QCOMPARE(f.ui.messages[2].text, QString::fromUtf8(txt::ResumeUnreadable(Language::English)));
        QCOMPARE(RowsOf(*f.main), QStringList({" | a.avi | Ready"}));
        f.main->OfferResume();
        QCOMPARE(f.ui.messages.size(), 3);
    }
};

QTEST_MAIN(FolderRunTest)
#include "FolderRunTest.moc"
