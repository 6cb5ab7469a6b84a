// The program and the desktop over a private message bus: a dbus-daemon of
// the test's own stands for both the system and the session bus, with a
// login manager and a notification service of the test's own on it. Runs go
// through the real windows with the fake encoder.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DesktopSession.h"
#include "Main.h"
#include "Progress.h"
#include "support/FakeUiServices.h"
#include "support/RunningProgram.h"

using namespace cw;

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

// The login manager: Inhibit hands out the write end of a pipe and keeps the
// read end, which reaches end-of-file once every copy of the lock is closed.
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    struct Lock {
        QStringList args;
        int readEnd = -1;
        QString pipeName; // "pipe:[inode]", as /proc shows it
    };

    ~FakeLogin() override {
        for (const Lock& l : locks_)
            ::close(l.readEnd);
    }
    QList<Lock> Locks() const {
        std::lock_guard lock(mutex_);
        return locks_;
    }
    QList<bool> PowerOffs() const {
        std::lock_guard lock(mutex_);
        return powerOffs_;
    }
    void SetRefusePowerOff(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
            return {};
        }
        struct stat st {};
        ::fstat(ends[0], &st);
        const QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
        ::close(ends[1]);
        std::lock_guard lock(mutex_);
        locks_.append({{what, who, why, mode}, ends[0], QStringLiteral("pipe:[%1]").arg(st.st_ino)});
        return handed;
    }
    void PowerOff(bool interactive) {
        std::lock_guard lock(mutex_);
        powerOffs_.append(interactive);
        if (refuse_)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed"));
    }

private:
    mutable std::mutex mutex_;
    QList<Lock> locks_;
    QList<bool> powerOffs_;
    bool refuse_ = false;
};

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Note {
        QString app, summary, body;
    };
    QList<Note> Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }

public slots:
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        std::lock_guard lock(mutex_);
        notes_.append({app, summary, body});
        return static_cast<uint>(notes_.size());
    }

private:
    mutable std::mutex mutex_;
    QList<Note> notes_;
};

// Waits until the read end of a lock's pipe sees end-of-file.
bool ReachesEof(int readEnd, int timeoutMs) {
    pollfd p{readEnd, POLLIN, 0};
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(); // lets a pending reply object go
        if (::poll(&p, 1, 20) > 0) {
            char byte;
            return ::read(readEnd, &byte, 1) == 0;
        }
    }
    return false;
}

bool StillOpen(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

} // namespace

class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/setup.sh installs it): desktop tests skipped");
        bus_.start(daemon, {"--session", "--nofork", "--print-address"});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 20000);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());

        // The services answer from a thread of their own: the program calls
        // some of them blocking on the window thread.
        services_.start();
        login_ = new FakeLogin;
        notifications_ = new FakeNotifications;
        login_->moveToThread(&services_);
        notifications_->moveToThread(&services_);
        QDBusConnection conn = QDBusConnection::connectToBus(address_, QStringLiteral("fake-services"));
        QVERIFY(conn.isConnected());
        QVERIFY(conn.registerObject(QStringLiteral("/org/freedesktop/login1"), login_,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(conn.registerObject(QStringLiteral("/org/freedesktop/Notifications"), notifications_,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(conn.registerService(kLogin));
        QVERIFY(conn.registerService(kNotifications));
        ::setenv("FAKE_ENCODER_SCRIPT", "--fds\n--sleep\n400\n--exit\n0", 1);
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-services"));
        if (services_.isRunning()) {
            // Deleted in their own thread.
            QMetaObject::invokeMethod(
                login_, [this] { delete login_; }, Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(
                notifications_, [this] { delete notifications_; }, Qt::BlockingQueuedConnection);
            services_.quit();
            services_.wait();
        }
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished();
        }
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
            openAtEnd = !locks.isEmpty() && StillOpen(locks.last().readEnd);
        });
        ConnectDesktopSession(*program.main, desktop);
        const int locksBefore = login_->Locks().size();
        const int notesBefore = notifications_->Notes().size();

        // 1. The user watches the program: the lock comes and goes, nothing is announced.
        program.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.main));
        test::Action(*program.main, "actConvert")->trigger();
        QCOMPARE(login_->Locks().size(), locksBefore + 1);
        const FakeLogin::Lock first = login_->Locks().last();
        QCOMPARE(first.args,
                 QStringList({"sleep:idle", "Tolvane Clipwright", "Converting 2 files", "block"}));
        QVERIFY(heldAtEnd);
        QVERIFY(openAtEnd);
        QVERIFY(!desktop.HoldsSleepLock());
        QVERIFY(ReachesEof(first.readEnd, 10000));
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
        QVERIFY(ReachesEof(login_->Locks().last().readEnd, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(notifications_->Notes().size(), notesBefore + 1, 10000);
        const FakeNotifications::Note note = notifications_->Notes().last();
        QCOMPARE(note.app, QStringLiteral("Tolvane Clipwright"));
        QCOMPARE(note.summary, QStringLiteral("Conversion finished"));
        // The run's summary line, its time being whatever the run took.
        QVERIFY2(note.body.startsWith(QString::fromUtf8("2 files: 2 done \u2014 ")), qPrintable(note.body));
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
        QVERIFY(ReachesEof(login_->Locks().last().readEnd, 10000));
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
        QVERIFY(ReachesEof(login_->Locks().last().readEnd, 10000));
        QVERIFY(!desktop.HoldsSleepLock());
    }

    void noticeFallsBackWhereNoServiceListens() {
        struct Case {
            const char* name;
            QString session;
        };
        // A bus without a notification service, and no session bus at all.
        QProcess otherBus;
        otherBus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                       {"--session", "--nofork", "--print-address"});
        QVERIFY(otherBus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(otherBus.canReadLine(), 20000);
        const Case cases[] = {
            {"bus without the service", QString::fromUtf8(otherBus.readLine()).trimmed()},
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
            QVERIFY(ReachesEof(login_->Locks().last().readEnd, 10000));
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
    QProcess bus_;
    QString address_;
    QThread services_;
    FakeLogin* login_ = nullptr;
    FakeNotifications* notifications_ = nullptr;
};

QTEST_MAIN(DesktopSessionTest)
#include "DesktopSessionTest.moc"
