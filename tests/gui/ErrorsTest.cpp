// The error log window: entries, numbering, clearing, saving, captions.
#include <QAction>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "AppContext.h"
#include "Errors.h"
#include "support/MainFixture.h"

using namespace cw;

namespace {

// Checks the error log window by adding entries through AddErrorLogEntry, running its clear, save
// and close actions, and reading back the memo, the shared error count and the window captions.
// Each test builds its own MainFixture, so text, counter and language start afresh. The helper
// splits the memo's plain text at line feeds, which lets the tests compare single lines by index.
// Saving goes through the fixture's fake dialogs, so the tests queue a file name beforehand and
// look at the file afterwards.
QStringList Lines(const TFormErrors& form) {
    return form.me->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class ErrorsTest : public QObject {
    Q_OBJECT
private slots:
    void twoEntriesReadLineByLine() {
        test::MainFixture f;
        TFormErrors& form = *f.errors;
        const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        form.AddErrorLogEntry("ExitCode: 1\r\nbad input\r\n", 1);
        form.AddErrorLogEntry("ExitCode: 255\r\n", 2);
        const QStringList lines = Lines(form);
        // The first entry takes 7 lines: title, short rule, date, two lines of text, a blank line
        // and the long rule. The second has one line of text less and takes 6, so 7 + 6 = 13 and
        // its title stands at index 7.
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines[0], QStringLiteral("Error # 1"));
        QCOMPARE(lines[1], QString(10, QLatin1Char('-')));
        QVERIFY2(lines[2].startsWith(QStringLiteral("Date & Time: ") + today + QStringLiteral(" / ")),
                 qPrintable(lines[2]));
        // The time part is the long format: it shows seconds.
        const QString time = lines[2].mid(lines[2].indexOf(QStringLiteral(" / ")) + 3);
        // The system locale decides how the time looks. It passes if it parses in the long format,
        // or if it merely has two colons, as in 10:20:30.
        QVERIFY(QTime::fromString(time, QLocale::system().timeFormat(QLocale::LongFormat)).isValid() ||
                time.count(QLatin1Char(':')) == 2);
        QCOMPARE(lines[3], QStringLiteral("ExitCode: 1"));
        QCOMPARE(lines[4], QStringLiteral("bad input"));
        QCOMPARE(lines[5], QString());
        QCOMPARE(lines[6], QString(69, QLatin1Char('-')));
        QCOMPARE(lines[7], QStringLiteral("Error # 2"));
        QCOMPARE(lines[11], QString());
        QCOMPARE(lines[12], QString(69, QLatin1Char('-')));
    }

    void clearLogKeepsTheCounterAndClearErrorLogResetsIt() {
        test::MainFixture f;
        AppContext& ctx = f.ctx;
        TFormErrors& form = *f.errors;
        // The counter is set by hand because the entry's number is passed as an argument. The
        // check after clearing expects the same 1.
        ctx.ErrorCount = 1;
        form.AddErrorLogEntry("ExitCode: 1\r\n", 1);
        form.actClearLog->trigger();
        QVERIFY(form.me->toPlainText().isEmpty());
        QCOMPARE(ctx.ErrorCount, 1);
        form.AddErrorLogEntry("ExitCode: 1\r\n", 2);
        QCOMPARE(Lines(form).first(), QStringLiteral("Error # 2"));
        form.ClearErrorLog();
        QCOMPARE(ctx.ErrorCount, 0);
        QVERIFY(form.me->toPlainText().isEmpty());
    }

    void saveWritesTheMemoAsItStandsWithCrLf() {
        test::MainFixture f;
        const auto& dir = f.dir;
        test::FakeUiServices& ui = f.ui;
        TFormErrors& form = *f.errors;
        // An entry numbered 0 gets no "Error # " title, which is why the saved bytes must begin
        // with the date line further down.
        form.AddErrorLogEntry("ExitCode: 1\r\n", 0);
        form.me->appendPlainText(QStringLiteral("typed by the user: zażółć"));
        // The answer has no extension; the file is then expected as mylog.log.
        ui.saveFileNameAnswers << dir.filePath(QStringLiteral("mylog"));
        form.actSaveLog->trigger();
        QCOMPARE(ui.dialogDirs.last(), dir.filePath(QStringLiteral("Clipwright_Errors.log")));
        QCOMPARE(ui.dialogFilters.last(), QStringLiteral("Log file (*.log)"));
        QFile saved(dir.filePath(QStringLiteral("mylog.log")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QCOMPARE(bytes, (form.me->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n"))
                            .toUtf8());
        QVERIFY(bytes.startsWith("Date & Time: "));
        // Cancel writes nothing.
        form.actSaveLog->trigger();
        // The single queued name is used up, so the second save counts as cancelled and mylog.log
        // must remain the one file. Directories are not counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void languageSwitchDropsTheCount() {
        test::MainFixture f;
        AppContext& ctx = f.ctx;
        TFormErrors& form = *f.errors;
        // The title with a count is put there by hand; SetLang must replace the whole caption and
        // not just the word before the bracket.
        form.setWindowTitle(QStringLiteral("Errors (2)"));
        ctx.AppLang = Language::Polish;
        form.SetLang();
        QCOMPARE(form.windowTitle(), QStringLiteral("Błędy"));
        QCOMPARE(form.actClearLog->text(), QStringLiteral("Wyczyść log"));
        QCOMPARE(form.actSaveLog->text(), QStringLiteral("Zapisz log..."));
        QCOMPARE(form.actClose->text(), QStringLiteral("Zamknij"));
        form.show();
        form.actEsc->trigger();
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(ErrorsTest)
#include "ErrorsTest.moc"
