// The settings file and the last-session profile through the main window:
// what a close writes, what the next start brings back, the profile row, and
// files that are damaged or cannot be written. The real program runs from a
// copy in a temporary directory, so that its files land there.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "support/StoredFiles.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "AppContext.h"
#include "Main.h"
#include "SettingsPanel.h"
#include "settings/AppParams.h"
#include "settings/DeviceTargets.h"
#include "settings/Profiles.h"
#include "support/IniFile.h"
#include "support/ProgramFixture.h"

using namespace cw;
using namespace cw::test;

namespace {

// Writes the bytes as they are and replaces what was there. It creates no directory, so callers
// run mkpath first where the parent may be absent.
void WriteFile(const QString& path, const std::string& text) {
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that can't be opened gives an empty string, the same as an empty file, so comparisons
// against known text also fail when the file is absent.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The seed fixes the sequence, so a failing run can be repeated with the same bytes. They include
// zeros and line breaks; the result must travel with its length, not as a C string.
std::string Garbage(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(random() & 0xFF);
    return text;
}

// Well-formed sections and keys, repeated until the text passes 10,485,760 bytes. Both values in a
// round are the length before it: 0 in the first, 37 in the second. The file is thus huge and full
// of duplicates, with nearly all of its values out of range.
std::string TenMegabytes() {
    std::string text;
    while (text.size() < 10 * 1024 * 1024)
        text += "[MAIN]\nLeft=" + std::to_string(text.size()) +
                "\n[VIDEO]\nOutputFormat=" + std::to_string(text.size()) + "\n";
    return text;
}

// A data directory in a temporary place and the program's windows over it.
struct Session : test::ProgramFixture {
    // Fills in the paths at once, so that a test can place files in ProfilesDir() or IniFile()
    // before the first Start().
    Session() { Reset(); }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString IniFile() const { return QString::fromStdString(ctx.AppParams.IniFile); }
    QString LastProfile() const { return QString::fromStdString(ctx.AppParams.LastProfileFile); }
    QString ProfilesDir() const { return QString::fromStdString(ctx.AppParams.ProfilesDir); }

    // A fresh process-wide record, as a new start of the program has.
    void Reset(bool localePolish = false) {
        // Only the record in memory is renewed. The temporary directory stays, so files written by
        // an earlier Close() are found by the next Start(), and that is what stands for a restart.
        ctx = AppContext{};
        const std::string app = dir.filePath(QStringLiteral("app")).toStdString();
        std::filesystem::create_directories(app);
        InitAppParams(ctx.AppParams, app, dir.filePath(QStringLiteral("config/clipwright")).toStdString());
        ctx.LocalePolish = localePolish;
    }
    // Whatever a test set in ctx before this call is lost in the Reset; only files carry over.
    // Changes to the running session have to come after Start().
    TFormMain& Start(bool localePolish = false) {
        Reset(localePolish);
        Build();
        main->show();
        return *main;
    }
    // The close comes first because it is what writes the settings file and the last-session
    // profile. Tests read those files after this call and take a new form reference from the next
    // Start().
    void Close() {
        main->close();
        Destroy();
    }
};

// The real program from a copy in its own directory: its files go beside it.
class Program {
public:
    // Lays out app for the program and its files, and home for everything it might look for in the
    // user's home. A test may write files into app before or after this.
    explicit Program(const QTemporaryDir& dir) : dir_(dir) {
        QDir().mkpath(dir_.filePath(QStringLiteral("app")));
        QDir().mkpath(dir_.filePath(QStringLiteral("home")));
        exe_ = dir_.filePath(QStringLiteral("app/clipwright"));
        // QFile::copy doesn't overwrite, so the copy is made only when there is none yet.
        if (!QFile::exists(exe_))
            QFile::copy(QStringLiteral(CLIPWRIGHT_EXE), exe_);
    }
    // An empty name gives the app directory with a slash at its end.
    QString File(const QString& name) const { return dir_.filePath(QStringLiteral("app/") + name); }

    // Starts, waits until the program takes SIGTERM as a close, and closes it.
    bool RunAndClose() {
        // True only for a start, a close through SIGTERM and an exit with code 0. A crash, a hang
        // of more than 60 s or a failed start all come back as false.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display is needed, and HOME and the configuration directory point into the temporary
        // directory so that the user's own files stay out of the test.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("home/.config")));
        program.setProcessEnvironment(env);
        // The program's error output shows up in the test's own, which helps when the run fails.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(exe_, {});
        if (!program.waitForStarted(10000))
            return false;
        // SIGTERM sent before the handler is there would end the process at once by the signal's
        // default action, with no file written. If the handler never comes, the process is killed
        // and waited for, so that none is left running.
        if (!WaitForTermHandler(program.processId())) {
            program.kill();
            program.waitForFinished(5000);
            return false;
        }
        program.terminate();
        // Death by a signal counts as a crash exit in QProcess, so NormalExit shows that the
        // program handled SIGTERM and left by itself.
        return program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == 0;
    }

private:
    // The program routes SIGTERM to closing the main window once the window exists.
    static bool WaitForTermHandler(qint64 pid) {
        // Polls the kernel's view of the process every 20 ms for at most 60 s. No help from the
        // program is needed, such as a line printed when it is ready.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            // The entry under /proc goes away with the process, so a failed open means that it has
            // ended and waiting longer is pointless.
            if (!status.open(QIODevice::ReadOnly))
                return false;
            // Files under /proc report a size of 0, so the text is read in one go and split, not
            // read line by line up to an end that Qt would see at once.
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("SigCgt:")) {
                    // SigCgt is a hexadecimal mask of the signals with a handler, where signal n
                    // has bit n - 1. SIGTERM is 15, so bit 14 counts: a line ending in 4000 has it
                    // set, one ending in 0001 has only signal 1.
                    const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                    if (mask & (1ull << (SIGTERM - 1)))
                        return true;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }

    // Held by reference: the QTemporaryDir must outlive this object, so tests declare it first.
    const QTemporaryDir& dir_;
    QString exe_;
};

} // namespace

// Every test makes its own temporary directory, so none depends on the order or outcome of
// another. The slot ending in _data feeds its rows to the slot of the same name without the
// ending, which runs once per row.
class PersistenceTest : public QObject {
    Q_OBJECT
private slots:
    void realProgramWritesBothFilesAtFirstClose();
    void realProgramBringsBackWhatItFound();
    void realProgramSurvivesDamagedFiles();
    void changesComeBackAtTheNextStart();
    void maximizedStateAndNormalGeometryStayApart();
    void languageKeyAndLocale();
    void profileRowAndDialogs();
    void deviceTargetsInTheProfileRow();
    void damagedFilesLeaveAUsableWindow_data();
    void damagedFilesLeaveAUsableWindow();
    void unwritableFilesAtClose();
};

void PersistenceTest::realProgramWritesBothFilesAtFirstClose() {
    QTemporaryDir dir;
    Program program(dir);
    QVERIFY(program.RunAndClose());
    const std::string settings = ReadFile(program.File(QStringLiteral("clipwright.ini")));
    // Compares the whole list of keys, so a key that is added to or dropped from the settings file
    // fails here until SettingsFileMainKeys() agrees.
    QCOMPARE(cw::test::KeysOf(QString::fromStdString(settings), QStringLiteral("MAIN")),
             cw::test::SettingsFileMainKeys());
    const cw::IniFile ini(program.File(QStringLiteral("clipwright.ini")).toStdString());
    QCOMPARE(ini.ReadString("MAIN", "ffmpeg", ""), std::string("ffmpeg"));
    QCOMPARE(ini.ReadInteger("MAIN", "lvColumn2", 0), 260);
    // File() with an empty name ends in a slash and the stored directory doesn't, hence the one
    // character taken off.
    QCOMPARE(ini.ReadString("MAIN", "LastDir", ""), program.File(QString()).chopped(1).toStdString());

    // The last-session profile of a fresh start is the default profile, key for key.
    EncoderSettings defaults;
    // The reference is written by the same SaveProfile, so the comparison is of whole texts and
    // covers order and layout as well as values.
    SetDefaultParams(defaults);
    const QString reference = dir.filePath(QStringLiteral("reference.ini"));
    SaveProfile(reference.toStdString(), defaults);
    QCOMPARE(QString::fromStdString(ReadFile(program.File(QStringLiteral("profiles/__Last.ini")))),
             QString::fromStdString(ReadFile(reference)));
}

void PersistenceTest::realProgramBringsBackWhatItFound() {
    QTemporaryDir dir;
    Program program(dir);
    QDir().mkpath(program.File(QStringLiteral("profiles")));
    // The section is spelled [Main] here and read as MAIN below, so section names have to match
    // whatever their case. The comment line and the unknown key Mine check that a rewrite keeps
    // what the program doesn't use.
    WriteFile(program.File(QStringLiteral("clipwright.ini")),
              "; kept by hand\n[Main]\nLanguage=PL\nOutputFormat=3\ncbOutputExists=2\nLeft=40\nTop=30\n"
              "Width=650\nHeight=420\nBottomPanelVisible=0\nMine=stays\n");
    EncoderSettings custom;
    SetDefaultParams(custom);
    // The two files disagree on purpose: 0 here, 3 in the settings file. The profile must hold 3
    // after the close, while the bit rate, volume and extra parameters come back from it
    // unchanged.
    custom.OutputFormat = 0; // the settings file's format wins
    custom.VideoBitrate = "777";
    custom.Volume = 250;
    custom.AdditionalParams = {"-threads 2 -g 250"};
    SaveProfile(program.File(QStringLiteral("profiles/__Last.ini")).toStdString(), custom);

    QVERIFY(program.RunAndClose());
    const cw::IniFile ini(program.File(QStringLiteral("clipwright.ini")).toStdString());
    QCOMPARE(cw::test::WindowRecordOf(ini), QStringLiteral("PL format 3 exists 2 at 40,30 650x420 normal"));
    QCOMPARE(ini.ReadBool("MAIN", "BottomPanelVisible", true), false);
    QCOMPARE(ini.ReadString("MAIN", "Mine", ""), std::string("stays"));
    // rfind with position 0 can match only at the very start, so this asks for the hand-written
    // comment to be still the first line.
    QVERIFY(ReadFile(program.File(QStringLiteral("clipwright.ini"))).rfind("; kept by hand\n", 0) == 0);

    const cw::IniFile last(program.File(QStringLiteral("profiles/__Last.ini")).toStdString());
    QCOMPARE(last.ReadInteger("VIDEO", "OutputFormat", -1), 3);
    QCOMPARE(last.ReadString("VIDEO", "VideoBitrate", ""), std::string("777"));
    QCOMPARE(last.ReadInteger("AUDIO", "Volume", -1), 250);
    QCOMPARE(last.ReadString("ADVANCED", "AdditionalParams", ""), std::string("-threads 2 -g 250"));
}

void PersistenceTest::realProgramSurvivesDamagedFiles() {
    QTemporaryDir dir;
    Program program(dir);
    QDir().mkpath(program.File(QStringLiteral("profiles")));
    // Different seeds give the two files different contents. The third file is neither of the
    // program's own two, but lies among the stored profiles that it lists at its start.
    WriteFile(program.File(QStringLiteral("clipwright.ini")), Garbage(200000, 1));
    WriteFile(program.File(QStringLiteral("profiles/__Last.ini")), Garbage(200000, 2));
    WriteFile(program.File(QStringLiteral("profiles/broken.ini")), TenMegabytes());
    QVERIFY(program.RunAndClose());
    // Both files are whole again and read as the program's own.
    const cw::IniFile ini(program.File(QStringLiteral("clipwright.ini")).toStdString());
    QVERIFY(ini.ValueExists("MAIN", "LastDir"));
    const int format = cw::IniFile(program.File(QStringLiteral("profiles/__Last.ini")).toStdString())
                           .ReadInteger("VIDEO", "OutputFormat", -1);
    // The fallback of -1 lies outside the range, so a missing key fails as surely as a wild value.
    QVERIFY(format >= 0 && format <= 7);
}

void PersistenceTest::changesComeBackAtTheNextStart() {
    Session session;
    {
        TFormMain& form = session.Start();
        // The values differ from the defaults, so finding them again after the restart can't be
        // the work of a default.
        SettingsPanel* panel = form.Settings();
        panel->cbOutFormat->setCurrentIndex(3);
        panel->cbAviVideoBitrate->setEditText(QStringLiteral("777"));
        panel->tbAudioVolume->setValue(250);
        Find<QComboBox>(form, "cbOutputExists")->setCurrentIndex(2);
        form.move(50, 40);
        form.resize(700, 450);
        // The options window's language switch.
        session.ctx.AppParams.LangPolish = true;
        // The switch leaves two marks, LangPolish and AppLang, and both are set here before
        // SetLangAll() gives the open windows their new texts.
        session.ctx.AppLang = Language::Polish;
        form.SetLangAll();
        session.Close();
    }
    // Both files as they should read.
    const cw::IniFile ini(session.IniFile().toStdString());
    QCOMPARE(cw::test::WindowRecordOf(ini), QStringLiteral("PL format 3 exists 2 at 50,40 700x450 normal"));
    const std::string profile = ReadFile(session.LastProfile());
    // Just three keys are expected here: settings left at their defaults, such as the rate mode
    // and the size limit, must not add any to this section.
    QCOMPARE(cw::test::KeysOf(QString::fromStdString(profile), QStringLiteral("VIDEO")),
             QStringList({"OutputFormat", "VideoBitrate", "VideoFPS"}));
    const cw::IniFile last(session.LastProfile().toStdString());
    QCOMPARE(last.ReadInteger("VIDEO", "OutputFormat", -1), 3);
    QCOMPARE(last.ReadString("VIDEO", "VideoBitrate", ""), std::string("777"));
    QCOMPARE(last.ReadInteger("AUDIO", "Volume", -1), 250);

    // The next start, on an English locale: everything is back.
    TFormMain& form = session.Start(false);
    // The locale given is English, so Polish can only have come from the settings file.
    QCOMPARE(session.ctx.AppLang, Language::Polish);
    const EncoderSettings s = form.ReadSettings();
    QCOMPARE(s.OutputFormat, 3);
    QCOMPARE(s.VideoBitrate, std::string("777"));
    QCOMPARE(s.Volume, 250);
    QCOMPARE(form.OutputExistsIndex(), 2);
    QCOMPARE(form.pos(), QPoint(50, 40));
    QCOMPARE(form.size(), QSize(700, 450));
    // After a start the row stands on its first item, the last session, whose values are the ones
    // now in the panel. Its text is already in the stored language.
    QCOMPARE(Find<QComboBox>(form, "cbProfile")->currentIndex(), 0);
    QCOMPARE(Find<QComboBox>(form, "cbProfile")->itemText(0),
             QStringLiteral("Ustawienia z ostatniej sesji programu"));
    session.Close();
}

void PersistenceTest::maximizedStateAndNormalGeometryStayApart() {
    Session session;
    {
        TFormMain& form = session.Start();
        // The first session closes in the normal state and so stores 60,50 and 640x420, the
        // numbers that every later step looks for.
        form.move(60, 50);
        form.resize(640, 420);
        session.Close();
    }
    {
        TFormMain& form = session.Start();
        // Moved in this session, then closed maximized: the file keeps the last normal close.
        form.move(70, 60);
        form.resize(660, 430);
        form.showMaximized();
        // The window system may apply the new state after the call returns. Closing before that
        // could store a normal window.
        QTRY_VERIFY(form.isMaximized());
        session.Close();
    }
    const cw::IniFile ini(session.IniFile().toStdString());
    QCOMPARE(ini.ReadBool("MAIN", "Maximized", false), true);
    // The second session's 70,60 and 660x430 must not appear: a maximized close sets the flag and
    // leaves the four numbers alone.
    QCOMPARE(ini.ReadInteger("MAIN", "Left", -1), 60);
    QCOMPARE(ini.ReadInteger("MAIN", "Top", -1), 50);
    QCOMPARE(ini.ReadInteger("MAIN", "Width", -1), 640);
    QCOMPARE(ini.ReadInteger("MAIN", "Height", -1), 420);

    TFormMain& form = session.Start();
    QTRY_VERIFY(form.isMaximized());
    // Leaving the maximized state must lead to the stored normal geometry, which shows that it was
    // read although the window opened maximized. The size is waited for, and the position is
    // checked once it has settled.
    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), QSize(640, 420));
    QCOMPARE(form.pos(), QPoint(60, 50));
    session.Close();
}

