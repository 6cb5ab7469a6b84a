// The program's dealings with the desktop over D-Bus: the login manager keeps
// the machine awake while a run converts and powers it off afterwards, and the
// notification service tells a user who looks elsewhere that the run is over.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QHash>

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

    // A desktop notification with the program's icon and desktop entry; where
    // the session has no notification service `fallback` gets the same texts.
    // `action`, when it has a label, is offered on the notification and runs
    // when the user picks it.
    struct NoteAction {
        QString Label;
        std::function<void()> Run;
    };
    void Notify(const QString& title, const QString& text,
                std::function<void(const QString&, const QString&)> fallback, NoteAction action = {});

    // Asks the login manager to power off, letting it ask the user for the
    // right to; false when refused or when there is no login manager.
    bool PowerOff();

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnNotificationClosed(uint id, uint reason);

private:
    void WatchNotes();
    // The connections this object opened (and closes); before the two it fills.
    QStringList ownConnections_;
    QDBusConnection system_;
    QDBusConnection session_;
    int lockFd_ = -1;
    // Answers to an older request than the newest, or after a release, are stale.
    quint64 lockRequest_ = 0;
    bool lockWanted_ = false;
    // The actions of notifications still on the screen, by their id.
    QHash<uint, std::function<void()>> noteActions_;
    bool watchingNotes_ = false;
};

// Runs of `main` take and give back the lock; a run that ends while no window
// of the program is active is announced, in the tray where nothing else can,
// with "Open output folder" where the run wrote any output.
void ConnectDesktopSession(TFormMain& main, DesktopSession& desktop);

} // namespace cw
