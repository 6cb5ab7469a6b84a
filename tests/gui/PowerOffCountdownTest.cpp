// The countdown window before a power-off: it counts down to the end, Cancel
// stops it, and it comes up in front while the main window is hidden.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Application.h"
#include "PowerOffCountdown.h"
#include "UiServices.h"
#include "support/MainFixture.h"

using namespace cw;

// Drives the countdown window through its own blocking Run and through the program's services. Run
// does not return until the window is finished, so each test queues its timers first and they fire
// inside that call. A true result means the count reached zero, false that Cancel ended it.
class PowerOffCountdownTest : public QObject {
    Q_OBJECT
private slots:
    void countsDownToTheEnd() {
        PowerOffCountdown countdown(3, Language::English);
        countdown.SetTickInterval(20);
        QStringList seen;
        auto* label = test::Find<QLabel>(countdown, "lblCountdown");
        seen << label->text();
        QTimer watch;
        // Polls every millisecond and keeps a text only when it differs from the last. With 20 ms
        // ticks each text stands long enough to be caught.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (seen.last() != label->text())
                seen << label->text();
        });
        watch.start(1);
        QVERIFY(countdown.Run());
        QCOMPARE(countdown.SecondsLeft(), 0);
        QCOMPARE(seen.first(), QStringLiteral("The computer will be switched off in 3 s"));
        QVERIFY(seen.contains(QStringLiteral("The computer will be switched off in 1 s")));
    }

    void cancelStopsItInEitherLanguage() {
        PowerOffCountdown countdown(60, Language::Polish);
        auto* cancel = test::Find<QPushButton>(countdown, "btnCancel");
        QCOMPARE(cancel->text(), QStringLiteral("Anuluj"));
        QCOMPARE(test::Find<QLabel>(countdown, "lblCountdown")->text(),
                 QStringLiteral("Komputer zostanie wyłączony za 60 s"));
        QTimer::singleShot(50, cancel, [cancel] { cancel->click(); });
        QVERIFY(!countdown.Run());
        // Passes with up to nine seconds counted off (60 down to 51).
        QVERIFY(countdown.SecondsLeft() > 50); // stopped, not run out
    }

    void comesUpWhileTheMainWindowIsHidden() {
        test::MainFixture f;
        QVERIFY(f.Show());
        f.main->hide();
        bool shown = false;
        QTimer::singleShot(0, this, [&shown] {
            // A failed QVERIFY leaves only this lambda; shown then stays false and the check after
            // the call fails.
            QVERIFY(QTest::qWaitFor(
                [] { return qobject_cast<PowerOffCountdown*>(QApplication::activeModalWidget()); }, 5000));
            auto* countdown = qobject_cast<PowerOffCountdown*>(QApplication::activeModalWidget());
            // Read before the click, which ends the window.
            shown = countdown->isVisible() && countdown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            test::Find<QPushButton>(*countdown, "btnCancel")->click();
        });
        // The real services, as the program has them.
        QtUiServices ui;
        QVERIFY(!ui.CountDownToPowerOff(60, Language::English));
        QVERIFY(shown);
        QVERIFY(!f.main->isVisible());
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    // With the main window hidden, the countdown is the last visible window, and closing it could
    // otherwise quit the application.
    app.setQuitOnLastWindowClosed(false);
    PowerOffCountdownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PowerOffCountdownTest.moc"
