// Starts the real program on the offscreen platform, from a copy in a
// temporary directory, so its settings and profiles stay there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built program as a separate process and judges it from outside, by its report file,
// output streams and exit code. The first test copies the program into a fresh directory, passes
// file arguments, compares the reported rows and then ends it with a signal. The second covers
// starts that must end by themselves, with help, a version or an error. Both set the child's
// environment explicitly, so the display and language of the machine running the tests do not
// decide the result.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void everyFileArgumentIsAdded_data();
    void everyFileArgumentIsAdded();
    void helpVersionAndNoDisplayEndWithoutAWindow_data();
    void helpVersionAndNoDisplayEndWithoutAWindow();
};

// "@" stands for the temporary directory, whose path is known only when the test runs; it is
// replaced in arguments and rows alike. A row is tab-separated and holds the number, a mark, the
// file name, its folder and the state.
void StartupTest::everyFileArgumentIsAdded_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("lang");
    QTest::newRow("existing file") << QStringList{"@/clip.avi"} << QStringList{"1\t+\tclip.avi\t@\tReady"}
                                   << "C.UTF-8";
    QTest::newRow("relative name and another")
        << QStringList{"clip.avi", "@/other.avi"}
        << QStringList{"1\t+\tclip.avi\t@\tReady", "2\t+\tother.avi\t@\tReady"} << "C.UTF-8";
    QTest::newRow("missing file") << QStringList{"@/missing.avi"} << QStringList{} << "C.UTF-8";
    // Like the missing file, a directory adds no row, yet the program must still show its window
    // and keep running.
    QTest::newRow("directory") << QStringList{"@"} << QStringList{} << "C.UTF-8";
    QTest::newRow("a missing one is passed over")
        << QStringList{"@/missing.avi", "@/clip.avi"} << QStringList{"1\t+\tclip.avi\t@\tReady"} << "C.UTF-8";
    // A list file loads the files it names, in its place among the others.
    QTest::newRow("list file") << QStringList{"@/clip.avi", "@/two.lst", "--", "-x.avi"}
                               << QStringList{"1\t+\tclip.avi\t@\tReady", "2\t+\tother.avi\t@\tReady",
                                              "3\t+\tclip.avi\t@\tReady", "4\t+\t-x.avi\t@\tReady"}
                               << "C.UTF-8";
    QTest::newRow("no argument") << QStringList{} << QStringList{} << "C.UTF-8";
    // Without a settings file a Polish locale starts the program in Polish.
    QTest::newRow("polish locale") << QStringList{"@/clip.avi"} << QStringList{"1\t+\tclip.avi\t@\tGotowy"}
                                   << "pl_PL.UTF-8";
}

void StartupTest::everyFileArgumentIsAdded() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rows);
    QFETCH(QString, lang);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QString exe = root + QStringLiteral("/clipwright");
    QVERIFY(QFile::copy(QStringLiteral(CLIPWRIGHT_EXE), exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile clip(root + QStringLiteral("/clip.avi"));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write("RIFF");
    // Closed before the copies are made, so that the buffered bytes are on disk and the copies are
    // not empty.
    clip.close();
    QFile::copy(clip.fileName(), root + QStringLiteral("/other.avi"));
    QFile::copy(clip.fileName(), root + QStringLiteral("/-x.avi"));
    QFile list(root + QStringLiteral("/two.lst"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The list holds absolute paths with CRLF line ends.
    list.write((root + "/other.avi\r\n" + root + "/clip.avi\r\n").toUtf8());
    list.close();
    for (QString& a : arguments)
        a.replace(QLatin1Char('@'), root);
    for (QString& r : rows)
        r.replace(QLatin1Char('@'), root);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root);
    env.insert("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    env.insert("LANG", lang);
    // LC_ALL takes precedence over LANG, so an inherited value would defeat the row's language.
    env.remove("LC_ALL");
    const QString report = root + QStringLiteral("/report.txt");
    env.insert("CLIPWRIGHT_TEST_REPORT", report);
    program.setProcessEnvironment(env);
    // Lets the relative argument "clip.avi" find the file in the temporary directory.
    program.setWorkingDirectory(root);
    program.start(exe, arguments);
    QVERIFY(program.waitForStarted(10000));
    // The file can exist before anything is written to it, so its size is checked too. The short
    // wait that follows gives the remaining lines time to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report) && QFileInfo(report).size() > 0, 10000);
    QTest::qWait(50);
    QFile in(report);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty report, so the comparison fails cleanly and
    // removeFirst() is never reached without a line.
    QCOMPARE(lines.value(0), QStringLiteral("shown"));
    lines.removeFirst();
    QCOMPARE(lines, rows);
    // Start-up made the profiles directory beside the program, where its settings live.
    QVERIFY(QFileInfo(root + QStringLiteral("/profiles")).isDir());
    QCOMPARE(program.state(), QProcess::Running);

    // SIGTERM closes the main window as the user would; the program ends cleanly.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    // NormalExit rules out that the signal itself killed the process; the program must have
    // handled it and returned 0.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Nothing read this stream earlier, so it holds the messages of the whole run.
    QVERIFY2(!program.readAllStandardError().contains("QObject::"), "no warnings from Qt at exit");
}

// The exit code is 0 for help and version, 1 without a display and 2 for an unknown option. `out`
// and `err` are parts of the expected text, not all of it. An empty `out` demands an empty
// standard output, while an empty `err` leaves standard error unchecked.
void StartupTest::helpVersionAndNoDisplayEndWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // "-": no platform and no display at all
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << "-" << 0 << "Usage: clipwright"
                          << "";
    // Help wins over a file argument, even where a platform for a window is available.
    QTest::newRow("short help") << QStringList{"-h", "x.avi"} << "offscreen" << 0 << "--version"
                                << "";
    QTest::newRow("version") << QStringList{"--version"} << "-" << 0 << "Tolvane Clipwright 1.1\n"
                             << "";
    QTest::newRow("no display") << QStringList{"x.avi"} << "-" << 1 << ""
                                << "no graphical display";
    // A platform is named here, but the test removes DISPLAY, so there is no X server to connect
    // to.
    QTest::newRow("xcb without X") << QStringList{} << "xcb" << 1 << ""
                                   << "no graphical display";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "offscreen" << 2 << ""
                                    << "unknown option --frobnicate";
}

void StartupTest::helpVersionAndNoDisplayEndWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited display settings would let the "-" rows open a window, and LC_ALL or LANGUAGE
    // could translate the messages compared below.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    if (platform != QLatin1String("-"))
        env.insert("QT_QPA_PLATFORM", platform);
    env.insert("LANG", "C.UTF-8");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CLIPWRIGHT_EXE), arguments);
    // A program that opened its window would keep running, so it fails here when the time is up.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.contains(out), qPrintable(stdOut));
    if (!err.isEmpty())
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
