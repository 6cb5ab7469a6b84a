// Under the Fusion style with a dark palette every colour the program sets
// comes with its partner: the white panels of About and the file info keep
// dark text, the grey profile box too.
#include <QComboBox>
#include <QLabel>
#include <QStyleFactory>
#include <QtTest>

#include "Application.h"
#include "support/MainFixture.h"

using namespace cw;

namespace {

double Luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// Text readable on its background: far apart in brightness.
bool Readable(const QColor& text, const QColor& background) {
    return std::abs(Luminance(text) - Luminance(background)) > 0.4;
}

// The colour a label's background really has: the nearest ancestor that fills its own.
QColor BackgroundOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(QPalette::Window);
    return {};
}

QPalette Dark() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(50, 50, 52));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    return p;
}

} // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(Dark());
    }

    void everyLabelIsReadableOnItsBackground() {
        test::MainFixture f;
        for (QWidget* window :
             QList<QWidget*>{f.about, f.fileInfo, f.main, f.options, f.errors, f.progress}) {
            for (QLabel* l : window->findChildren<QLabel*>()) {
                if (l->window() != window)
                    continue;
                const QColor text = l->palette().color(QPalette::WindowText);
                QVERIFY2(Readable(text, BackgroundOf(l)),
                         qPrintable(window->objectName() + "/" + l->objectName() + " " + text.name() +
                                    " on " + BackgroundOf(l).name()));
            }
        }
        auto* profiles = test::Find<QComboBox>(*f.main, "cbProfile");
        QVERIFY(Readable(profiles->palette().color(QPalette::ButtonText),
                         profiles->palette().color(QPalette::Button)));
        QVERIFY(
            Readable(profiles->palette().color(QPalette::Text), profiles->palette().color(QPalette::Base)));
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    DarkThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DarkThemeTest.moc"
