/*
 * Builds the error log window and keeps its text in an editable memo, which is the only store of
 * the log: what the user changes there is what gets saved. Entries are appended as lines of text,
 * and saving reads the memo back block by block, asks for a name and writes UTF-8. The buttons act
 * through actions that also go to the main window's shortcut router. Closing merely hides the
 * window, so the log survives until it is cleared.
 */
#include "Errors.h"
#include "QtText.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTime>
#include <QVBoxLayout>

#include "AppContext.h"
#include "Main.h"
#include "ShortcutRouter.h"
#include "UiServices.h"
#include "support/TL_FileSystem.h"
#include "text/ErrorLog.h"
#include "text/LangConversion.h"

namespace cw {

namespace {

// The button starts without a caption and copies text and enabled state whenever the action
// changes. The action's text must therefore be set after this call, as the constructor does by
// running SetLang later.
QPushButton* Button(QWidget* parent, QAction* action, int width) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(width, 25);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

} // namespace

TFormErrors::TFormErrors(AppContext& ctx, UiServices& ui, TFormMain& main)
    : QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint), ctx_(ctx), ui_(ui) {
    setObjectName(QStringLiteral("FormErrors"));
    resize(673, 328);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    me = new QPlainTextEdit(this);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    me->setFont(mono);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the buttons, as everywhere else in the program.
    me->setTabChangesFocus(true);
    // The selection stays visible when the memo loses the focus.
    QPalette pal = me->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    me->setPalette(pal);

    actClearLog = new QAction(this);
    actSaveLog = new QAction(this);
    actClose = new QAction(this);
    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut works only for an action that belongs to a widget, and this one has no button to
    // stand for it.
    addAction(actEsc);
    connect(actClearLog, &QAction::triggered, this, [this] { actClearLogExecute(); });
    connect(actSaveLog, &QAction::triggered, this, [this] { actSaveLogExecute(); });
    connect(actClose, &QAction::triggered, this, &QWidget::hide);
    connect(actEsc, &QAction::triggered, this, &QWidget::hide);

    btnClearLog = Button(this, actClearLog, 75);
    btnSaveLog = Button(this, actSaveLog, 91);
    btnClose = Button(this, actClose, 75);
    btnSaveLog->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClearLog);
    buttons->addSpacing(6);
    buttons->addWidget(btnSaveLog);
    buttons->addSpacing(22);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 3);
    layout->addWidget(me, 1);
    layout->addLayout(buttons);

    // Read once here: a later change of the parameters does not move the proposed directory of
    // this window.
    saveDir_ = QString::fromStdString(DefaultFilesDir(ctx_.AppParams));
    SetLang();
    main.Shortcuts()->RegisterWindow(this, {actEsc, actClose, actClearLog, actSaveLog});
}

void TFormErrors::SetLang() {
    const Language lang = ctx_.AppLang;
    setWindowTitle(QString::fromUtf8(txt::ErrorsCaption(lang)));
    actClose->setText(QString::fromUtf8(txt::Close(lang)));
    actSaveLog->setText(QString::fromUtf8(txt::SaveLog(lang)));
    actClearLog->setText(QString::fromUtf8(txt::ClearLog(lang)));
}

// Used to start afresh, count included. The Clear button's actClearLogExecute empties the memo but
// leaves ErrorCount as it is.
void TFormErrors::ClearErrorLog() {
    ctx_.ErrorCount = 0;
    me->clear();
}

void TFormErrors::AddErrorLogEntry(const std::string& text, int number) {
    const QLocale locale = QLocale::system();
    // The clock is read once for the date and once more for the time.
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    const QString time = locale.toString(QTime::currentTime(), QLocale::LongFormat);
    // One entry can span several lines, and each becomes a block of its own in the memo.
    for (const std::string& line : ErrorLogEntryLines(text, number, date.toStdString(), time.toStdString()))
        me->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

QString TFormErrors::LogText() const {
    const QTextDocument* doc = me->document();
    // Even an empty document has one block, which the loop would turn into a lone line end.
    // Otherwise the last line is ended too: "a" and "b" give "a\r\nb\r\n".
    if (doc->isEmpty())
        return {};
    QString text;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        text += block.text() + QStringLiteral("\r\n");
    return text;
}

void TFormErrors::actClearLogExecute() {
    me->clear();
}

void TFormErrors::actSaveLogExecute() {
    const QString proposed = saveDir_.isEmpty() ? QStringLiteral("Clipwright_Errors.log")
                                                : saveDir_ + QStringLiteral("/Clipwright_Errors.log");
    QString name =
        ui_.GetSaveFileName(this, QString(), proposed, DialogFilter(txt::LogFilter(ctx_.AppLang)), nullptr);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    // "errors" becomes "errors.log", while "errors.txt" keeps its own suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".log");
    const QByteArray bytes = LogText().toUtf8();
    // Throws std::system_error; the application's error box shows it and the log stays.
    WriteFileAtomically(name.toStdString(),
                        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void TFormErrors::showEvent(QShowEvent* event) {
    // Centred on the first showing only, so that a position the user has chosen survives hiding
    // and showing. With the parent's centre at (800, 500) and a size of 673 x 328, the corner goes
    // to (464, 337).
    if (!placed_ && parentWidget()) {
        placed_ = true;
        move(parentWidget()->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

} // namespace cw
