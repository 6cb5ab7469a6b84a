// Keys reach the main window's actions from every window of the program,
// except where the focused window has an action with the same key.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <map>
#include <memory>

#include "Application.h"
#include "ShortcutRouter.h"
#include "support/MainFixture.h"

using namespace cw;
using namespace cw::test;

namespace {

// A secondary window as the others are built: a child window of the main
// window with a line edit and its own closing keys.
struct Secondary {
    // Raw pointers throughout: the main window owns `window`, and `window` owns the edit and the
    // three actions. The MainFixture must therefore outlive every use of a Secondary.
    QWidget* window;
    QLineEdit* edit;
    QAction* esc;
    QAction* f12;
    QAction* about;

    // The window is created first because Own() makes each action a child of it. Registering hands
    // the router the window together with its own actions, which is what lets them win over main
    // window actions with the same key.
    explicit Secondary(TFormMain& main) {
        // The Qt::Window flag makes this a top-level window although it has a parent. Without it
        // the widget would be embedded in the main window and could not be shown while that one is
        // hidden.
        window = new QWidget(&main, Qt::Window);
        window->setObjectName(QStringLiteral("FormSecondary"));
        auto* layout = new QVBoxLayout(window);
        edit = new QLineEdit(window);
        layout->addWidget(edit);
        esc = Own(QKeySequence(Qt::Key_Escape), "ownEsc");
        f12 = Own(QKeySequence(Qt::Key_F12), "ownF12");
        about = Own(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1), "ownAbout");
        main.Shortcuts()->RegisterWindow(window, {esc, f12, about});
        window->resize(300, 80);
    }
    QAction* Own(const QKeySequence& key, const char* name) {
        auto* a = new QAction(window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        window->addAction(a);
        // Closing only hides the window, as it is not set to delete itself on close. The pointers
        // stay valid and a test can still ask isVisible() afterwards.
        QObject::connect(a, &QAction::triggered, window, &QWidget::close);
        return a;
    }
    // Returns false when the window does not become active before the wait times out, so callers
    // wrap it in QVERIFY before they press a key.
    bool Show() {
        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        edit->setFocus();
        return QTest::qWaitForWindowActive(window);
    }
};

// Counts the triggers of every action given.
struct Triggers {
    // Reading an action that is not in the map inserts it with 0. A null from Named() thus makes
    // the comparison with 1 fail instead of crashing.
    std::map<QAction*, int> count;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The slots capture `this`, so a Triggers must not be copied or moved, and no action may fire
    // once it is gone. Tests declare it after the fixture and count only what fires from then on.
    explicit Triggers(const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            count[a] = 0;
            QObject::connect(a, &QAction::triggered, a, [this, a] { ++count[a]; });
        }
    }
    // Compared together with a single count: when the expected action has 1 and the total is 1
    // too, no other watched action fired.
    int Total() const {
        int n = 0;
        for (const auto& [a, c] : count)
            n += c;
        return n;
    }
};

// A window in which every action with a key is enabled.
void EnableEverything(MainFixture& f) {
    // With an empty list actConvert is disabled, as disabledActionsIgnoreTheirKeys checks, so
    // files are added and one is selected before the controls are updated.
    f.AddFiles({"a.avi", "b.avi"});
    f.SelectRow(0);
    Find<QRadioButton>(*f.main, "rbOutDir")->setChecked(true);
    f.main->InitControls();
}

// The handlers are kept quiet (they would convert, open windows or hide this one); which action a key
// fires is what is tested here, the handlers have tests of their own.
void QuietenHandlers(TFormMain& w) {
    // Cuts only the connections whose receiver is the main window. The actions keep their keys and
    // enabled state and still emit triggered(), which Triggers counts through connections of its
    // own.
    for (QAction* a : w.AllActions())
        a->disconnect(&w);
}

// The windows with quiet handlers, every action with a key enabled unless told, the main window shown.
bool ShowQuiet(MainFixture& f, bool enableEverything = true) {
    QuietenHandlers(*f.main);
    if (enableEverything)
        EnableEverything(f);
    return f.Show();
}