void PersistenceTest::languageKeyAndLocale() {
    Session session;
    // No settings file: the locale decides, and the first close stores it.
    session.Start(true);
    QCOMPARE(session.ctx.AppLang, Language::Polish);
    session.Close();
    QCOMPARE(cw::IniFile(session.IniFile().toStdString()).ReadString("MAIN", "Language", ""),
             std::string("PL"));
    // The profiles directory was created under a data directory that did not exist.
    QVERIFY(QFileInfo(session.ProfilesDir()).isDir());

    // "pl" in lower case is not Polish, whatever the locale.
    WriteFile(session.IniFile(), "[MAIN]\nLanguage=pl\n");
    // The locale is Polish, yet English is expected: a key that is present decides even when its
    // value isn't recognised. The locale counts only where there is no key.
    session.Start(true);
    QCOMPARE(session.ctx.AppLang, Language::English);
    session.Close();
}

void PersistenceTest::profileRowAndDialogs() {
    Session session;
    QDir().mkpath(session.ProfilesDir());
    EncoderSettings s;
    SetDefaultParams(s);
    // The bit rate is each profile's mark: 111, 222, 333 and 999 tell which file a later load has
    // read. "b" is saved before "A", so the order in the list can't come from the order of
    // creation.
    s.VideoBitrate = "111";
    SaveProfile((session.ProfilesDir() + "/b.ini").toStdString(), s);
    s.VideoBitrate = "222";
    SaveProfile((session.ProfilesDir() + "/A.ini").toStdString(), s);
    WriteFile(session.ProfilesDir() + "/hand.ini",
              "[MAIN]\nDisplayName=Typed by hand\n[VIDEO]\nVideoBitrate=333\n");
    s.VideoBitrate = "999";
    SaveProfile(session.LastProfile().toStdString(), s);

    TFormMain& form = session.Start();
    QComboBox* combo = Find<QComboBox>(form, "cbProfile");
    // The stored profiles come after the fixed items and the device targets.
    const int p0 = FirstStoredProfileItem();
    // Three entries, although four files were written: the last-session profile has the fixed
    // first item and isn't listed again among the stored ones.
    QCOMPARE(combo->count(), p0 + 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("The last session settings"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Default encoder settings"));
    QCOMPARE(combo->itemText(p0), QStringLiteral("A"));
    QCOMPARE(combo->itemText(p0 + 1), QStringLiteral("b"));
    QCOMPARE(combo->itemText(p0 + 2), QStringLiteral("Typed by hand"));
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("999"));

    // "<- Load" for each kind of item.
    combo->setCurrentIndex(p0 + 1);
    Action(form, "actLoadSelectedProfile")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("111"));
    combo->setCurrentIndex(p0 + 2);
    Action(form, "actLoadSelectedProfile")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("333"));
    combo->setCurrentIndex(1);
    Action(form, "actLoadSelectedProfile")->trigger();
    // 500 is the default video bit rate, and none of the files written above holds it.
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("500"));
    QCOMPARE(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    Action(form, "actLoadSelectedProfile")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("999"));

    // Ctrl+P: a file chosen anywhere is loaded; the list keeps its selection.
    const QString elsewhere = session.Path(QStringLiteral("elsewhere.ini"));
    // Format 12 is past the last one. The load doesn't refuse the file but brings the value down
    // to kFormatLast, as checked below.
    WriteFile(elsewhere, "[VIDEO]\nVideoBitrate=444\nOutputFormat=12\n");
    combo->setCurrentIndex(p0);
    // Stands in for the user's choice in the file dialog. An empty list, as further down, stands
    // for Cancel.
    session.ui.openFileNameAnswers = {elsewhere};
    Action(form, "actLoadProfile")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("444"));
    QCOMPARE(form.ReadSettings().OutputFormat, static_cast<int>(kFormatLast));
    QCOMPARE(combo->currentIndex(), p0);
    QCOMPARE(session.ui.dialogDirs.last(), session.ProfilesDir());
    QVERIFY(session.ui.dialogFilters.last().contains(QStringLiteral("*.ini")));
    session.ui.openFileNameAnswers = {};
    Action(form, "actLoadProfile")->trigger(); // cancelled: nothing changes
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("444"));

    // Ctrl+S into the profiles directory rebuilds the list and selects the new entry.
    session.ui.saveFileNameAnswers = {session.ProfilesDir() + "/My Phone"};
    Action(form, "actSaveProfile")->trigger();
    QVERIFY(QFile::exists(session.ProfilesDir() + "/My Phone.ini"));
    QCOMPARE(combo->count(), p0 + 4);
    QCOMPARE(combo->currentText(), QStringLiteral("My Phone"));
    // Saving over the hand-made profile empties its display name.
    session.ui.saveFileNameAnswers = {session.ProfilesDir() + "/hand.ini"};
    Action(form, "actSaveProfile")->trigger();
    QCOMPARE(combo->currentText(), QStringLiteral("hand"));
    // Saving elsewhere leaves the list as it was.
    QDir().mkpath(session.Path(QStringLiteral("Desktop")));
    session.ui.saveFileNameAnswers = {session.Path(QStringLiteral("Desktop/Phone.ini"))};
    Action(form, "actSaveProfile")->trigger();
    QVERIFY(QFile::exists(session.Path(QStringLiteral("Desktop/Phone.ini"))));
    QCOMPARE(combo->count(), p0 + 4);
    QCOMPARE(combo->currentText(), QStringLiteral("hand"));
    // A write error reaches the application's error report; the list is not rebuilt.
    session.ui.saveFileNameAnswers = {session.ProfilesDir() + "/missing/x.ini"};
    // The directory "missing" doesn't exist, so the file can't be created. The exception must pass
    // out through trigger(), and what follows a successful save, the rebuilding and the new
    // selection, must not happen.
    QVERIFY_THROWS_EXCEPTION(std::system_error, Action(form, "actSaveProfile")->trigger());
    QCOMPARE(combo->count(), p0 + 4);
    QCOMPARE(combo->currentText(), QStringLiteral("hand"));
    // Cancelled: nothing is written.
    const QStringList before = QDir(session.ProfilesDir()).entryList(QDir::Files);
    session.ui.saveFileNameAnswers = {};
    Action(form, "actSaveProfile")->trigger();
    QCOMPARE(QDir(session.ProfilesDir()).entryList(QDir::Files), before);
    session.Close();
}

