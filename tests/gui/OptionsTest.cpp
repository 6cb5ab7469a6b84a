// The options window: shortcut files created and deleted in a private home,
// the language switch reaching every window, and its keys.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <sys/stat.h>

#include "Version.h"
#include "support/FilesMainFixture.h"
#include "support/TL_FileSystem.h"

using namespace cw;
using namespace cw::test;

class OptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString Desktop() const { return home_.path() + "/Desktop/Tolvane Clipwright.desktop"; }
    QString Applications() const { return home_.path() + "/data/applications/Tolvane Clipwright.desktop"; }

    // Activation arrives later than the request; a secondary window counts as
    // "active" for Qt Test as soon as its owner is, so wait for the real thing.
    static bool WaitActive(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
    }
    // Activates another window, then the options window, as switching back to it does.
    static bool Reactivate(FilesMainFixture& f) { return WaitActive(f.main) && WaitActive(f.options); }
    static bool OpenOptions(FilesMainFixture& f) {
        if (!f.ShowMain())
            return false;
        QTest::keyClick(f.main, Qt::Key_F12);
        return QTest::qWaitFor([&f] { return QApplication::activeWindow() == f.options; }, 5000);
    }

private slots:
    void initTestCase() {
        // Never the user's own desktop or menu.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }

    void desktopShortcutFollowsTheBox() {
        FilesMainFixture f;
        QVERIFY(OpenOptions(f));
        TFormOptions* options = f.options;
        options->SetProgramPath(CLIPWRIGHT_EXE);
        QVERIFY(!options->ShortcutDesktopBox()->isChecked());

        QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
        QVERIFY(options->ShortcutDesktopBox()->isChecked());
        QVERIFY(QFile::exists(Desktop()));
        struct stat st {};
        QCOMPARE(::stat(Desktop().toUtf8().constData(), &st), 0);
        QVERIFY(st.st_mode & S_IXUSR);
        QString text = QString::fromStdString(ReadWholeFile(Desktop().toStdString()));
        QVERIFY2(text.contains("\nExec=\"" + QString(CLIPWRIGHT_EXE) + "\"\n"), qPrintable(text));
        QVERIFY2(!text.contains("\nIcon="), qPrintable(text)); // the fixture's program has no icon beside it
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {Desktop()});
            QVERIFY(validate.waitForFinished(10000));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }

        QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
        QVERIFY(!QFile::exists(Desktop()));

        // An installed program's shortcut shows the theme's icon; one in a
        // build tree the icon file beside it.
        f.ctx.AppParams.IconsDir = CLIPWRIGHT_SOURCE_DIR "/dist/icons/hicolor";
        for (const bool installed : {false, true}) {
            f.ctx.AppParams.SharedDataDir = installed ? "/usr/share/clipwright" : "";
            QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
            text = QString::fromStdString(ReadWholeFile(Desktop().toStdString()));
            const QString icon = installed ? QStringLiteral(CLIPWRIGHT_ICON_NAME)
                                           : f.ctx.AppParams.IconsDir.c_str() +
                                                 QStringLiteral("/scalable/apps/clipwright.svg");
            QVERIFY2(text.contains("\nIcon=" + icon + "\n"), qPrintable(text));
            QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
            QVERIFY(!QFile::exists(Desktop()));
        }
        f.ctx.AppParams.SharedDataDir.clear();

        // Ticked again, deleted by hand: the box follows at the next activation.
        QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
        QVERIFY(QFile::exists(Desktop()));
        QVERIFY(Reactivate(f));
        QVERIFY(options->ShortcutDesktopBox()->isChecked());
        QFile::remove(Desktop());
        QVERIFY(Reactivate(f));
        QVERIFY(!options->ShortcutDesktopBox()->isChecked());
        QVERIFY(!QFile::exists(Desktop())); // unticking by the program deleted nothing and made nothing
    }

    void startMenuShortcutAndForeignFiles() {
        FilesMainFixture f;
        QVERIFY(OpenOptions(f));
        TFormOptions* options = f.options;
        QTest::mouseClick(options->ShortcutStartMenuBox(), Qt::LeftButton);
        QVERIFY(QFile::exists(Applications()));
        QTest::mouseClick(options->ShortcutStartMenuBox(), Qt::LeftButton);
        QVERIFY(!QFile::exists(Applications()));

        // A file of that name made elsewhere counts as the shortcut and is never overwritten.
        QDir().mkpath(home_.path() + "/Desktop");
        std::ofstream(Desktop().toStdString()) << "mine";
        QVERIFY(Reactivate(f));
        QVERIFY(options->ShortcutDesktopBox()->isChecked());
        QCOMPARE(ReadWholeFile(Desktop().toStdString()), std::string("mine"));
        QTest::mouseClick(options->ShortcutDesktopBox(), Qt::LeftButton);
        QVERIFY(!QFile::exists(Desktop()));
    }

    void languageSwitchesEveryWindow() {
        FilesMainFixture f;
        QVERIFY(OpenOptions(f));
        TFormOptions* options = f.options;
        QVERIFY(options->EnglishRadio()->isChecked());
        QTest::mouseClick(options->PolishRadio(), Qt::LeftButton);
        QCOMPARE(f.ctx.AppLang, Language::Polish);
        QVERIFY(f.ctx.AppParams.LangPolish);
        QCOMPARE(options->windowTitle(), QString("Opcje"));
        QCOMPARE(options->ShortcutDesktopBox()->text(), QString::fromUtf8("Skrót na Pulpicie"));
        // A Linux desktop's menu of programs, not the Start Menu.
        QCOMPARE(options->ShortcutStartMenuBox()->text(), QString::fromUtf8("Skrót w menu aplikacji"));
        QCOMPARE(options->findChildren<QGroupBox*>().value(1)->title(), QString::fromUtf8("Język"));
        QCOMPARE(f.about->windowTitle(), QString("O programie"));
        QCOMPARE(f.about->Label("lblVersion")->text(), QString("Wersja " CLIPWRIGHT_VERSION));
        QCOMPARE(f.fileInfo->windowTitle(), QString::fromUtf8("Właściwości pliku video"));
        QCOMPARE(Action(*f.main, "actShowOptions")->text(), QString("Opcje..."));

        QTest::mouseClick(options->EnglishRadio(), Qt::LeftButton);
        QCOMPARE(f.ctx.AppLang, Language::English);
        QCOMPARE(options->windowTitle(), QString("Options"));
        QCOMPARE(options->ShortcutStartMenuBox()->text(), QString("In the applications menu"));
        QCOMPARE(f.about->Label("lblVersion")->text(), QString("Version " CLIPWRIGHT_VERSION));
        QCOMPARE(f.fileInfo->windowTitle(), QString("Video file properties"));
        QCOMPARE(Action(*f.main, "actShowOptions")->text(), QString("Options..."));
        // The choice reaches the settings file only at exit.
        QVERIFY(!QFile::exists(QString::fromStdString(f.ctx.AppParams.IniFile)));
    }

    void storedPolishChecksItsButton() {
        FilesMainFixture f;
        f.ctx.AppParams.LangPolish = true;
        TFormOptions options(f.ctx, *f.main);
        QVERIFY(options.PolishRadio()->isChecked());
        QCOMPARE(f.ctx.AppLang, Language::Polish);
        QCOMPARE(options.windowTitle(), QString("Opcje"));
    }

    void f12EscAndOkClose() {
        FilesMainFixture f;
        QVERIFY(OpenOptions(f));
        QTest::keyClick(f.options, Qt::Key_F12);
        QTRY_VERIFY(!f.options->isVisible());
        QVERIFY(OpenOptions(f));
        QTest::keyClick(f.options, Qt::Key_Escape);
        QTRY_VERIFY(!f.options->isVisible());
        QVERIFY(OpenOptions(f));
        QTest::mouseClick(f.options->OKButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.options->isVisible());
    }
};

QTEST_MAIN(OptionsTest)
#include "OptionsTest.moc"
