// A main window on its own context: fake dialogs, and every path of the
// program inside a temporary directory, so no test touches real settings.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "About.h"
#include "AppContext.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FileInfo.h"
#include "FileListModel.h"
#include "Main.h"
#include "Options.h"
#include "Progress.h"
#include "settings/AppParams.h"
#include "support/FakeUiServices.h"

namespace cw::test {

struct MainFixture {
    QTemporaryDir dir;
    FakeUiServices ui;
    AppContext ctx;
    std::unique_ptr<TFormMain> main;

    explicit MainFixture(QStringList arguments = {}, bool localePolish = false) {
        const std::string root = dir.path().toStdString();
        InitAppParams(ctx.AppParams, root, root);
        ctx.Ui = &ui;
        ctx.LocalePolish = localePolish;
        main = std::make_unique<TFormMain>(ctx, arguments);
    }

    // The six other windows, in the program's order, as the program makes them.
    void CreateAllWindows() {
        ctx.About = new TFormAbout(ctx, main.get());
        ctx.Progress = new TFormProgress(ctx, main.get());
        ctx.Options = new TFormOptions(ctx, main.get());
        ctx.FileInfo = new TFormFileInfo(ctx, main.get());
        ctx.Errors = new TFormErrors(ctx, main.get());
        ctx.CmdLine = new TFormCmdLine(ctx, main.get());
    }

    // Shows the window and waits until it has the focus.
    bool Show() {
        main->show();
        QApplication::setActiveWindow(main.get());
        main->activateWindow();
        return QTest::qWaitForWindowExposed(main.get()) && QTest::qWaitForWindowActive(main.get());
    }

    // Adds files by name (they need not exist).
    void AddFiles(std::initializer_list<const char*> names) {
        for (const char* n : names)
            main->AddToList(dir.path() + QLatin1Char('/') + QString::fromUtf8(n));
    }

    void SelectRow(int row) {
        main->ListView()->selectionModel()->select(main->FilesModel()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
};

} // namespace cw::test
