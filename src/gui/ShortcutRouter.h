// Routes a key pressed in any window of the program: the focused window's own
// enabled actions first, then the main window's while no modal dialog is up,
// also while the main window is hidden. One application event filter, because
// Qt alone fires nothing for an ambiguous key, never fires a hidden window's
// shortcut, and lets a focused line edit take Ctrl+E under X.
#pragma once

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace cw {

class ShortcutRouter : public QObject {
    Q_OBJECT
public:
    explicit ShortcutRouter(QObject* parent = nullptr);
    ~ShortcutRouter() override;

    // The main window and its actions: the fallback for every registered window.
    void SetMainWindow(QWidget* mainWindow, QList<QAction*> actions);
    // A secondary window and its own actions (empty: the window's actions() list).
    void RegisterWindow(QWidget* window, QList<QAction*> ownActions = {});
    void UnregisterWindow(QWidget* window);

    // The action a key would fire in `window` now, or null.
    QAction* Resolve(QWidget* window, const QKeySequence& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QAction*> ActionsOf(QWidget* window) const;

    QPointer<QWidget> main_;
    QList<QPointer<QAction>> mainActions_;
    QHash<QWidget*, QList<QPointer<QAction>>> windows_;
    QHash<QWidget*, bool> useOwnList_;
    QPointer<QAction> pending_;
    QKeyCombination pendingKey_;
    // A key that reached an open popup: no action of the program fires for it.
    bool popupKeyPending_ = false;
};

} // namespace cw
