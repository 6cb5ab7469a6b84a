// A desktop of the test's own on a private message bus: a dbus-daemon started
// for the test stands for both the system and the session bus, with a login
// manager and a notification service that record what the program asks.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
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
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        bus_.start(daemon, {"--session", "--nofork", "--print-address"});
        if (!bus_.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!bus_.canReadLine() && clock.elapsed() < 20000)
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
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

    FakeLogin* login = nullptr;
    FakeNotifications* notifications = nullptr;

private:
    inline static const QString kConnection = QStringLiteral("fake-desktop-services");
    QProcess bus_;
    QString address_;
    QThread services_;
};

} // namespace cw::test
