// Starts the real program on the offscreen platform and closes it.
#include <QProcess>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndQuits() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(CLIPWRIGHT_EXE, {});
        QVERIFY(program.waitForStarted(10000));
        QTest::qWait(1500);
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
