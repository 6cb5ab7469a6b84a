// The About window on its own: texts in both languages, links, hover, keys,
// and the encoder lines read from the real encoder.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <QRadioButton>

#include "About.h"
#include "Version.h"
#include "support/FakeUiServices.h"
#include "support/FilesMainFixture.h"

using namespace cw;
using namespace cw::test;

// Each test slot builds its own fixture, so a changed language, encoder path or recorded link does
// not reach the next test. The private slots are found and run by Qt Test through the meta-object.
class AboutTest : public QObject {
    Q_OBJECT

    struct Fixture : test::ProgramFixture {
        // The encoder path is set before Build so that the window's first showing already asks the
        // real encoder.
        Fixture() {
            InitPaths();
            ctx.AppParams.EncoderFile = FFMPEG_PATH;
            Build();
        }
        // Labels are looked up by object name, so the names used in the tests must match those in
        // the window.
        QLabel* L(const char* name) { return about->Label(name); }
        void Click(const char* name) { QTest::mouseClick(L(name), Qt::LeftButton); }
    };

private slots:
    void textsAndLinksFollowTheLanguage() {
        Fixture f;
        QCOMPARE(f.about->windowTitle(), QString("About"));
        QCOMPARE(f.L("lblProductName")->text(), QString("Tolvane Clipwright"));
        QCOMPARE(f.L("lblVersion")->text(), QString("Version " CLIPWRIGHT_VERSION));
        QCOMPARE(f.L("lblDate")->text(), QString("September 15, 2008"));
        QCOMPARE(f.L("lblMaker")->text(), QString("Tolvane"));
        QCOMPARE(f.L("lblDonation")->text(), QString("DONATION"));
        QCOMPARE(f.L("lblDevTool")->text(), QString("Qt"));
        QVERIFY(!f.L("lblDonation")->toolTip().isEmpty());
        QVERIFY(!f.L("lblDevTool")->toolTip().isEmpty());
        // The home page label opens a link as well, yet must have no tooltip.
        QVERIFY(f.L("lblWWW")->toolTip().isEmpty()); // only two links show tooltips
        f.about->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.about));

        // Kept before the language switch: the home page address must change with it, the FFmpeg
        // one must not.
        const QString homeEn = f.L("lblWWW")->text();
        const QString ffmpeg = f.L("lblWwwFFmpeg")->text();
        f.Click("lblWWW");
        f.Click("lblWwwFFmpeg");
        f.Click("lblDonation");
        f.Click("lblDevTool");

        // The window reads the language from the shared context, so it is set there first; SetLang
        // then rewrites the labels.
        f.ctx.AppLang = Language::Polish;
        f.about->SetLang();
        QCOMPARE(f.about->windowTitle(), QString("O programie"));
        QCOMPARE(f.L("lblVersion")->text(), QString("Wersja " CLIPWRIGHT_VERSION));
        QCOMPARE(f.L("lblDate")->text(), QString::fromUtf8("15 wrzesień 2008"));
        QCOMPARE(f.L("lblDonation")->text(), QString("WSPARCIE"));
        QVERIFY(f.L("lblWWW")->text() != homeEn);
        QCOMPARE(f.L("lblWwwFFmpeg")->text(), ffmpeg);
        f.Click("lblWWW");
        f.Click("lblWwwFFmpeg");
        f.Click("lblDonation");

        // Four clicks in English and three in Polish. The fake services record them in order: 0 to
        // 3 are home, FFmpeg, donation and tool, 4 to 6 are home, FFmpeg and donation again.
        QCOMPARE(f.ui.openedUrls.size(), 7);
        QCOMPARE(f.ui.openedUrls[0], QUrl(homeEn));
        QCOMPARE(f.ui.openedUrls[1], QUrl(ffmpeg));
        QCOMPARE(f.ui.openedUrls[4], QUrl(f.L("lblWWW")->text())); // the Polish home page
        QCOMPARE(f.ui.openedUrls[5], QUrl(ffmpeg));
        QVERIFY(f.ui.openedUrls[2] != f.ui.openedUrls[6]); // the donation page changes too
        QCOMPARE(f.ui.openedUrls[3].host(), QString("www.qt.io"));
    }

    void hoverUnderlinesAndKeepsBold() {
        Fixture f;
        QLabel* donation = f.L("lblDonation");
        QVERIFY(donation->font().bold());
        // The events are sent straight to the label, so the test does not depend on where the real
        // pointer is. sendEvent returns after they are handled, and the font can be checked at
        // once.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QCoreApplication::sendEvent(donation, &enter);
        QVERIFY(donation->font().underline());
        // Underlining has to change the existing font; setting a new one would lose the bold face.
        QVERIFY(donation->font().bold());
        QCoreApplication::sendEvent(donation, &leave);
        QVERIFY(!donation->font().underline());
        QVERIFY(donation->font().bold());

        QLabel* tool = f.L("lblDevTool");
        QCoreApplication::sendEvent(tool, &enter);
        QVERIFY(tool->font().underline());
        QCoreApplication::sendEvent(tool, &leave);
        QVERIFY(!tool->font().underline());
        // Colours do not change on hover.
        QCOMPARE(donation->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    void escAndItsOwnKeyClose() {
        Fixture f;
        // The window is shown again for each key, since the previous round has closed it.
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1)}) {
            f.about->show();
            f.about->activateWindow();
            // Shortcuts work only in the active window, so the key must wait for activation.
            QVERIFY(QTest::qWaitForWindowActive(f.about));
            QTest::keySequence(f.about, key);
            QTRY_VERIFY(!f.about->isVisible());
        }
    }

    void encoderLinesFromTheRealEncoder() {
        Fixture f;
        f.about->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.about));
        const QString build = f.L("lblEncoderBuild")->text();
        // The built-in line begins with "FFmpeg " too. Without the second condition a failed query
        // of the encoder would go unnoticed.
        QVERIFY2(build.startsWith("FFmpeg ") && build != "FFmpeg SVN-r14768", qPrintable(build));
        QVERIFY2(f.L("lblEncoderDetails")->text().startsWith("built "),
                 qPrintable(f.L("lblEncoderDetails")->text()));
        f.about->close();

        // No encoder: the built-in lines.
        QTemporaryDir empty;
        // A path inside a new, empty folder cannot exist. Showing the window again is enough to
        // read the lines anew, without rebuilding it.
        f.ctx.AppParams.EncoderFile = (empty.path() + "/no-such-encoder").toStdString();
        f.about->show();
        QCOMPARE(f.L("lblEncoderBuild")->text(), QString("FFmpeg SVN-r14768"));
        QCOMPARE(f.L("lblEncoderDetails")->text(),
                 QString("built on Sep 12, 2008 (msys/mingw/gcc 4.2.1-sjlj)"));
    }

    void encoderLinesFromVersionOutput() {
        using lang_about::EncoderLines;
        using lang_about::EncoderVersionLines;
        // The build is the word after "version", put behind "FFmpeg "; the details are the line
        // starting with "built".
        QCOMPARE(EncoderLines(true,
                              {"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers",
                               "built with gcc 12 (Debian 12.2.0-14)", "configuration: --prefix=/usr"}),
                 (EncoderVersionLines{"FFmpeg 5.1.6-0+deb12u1", "built with gcc 12 (Debian 12.2.0-14)"}));
        // Old output differs in three ways: a comma follows the version and must go, the built
        // line comes after others, and it is indented.
        QCOMPARE(
            EncoderLines(true, {"FFmpeg version SVN-r14768, Copyright (c) 2000-2008 Fabrice Bellard, et al.",
                                "  configuration: --enable-gpl", "  libavutil version: 49.10.0",
                                "  built on Sep 12 2008 23:35:36, gcc: 4.2.1-sjlj"}),
            (EncoderVersionLines{"FFmpeg SVN-r14768", "built on Sep 12 2008 23:35:36, gcc: 4.2.1-sjlj"}));
        // Without a version line the first line that is not empty is shown as it stands, and the
        // details stay empty.
        QCOMPARE(EncoderLines(true, {"", "something else entirely"}),
                 (EncoderVersionLines{"something else entirely", ""}));
        // No output at all still gives a name to show.
        QCOMPARE(EncoderLines(true, {}), (EncoderVersionLines{"FFmpeg", ""}));
        // With false as the first argument the text is ignored, even a valid version line, and the
        // built-in build is returned.
        QCOMPARE(EncoderLines(false, {"ffmpeg version 7"}).Build, std::string("FFmpeg SVN-r14768"));
    }

    void opensAndClosesOnItsKeyFromTheMainWindow() {
        test::FilesMainFixture f;
        QVERIFY(f.ShowMain());
        TFormAbout* about = f.about;
        const QKeySequence key(Qt::SHIFT | Qt::CTRL | Qt::Key_F1);
        QCOMPARE(Action(*f.main, "actAbout")->shortcut(), key);
        QTest::keySequence(f.main, key);
        QVERIFY(about->isVisible());
        // The same key opens the window from the main one and closes it from its own, so the
        // second press must wait until the focus has moved.
        QVERIFY(QTest::qWaitFor([about] { return QApplication::activeWindow() == about; }, 5000));
        QTest::keySequence(about, key);
        QTRY_VERIFY(!about->isVisible());

        // The language switch of the options window reaches it.
        f.options->PolishRadio()->setChecked(true);
        // SetLang is not called here: the new title shows that the radio button alone carries the
        // change to this window.
        QCOMPARE(about->windowTitle(), QString("O programie"));
        QCOMPARE(about->Label("lblDonation")->text(), QString("WSPARCIE"));
    }
};

// Provides main with a QApplication. The moc include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AboutTest)
#include "AboutTest.moc"
