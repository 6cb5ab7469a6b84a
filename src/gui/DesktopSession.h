// The program's dealings with the desktop over D-Bus: the login manager keeps
// the machine awake while a run converts and powers it off afterwards, and the
// notification service tells a user who looks elsewhere that the run is over.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace cw {

class TFormMain;

// The buses to talk to; an empty address is the machine's own bus (tests
// hand in private ones).
struct DesktopBuses {
    QString System;
    QString Session;
};

class DesktopSession : public QObject {
    Q_OBJECT
public:
    explicit DesktopSession(const DesktopBuses& buses = {}, QObject* parent = nullptr);
    ~DesktopSession() override;

    // Asks the login manager to hold off sleep and idle actions, `why` being
    // what it shows the user. The answer comes later, without blocking the
    // window; a lock that arrives after ReleaseSleep is given back at once.
    void HoldSleep(const QString& why);
    // Gives the lock back; nothing when none is held.
    void ReleaseSleep();
    bool HoldsSleepLock() const { return lockFd_ >= 0; }

    // A desktop notification; where the session has no notification service
    // `fallback` gets the same texts.
    void Notify(const QString& title, const QString& text,
                std::function<void(const QString&, const QString&)> fallback);

    // Asks the login manager to power off, letting it ask the user for the
    // right to; false when refused or when there is no login manager.
    bool PowerOff();

private:
    // The connections this object opened (and closes); before the two it fills.
    QStringList ownConnections_;
    QDBusConnection system_;
    QDBusConnection session_;
    int lockFd_ = -1;
    // Answers to an older request than the newest, or after a release, are stale.
    quint64 lockRequest_ = 0;
    bool lockWanted_ = false;
};

// Runs of `main` take and give back the lock; a run that ends while no window
// of the program is active is announced, in the tray where nothing else can.
void ConnectDesktopSession(TFormMain& main, DesktopSession& desktop);

} // namespace cw