void PersistenceTest::deviceTargetsInTheProfileRow() {
    Session session;
    QDir().mkpath(session.ProfilesDir());
    EncoderSettings mine;
    SetDefaultParams(mine);
    mine.VideoBitrate = "321";
    SaveProfile((session.ProfilesDir() + "/mine.ini").toStdString(), mine);

    TFormMain& form = session.Start();
    SettingsPanel& panel = *form.Settings();
    QComboBox* combo = Find<QComboBox>(form, "cbProfile");
    const std::vector<DeviceTarget>& targets = DeviceTargets();
    const int p0 = FirstStoredProfileItem();
    // The row is two fixed items, then one per target, then the stored profiles. Target i is
    // therefore item 2 + i, which the rest of this test relies on.
    QCOMPARE(p0, 2 + static_cast<int>(targets.size()));
    QCOMPARE(combo->count(), p0 + 1);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->itemText(p0), QStringLiteral("mine"));
    // Each target: its name and line, the devices as its tooltip, and "<- Load"
    // puts exactly its settings into the panel.
    for (size_t i = 0; i < targets.size(); ++i) {
        const int item = 2 + static_cast<int>(i);
        const QString name = QString::fromLatin1(targets[i].Name);
        QVERIFY2(combo->itemText(item).startsWith(name + QStringLiteral(" - ")), qPrintable(name));
        QCOMPARE(combo->itemData(item, Qt::ToolTipRole).toString(),
                 QString::fromStdString(targets[i].Description(Language::English)));
        combo->setCurrentIndex(item);
        Action(form, "actLoadSelectedProfile")->trigger();
        // Compares the whole of the settings, so a field that the panel can't show or read back
        // fails for the target that uses it.
        QVERIFY2(form.ReadSettings() == targets[i].Settings, qPrintable(name));
        QCOMPARE(combo->currentIndex(), item);
    }

    // The rules follow what a target filled in: constant quality greys the bit
    // rate, a lossless sound format the audio bit rate and every video control.
    const auto load = [&](const char* name) {
        // FindDeviceTarget gives a pointer into the same vector, so the difference is the target's
        // index: the third target has index 2 and is item 4. The name has to be one from the list,
        // or the subtraction means nothing.
        combo->setCurrentIndex(2 + static_cast<int>(FindDeviceTarget(name) - targets.data()));
        Action(form, "actLoadSelectedProfile")->trigger();
    };
    load("apple-1080p30");
    QVERIFY(panel.edVideoQuality->isEnabled());
    QVERIFY(!panel.cbAviVideoBitrate->isEnabled());
    QVERIFY(panel.chSurroundTrack->isEnabled() && panel.chSurroundTrack->isChecked());
    QVERIFY(panel.chSizeUpTo->isEnabled() && panel.chSizeUpTo->isChecked());
    QCOMPARE(panel.cbVideoLevel->currentText(), QStringLiteral("4.0"));
    // Loaded straight after a video target, so controls that were enabled a moment ago must now go
    // grey. This is also the selection that the language switch below has to keep.
    load("apple-lossless");
    QVERIFY(!panel.cbAudioBitrate->isEnabled());
    QVERIFY(!panel.cbVideoRateMode->isEnabled());
    QVERIFY(!panel.edVideoQuality->isEnabled());
    QVERIFY(!panel.chSurroundTrack->isEnabled());
    QVERIFY(panel.chKeepSourceRate->isEnabled());

    // The language switch renames the targets and keeps the selection and the stored names.
    session.ctx.AppLang = Language::Polish;
    form.SetLangAll();
    const std::vector<std::string> polish = DeviceTargetItems(Language::Polish);
    for (size_t i = 0; i < targets.size(); ++i)
        QCOMPARE(combo->itemText(2 + static_cast<int>(i)), QString::fromStdString(polish[i]));
    // "apple-lossless" was loaded last and is the last target, so its Polish text must be the
    // current one after the items are renamed.
    QCOMPARE(combo->currentText(), QString::fromStdString(polish.back()));
    QCOMPARE(combo->itemText(p0), QStringLiteral("mine"));
    session.ctx.AppLang = Language::English;
    form.SetLangAll();

    // Saved, a target is an ordinary profile, listed after "mine" and loaded back the same;
    // the target itself stays as it was.
    load("apple-1080p30");
    session.ui.saveFileNameAnswers = {session.ProfilesDir() + "/phone.ini"};
    Action(form, "actSaveProfile")->trigger();
    QCOMPARE(combo->count(), p0 + 2);
    QCOMPARE(combo->currentIndex(), p0 + 1);
    QCOMPARE(combo->currentText(), QStringLiteral("phone"));
    // Clears the panel first; otherwise the following comparison would pass even if the load did
    // nothing.
    Action(form, "actSetDefault")->trigger();
    QVERIFY(form.ReadSettings() == EncoderSettings{});
    combo->setCurrentIndex(p0 + 1);
    Action(form, "actLoadSelectedProfile")->trigger();
    QVERIFY(form.ReadSettings() == FindDeviceTarget("apple-1080p30")->Settings);
    // The file was saved from default settings. Loading it must also undo what the target had set
    // in the panel, such as constant quality and the size limit.
    combo->setCurrentIndex(p0);
    Action(form, "actLoadSelectedProfile")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("321"));
    // A profile of today's settings loaded after a target converts as it always did.
    QCOMPARE(form.ReadSettings().RateMode, VideoRateMode::Bitrate);
    QVERIFY(!form.ReadSettings().SizeUpTo);
    session.Close();
}

