// A desktop of the test's own on a private message bus: a dbus-daemon started
// for the test stands for both the system and the session bus, with a login
// manager and a notification service that record what the program asks. The
// bus reads a configuration of its own, without the machine's service folders,
// so that no installed service (a notification daemon) is started on it.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw::test {

inline const QString kLogin = QStringLiteral("org.freedesktop.login1");
inline const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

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
        QString app, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };
    QList<Note> Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        std::lock_guard lock(mutex_);
        const uint id = static_cast<uint>(notes_.size()) + 1;
        notes_.append({app, icon, summary, body, actions, hints, id});
        return id;
    }

private:
    mutable std::mutex mutex_;
    QList<Note> notes_;
};

// A private bus of the session kind on its own configuration: anyone may own
// and call anything, and it starts no service (no service folder at all).
// Returns its address, "" when dbus-daemon is missing or does not start.
inline QString StartPrivateBus(QProcess& bus, const QTemporaryDir& dir) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !dir.isValid())
        return {};
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:tmpdir=" +
               dir.path().toUtf8() +
               "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    file.close();
    bus.start(daemon, {QStringLiteral("--config-file=") + config, "--nofork", "--print-address"});
    if (!bus.waitForStarted())
        return {};
    QElapsedTimer clock;
    clock.start();
    while (!bus.canReadLine() && clock.elapsed() < 20000)
        bus.waitForReadyRead(100);
    return QString::fromUtf8(bus.readLine()).trimmed();
}

// Waits until the read end of a lock's pipe sees end-of-file.
inline bool ReachesEof(int readEnd, int timeoutMs) {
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

inline bool StillOpen(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// The bus and both services, answering from a thread of their own: the
// program calls some of them blocking on its window thread.
class FakeDesktop {
public:
    // False when dbus-daemon is missing or does not start.
    bool Start() {
        address_ = StartPrivateBus(bus_, busDir_);
        if (address_.isEmpty())
            return false;
        services_.start();
        login = new FakeLogin;
        notifications = new FakeNotifications;
        login->moveToThread(&services_);
        notifications->moveToThread(&services_);
        QDBusConnection conn = QDBusConnection::connectToBus(address_, kConnection);
        return conn.isConnected() &&
               conn.registerObject(QStringLiteral("/org/freedesktop/login1"), login,
                                   QDBusConnection::ExportAllSlots) &&
               conn.registerObject(QStringLiteral("/org/freedesktop/Notifications"), notifications,
                                   QDBusConnection::ExportAllSlots) &&
               conn.registerService(kLogin) && conn.registerService(kNotifications);
    }
    ~FakeDesktop() {
        QDBusConnection::disconnectFromBus(kConnection);
        if (services_.isRunning()) {
            // Deleted in their own thread.
            QMetaObject::invokeMethod(
                login, [this] { delete login; }, Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(
                notifications, [this] { delete notifications; }, Qt::BlockingQueuedConnection);
            services_.quit();
            services_.wait();
        }
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished();
        }
    }
    QString Address() const { return address_; }
    // The user picks an action of a notification on the screen.
    bool InvokeAction(uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         kNotifications, QStringLiteral("ActionInvoked"));
        signal << id << key;
        return QDBusConnection(kConnection).send(signal);
    }

    FakeLogin* login = nullptr;
    FakeNotifications* notifications = nullptr;

private:
    inline static const QString kConnection = QStringLiteral("fake-desktop-services");
    QTemporaryDir busDir_;
    QProcess bus_;
    QString address_;
    QThread services_;
};

} // namespace cw::test