// One row for each key, shared by the two data-driven tests. The action's object name is both the
// row's tag and the value by which Named() finds the action.
void KeyData() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    const std::pair<const char*, QKeySequence> rows[] = {
        {"actEsc", QKeySequence(Qt::Key_Escape)},
        {"actConvert", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"actMinimizeToTray", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_M)},
        {"actLoadProfile", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"actSaveProfile", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actAddFiles", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"actLoadFileList", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O)},
        {"actSaveFileList", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S)},
        {"actCheckAll", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"actInvertSelection", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"actGoToHomePage", QKeySequence(Qt::Key_F1)},
        {"actAbout", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1)},
        {"actShowOptions", QKeySequence(Qt::Key_F12)},
        {"actShowHideFormErrors", QKeySequence(Qt::Key_F11)},
        {"actShowHideFileInfo", QKeySequence(Qt::Key_F10)},
        {"actShowHideBottomPanel", QKeySequence(Qt::Key_F9)},
        {"actShowProgressWindow", QKeySequence(Qt::Key_F8)},
        {"actShowCmdLine", QKeySequence(Qt::Key_F2)},
    };
    for (const auto& [name, key] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << key;
}

// Sends only the first chord of the sequence, as a press and release. Every sequence used here has
// exactly one chord.
void Press(QWidget* target, const QKeySequence& key) {
    const QKeyCombination c = key[0];
    QTest::keyClick(target, c.key(), c.keyboardModifiers());
}

// For names that come from a data row. Returns null when no action has exactly this object name.
QAction* Named(TFormMain& w, const QString& name) {
    for (QAction* a : w.AllActions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

// Each test builds a fresh MainFixture, presses keys on a chosen widget and checks which actions
// fired. All but the last work with the handlers cut off, so a key press has no effect beyond the
// count.
class ShortcutTest : public QObject {
    Q_OBJECT
private slots:
    void keysFireFromTheMainWindow_data() { KeyData(); }
    void keysFireFromTheMainWindow();
    void keysFireFromASecondaryWindow_data() { KeyData(); }
    void keysFireFromASecondaryWindow();
    void keysFireWhileTheMainWindowIsHidden();
    void ctrlEWorksInALineEdit();
    void disabledActionsIgnoreTheirKeys();
    void aModalDialogBlocksTheMainWindowsKeys();
    void escInAnOpenDropDownListOnlyClosesIt();
};

void ShortcutTest::keysFireFromTheMainWindow() {
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f));
    Find<QTableView>(w, "lv")->setFocus();
    Triggers t(w.AllActions());
    Press(Find<QTableView>(w, "lv"), key);
    QCOMPARE(t.count[Named(w, action)], 1);
    QCOMPARE(t.Total(), 1);
}

void ShortcutTest::keysFireFromASecondaryWindow() {
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f));
    Secondary s(w);
    QVERIFY(s.Show());
    QList<QAction*> all = w.AllActions();
    all << s.esc << s.f12 << s.about;
    Triggers t(all);
    Press(s.edit, key);
    QCOMPARE(t.Total(), 1);
    // The window's own key wins: Esc, F12 and Shift+Ctrl+F1 close it.
    const std::map<QString, QAction*> own = {
        {"actEsc", s.esc}, {"actShowOptions", s.f12}, {"actAbout", s.about}};
    if (own.count(action)) {
        QCOMPARE(t.count[own.at(action)], 1);
        QTRY_VERIFY(!s.window->isVisible());
    } else {
        QCOMPARE(t.count[Named(w, action)], 1);
    }
}

void ShortcutTest::keysFireWhileTheMainWindowIsHidden() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f));
    // Hidden before the secondary window opens; the check below confirms that showing the child
    // did not bring the main window back.
    w.hide();
    Secondary s(w);
    QVERIFY(s.Show());
    QVERIFY(!w.isVisible());
    Triggers t(w.AllActions());
    Press(s.edit, QKeySequence(Qt::Key_F1));
    Press(s.edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(t.count[Action(w, "actGoToHomePage")], 1);
    QCOMPARE(t.count[Action(w, "actConvert")], 1);
    QCOMPARE(t.Total(), 2);
}

