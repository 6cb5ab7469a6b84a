// The main window at its smallest sizes, in both languages and under each
// widget style: no control runs under another and none clips its text; at the
// size it opens with on a 1366x768 screen the settings panel shows whole.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include "Application.h"
#include "support/MainFixture.h"

using namespace cw;
using namespace cw::test;

namespace {

bool IsInputOrLabel(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w);
}

QString NameOf(const QWidget* w) {
    QString name = w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w))
        name += QLatin1Char('"') + l->text() + QLatin1Char('"');
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QLatin1Char('"') + b->text() + QLatin1Char('"');
    return name + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
}

// The controls under `root` as the user sees them: visible, not parts of
// another control (a combo box's line edit), with their scroll area if any.
QList<QWidget*> ControlsOf(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || !IsInputOrLabel(w))
            continue;
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
                part = true;
        if (!part)
            out.append(w);
    }
    return out;
}

QScrollArea* ScrollAreaOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            return area;
    return nullptr;
}

QRect InWindow(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

class NarrowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void controlsNeitherOverlapNorClip_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("polish");
        QTest::addColumn<int>("width");
        QStringList styles{QString()};
        for (const QString& key : QStyleFactory::keys())
            styles << key;
        for (const QString& style : styles)
            for (bool polish : {false, true})
                for (int width : {600, 700}) {
                    const QString tag = (style.isEmpty() ? QStringLiteral("default") : style) +
                                        (polish ? QStringLiteral(" pl ") : QStringLiteral(" en ")) +
                                        QString::number(width);
                    QTest::newRow(qPrintable(tag)) << style << polish << width;
                }
    }

    void controlsNeitherOverlapNorClip() {
        QFETCH(QString, style);
        QFETCH(bool, polish);
        QFETCH(int, width);
        if (!style.isEmpty())
            QApplication::setStyle(QStyleFactory::create(style));
        MainFixture f({}, polish);
        TFormMain& w = *f.main;
        w.resize(width, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), QSize(width, 400));

        // Controls of the middle strip and of the settings panel do not cover
        // each other: compared within the same scrolling area, where they move together.
        const QList<QWidget*> middle = ControlsOf(Find(w, "pnMid"));
        QVERIFY(!middle.isEmpty());
        for (QWidget* root : {Find(w, "pnMid"), Find(w, "pnBottom")}) {
            const QList<QWidget*> controls = ControlsOf(root);
            for (int i = 0; i < controls.size(); ++i)
                for (int j = i + 1; j < controls.size(); ++j) {
                    QWidget* a = controls[i];
                    QWidget* b = controls[j];
                    if (ScrollAreaOf(a) != ScrollAreaOf(b))
                        continue;
                    QVERIFY2(!InWindow(a).intersects(InWindow(b)),
                             qPrintable(NameOf(a) + " overlaps " + NameOf(b)));
                }
        }
        // The middle strip lies wholly inside the window.
        for (QWidget* c : middle)
            QVERIFY2(w.rect().contains(InWindow(c)), qPrintable(NameOf(c) + " is cut by the window's edge"));

        // Nothing clips its text: boxes whose width the layout limits get what their text needs,
        // and labels are as wide as their text.
        for (QWidget* root : {Find(w, "pnMid"), Find(w, "pnBottom")})
            for (QWidget* c : ControlsOf(root)) {
                const bool box = qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c);
                const bool limited = c->maximumWidth() < QWIDGETSIZE_MAX ||
                                     c->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
                if (box && limited)
                    QVERIFY2(c->width() >= c->sizeHint().width(),
                             qPrintable(NameOf(c) + QStringLiteral(" is %1 wide, needs %2")
                                                        .arg(c->width())
                                                        .arg(c->sizeHint().width())));
                auto* label = qobject_cast<QLabel*>(c);
                const bool text = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                                  qobject_cast<QAbstractButton*>(c);
                if (text)
                    QVERIFY2(c->width() >= c->minimumSizeHint().width(),
                             qPrintable(NameOf(c) + QStringLiteral(" is %1 wide, needs %2")
                                                        .arg(c->width())
                                                        .arg(c->minimumSizeHint().width())));
            }

        // Nothing is cut by the group, panel or window around it; what lies in a
        // scroll area need only fit the area's content, which can be scrolled to.
        for (QWidget* root : {Find(w, "pnMid"), Find(w, "pnBottom")})
            for (QWidget* c : ControlsOf(root)) {
                QWidget* inner = c;
                for (QWidget* p = c->parentWidget(); p && inner != &w; p = p->parentWidget()) {
                    auto* area = qobject_cast<QScrollArea*>(p->parentWidget());
                    if (area && area->viewport() == p) {
                        // Content larger than the area needs the scroll bar of that direction.
                        const QSize content = area->widget()->size();
                        QVERIFY2(content.width() <= p->width() ||
                                     area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
                                 qPrintable(NameOf(c) + " is cut by " + NameOf(area) +
                                            ", which cannot scroll across"));
                        QVERIFY2(content.height() <= p->height() ||
                                     area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
                                 qPrintable(NameOf(c) + " is cut by " + NameOf(area) +
                                            ", which cannot scroll down"));
                        inner = area;
                        p = area;
                        continue;
                    }
                    const QRect inParent(inner->mapTo(p, QPoint(0, 0)), inner->size());
                    QVERIFY2(p->rect().contains(inParent),
                             qPrintable(NameOf(c) + " is cut by " + NameOf(p) + " around " + NameOf(inner)));
                    inner = p;
                }
            }
    }

    void settingsPanelFitsTheWindowItOpensWith_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("polish");
        QStringList styles{QString()};
        for (const QString& key : QStyleFactory::keys())
            styles << key;
        for (const QString& style : styles)
            for (bool polish : {false, true})
                QTest::newRow(qPrintable((style.isEmpty() ? QStringLiteral("default") : style) +
                                         (polish ? QStringLiteral(" pl") : QStringLiteral(" en"))))
                    << style << polish;
    }

    // The window as it first opens (786 pixels wide, well inside a 1366x768
    // screen): the settings need no sideways scrolling, and the size limit's
    // box shows whole without scrolling down.
    void settingsPanelFitsTheWindowItOpensWith() {
        QFETCH(QString, style);
        QFETCH(bool, polish);
        if (!style.isEmpty())
            QApplication::setStyle(QStyleFactory::create(style));
        MainFixture f({}, polish);
        TFormMain& w = *f.main;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QVERIFY2(w.width() <= 1366 && w.frameGeometry().height() <= 768,
                 qPrintable(QString::number(w.width())));
        auto* area = Find<QScrollArea>(w, "sboxSettings");
        QVERIFY2(area->widget()->width() <= area->viewport()->width(),
                 qPrintable(QStringLiteral("the settings need %1 pixels, the window gives %2")
                                .arg(area->widget()->minimumSizeHint().width())
                                .arg(area->viewport()->width())));
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        auto* advanced = Find<QScrollArea>(w, "sboxAdvanced");
        QCOMPARE(advanced->verticalScrollBar()->value(), 0);
        for (const char* name : {"chSizeLimit", "edSizeLimit", "cbSizeLimitUnit"}) {
            QWidget* c = Find(w, name);
            const QRect shown(c->mapTo(advanced->viewport(), QPoint(0, 0)), c->size());
            QVERIFY2(advanced->viewport()->rect().contains(shown), qPrintable(NameOf(c) + " is cut off"));
            const QRect inWindow(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
            QVERIFY2(area->viewport()->rect().contains(inWindow), qPrintable(NameOf(c) + " is cut off"));
        }
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    ApplyProgramFont(app);
    app.setQuitOnLastWindowClosed(false);
    NarrowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NarrowLayoutTest.moc"
