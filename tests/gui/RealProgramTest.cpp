// The real program under a real X server, driven by real key presses through
// the XTEST extension (xdotool): Qt ignores synthetic events sent to a window.
// Results come from files only: the converted clip, both settings files and
// the report the program writes when CLIPWRIGHT_TEST_REPORT is set. Without a
// window manager (Xvfb) windows are focused directly, never activated.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/FakeDesktop.h"
#include "support/StoredFiles.h"

#include <csignal>
#include <string>

#include "Version.h"
#include "support/IniFile.h"

namespace {

constexpr int kWait = 60000;

QString ReadText(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// One xdotool command; false when it failed or hung.
bool Xdo(const QStringList& arguments, QString* output = nullptr) {
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), arguments);
    if (!xdo.waitForFinished(kWait)) {
        xdo.kill();
        xdo.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
    return xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

bool Keys(const QStringList& keys) {
    return Xdo(QStringList{"key", "--clearmodifiers", "--delay", "30"} + keys);
}

// The copy of the program in a temporary directory, where its settings and
// profiles live, with HOME and the configuration directory beside it.
class RealProgram {
public:
    RealProgram() {
        exe_ = dir_.filePath(QStringLiteral("clipwright"));
        if (QFile::copy(QStringLiteral(CLIPWRIGHT_EXE), exe_))
            QFile::setPermissions(exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString Root() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

    bool Start(const QStringList& arguments = {}, const QProcessEnvironment& extra = {}) {
        QFile::remove(Report());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert(QStringLiteral("HOME"), Root());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), File(QStringLiteral("config")));
        // English texts whatever the locale the tests run under.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("CLIPWRIGHT_TEST_REPORT"), Report());
        env.insert(QStringLiteral("CLIPWRIGHT_PAINT_REPORT"), File(QStringLiteral("painted.txt")));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(Root());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(exe_, arguments);
        return process_.waitForStarted(kWait);
    }

    // The id of the program's visible window whose title matches `title`; waits for it.
    QString Window(const QString& title) const {
        QString ids;
        if (!Xdo({"search", "--sync", "--all", "--onlyvisible", "--pid",
                  QString::number(process_.processId()), "--name", title},
                 &ids))
            return {};
        return ids.section(QLatin1Char('\n'), 0, 0);
    }
    bool WindowGone(const QString& title) const {
        // Without --sync, a search that finds nothing fails.
        return !Xdo({"search", "--all", "--onlyvisible", "--pid", QString::number(process_.processId()),
                     "--name", title});
    }
    static bool Focus(const QString& window) { return Xdo({"windowfocus", "--sync", window}); }

    // The window's place and size as the X server has them.
    static QRect Geometry(const QString& window) {
        QString text;
        Xdo({"getwindowgeometry", "--shell", window}, &text);
        QMap<QString, int> values;
        for (const QString& line : text.split(QLatin1Char('\n')))
            values.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                          line.section(QLatin1Char('='), 1).trimmed().toInt());
        return {values.value("X", -1), values.value("Y", -1), values.value("WIDTH", -1),
                values.value("HEIGHT", -1)};
    }

    // SIGTERM closes the main window as the user would; the report follows.
    bool Close() {
        process_.terminate();
        return process_.waitForFinished(kWait) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

    // SIGKILL: nothing of the program runs any more.
    void Kill() {
        process_.kill();
        process_.waitForFinished(kWait);
    }

    QStringList ReportLines() const {
        return ReadText(Report()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString Report() const { return File(QStringLiteral("report.txt")); }

    QTemporaryDir dir_;
    QString exe_;
    QProcess process_;
};

const QString kMainTitle = QStringLiteral("Tolvane Clipwright " CLIPWRIGHT_VERSION);

bool MakeClip(const QString& path) {
    return QProcess::execute(QStringLiteral(FFMPEG_PATH),
                             {"-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=duration=2:size=160x120:rate=25", "-f", "lavfi", "-i",
                              "sine=duration=2", "-shortest", path}) == 0;
}

// "codec_name,codec_type" of each stream, then the duration in seconds.
QStringList Probe(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral(FFPROBE_PATH),
                {"-v", "error", "-show_entries", "stream=codec_type,codec_name:format=duration", "-of",
                 "csv=p=0", path});
    if (!probe.waitForFinished(kWait) || probe.exitCode() != 0)
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class RealProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ctrlEConvertsTheClipGivenAsArgument();
    void changesMadeByKeysComeBackAtTheNextStart();
    void sigtermClosesTheProgramWhileAMessageBoxWaits();
    void theEncoderDiesWhenTheProgramIsKilled();
    void theSleepLockGoesWithAKilledProgram();
    void aRunKilledAfterThreeFilesIsResumedAtTheNextStart();
};

void RealProgramTest::initTestCase() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb") ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs a real X server (QT_QPA_PLATFORM=xcb and DISPLAY, as in the Xvfb run of the GUI tests)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing (scripts/setup.sh installs it)");
}

void RealProgramTest::ctrlEConvertsTheClipGivenAsArgument() {
    RealProgram program;
    const QString clip = program.File(QStringLiteral("my clip.avi"));
    QVERIFY(MakeClip(clip));
    QVERIFY(program.Start({clip}));
    const QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    // The start-up benchmark times the program to this report of its first paint.
    QTRY_COMPARE_WITH_TIMEOUT(ReadText(program.File(QStringLiteral("painted.txt"))),
                              QStringLiteral("painted\n"), kWait);
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"ctrl+e"}));

    // The finished file is renamed over the output at the end of the run.
    const QString out = program.File(QStringLiteral("my clip.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWait);
    QVERIFY2(!program.Window(QStringLiteral("^Conversion$")).isEmpty(), "the progress window is shown");
    QVERIFY(program.Close());

    const QStringList report = program.ReportLines();
    QCOMPARE(report, QStringList({"closed", "1\t+\tmy clip.avi\t" + program.Root() + "\tDone",
                                  "progress\t100\tClose"}));
    const QStringList probe = Probe(out);
    QVERIFY2(probe.contains("h264,video") && probe.contains("aac,audio"), qPrintable(probe.join('|')));
    const double seconds = probe.value(probe.size() - 1).toDouble();
    QVERIFY2(seconds > 1.5 && seconds < 2.5, qPrintable(probe.join('|')));
    // No temporary file is left beside the output.
    QCOMPARE(QDir(program.Root()).entryList(QDir::Files | QDir::Hidden).filter(".part-").size(), 0);
}

void RealProgramTest::changesMadeByKeysComeBackAtTheNextStart() {
    RealProgram program;
    QVERIFY(program.Start());
    QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    QVERIFY(RealProgram::Focus(main));
    // Focus starts in the file list. Its tab order: the existing-file policy,
    // after conversion, the output directory choice (only its checked radio
    // button is a tab stop), the profile row (combo and two buttons), then the
    // settings panel: output format, the video rate's mode, video bitrate (the
    // quality and its cap are off in bit-rate mode), the frame rate's mode,
    // frames per second (profile and level are off for MPEG-4), the copy
    // check box, audio bitrate.
    QVERIFY(Keys({"Tab", "End"})); // policy: the last item
    QVERIFY(Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Down", "Down", "Down"})); // format 3
    QVERIFY(Keys({"Tab", "Tab", "ctrl+a"}));
    QVERIFY(Xdo({"type", "--delay", "30", "777"}));              // typed into the editable bitrate box
    QVERIFY(Keys({"Tab", "Tab", "Tab", "Tab", "Down", "Down"})); // audio bitrate: the third item
    // No window manager: the X server moves and sizes the window as asked.
    QVERIFY(Xdo({"windowmove", "--sync", main, "50", "40"}));
    QVERIFY(Xdo({"windowsize", "--sync", main, "700", "450"}));

    // F12 opens the options window; its language radio buttons follow the two check boxes.
    QVERIFY(Keys({"F12"}));
    const QString options = program.Window(QStringLiteral("^Options$"));
    QVERIFY2(!options.isEmpty(), "the options window appears");
    QVERIFY(RealProgram::Focus(options));
    QVERIFY(Keys({"Tab", "Tab", "Down", "Escape"}));
    // Gone, under either caption: every key before Escape has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(program.WindowGone(QStringLiteral("^(Options|Opcje)$")), kWait);
    QVERIFY(program.Close());
    QCOMPARE(program.ReportLines(), QStringList({"closed", "progress\t0\tPrzerwij"}));

    // Both files as their formats say, with the changes in them.
    const QString iniPath = program.File(QStringLiteral("clipwright.ini"));
    const QString lastPath = program.File(QStringLiteral("profiles/__Last.ini"));
    const QString settings = ReadText(iniPath);
    const QString profile = ReadText(lastPath);
    QCOMPARE(cw::test::KeysOf(settings, QStringLiteral("MAIN")), cw::test::SettingsFileMainKeys());
    const cw::IniFile ini(iniPath.toStdString());
    QCOMPARE(cw::test::WindowRecordOf(ini), QStringLiteral("PL format 3 exists 2 at 50,40 700x450 normal"));
    QCOMPARE(cw::test::KeysOf(profile, QStringLiteral("MAIN")),
             QStringList({"AppName", "AppVer", "DisplayName"}));
    QCOMPARE(cw::test::KeysOf(profile, QStringLiteral("VIDEO")),
             QStringList({"OutputFormat", "VideoBitrate", "VideoFPS"}));
    QCOMPARE(cw::test::KeysOf(profile, QStringLiteral("AUDIO")),
             QStringList({"AudioBitrate", "AudioSampling", "DoNotCopyAudio", "Volume"}));
    QCOMPARE(cw::test::KeysOf(profile, QStringLiteral("ADVANCED")),
             QStringList({"Resolution", "ResWidth", "ResHeight", "CropTop", "CropBottom", "CropLeft",
                          "CropRight", "SizeLimit", "SizeLimitValue", "SizeLimitUnit", "TimeLimitDuration",
                          "TimeLimitDH", "TimeLimitDM", "TimeLimitDS", "TimeLimitStart", "TimeLimitSH",
                          "TimeLimitSM", "TimeLimitSS", "AdditionalParams"}));
    const cw::IniFile last(lastPath.toStdString());
    QCOMPARE(last.ReadInteger("VIDEO", "OutputFormat", -1), 3);
    QCOMPARE(last.ReadString("VIDEO", "VideoBitrate", ""), std::string("777"));
    QCOMPARE(last.ReadInteger("AUDIO", "AudioBitrate", -1), 2);

    // The next start: the window where it was left, every window in Polish,
    // and a close without a change writes both files again as they were.
    QVERIFY(program.Start());
    main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears again");
    QCOMPARE(RealProgram::Geometry(main), QRect(50, 40, 700, 450));
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"F12"}));
    QVERIFY2(!program.Window(QStringLiteral("^Opcje$")).isEmpty(), "the options window is in Polish");
    QVERIFY(program.Close());
    QCOMPARE(program.ReportLines(), QStringList({"closed", "progress\t0\tPrzerwij"}));
    QCOMPARE(ReadText(iniPath), settings);
    QCOMPARE(ReadText(lastPath), profile);
}

