// The program and the desktop over a private message bus with a login manager
// and a notification service of the test's own. Runs go through the real
// windows with the fake encoder.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "DesktopSession.h"
#include "Main.h"
#include "Progress.h"
#include "support/FakeDesktop.h"
#include "support/FakeUiServices.h"
#include "support/RunningProgram.h"

using namespace cw;

class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!desktop_.Start())
            QSKIP("dbus-daemon is not installed or does not start (scripts/setup.sh installs it): "
                  "desktop tests skipped");
        address_ = desktop_.Address();
        login_ = desktop_.login;
        notifications_ = desktop_.notifications;
        ::setenv("FAKE_ENCODER_SCRIPT", "--fds\n--sleep\n400\n--exit\n0", 1);
    }

    void runHoldsTheLockAndAnnouncesItsEndWhenNobodyLooks() {
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        DesktopSession desktop({address_, address_});
        program.Start();
        for (const char* name : {"one.avi", "two.avi"}) {
            const QString clip = program.dir.filePath(QString::fromLatin1(name));
            QFile(clip).open(QIODevice::WriteOnly);
            program.main->AddToList(clip);
        }
        // Looked at just before the session hears of the run's end.
        bool heldAtEnd = false;
        bool openAtEnd = false;
        QObject::connect(program.main, &TFormMain::runEnded, [&] {
            heldAtEnd = desktop.HoldsSleepLock();
            const auto locks = login_->Locks();
            openAtEnd = !locks.isEmpty() && test::StillOpen(locks.last().readEnd);
        });
        ConnectDesktopSession(*program.main, desktop);
        const int locksBefore = login_->Locks().size();
        const int notesBefore = notifications_->Notes().size();

        // 1. The user watches the program: the lock comes and goes, nothing is announced.
        program.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        test::Action(*program.main, "actConvert")->trigger();
        QCOMPARE(login_->Locks().size(), locksBefore + 1);
        const test::FakeLogin::Lock first = login_->Locks().last();
        QCOMPARE(first.args,
                 QStringList({"sleep:idle", "Tolvane Clipwright", "Converting 2 files", "block"}));
        QVERIFY(heldAtEnd);
        QVERIFY(openAtEnd);
        QVERIFY(!desktop.HoldsSleepLock());
        QVERIFY(test::ReachesEof(first.readEnd, 10000));
        // The encoders never held a copy of the lock: it cannot outlive the program.
        const QString echo = program.progress->me->toPlainText();
        QVERIFY2(echo.contains(QStringLiteral(":pipe:[")), qPrintable(echo));
        QVERIFY2(!echo.contains(first.pipeName), qPrintable(echo));

        // 2. Another window is in front when the run ends: the summary is announced.
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        QObject::connect(program.main, &TFormMain::runStarted, &elsewhere, [&elsewhere] {
            // After the progress window has come up.
            QTimer::singleShot(0, &elsewhere, [&elsewhere] {
                elsewhere.show();
                elsewhere.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            });
        });
        test::Action(*program.main, "actConvert")->trigger();
        QCOMPARE(login_->Locks().size(), locksBefore + 2);
        QVERIFY(test::ReachesEof(login_->Locks().last().readEnd, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(notifications_->Notes().size(), notesBefore + 1, 10000);
        const test::FakeNotifications::Note note = notifications_->Notes().last();
        QCOMPARE(note.app, QStringLiteral("Tolvane Clipwright"));
        QCOMPARE(note.summary, QStringLiteral("Conversion finished"));
        QCOMPARE(note.body, program.progress->lblStatus->text());
        // The run's summary line, its time being whatever the run took.
        QVERIFY2(note.body.startsWith(QString::fromUtf8("2 files: 2 done \u2014 ")), qPrintable(note.body));
        // The program's icon and desktop entry, and the way to the outputs.
        QCOMPARE(note.icon, QStringLiteral("clipwright"));
        QCOMPARE(note.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.example.clipwright"));
        QCOMPARE(note.actions, QStringList({"open-output-folder", "Open output folder"}));
        QVERIFY(program.ui.openedUrls.isEmpty());
        QVERIFY(desktop_.InvokeAction(note.id + 100, QStringLiteral("open-output-folder"))); // another's
        QVERIFY(desktop_.InvokeAction(note.id, QStringLiteral("open-output-folder")));
        QTRY_COMPARE_WITH_TIMEOUT(program.ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(program.dir.path())},
                                  10000);
    }

    void abortedRunGivesTheLockBackAndAnnouncesNothing() {
        test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
        DesktopSession desktop({address_, address_});
        const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
        QFile(clip).open(QIODevice::WriteOnly);
        program.Start({clip});
        ConnectDesktopSession(*program.main, desktop);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        const int locksBefore = login_->Locks().size();
        const int notesBefore = notifications_->Notes().size();
        QObject::connect(program.main, &TFormMain::runStarted, program.main, [&] {
            QTimer::singleShot(300, program.progress, [&] {
                QVERIFY(desktop.HoldsSleepLock());
                program.progress->actAbortExecute();
            });
        });
        test::Action(*program.main, "actConvert")->trigger();
        QCOMPARE(QString::fromStdString(program.main->Files().Row(0).Rec.Status), QStringLiteral("Aborted"));
        QCOMPARE(login_->Locks().size(), locksBefore + 1);
        QVERIFY(test::ReachesEof(login_->Locks().last().readEnd, 10000));
        // A notice, had one been sent, would be in before this one.
        desktop.Notify(QStringLiteral("marker"), QStringLiteral("marker"), {});
        QTRY_COMPARE_WITH_TIMEOUT(notifications_->Notes().size(), notesBefore + 1, 10000);
        QCOMPARE(notifications_->Notes().last().summary, QStringLiteral("marker"));
    }

    void lockThatArrivesAfterTheRunIsGivenBack() {
        DesktopSession desktop({address_, address_});
        const int locksBefore = login_->Locks().size();
        desktop.HoldSleep(QStringLiteral("Converting 1 file"));
        desktop.ReleaseSleep(); // before the answer is in
        QTRY_COMPARE_WITH_TIMEOUT(login_->Locks().size(), locksBefore + 1, 10000);
        QVERIFY(test::ReachesEof(login_->Locks().last().readEnd, 10000));
        QVERIFY(!desktop.HoldsSleepLock());
    }

    void noticeFallsBackWhereNoServiceListens() {
        struct Case {
            const char* name;
            QString session;
        };
        // A bus without a notification service, and no session bus at all.
        QProcess otherBus;
        QTemporaryDir otherDir;
        const QString otherAddress = test::StartPrivateBus(otherBus, otherDir);
        QVERIFY(!otherAddress.isEmpty());
        // Whatever the machine has installed, this bus can start no service.
        {
            QDBusConnection bus =
                QDBusConnection::connectToBus(otherAddress, QStringLiteral("activatable-check"));
            const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(reply.arguments().value(0).toStringList(), QStringList{"org.freedesktop.DBus"});
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("activatable-check"));
        const Case cases[] = {
            {"bus without the service", otherAddress},
            {"no bus", QStringLiteral("unix:path=/nonexistent/bus")},
        };
        for (const Case& c : cases) {
            DesktopSession desktop({address_, c.session});
            QStringList shown;
            desktop.Notify(QStringLiteral("Conversion finished"), QStringLiteral("2 files"),
                           [&shown](const QString& title, const QString& text) { shown << title << text; });
            QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList({"Conversion finished", "2 files"}), 10000);
        }
        otherBus.terminate();
        otherBus.waitForFinished();
    }

    void powerOffAsksTheLoginManagerInteractively() {
        // Through the window: the after-conversion choice.
        {
            DesktopSession desktop({address_, address_});
            test::RunningProgram program(QStringLiteral(FAKE_ENCODER_PATH));
            // Power-off goes to the desktop session as in the program.
            program.ui.powerOffAnswer = [&desktop] { return desktop.PowerOff(); };
            const QString clip = program.dir.filePath(QStringLiteral("clip.avi"));
            QFile(clip).open(QIODevice::WriteOnly);
            program.Start({clip});
            ConnectDesktopSession(*program.main, desktop);
            program.main->SetAfterConversionIndex(2);
            const int before = login_->PowerOffs().size();
            QSignalSpy closed(program.main, &TFormMain::formClosed);
            test::Action(*program.main, "actConvert")->trigger();
            QCOMPARE(program.ui.powerOffCalls, 1);
            QCOMPARE(login_->PowerOffs().mid(before), QList<bool>{true});
            QCOMPARE(closed.count(), 1);
            // The lock is gone before the machine is asked to go down.
            QVERIFY(test::ReachesEof(login_->Locks().last().readEnd, 10000));
        }
        // The answers: granted, refused, and no login manager on the bus.
        DesktopSession desktop({address_, address_});
        QVERIFY(desktop.PowerOff());
        login_->SetRefusePowerOff(true);
        QVERIFY(!desktop.PowerOff());
        login_->SetRefusePowerOff(false);
        QCOMPARE(login_->PowerOffs().mid(login_->PowerOffs().size() - 2), QList<bool>({true, true}));
        DesktopSession nowhere({QStringLiteral("unix:path=/nonexistent/bus"), address_});
        QVERIFY(!nowhere.PowerOff());
    }

private:
    test::FakeDesktop desktop_;
    QString address_;
    test::FakeLogin* login_ = nullptr;
    test::FakeNotifications* notifications_ = nullptr;
};

QTEST_MAIN(DesktopSessionTest)
#include "DesktopSessionTest.moc"
