// The progress window on its own: texts, colours, the Abort/Close action and the echo.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "AppContext.h"
#include "Progress.h"
#include "support/MainFixture.h"

using namespace cw;

// Drives the progress window through fixtures, without running a conversion, and reads the results
// back from its widgets and the shared context. Tests set the language or the converting flag in
// that context, then act on the form, so the order of those two steps matters. Each test builds
// its own fixture, so no language, abort request or echo text carries over to the next.
class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void textsInBothLanguages() {
        test::MainFixture f;
        AppContext& ctx = f.ctx;
        TFormProgress& form = *f.progress;
        QCOMPARE(form.windowTitle(), QStringLiteral("Conversion"));
        QCOMPARE(form.lblOutputFileDesc->text(), QStringLiteral("Output file :"));
        QCOMPARE(form.btnAbort->text(), QStringLiteral("Abort"));
        ctx.AppLang = Language::Polish;
        form.SetLang();
        QCOMPARE(form.windowTitle(), QStringLiteral("Konwersja"));
        QCOMPARE(form.lblInputFileDesc->text(), QStringLiteral("Plik źródłowy :"));
        QCOMPARE(form.lblStatusDesc->text(), QStringLiteral("Status :"));
        QCOMPARE(form.lblProgress->text(), QStringLiteral("Postęp :"));
        QCOMPARE(form.btnAbort->text(), QStringLiteral("Przerwij"));
        // After a run the button closes the window, in the language now in use.
        form.SetAbortCaption(QStringLiteral("Zamknij"));
        // The caption was handed over in Polish, so reading "Close" after the switch shows that
        // SetLang translates the after-run caption instead of going back to "Abort".
        ctx.AppLang = Language::English;
        form.SetLang();
        QCOMPARE(form.btnAbort->text(), QStringLiteral("Close"));
        QCOMPARE(form.actAbort->text(), QStringLiteral("Close"));
        QVERIFY(form.minimumWidth() >= 600 && form.minimumHeight() >= 200);
    }

    void pathsShowAmpersandsAndColoursApply() {
        test::ProgramFixture f;
        AppContext& ctx = f.ctx;
        f.InitPaths();
        // Set between InitPaths and Build because the bar's highlight is checked straight after
        // Build, with no later call to apply the colour.
        ctx.AppParams.ProgressColor = Rgb{10, 20, 30};
        f.Build();
        TFormProgress& form = *f.progress;
        QCOMPARE(form.pbFile->palette().color(QPalette::Highlight), QColor(10, 20, 30));
        form.SetInputFile(QStringLiteral("/v/Tom & Jerry <1>.avi"));
        // QLabel's text() returns the stored string in any format, so only this check shows that
        // "<1>" can't be taken for markup.
        QCOMPARE(form.lblInputFile->textFormat(), Qt::PlainText);
        QCOMPARE(form.lblInputFile->text(), QStringLiteral("/v/Tom & Jerry <1>.avi"));
        form.SetStatusColor(Rgb{255, 0, 0});
        QCOMPARE(form.lblStatus->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        form.ResetStatusColor();
        // Compared with the form's own palette, not a fixed colour, so the check holds under any
        // desktop theme.
        QCOMPARE(form.lblStatus->palette().color(QPalette::WindowText),
                 form.palette().color(QPalette::WindowText));
        QCOMPARE(form.me->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(form.me->palette().color(QPalette::Text), QColor(218, 215, 205));
        QVERIFY(form.me->isReadOnly());
    }

    void abortDuringARunAndCloseAfterIt() {
        test::MainFixture f;
        AppContext& ctx = f.ctx;
        TFormProgress& form = *f.progress;
        form.show();
        ctx.Conversion.Converting = true;
        form.btnAbort->click();
        QVERIFY(ctx.Control.AbortRequested());
        QVERIFY(form.isVisible());
        // The close box during a run aborts too; the window hides either way.
        ctx.Control.Reset();
        // Without the Reset above, the request left by the click would satisfy the next check
        // whatever close() did.
        form.close();
        QVERIFY(ctx.Control.AbortRequested());
        QVERIFY(!form.isVisible());
        // After the run the button closes the window.
        ctx.Conversion.Converting = false;
        // Closing during the run left a request set; it is cleared so the last check can show that
        // this click makes none.
        ctx.Control.Reset();
        form.show();
        form.btnAbort->click();
        QVERIFY(!form.isVisible());
        QVERIFY(!ctx.Control.AbortRequested());
    }

    void echoDeltasKeepTheLinesBefore() {
        test::MainFixture f;
        TFormProgress& form = *f.progress;
        form.SetEcho("one\r\ntwo\r\nthree\r\n");
        QCOMPARE(form.me->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        // The first argument is the number of leading lines kept: 2 keeps "one" and "two", and the
        // new text takes the place of "three".
        form.UpdateEcho(2, "frame=2\r\n"); // the last entry replaced
        QCOMPARE(form.me->toPlainText(), QStringLiteral("one\ntwo\nframe=2"));
        // Three lines are held and three kept, so nothing is dropped.
        form.UpdateEcho(3, "four\r\nfive\r\n"); // appended
        QCOMPARE(form.me->toPlainText(), QStringLiteral("one\ntwo\nframe=2\nfour\nfive"));
        form.UpdateEcho(1, ""); // everything after the first deleted
        QCOMPARE(form.me->toPlainText(), QStringLiteral("one"));
        form.UpdateEcho(0, "new\r\n");
        QCOMPARE(form.me->toPlainText(), QStringLiteral("new"));
        // Starting from an empty echo, the first update must not leave a blank line above "a".
        form.SetEcho({});
        form.UpdateEcho(0, "a\r\n");
        form.UpdateEcho(1, "b\r\n");
        QCOMPARE(form.me->toPlainText(), QStringLiteral("a\nb"));
    }
};

QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