void PersistenceTest::damagedFilesLeaveAUsableWindow_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    const std::string garbage = Garbage(300000, 3);
    // The length is passed along because the garbage holds zero bytes, at which a plain C string
    // would end.
    QTest::newRow("binary garbage") << QByteArray(garbage.data(), static_cast<qsizetype>(garbage.size()));
    const std::string huge = TenMegabytes();
    QTest::newRow("10 MB") << QByteArray(huge.data(), static_cast<qsizetype>(huge.size()));
    // Keys are repeated within a section, sections are repeated in another case, and several
    // values are out of range: 9 for a choice of three, a left edge of 99999, a volume of 999.
    QTest::newRow("duplicates") << QByteArray(
        "[MAIN]\nOutputFormat=2\nOutputFormat=5\ncbOutputExists=9\n[main]\n"
        "Left=99999\n[VIDEO]\nOutputFormat=4\n[video]\nOutputFormat=6\n"
        "[AUDIO]\nAudioBitrate=40\nVolume=999\n");
}

void PersistenceTest::damagedFilesLeaveAUsableWindow() {
    QFETCH(QByteArray, content);
    Session session;
    QDir().mkpath(session.ProfilesDir());
    const std::string text(content.constData(), static_cast<size_t>(content.size()));
    // The same content goes into all three places read at a start: the settings, the last session
    // and a stored profile.
    WriteFile(session.IniFile(), text);
    WriteFile(session.LastProfile(), text);
    WriteFile(session.ProfilesDir() + "/other.ini", text);

    TFormMain& form = session.Start();
    const EncoderSettings s = form.ReadSettings();
    QVERIFY(s.OutputFormat >= 0 && s.OutputFormat <= 7);
    // In the row with Volume=999 the value has to end up within 0 to 300, by a limit or by the
    // default; the test leaves open which. The same goes for the format, given there several
    // times.
    QVERIFY(s.Volume >= 0 && s.Volume <= 300);
    // An index of -1, nothing selected, is accepted; 9 from the file is not.
    QVERIFY(form.OutputExistsIndex() >= -1 && form.OutputExistsIndex() < 3);
    QVERIFY(Find<QComboBox>(form, "cbProfile")->count() >= 3);
    // Still usable: the defaults, a save and a load.
    Action(form, "actSetDefault")->trigger();
    QCOMPARE(form.ReadSettings().VideoBitrate, std::string("500"));
    session.ui.saveFileNameAnswers = {session.ProfilesDir() + "/fresh.ini"};
    Action(form, "actSaveProfile")->trigger();
    QCOMPARE(Find<QComboBox>(form, "cbProfile")->currentText(), QStringLiteral("fresh"));
    session.Close();
    // The closing wrote both files whole.
    QVERIFY(cw::IniFile(session.IniFile().toStdString()).ValueExists("MAIN", "LastDir"));
    QVERIFY(cw::IniFile(session.LastProfile().toStdString()).ValueExists("ADVANCED", "AdditionalParams"));
}

