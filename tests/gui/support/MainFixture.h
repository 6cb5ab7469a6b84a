// The program's windows on their own context: fake dialogs, and every path of
// the program inside a temporary directory, so no test touches real settings.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "FileListModel.h"
#include "ProgramFixture.h"
#include "settings/AppParams.h"

namespace cw::test {

struct MainFixture : ProgramFixture {
    explicit MainFixture(QStringList arguments = {}, bool localePolish = false) {
        InitPaths();
        ctx.LocalePolish = localePolish;
        Build(arguments);
    }

    // Shows the window and waits until it has the focus.
    bool Show() {
        main->show();
        QApplication::setActiveWindow(main);
        main->activateWindow();
        return QTest::qWaitForWindowExposed(main) && QTest::qWaitForWindowActive(main);
    }

    // Adds files by name (they need not exist).
    void AddFiles(std::initializer_list<const char*> names) {
        for (const char* n : names)
            main->AddToList(dir.path() + QLatin1Char('/') + QString::fromUtf8(n));
    }

    void SelectRow(int row) {
        Find<QTableView>(*main, "lv")
            ->selectionModel()
            ->select(main->FilesModel()->index(row, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

} // namespace cw::test
