// The program's seven windows built by the program's own ProgramWindows, on a
// context of the test's (every path inside a temporary directory) with fake
// dialogs; the base of every GUI fixture.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TempDir.h"
#include "About.h"
#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FakeUiServices.h"
#include "FileInfo.h"
#include "Main.h"
#include "Options.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "settings/AppParams.h"

namespace cw::test {

// A control of a window by its object name; a missing one ends the test program.
template <typename T = QWidget> T* Find(const QObject& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

inline QAction* Action(const QObject& window, const char* name) {
    return Find<QAction>(window, name);
}

// The menu bar's menus from left to right.
inline QList<QMenu*> MenusOf(const QMainWindow& window) {
    QList<QMenu*> menus;
    for (QAction* a : window.menuBar()->actions())
        if (a->menu())
            menus.append(a->menu());
    return menus;
}

// The tests' temporary directory, with the paths as the windows take them.
struct FixtureDir : TempDir {
    QString path() const { return QString::fromStdString(Path()); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }
};

struct ProgramFixture {
    FixtureDir dir;
    FakeUiServices ui;
    AppContext ctx;
    std::unique_ptr<ProgramWindows> windows;
    TFormMain* main = nullptr;
    TFormAbout* about = nullptr;
    TFormProgress* progress = nullptr;
    TFormOptions* options = nullptr;
    TFormFileInfo* fileInfo = nullptr;
    TFormErrors* errors = nullptr;
    TFormCmdLine* cmdLine = nullptr;

    static std::vector<std::string> Utf8(const QStringList& arguments) {
        std::vector<std::string> bytes;
        for (const QString& a : arguments)
            bytes.push_back(a.toStdString());
        return bytes;
    }

    // Every path of the program inside the temporary directory.
    void InitPaths() {
        const std::string root = dir.path().toStdString();
        InitAppParams(ctx.AppParams, root, root);
    }
    // Creates the windows as main() does, with `arguments` as the command line.
    void Build(const QStringList& arguments = {}) { BuildWithBytes(Utf8(arguments)); }
    // The same with the command line's bytes, which need not be UTF-8.
    void BuildWithBytes(const std::vector<std::string>& arguments) {
        windows = std::make_unique<ProgramWindows>(ctx, ui, arguments);
        main = &windows->Main();
        about = &windows->About();
        progress = &windows->Progress();
        options = &windows->Options();
        fileInfo = &windows->FileInfo();
        errors = &windows->Errors();
        cmdLine = &windows->CmdLine();
    }
    // The windows go as the program's do; the context stays for the test to read.
    void Destroy() {
        windows.reset();
        main = nullptr;
        about = nullptr;
        progress = nullptr;
        options = nullptr;
        fileInfo = nullptr;
        errors = nullptr;
        cmdLine = nullptr;
    }
    ~ProgramFixture() { Destroy(); }
};

} // namespace cw::test
