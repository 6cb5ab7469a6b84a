/*
 * A small tool window that shows a text read-only. It is built once and reused: ShowText replaces
 * the content and brings the window to the front, and Escape only hides it.
 */
#include "CmdLine.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "AppContext.h"
#include "Main.h"
#include "ShortcutRouter.h"
#include "text/LangConversion.h"

namespace cw {

TFormCmdLine::TFormCmdLine(AppContext& ctx, TFormMain& main)
    : QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint), ctx_(ctx) {
    setObjectName(QStringLiteral("FormCmdLine"));
    resize(794, 73);
    me = new QPlainTextEdit(this);
    me->setReadOnly(true);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    // Lets Qt choose another fixed-width font where Courier New is not installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    me->setFont(mono);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(me);

    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actEsc);
    connect(actEsc, &QAction::triggered, this, &QWidget::hide);
    SetLang();
    main.Shortcuts()->RegisterWindow(this, {actEsc});
}

void TFormCmdLine::SetLang() {
    setWindowTitle(QString::fromUtf8(txt::CmdLineCaption(ctx_.AppLang)));
}

void TFormCmdLine::ShowText(const QString& text) {
    // Renews the caption, as the language may have changed since the last showing.
    SetLang();
    me->clear();
    me->setPlainText(text);
    show();
    raise();
    activateWindow();
}

void TFormCmdLine::showEvent(QShowEvent* event) {
    // Centres on the parent at the first showing only; later ones keep the place the user gave the
    // window.
    if (!placed_ && parentWidget()) {
        placed_ = true;
        move(parentWidget()->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

} // namespace cw
