/*
 * Talks to two D-Bus services: the login manager on the system bus, for the sleep lock and
 * powering off, and the notification service on the session bus. ConnectDesktopSession ties this
 * to a run: its start takes the lock, and its end releases it and may send a notification. Lock
 * and notification calls are asynchronous, so their replies can arrive after the state has moved
 * on; lockRequest_ and lockWanted_ sort out late locks, and noteActions_ maps a notification's id
 * to what its button does. PowerOff alone waits for its answer.
 */
#include "DesktopSession.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>
#include <QVariantMap>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

#include "Main.h"
#include "Version.h"
#include "text/Lang.h"
#include "text/LangConversion.h"
#include "text/LangDesktop.h"

namespace cw {

namespace {

const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");

// The notification's one action, and the icon the desktop entry names.
const QString kOpenAction = QStringLiteral("open-output-folder");
constexpr const char* kIconName = "clipwright";

constexpr int kCallTimeoutMs = 5000;
// Powering off may wait for the user to authenticate.
constexpr int kPowerOffTimeoutMs = 120000;

// An empty address means the shared bus connection of the process. A given address opens a
// connection of its own, whose name goes into the list that the destructor disconnects; the shared
// ones are not in it and stay open.
QDBusConnection Connect(const QString& address, QDBusConnection::BusType fallback, const QString& name,
                        QStringList& own) {
    if (address.isEmpty())
        return fallback == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                                      : QDBusConnection::sessionBus();
    own.append(name);
    return QDBusConnection::connectToBus(address, name);
}

// Qt returns the existing connection when a name is used twice, so the running number keeps two
// sessions in one process apart. The number is shared by both buses: after a name ending in -1 for
// one, the other gets -2.
QString ConnectionName(const char* bus) {
    static std::atomic<int> serial{0};
    return QStringLiteral("clipwright-%1-%2").arg(QLatin1String(bus)).arg(++serial);
}

// The secondary windows are children of the main window: any of them in
// front means the user is looking at the program.
bool ProgramIsActive(const QWidget& main) {
    // Climbs from the active window through its parents until it meets the main window. With no
    // active window the loop does not start and the answer is false.
    for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (w == &main)
            return true;
    return false;
}

} // namespace

// Both Connect calls append to ownConnections_ during initialisation, so that member must be
// declared before system_ and session_.
DesktopSession::DesktopSession(const DesktopBuses& buses, QObject* parent)
    : QObject(parent),
      system_(Connect(buses.System, QDBusConnection::SystemBus, ConnectionName("system"), ownConnections_)),
      session_(
          Connect(buses.Session, QDBusConnection::SessionBus, ConnectionName("session"), ownConnections_)) {}

DesktopSession::~DesktopSession() {
    ReleaseSleep();
    for (const QString& name : ownConnections_)
        QDBusConnection::disconnectFromBus(name);
}

// Drops the lock held so far before asking for a new one, so at most one is kept. Without a system
// bus nothing is requested and the run simply goes on without a lock.
void DesktopSession::HoldSleep(const QString& why) {
    ReleaseSleep();
    if (!system_.isConnected())
        return;
    lockWanted_ = true;
    // Numbers the request so that its reply can be told from a later one's.
    const quint64 request = ++lockRequest_;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginManager, QStringLiteral("Inhibit"));
    // The lock covers both suspending and the actions taken on idleness; "block" holds them off
    // for as long as the descriptor is open, where "delay" would only postpone them briefly.
    call << QStringLiteral("sleep:idle") << QString::fromUtf8(kProductName) << why << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError() || !reply.value().isValid())
            return; // no login manager, or it refused: the run goes on regardless
        // Our own copy, closed on exec so that no encoder inherits the lock.
        const int fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        // The descriptor inside the reply is closed along with the reply object, so only a
        // successful duplicate can keep the lock.
        if (fd < 0)
            return;
        // A run may have ended, or another begun, before the answer came. If request 1 is answered
        // while lockRequest_ is already 2, keeping its descriptor would leave a lock that nobody
        // releases, so it is closed at once.
        if (request != lockRequest_ || !lockWanted_) {
            ::close(fd);
            return;
        }
        lockFd_ = fd;
    });
}

