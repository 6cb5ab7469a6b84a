// The file list's Size and Status columns: wide enough for their longest
// texts, at a cost per changed row that does not grow with the list.
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <string>
#include <vector>

#include "ColumnFit.h"
#include "FileListModel.h"
#include "support/MainFixture.h"

using namespace cw;

namespace {

constexpr int kSizeColumn = 3;
constexpr int kStatusColumn = 4;

// The width a cell needs to show `text` whole: the text and the delegate's margins.
int NeededFor(const QTableView& lv, const QString& text) {
    const int margin = lv.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &lv) + 1;
    return lv.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

std::vector<std::string> Names(const test::FixtureDir& dir, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(dir.Path() + "/clip" + std::to_string(i) + ".avi");
    return names;
}

} // namespace

class ListColumnsTest : public QObject {
    Q_OBJECT
private slots:
    // The same status changes on a list of 200 and one of 4,000 rows measure
    // the same number of row texts: the changed row's alone, also when the
    // widest row narrows and the widest is looked for again.
    void statusFitMeasuresOnlyTheChangedRow() {
        const QString wide = QString::fromUtf8("OK - Zmieniono nazwę");
        const QString wider = QStringLiteral("Error: the output is 2.5 s of 4.0 s");
        QList<qint64> perList;
        for (const int rows : {200, 4000}) {
            test::MainFixture f;
            f.main->AddFilesToList(Names(f.dir, rows));
            auto* lv = test::Find<QTableView>(*f.main, "lv");
            auto* fit = test::Find<ColumnFit>(*f.main, "statusFit");
            FileListModel& model = *f.main->FilesModel();
            QCOMPARE(model.rowCount(), rows);

            const qint64 before = fit->MeasuredRows();
            int changes = 0;
            for (int row = 0; row < rows; row += rows / 20, ++changes)
                model.SetStatus(row, QStringLiteral("Converting... 45 %"));
            model.SetStatus(rows / 2, wide);
            model.SetStatus(rows - 1, wider);
            changes += 2;
            QVERIFY(lv->columnWidth(kStatusColumn) >= NeededFor(*lv, wider));
            // The widest row narrows: after the pause the next widest counts,
            // found without measuring any text again.
            model.SetStatus(rows - 1, QStringLiteral("Done"));
            ++changes;
            QTRY_COMPARE_WITH_TIMEOUT(fit->Widest(), lv->fontMetrics().horizontalAdvance(wide), 2000);
            const qint64 measured = fit->MeasuredRows() - before;
            QCOMPARE(measured, qint64(changes));
            perList << measured;
        }
        QCOMPARE(perList[0], perList[1]);
    }

    // The column never narrows of itself; one narrowed by hand widens again
    // at the next change, to the widest text the list holds now.
    void statusColumnFollowsTheRowsThatAreLeft() {
        test::MainFixture f;
        f.main->AddFilesToList(Names(f.dir, 3));
        auto* lv = test::Find<QTableView>(*f.main, "lv");
        FileListModel& model = *f.main->FilesModel();
        const QString longest = QStringLiteral("Error: the output has no video and no sound");
        const QString shorter = QStringLiteral("OK - Renamed");
        model.SetStatus(0, shorter);
        model.SetStatus(1, longest);
        const int wide = lv->columnWidth(kStatusColumn);
        QVERIFY(wide >= NeededFor(*lv, longest));

        // The row with the longest text goes; the column stays as wide.
        model.SetChecked(0, false);
        model.SetChecked(2, false);
        model.RemoveChecked();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(lv->columnWidth(kStatusColumn), wide);

        lv->setColumnWidth(kStatusColumn, 20);
        model.SetStatus(1, QStringLiteral("Done"));
        QTRY_VERIFY(lv->columnWidth(kStatusColumn) >= NeededFor(*lv, shorter));
        QVERIFY(lv->columnWidth(kStatusColumn) < NeededFor(*lv, longest));
    }

    // Sizes of any length show whole, as they are added (sparse files of
    // those sizes).
    void sizeColumnShowsEverySizeWhole() {
        struct Case {
            uintmax_t bytes;
            const char* text;
        };
        const Case cases[] = {
            {512, "512 bytes"},
            {152631050, "145.56 MB"},
            {1320702444, "1.23 GB"},
        };
        test::MainFixture f;
        auto* lv = test::Find<QTableView>(*f.main, "lv");
        for (const Case& c : cases) {
            const std::string name = f.dir.Path() + "/size " + std::to_string(c.bytes) + ".avi";
            f.dir.Write("size " + std::to_string(c.bytes) + ".avi", "");
            std::filesystem::resize_file(name, c.bytes);
            f.main->AddToList(name);
            const int row = f.main->FilesModel()->rowCount() - 1;
            const QString shown = f.main->FilesModel()->index(row, kSizeColumn).data().toString();
            QCOMPARE(shown, QString::fromLatin1(c.text));
            QVERIFY2(
                lv->columnWidth(kSizeColumn) >= NeededFor(*lv, shown),
                qPrintable(
                    QStringLiteral("%1 < %2").arg(lv->columnWidth(kSizeColumn)).arg(NeededFor(*lv, shown))));
        }
    }
};

QTEST_MAIN(ListColumnsTest)
#include "ListColumnsTest.moc"