void RealProgramTest::sigtermClosesTheProgramWhileAMessageBoxWaits() {
    RealProgram program;
    const QString clip = program.File(QStringLiteral("clip.avi"));
    QVERIFY(MakeClip(clip));
    // An output directory that cannot be made: the run stops with a warning box.
    QFile ini(program.File(QStringLiteral("clipwright.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[MAIN]\nLanguage=EN\nOutIn=0\nOutDir=/proc/no-such-dir/out\n");
    ini.close();
    QVERIFY(program.Start({clip}));
    const QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"ctrl+e"}));
    QVERIFY2(!program.Window(QStringLiteral("^Tolvane Clipwright$")).isEmpty(), "the warning box is up");
    // Closed without anybody answering the box, settings written.
    QVERIFY(program.Close());
    QCOMPARE(program.ReportLines().value(0), QStringLiteral("closed"));
    QVERIFY(QFile::exists(program.File(QStringLiteral("profiles/__Last.ini"))));
}

void RealProgramTest::theEncoderDiesWhenTheProgramIsKilled() {
    RealProgram program;
    const QString clip = program.File(QStringLiteral("clip.avi"));
    QVERIFY(MakeClip(clip));
    // The encoder beside the program answers the probe at once and "converts"
    // for two minutes, as one process.
    const QString pidFile = program.File(QStringLiteral("encoder.pid"));
    QFile encoder(program.File(QStringLiteral("ffmpeg")));
    QVERIFY(encoder.open(QIODevice::WriteOnly));
    encoder.write(
        "#!/bin/sh\ncase \"$1\" in -y) echo $$ > \"$ENCODER_PID_FILE.tmp\"; mv \"$ENCODER_PID_FILE.tmp\" "
        "\"$ENCODER_PID_FILE\"; exec sleep 120 ;; esac\nexit 0\n");
    encoder.close();
    encoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ENCODER_PID_FILE"), pidFile);
    QVERIFY(program.Start({clip}, env));
    const QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"ctrl+e"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), kWait);
    const pid_t pid = ReadText(pidFile).trimmed().toInt();
    QVERIFY(pid > 0);
    program.Kill();
    // Gone long before its two minutes are over.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid)) ||
            ReadText(QStringLiteral("/proc/%1/stat").arg(pid)).section(')', -1).trimmed().startsWith('Z'),
        20000);
    ::kill(pid, SIGKILL);
}

