// The window against values and files it must refuse: numbers in its fields
// that no encoder takes, and profile and list files too large to be either.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <string>

#include "Main.h"
#include "QtText.h"
#include "SettingsPanel.h"
#include "media/FileList.h"
#include "support/FakeUiServices.h"
#include "support/IniFile.h"
#include "support/RunningProgram.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"

using namespace cw;
using namespace cw::test;

namespace {

// A stand-in encoder that writes each conversion's output.
QString QuickEncoder(const QTemporaryDir& dir) {
    // The script lives in the caller's directory and is deleted with it, so that directory has to
    // outlast every run of the encoder. An empty result means the file could not be created.
    const QString path = dir.filePath(QStringLiteral("quick-encoder"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The loop without a list walks the script's arguments and leaves the final one in "last",
    // taken as the output path. Only a call whose first argument is -y writes there; any other
    // call succeeds and leaves no file.
    script.write("#!/bin/sh\nfor last; do :; done\ncase \"$1\" in -y) echo x > \"$last\" ;; esac\nexit 0\n");
    // Closed before anything runs it: the text is flushed, and Linux refuses to execute a file
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Searches from the newest message back and skips other kinds, so a later question or notice does
// not hide a warning. Empty text means there was none.
QString LastWarning(const FakeUiServices& ui) {
    for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
        if (it->kind == QStringLiteral("warning"))
            return it->text;
    return {};
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT
private slots:
    // The same values the command line refuses, typed into the window.
    void valuesNoEncoderTakesAreRefusedBeforeTheRun() {
        // Declared before the program so that it is destroyed after it, and the encoder script
        // stays in place as long as the window exists.
        QTemporaryDir tools;
        const QString encoder = QuickEncoder(tools);
        QVERIFY(!encoder.isEmpty());
        RunningProgram program(encoder);
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        SettingsPanel* p = program.main->Settings();
        const std::string sizeLimit = txt::SizeLimitOutOfRange(Language::English);
        struct Case {
            const char* bitrate;
            const char* fps;
            const char* limit; // nullptr: no size limit
            std::string warning;
        };
        // Each row spoils one field and keeps the others valid, so the expected warning can come
        // from that field alone. 1e308 is still a finite double, and the 17-digit limit still fits
        // a signed 64-bit integer, so parsing into those types would not be enough to refuse them.
        const Case cases[] = {
            {"-5", "30", nullptr, VideoBitrateRangeWarning(Language::English, "-5")},
            {"0", "30", nullptr, VideoBitrateRangeWarning(Language::English, "0")},
            {"500", "-1", nullptr, VideoFpsRangeWarning(Language::English, "-1")},
            {"500", "0", nullptr, VideoFpsRangeWarning(Language::English, "0")},
            {"500", "1e308", nullptr, VideoFpsRangeWarning(Language::English, "1e308")},
            {"500", "30", "99999999999999999", sizeLimit},
            {"500", "30", "-1", sizeLimit},
            {"500", "30", "0", sizeLimit},
        };
        const QString out = program.dir.filePath(QStringLiteral("clip.mp4"));
        // Every pass sets all four fields, so no bad value carries over from the row before.
        for (const Case& c : cases) {
            p->cbAviVideoBitrate->setEditText(QString::fromLatin1(c.bitrate));
            p->cbAviVideoFPS->setEditText(QString::fromLatin1(c.fps));
            p->chSizeLimit->setChecked(c.limit != nullptr);
            p->edSizeLimit->setText(c.limit ? QString::fromLatin1(c.limit) : QString());
            // Without this, a row that raised no warning could pass on the text left by the row
            // before.
            program.ui.messages.clear();
            Action(*program.main, "actConvert")->trigger();
            QCOMPARE(LastWarning(program.ui), Q(c.warning));
            QVERIFY2(!QFile::exists(out), c.bitrate);
        }
        // With the values put right the same file converts.
        p->cbAviVideoBitrate->setEditText(QStringLiteral("500"));
        p->cbAviVideoFPS->setEditText(QStringLiteral("30"));
        p->chSizeLimit->setChecked(false);
        program.ui.messages.clear();
        // The counterpart to the refusals: the same list and output path now give a file, so its
        // absence above was due to the values.
        Action(*program.main, "actConvert")->trigger();
        QCOMPARE(LastWarning(program.ui), QString());
        QVERIFY(QFile::exists(out));
    }

    // A profile or a list beyond a sane size is refused by name and changes nothing.
    void oversizedProfileAndListAreRefusedByName() {
        RunningProgram program;
        program.Start();
        const std::string profile = program.dir.filePath(QStringLiteral("big.ini")).toStdString();
        const std::string list = program.dir.filePath(QStringLiteral("big.lst")).toStdString();
        for (const std::string& path : {profile, list}) {
            QFile f(QString::fromStdString(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A readable beginning: a loader that ignored the size would find a real setting here.
            f.write("[Video]\nOutputFormat=4\n");
            f.close();
        }
        // Growing a file this way fills it with zero bytes. Each ends just past its own limit: 2
        // MB against 1 MB, 65 MB against 64 MB.
        std::filesystem::resize_file(profile, 2 * 1024 * 1024);
        std::filesystem::resize_file(list, 65 * 1024 * 1024);
        const int format = program.main->ReadSettings().OutputFormat;

        // The answer for the file dialog has to be queued before the action asks for it.
        program.ui.openFileNameAnswers = {QString::fromStdString(profile)};
        Action(*program.main, "actLoadProfile")->trigger();
        QCOMPARE(LastWarning(program.ui), Q(FileTooLargeText(Language::English, profile, "1 MB")));
        QCOMPARE(program.main->ReadSettings().OutputFormat, format);

        program.ui.openFileNameAnswers = {QString::fromStdString(list)};
        Action(*program.main, "actLoadFileList")->trigger();
        // The profile's warning is still in the messages, but it names another path and limit, so
        // it cannot satisfy this check.
        QCOMPARE(LastWarning(program.ui), Q(FileTooLargeText(Language::English, list, "64 MB")));
        QCOMPARE(program.main->Files().Count(), 0);
    }

    // A settings file too large to be settings is named once the window is
    // up and is not read; closing writes the window's settings in its place.
    void oversizedSettingsFileIsNamedNotReadAndReplacedAtClose() {
        std::string text = "[MAIN]\nOutputFormat=4\n";
        // Padding lines are INI comments, so the text stays well formed and only its size speaks
        // against it.
        while (text.size() < 2 * 1024 * 1024)
            text += "; padding padding padding padding padding padding padding padding\n";
        RunningProgram program;
        // The path is known before the start, and the file has to be written by then, as it is the
        // start that would read it.
        const std::string file = program.ctx.AppParams.IniFile;
        QFile f(QString::fromStdString(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        f.close();
        program.Start();
        // Keeps the event loop running until the warning arrives, since it comes only after the
        // window is up.
        QTRY_COMPARE(LastWarning(program.ui), Q(FileTooLargeText(Language::English, file, "1 MB")));
        QVERIFY(program.main->ReadSettings().OutputFormat != 4);
        program.main->close();
        // The file held over 2 MB, so a size below 64 KB shows it was replaced, not added to.
        QVERIFY(QFileInfo(QString::fromStdString(file)).size() < 64 * 1024);
        // The padded text had no LastDir, so the key can only come from the save at close.
        QVERIFY(cw::IniFile(file).ValueExists("MAIN", "LastDir"));
    }
};

QTEST_MAIN(HostileInputTest)
#include "HostileInputTest.moc"