// The login manager lifts the lock when its descriptor is closed. Clearing lockWanted_ also covers
// a request still under way, whose reply then closes its own descriptor. Calling this without a
// lock does no harm.
void DesktopSession::ReleaseSleep() {
    lockWanted_ = false;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

// Sends the notification without waiting. The fallback, if given, gets the same title and text
// when there is no session bus or when the call fails or times out. The button appears only when
// the action has both a label and something to run.
void DesktopSession::Notify(const QString& title, const QString& text,
                            std::function<void(const QString&, const QString&)> fallback, NoteAction action) {
    if (!session_.isConnected()) {
        if (fallback)
            fallback(title, text);
        return;
    }
    QStringList actions;
    if (!action.Label.isEmpty() && action.Run) {
        actions << kOpenAction << action.Label;
        // Subscribed before the notification goes out, so that a quick click is not missed.
        WatchNotes();
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(CLIPWRIGHT_APP_ID));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyService, QStringLiteral("Notify"));
    // The 0 asks for a new notification instead of replacing an earlier one, and the -1 leaves the
    // display time to the service.
    call << QString::fromUtf8(kProductName) << 0u << QString::fromLatin1(kIconName) << title << text
         << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, text, fallback = std::move(fallback), run = std::move(action.Run),
             offered = !actions.isEmpty()](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    if (fallback)
                        fallback(title, text);
                    return;
                }
                // The id is known only from the reply, so the action is stored here and not when
                // the call is sent.
                if (offered)
                    noteActions_.insert(reply.value(), run);
            });
}

// Subscribes once, at the first notification with a button; a second subscription would deliver
// the signals twice. The slots are matched by their text at run time, so renaming one or changing
// its parameters still compiles but stops the delivery.
void DesktopSession::WatchNotes() {
    if (watchingNotes_)
        return;
    watchingNotes_ = true;
    session_.connect(kNotifyService, kNotifyPath, kNotifyService, QStringLiteral("ActionInvoked"), this,
                     SLOT(OnActionInvoked(uint, QString)));
    session_.connect(kNotifyService, kNotifyPath, kNotifyService, QStringLiteral("NotificationClosed"), this,
                     SLOT(OnNotificationClosed(uint, uint)));
}

// The signal can also concern another program's notification. An id missing from noteActions_
// yields an empty function, and nothing runs.
void DesktopSession::OnActionInvoked(uint id, const QString& key) {
    if (key != kOpenAction)
        return;
    // Taken first: the action may end the program, and this object with it.
    const std::function<void()> run = noteActions_.take(id);
    if (run)
        run();
}

// Forgets the action of a notification that can no longer be clicked, so the map does not grow
// with each run. An id already taken by a click is simply not found.
void DesktopSession::OnNotificationClosed(uint id, uint) {
    noteActions_.remove(id);
}

// Blocks the calling thread until the login manager answers, for up to two minutes. True means
// that it accepted the request; an error or a timeout gives false.
bool DesktopSession::PowerOff() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginManager, QStringLiteral("PowerOff"));
    call << true; // interactive: the login manager may ask for a password
    const QDBusMessage reply = system_.call(call, QDBus::Block, kPowerOffTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The desktop object is the receiver of both connections, so they end with it.
void ConnectDesktopSession(TFormMain& main, DesktopSession& desktop) {
    QObject::connect(&main, &TFormMain::runStarted, &desktop, [&main, &desktop](int files) {
        desktop.HoldSleep(QString::fromStdString(txt::KeepAwakeReason(files, main.Context().AppLang)));
    });
    QObject::connect(&main, &TFormMain::runEnded, &desktop,
                     [&main, &desktop](const QString& summary, bool aborted) {
                         // Comes before the early return, because the lock must go however the run
                         // ended.
                         desktop.ReleaseSleep();
                         // No notification for an aborted run, for one without a summary, or when
                         // the user already has the program in front.
                         if (aborted || summary.isEmpty() || ProgramIsActive(main))
                             return;
                         // The notification can outlast the main window, so its callbacks hold a
                         // pointer that turns null once the window is gone.
                         const QPointer<TFormMain> window(&main);
                         const QString folder = main.LastOutputFolder();
                         DesktopSession::NoteAction open;
                         // Without a folder the action stays empty, and Notify then offers no
                         // button. The folder is copied into the action, so a later run does not
                         // change what this notification opens.
                         if (!folder.isEmpty()) {
                             open.Label = QString::fromUtf8(txt::OpenOutputFolder(main.Context().AppLang));
                             open.Run = [window, folder] {
                                 if (window)
                                     window->OpenFolder(folder);
                             };
                         }
                         desktop.Notify(
                             QString::fromUtf8(txt::RunFinished(main.Context().AppLang)), summary,
                             [window](const QString& title, const QString& text) {
                                 if (window)
                                     window->ShowTrayMessage(title, text);
                             },
                             std::move(open));
                     });
}

} // namespace cw