// The program finds the login manager on the buses its environment names.
void RealProgramTest::theSleepLockGoesWithAKilledProgram() {
    cw::test::FakeDesktop desktop;
    if (!desktop.Start())
        QSKIP("dbus-daemon is not installed or does not start (scripts/setup.sh installs it)");
    RealProgram program;
    const QString clip = program.File(QStringLiteral("clip.avi"));
    QVERIFY(MakeClip(clip));
    QFile encoder(program.File(QStringLiteral("ffmpeg")));
    QVERIFY(encoder.open(QIODevice::WriteOnly));
    encoder.write("#!/bin/sh\ncase \"$1\" in -y) exec sleep 120 ;; esac\nexit 0\n");
    encoder.close();
    encoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), desktop.Address());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.Address());
    QVERIFY(program.Start({clip}, env));
    const QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"ctrl+e"}));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.login->Locks().size(), 1, kWait);
    const cw::test::FakeLogin::Lock lock = desktop.login->Locks().first();
    QCOMPARE(lock.args, QStringList({"sleep:idle", "Tolvane Clipwright", "Converting 1 file", "block"}));
    QVERIFY(cw::test::StillOpen(lock.readEnd));
    program.Kill();
    QVERIFY(cw::test::ReachesEof(lock.readEnd, 20000));
}