void ShortcutTest::ctrlEWorksInALineEdit() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f));
    QLineEdit* edit = Find<QLineEdit>(w, "edOutDir");
    edit->setText(QStringLiteral("/srv/out"));
    edit->setFocus();
    // setText() leaves the cursor at the end, so it is moved to the start. Had the edit taken
    // Ctrl+E, the cursor would stand at 8, the length of "/srv/out".
    edit->setCursorPosition(0);
    QTRY_VERIFY(edit->hasFocus());
    Triggers t(w.AllActions());
    Press(edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(t.count[Action(w, "actConvert")], 1);
    QCOMPARE(t.Total(), 1);
    // The edit did not take the key as "end of line".
    QCOMPARE(edit->cursorPosition(), 0);
    // Ordinary typing still reaches the edit.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("x/srv/out"));

    Secondary s(w);
    QVERIFY(s.Show());
    QTest::keyClicks(s.edit, QStringLiteral("abc"));
    s.edit->setCursorPosition(0);
    Press(s.edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    // The same Triggers is still counting: one from the main window's edit and one from here.
    QCOMPARE(t.count[Action(w, "actConvert")], 2);
    QCOMPARE(s.edit->cursorPosition(), 0);
    QCOMPARE(s.edit->text(), QStringLiteral("abc"));
}

void ShortcutTest::disabledActionsIgnoreTheirKeys() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f, /*enableEverything=*/false));
    QVERIFY(!Action(w, "actConvert")->isEnabled()); // empty list
    Triggers t(w.AllActions());
    Find<QTableView>(w, "lv")->setFocus();
    Press(Find<QTableView>(w, "lv"), QKeySequence(Qt::CTRL | Qt::Key_E));
    Press(Find<QTableView>(w, "lv"), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(t.Total(), 0);

    // A window's own disabled action leaves the key to the main window.
    Secondary s(w);
    // Disabled after the window was registered, so the action's state at the time of the key press
    // is what has to count.
    s.f12->setEnabled(false);
    QVERIFY(s.Show());
    Press(s.edit, QKeySequence(Qt::Key_F12));
    QCOMPARE(t.count[Action(w, "actShowOptions")], 1);
    QVERIFY(s.window->isVisible());

    // During a run everything is locked.
    w.DisableAll();
    // F12 finds the window's own action disabled and the main window's too. The total stays at the
    // 1 counted before the lock.
    Press(s.edit, QKeySequence(Qt::Key_F1));
    Press(s.edit, QKeySequence(Qt::Key_F12));
    QCOMPARE(t.Total(), 1);
}

void ShortcutTest::aModalDialogBlocksTheMainWindowsKeys() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(ShowQuiet(f));
    Secondary s(w);
    QVERIFY(s.Show());
    QDialog dialog(&w);
    auto* edit = new QLineEdit(&dialog);
    // open() returns at once, whereas exec() would block here until the dialog closed.
    dialog.open();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    Triggers t(w.AllActions());
    Press(edit, QKeySequence(Qt::Key_F1));
    QVERIFY(QApplication::activeModalWidget() == &dialog);
    // Asks the router directly on behalf of the other window, which does not have the focus. The
    // same question after reject() finds the action, so the dialog alone was the cause of the
    // null.
    QVERIFY(w.Shortcuts()->Resolve(s.window, QKeySequence(Qt::Key_F1)) == nullptr);
    QCOMPARE(t.Total(), 0);
    dialog.reject();
    QVERIFY(w.Shortcuts()->Resolve(s.window, QKeySequence(Qt::Key_F1)) == Action(w, "actGoToHomePage"));
}

// Uses f.Show() rather than ShowQuiet(), because the real Esc handler has to run: the question it
// asks is what tells the two Esc presses apart.
void ShortcutTest::escInAnOpenDropDownListOnlyClosesIt() {
    MainFixture f;
    QVERIFY(f.Show());
    auto* combo = Find<QComboBox>(*f.main, "cbOutputExists");
    combo->setFocus();
    combo->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QWidget* popup = QApplication::activePopupWidget();
    // The key as the window system delivers it: to the popup's window.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(f.ui.MessageTexts(QStringLiteral("question")).isEmpty());
    QVERIFY(f.main->isVisible());
    // With the list closed, Esc asks again.
    QTest::keyClick(combo, Qt::Key_Escape);
    // The list compared holds the messages of the whole test, so one entry means that only the
    // second Esc asked.
    QCOMPARE(f.ui.MessageTexts(QStringLiteral("question")), QStringList({"Close application?"}));
}

// Written out instead of QTEST_MAIN because the tests need the program's own Application class and
// font, set up before any window exists.
int main(int argc, char** argv) {
    Application app(argc, argv);
    ApplyProgramFont(app);
    // The tests hide and close windows. By default Qt would quit the application when the last one
    // closes.
    app.setQuitOnLastWindowClosed(false);
    ShortcutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShortcutTest.moc"
