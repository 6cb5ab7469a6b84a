/*
 * Routes key presses to window actions through an event filter on the whole application. A
 * ShortcutOverride event is looked up first in the active window's own actions and then in the
 * main window's. A match is remembered and the event accepted, and the KeyPress that follows
 * triggers the action. The two events share the pending action and key, so they must arrive in
 * that order with the same key. While a popup is open nothing is routed, and a flag holds back
 * Qt's own shortcut for that key.
 */
#include "ShortcutRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace cw {

namespace {

QKeyCombination KeyOf(const QKeyEvent* e) {
    // Other modifier bits, such as the keypad one, are dropped, so Ctrl+5 on the number pad
    // compares equal to plain Ctrl+5.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int key = e->key();
    // Shift+Tab arrives as Backtab; actions are written with the plain key.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    return QKeyCombination(mods, Qt::Key(key));
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == 0 || key == Qt::Key_unknown;
}

// The first enabled match in list order wins. The comparison is exact, so a shortcut of several
// key strokes doesn't match a single key.
QAction* FindEnabled(const QList<QPointer<QAction>>& actions, const QKeySequence& key) {
    for (const QPointer<QAction>& a : actions) {
        if (!a || !a->isEnabled())
            continue;
        for (const QKeySequence& s : a->shortcuts())
            if (s == key)
                return a;
    }
    return nullptr;
}

} // namespace

ShortcutRouter::ShortcutRouter(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter() {
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

void ShortcutRouter::SetMainWindow(QWidget* mainWindow, QList<QAction*> actions) {
    main_ = mainWindow;
    mainActions_.clear();
    for (QAction* a : actions)
        mainActions_.append(a);
}

void ShortcutRouter::RegisterWindow(QWidget* window, QList<QAction*> ownActions) {
    QList<QPointer<QAction>> list;
    for (QAction* a : ownActions)
        list.append(a);
    windows_.insert(window, list);
    // An empty list means the window's actions() are read afresh at each lookup, so actions added
    // later count too.
    useOwnList_.insert(window, !ownActions.isEmpty());
    connect(window, &QObject::destroyed, this, [this, window] { UnregisterWindow(window); });
}

void ShortcutRouter::UnregisterWindow(QWidget* window) {
    windows_.remove(window);
    useOwnList_.remove(window);
}

QList<QAction*> ShortcutRouter::ActionsOf(QWidget* window) const {
    QList<QAction*> out;
    if (useOwnList_.value(window)) {
        for (const QPointer<QAction>& a : windows_.value(window))
            if (a)
                out.append(a);
    } else {
        out = window->actions();
    }
    return out;
}

// A disabled action of the window doesn't block its key: the search goes on to the main window's
// actions, provided that window is enabled.
QAction* ShortcutRouter::Resolve(QWidget* window, const QKeySequence& key) const {
    if (!window)
        return nullptr;
    const bool isMain = window == main_;
    if (!isMain && !windows_.contains(window))
        return nullptr;
    // Modal dialogs and message boxes are left to Qt.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window)
        return nullptr;
    if (!isMain) {
        QList<QPointer<QAction>> own;
        for (QAction* a : ActionsOf(window))
            own.append(a);
        if (QAction* a = FindEnabled(own, key))
            return a;
    }
    if (main_ && main_->isEnabled())
        return FindEnabled(mainActions_, key);
    return nullptr;
}

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An open drop-down list, completer or menu owns the keys. A drop-down
    // list closes on the Esc's override already, after which Qt's own shortcut
    // map would still fire the window's Esc: so the key is remembered.
    if (type == QEvent::Shortcut && qobject_cast<QAction*>(watched)) {
        if (QApplication::activePopupWidget() || popupKeyPending_) {
            popupKeyPending_ = false;
            return true;
        }
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (IsModifierKey(ke->key()))
        return false;
    // The key got through as a press, so no shortcut is left to hold back.
    if (type == QEvent::KeyPress)
        popupKeyPending_ = false;
    if (QApplication::activePopupWidget()) {
        pending_ = nullptr;
        popupKeyPending_ = type == QEvent::ShortcutOverride;
        return false;
    }
    const QKeyCombination key = KeyOf(ke);

    if (type == QEvent::ShortcutOverride) {
        QAction* action = Resolve(widget->window(), QKeySequence(key));
        if (!action)
            return false;
        // Accepting the override turns the key into a key press for the focused
        // widget, which is where the action fires.
        pending_ = action;
        pendingKey_ = key;
        event->accept();
        return true;
    }

    if (!pending_)
        return false;
    QPointer<QAction> action = pending_;
    const bool same = pendingKey_ == key;
    // Cleared before trigger(), which may run a nested event loop that brings new keys through
    // this filter.
    pending_ = nullptr;
    if (!same)
        return false;
    if (action && action->isEnabled())
        action->trigger();
    // The key is swallowed even if the action was disabled or deleted since the override.
    return true;
}

} // namespace cw