// SIGKILL after 3 of 10 files; the next start offers the rest, and yes
// converts the other 7, none of them twice, leaving no unfinished file.
void RealProgramTest::aRunKilledAfterThreeFilesIsResumedAtTheNextStart() {
    RealProgram program;
    QStringList inputs;
    QVERIFY(QDir().mkpath(program.File(QStringLiteral("in"))));
    for (int i = 0; i < 10; ++i) {
        inputs << program.File(QStringLiteral("in/f%1.avi").arg(i));
        QFile input(inputs.back());
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("x");
    }
    // Answers every question about itself or a file at once; a conversion
    // notes its input, writes its output and takes a second.
    QFile encoder(program.File(QStringLiteral("ffmpeg")));
    QVERIFY(encoder.open(QIODevice::WriteOnly));
    encoder.write("#!/bin/sh\ncase \" $* \" in *\" -y \"*) ;; *) exit 0 ;; esac\n"
                  "prev=; for a; do [ \"$prev\" = -i ] && in=$a; prev=$a; last=$a; done\n"
                  "echo \"$in\" >> \"$ENCODER_LOG\"\nprintf converted > \"$last\"\nexec sleep 1\n");
    encoder.close();
    encoder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = program.File(QStringLiteral("conversions.log"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("ENCODER_LOG"), log);
    const auto converted = [&log] { return ReadText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts); };

    QVERIFY(program.Start(inputs, env));
    QString main = program.Window(kMainTitle);
    QVERIFY2(!main.isEmpty(), "the main window appears");
    QVERIFY(RealProgram::Focus(main));
    QVERIFY(Keys({"ctrl+e"}));
    // The fourth file under way: the third has ended, in the record too.
    QTRY_COMPARE_WITH_TIMEOUT(converted().size(), 4, kWait);
    program.Kill();
    QCOMPARE(converted(), inputs.mid(0, 4));

    QVERIFY(program.Start({}, env));
    const QString question = program.Window(QStringLiteral("^Tolvane Clipwright$"));
    QVERIFY2(!question.isEmpty(), "the question box is up");
    QVERIFY(RealProgram::Focus(question));
    QVERIFY(Keys({"alt+y"}));
    QTRY_VERIFY_WITH_TIMEOUT(!program.Window(QStringLiteral("^Conversion$")).isEmpty() &&
                                 converted().size() == 11 &&
                                 QFile::exists(program.File(QStringLiteral("in/f9.mp4"))),
                             kWait);
    // The fourth again from its beginning, then the six never reached.
    QCOMPARE(converted().mid(4), inputs.mid(3));
    // The last output is renamed into place as its encoder ends; the run ends just after.
    QTest::qWait(500);
    QVERIFY(program.Close());
    // The list as it was, the rows that had ended unticked, every one done.
    QStringList rows;
    for (const QString& line : program.ReportLines())
        if (line.section(QLatin1Char('\t'), 0, 0).toInt() > 0)
            rows << line.section(QLatin1Char('\t'), 1, 2) + " " + line.section(QLatin1Char('\t'), 4);
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("%1\tf%2.avi Done").arg(i < 3 ? "-" : "+").arg(i);
    QCOMPARE(rows, expected);
    QDir in(program.File(QStringLiteral("in")));
    QCOMPARE(in.entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 10);
    QCOMPARE(in.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part-")), QStringList());
}

QTEST_MAIN(RealProgramTest)
#include "RealProgramTest.moc"