void PersistenceTest::unwritableFilesAtClose() {
    Session session;
    // A plain first session, so that both files exist and there is something to preserve.
    session.Start();
    session.Close();
    const std::string settingsBefore = ReadFile(session.IniFile());

    // A read-only settings file: the close goes on and the file stays as it was.
    {
        TFormMain& form = session.Start();
        // A new value, so that a write can be told from no write: the settings file must not take
        // it, while the profile must show 6. One file that can't be written doesn't keep the other
        // from being saved.
        form.Settings()->cbOutFormat->setCurrentIndex(6);
        ::chmod(session.IniFile().toLocal8Bit().constData(), 0444);
        session.Close();
        QCOMPARE(ReadFile(session.IniFile()), settingsBefore);
        QCOMPARE(cw::IniFile(session.LastProfile().toStdString()).ReadInteger("VIDEO", "OutputFormat", -1),
                 6);
        ::chmod(session.IniFile().toLocal8Bit().constData(), 0644);
    }
    // Taken after the first part, so it holds format 6; the 5 chosen next would show if the
    // profile were written after all.
    const std::string profileBefore = ReadFile(session.LastProfile());

    // Directories that take no new file (read-only, and for a privileged user a
    // directory where the temporary file would go): both files survive whole.
    {
        TFormMain& form = session.Start();
        form.Settings()->cbOutFormat->setCurrentIndex(5);
        // The windows live in the test's own process, so its process number is the one in the
        // temporary files' names.
        const QString pid = QString::number(::getpid());
        // Directories under those names can't be opened as files, whatever the user's rights. They
        // have to be made before the parent directories become read-only.
        QDir().mkpath(session.IniFile() + ".tmp-" + pid);
        QDir().mkpath(session.LastProfile() + ".tmp-" + pid);
        const QString dataDir = QString::fromStdString(session.ctx.AppParams.DataDir);
        ::chmod(session.ProfilesDir().toLocal8Bit().constData(), 0555);
        ::chmod(dataDir.toLocal8Bit().constData(), 0555);
        // The modes are put back right after the close and before the checks, since a failed check
        // leaves the function and the temporary directory could then not be removed.
        session.Close();
        ::chmod(dataDir.toLocal8Bit().constData(), 0755);
        ::chmod(session.ProfilesDir().toLocal8Bit().constData(), 0755);
        QCOMPARE(ReadFile(session.IniFile()), settingsBefore);
        QCOMPARE(ReadFile(session.LastProfile()), profileBefore);
    }
}

// Supplies main() with a QApplication, which the windows need. The .moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(PersistenceTest)
#include "PersistenceTest.moc"
