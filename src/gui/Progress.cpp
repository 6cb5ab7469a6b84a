/*
 * Shows a running conversion and takes the user's requests to abort, to pause and to open the
 * output folder. The constructor builds the widgets, then applies colour and captions, and last
 * hands the actions to the main window's shortcuts; after that the setters push the run's state
 * into the widgets. The buttons hold no logic: they trigger actions, whose handlers look at the
 * conversion state in the shared context. The list of parallel files and the hash of its items
 * must shrink and grow together, and the echo keeps one text block per line, which its partial
 * updates count on.
 */
#include "Progress.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "AppContext.h"
#include "Main.h"
#include "ShortcutRouter.h"
#include "UiServices.h"
#include "text/LangConversion.h"

namespace cw {

namespace {

// The Ignored width policy keeps a long path from asking for more room, so the window stays as
// wide as it is and the text is cut at the label's edge. The fixed height lets the text change
// without moving the rows around it.
QLabel* PathLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // "&" and "<" in a path stay as they are
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setFixedHeight(label->fontMetrics().height() + 2);
    return label;
}

QColor ToQColor(const Rgb& c) {
    return QColor(c.R, c.G, c.B);
}

// The running list's columns.
// The percentage has a column of its own: on the bar it would be unreadable
// over a dark progress colour.
enum RunningColumn { kFileColumn = 0, kBarColumn = 1, kPercentColumn = 2, kLeftColumn = 3 };
// The role under which a list item keeps its key. Its position cannot serve, because it shifts
// when an earlier file finishes and is removed.
constexpr int kRowRole = Qt::UserRole;

} // namespace

// Qt::Window makes this a window of its own although the main window is its parent. The captions
// stay empty while the widgets are made; SetLang fills them near the end, when the labels and
// actions it touches exist and the signals that copy captions to the buttons are connected.
TFormProgress::TFormProgress(AppContext& ctx, UiServices& ui, TFormMain& main)
    : QWidget(&main, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ctx_(ctx), ui_(ui) {
    setObjectName(QStringLiteral("FormProgress"));
    resize(763, 329);
    setMinimumSize(600, 200);

    lblEncoderOutput = new QLabel(this);
    me = new QPlainTextEdit(this);
    me->setReadOnly(true);
    // Nobody undoes the echo; without the history an update costs no copy of what it replaced.
    me->setUndoRedoEnabled(false);
    // With the bar permanently there the text area keeps its width, so wrapped lines do not reflow
    // at the moment the echo outgrows the window.
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    me->setFont(mono);
    QPalette pal = me->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(218, 215, 205));
    me->setPalette(pal);

    // The files converting at once; a pick there chooses the echo.
    pnRunning = new QWidget(this);
    lblRunning = new QLabel(pnRunning);
    lvRunning = new QTreeWidget(pnRunning);
    lvRunning->setObjectName(QStringLiteral("lvRunning"));
    lvRunning->setColumnCount(4);
    lvRunning->setRootIsDecorated(false);
    lvRunning->setUniformRowHeights(true);
    lvRunning->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRunning->header()->setStretchLastSection(false);
    lvRunning->header()->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    lvRunning->header()->setSectionResizeMode(kBarColumn, QHeaderView::Fixed);
    lvRunning->header()->setSectionResizeMode(kPercentColumn, QHeaderView::ResizeToContents);
    lvRunning->header()->setSectionResizeMode(kLeftColumn, QHeaderView::ResizeToContents);
    lvRunning->setColumnWidth(kBarColumn, 160);
    lvRunning->setFixedHeight(lvRunning->fontMetrics().height() * 6 + 16);
    lblRunning->setBuddy(lvRunning);
    auto* runningLayout = new QVBoxLayout(pnRunning);
    runningLayout->setContentsMargins(0, 4, 0, 0);
    runningLayout->setSpacing(2);
    runningLayout->addWidget(lblRunning);
    runningLayout->addWidget(lvRunning);
    pnRunning->hide();

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(112);
    lblStatusDesc = new QLabel(bottom);
    // A new status never changes the layout, so only the label itself repaints.
    lblStatus = PathLabel(bottom);
    lblInputFileDesc = new QLabel(bottom);
    lblInputFile = PathLabel(bottom);
    lblOutputFileDesc = new QLabel(bottom);
    lblOutputFile = PathLabel(bottom);
    lblProgress = new QLabel(bottom);
    pbFile = new QProgressBar(bottom);
    pbFile->setRange(0, 100);
    pbFile->setValue(0);
    pbFile->setTextVisible(false);

    actAbort = new QAction(this);
    actAbort->setObjectName(QStringLiteral("actAbort"));
    connect(actAbort, &QAction::triggered, this, [this] { actAbortExecute(); });
    btnAbort = new QPushButton(bottom);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    // A click goes through the action, so button and shortcut share one handler. The changed
    // signal carries the caption the other way, from action to button.
    connect(btnAbort, &QPushButton::clicked, actAbort, &QAction::trigger);
    connect(actAbort, &QAction::changed, btnAbort, [this] { btnAbort->setText(actAbort->text()); });
    actPause = new QAction(this);
    actPause->setObjectName(QStringLiteral("actPause"));
    connect(actPause, &QAction::triggered, this, [this] { actPauseExecute(); });
    btnPause = new QPushButton(bottom);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    connect(btnPause, &QPushButton::clicked, actPause, &QAction::trigger);
    connect(actPause, &QAction::changed, btnPause, [this] { btnPause->setText(actPause->text()); });
    btnPause->hide();
    actOpenOutDir = new QAction(this);
    actOpenOutDir->setObjectName(QStringLiteral("actOpenOutDir"));
    connect(actOpenOutDir, &QAction::triggered, this, [this] { actOpenOutDirExecute(); });
    btnOpenOutDir = new QPushButton(bottom);
    btnOpenOutDir->setObjectName(QStringLiteral("btnOpenOutDir"));
    connect(btnOpenOutDir, &QPushButton::clicked, actOpenOutDir, &QAction::trigger);
    connect(actOpenOutDir, &QAction::changed, btnOpenOutDir,
            [this] { btnOpenOutDir->setText(actOpenOutDir->text()); });
    btnOpenOutDir->hide();
    actOpenOutDir->setEnabled(false);
    lblTimeLeft = PathLabel(bottom);
    lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));

    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(lblStatusDesc, 0, 0);
    grid->addWidget(lblStatus, 0, 1, 1, 3);
    grid->addWidget(lblInputFileDesc, 1, 0);
    grid->addWidget(lblInputFile, 1, 1, 1, 3);
    grid->addWidget(lblOutputFileDesc, 2, 0);
    grid->addWidget(lblOutputFile, 2, 1, 1, 3);
    grid->addWidget(lblTimeLeft, 3, 1, 1, 3);
    grid->addWidget(lblProgress, 4, 0);
    grid->addWidget(pbFile, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(btnOpenOutDir);
    buttons->addWidget(btnPause);
    // The two buttons share one grid cell, where a hidden one takes no room and leaves its width
    // to the bar.
    grid->addLayout(buttons, 4, 2);
    grid->addWidget(btnAbort, 4, 3);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(lblEncoderOutput);
    layout->addWidget(me, 1);
    layout->addWidget(pnRunning);
    layout->addWidget(bottom);

    SetPbColor(ctx_.AppParams.ProgressColor);
    SetLang();
    main.Shortcuts()->RegisterWindow(this, {actAbort, actPause, actOpenOutDir});
}

void TFormProgress::SetLang() {
    const Language lang = ctx_.AppLang;
    setWindowTitle(QString::fromUtf8(txt::ProgressCaption(lang)));
    lblEncoderOutput->setText(QString::fromUtf8(txt::EncoderOutput(lang)));
    lblStatusDesc->setText(QString::fromUtf8(txt::StatusDesc(lang)));
    lblInputFileDesc->setText(QString::fromUtf8(txt::InputFileDesc(lang)));
    lblOutputFileDesc->setText(QString::fromUtf8(txt::OutputFileDesc(lang)));
    lblProgress->setText(QString::fromUtf8(txt::ProgressDesc(lang)));
    // The button keeps its meaning across a language switch: "Close" after a run, "Abort" otherwise.
    const QString caption = actAbort->text();
    // On the first call the caption is empty, so it becomes Abort. When the English Close is
    // showing after a run, a switch to Polish finds that text here and puts in the Polish one;
    // both languages are compared because the one shown before is not remembered. During a run the
    // answer is Abort whatever the button says.
    const bool closes =
        !ctx_.Conversion.Converting && (caption == QString::fromUtf8(txt::Close(Language::English)) ||
                                        caption == QString::fromUtf8(txt::Close(Language::Polish)));
    SetAbortCaption(QString::fromUtf8(closes ? txt::Close(lang) : txt::Abort(lang)));
    actPause->setText(
        QString::fromUtf8(ctx_.Control.PauseRequested() ? txt::Resume(lang) : txt::Pause(lang)));
    actOpenOutDir->setText(QString::fromUtf8(txt::OpenOutputFolder(lang)));
    lblRunning->setText(QString::fromUtf8(txt::RunningFilesDesc(lang)));
    lvRunning->setHeaderLabels({QString::fromUtf8(txt::RunningFileColumn(lang)),
                                QString::fromUtf8(txt::RunningProgressColumn(lang)), QStringLiteral("%"),
                                QString::fromUtf8(txt::RunningLeftColumn(lang))});
    lvRunning->setAccessibleName(QString::fromUtf8(txt::RunningFilesDesc(lang)).remove(QStringLiteral(" :")));
}

void TFormProgress::ShowRunningFiles(bool several) {
    // clear() deletes the items, so the hash must be emptied with it; a pointer left there would
    // be used by the next progress update.
    lvRunning->clear();
    runningItems_.clear();
    pnRunning->setVisible(several);
    // Room for the list without squeezing the echo.
    if (several && height() < 460)
        resize(width(), 460);
}

// The row number is the key for later updates, so an entry left under the same number goes first;
// otherwise its line could no longer be reached. The line shows the part after the last slash,
// film.avi for /video/film.avi, and the tooltip the whole path.
void TFormProgress::AddRunningFile(int row, const QString& input) {
    RemoveRunningFile(row);
    auto* item = new QTreeWidgetItem;
    item->setText(kFileColumn, input.section(QLatin1Char('/'), -1));
    item->setToolTip(kFileColumn, input);
    item->setData(kFileColumn, kRowRole, row);
    item->setTextAlignment(kPercentColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kPercentColumn, QStringLiteral("0 %"));
    // The item must be in the tree before setItemWidget below, which finds the bar's place through
    // the item's position in the model.
    lvRunning->addTopLevelItem(item);
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(lvRunning->fontMetrics().height() + 2);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Highlight, pbFile->palette().color(QPalette::Highlight));
    bar->setPalette(pal);
    lvRunning->setItemWidget(item, kBarColumn, bar);
    runningItems_.insert(row, item);
}

// An update for a row that is not listed is ignored, such as one arriving after the file was
// removed. Each cell is written only when its content differs, which keeps frequent calls cheap.
void TFormProgress::SetRunningFileProgress(int row, int percent, const QString& timeLeft) {
    QTreeWidgetItem* item = runningItems_.value(row);
    if (!item)
        return;
    if (auto* bar = qobject_cast<QProgressBar*>(lvRunning->itemWidget(item, kBarColumn));
        bar && bar->value() != percent)
        bar->setValue(percent);
    const QString shown = QString::number(percent) + QStringLiteral(" %");
    if (item->text(kPercentColumn) != shown)
        item->setText(kPercentColumn, shown);
    if (item->text(kLeftColumn) != timeLeft)
        item->setText(kLeftColumn, timeLeft);
}

void TFormProgress::RemoveRunningFile(int row) {
    // take() gives null for an unknown row, which delete accepts. Deleting the item also takes it
    // out of the tree, so hash and list shrink together.
    delete runningItems_.take(row);
}

int TFormProgress::FollowedRow() const {
    // isHidden() asks whether the panel itself was hidden. With the whole progress window closed
    // isVisible() would be false as well, and the user's pick would be lost.
    if (pnRunning->isHidden())
        return -1;
    const QList<QTreeWidgetItem*> picked = lvRunning->selectedItems();
    return picked.size() == 1 ? picked.front()->data(kFileColumn, kRowRole).toInt() : -1;
}

void TFormProgress::SetOutputFolder(const QString& dir) {
    outputFolder_ = dir;
    btnOpenOutDir->setVisible(!dir.isEmpty());
    actOpenOutDir->setEnabled(!dir.isEmpty());
}

void TFormProgress::actOpenOutDirExecute() {
    if (!outputFolder_.isEmpty())
        ui_.OpenUrl(QUrl::fromLocalFile(outputFolder_));
}

void TFormProgress::actPauseExecute() {
    // The shortcut can arrive when no run is on, and a run in script mode takes no pause; both
    // cases leave before the control is touched.
    if (!ctx_.Conversion.Converting || ctx_.Conversion.ScriptMode)
        return;
    ctx_.Control.TogglePause();
    const Language lang = ctx_.AppLang;
    actPause->setText(
        QString::fromUtf8(ctx_.Control.PauseRequested() ? txt::Resume(lang) : txt::Pause(lang)));
}

void TFormProgress::SetRunState(const QString& timeLeft, bool paused) {
    if (lblTimeLeft->text() != timeLeft)
        lblTimeLeft->setText(timeLeft);
    const Language lang = ctx_.AppLang;
    const QString caption = QString::fromUtf8(paused ? txt::Resume(lang) : txt::Pause(lang));
    if (actPause->text() != caption)
        actPause->setText(caption);
}

// The start clears the time left over from the run before; at the end the label keeps its text.
// The last call hands the label its own text back, so it only resets the caption to Pause, in case
// the run ended while paused.
void TFormProgress::SetRunning(bool running) {
    btnPause->setVisible(running);
    actPause->setEnabled(running);
    if (running)
        lblTimeLeft->clear();
    SetRunState(lblTimeLeft->text(), false);
}

void TFormProgress::SetPbColor(const Rgb& color) {
    QPalette pal = pbFile->palette();
    pal.setColor(QPalette::Highlight, ToQColor(color));
    pbFile->setPalette(pal);
}

// SetLang later reads the action's text to tell Close from Abort. A caption other than the
// txt::Close texts therefore turns into Abort at the next language switch.
void TFormProgress::SetAbortCaption(const QString& caption) {
    actAbort->setText(caption);
    btnAbort->setText(caption);
}

void TFormProgress::SetInputFile(const QString& path) {
    lblInputFile->setText(path);
}
void TFormProgress::SetOutputFile(const QString& path) {
    lblOutputFile->setText(path);
}

void TFormProgress::SetStatus(const QString& status) {
    // The run pumps messages between screen updates, so the label is painted
    // with the next pump; an immediate repaint would paint it once more.
    lblStatus->setText(status);
}

void TFormProgress::SetStatusColor(const Rgb& color) {
    QPalette pal = lblStatus->palette();
    pal.setColor(QPalette::WindowText, ToQColor(color));
    lblStatus->setPalette(pal);
}

void TFormProgress::ResetStatusColor() {
    lblStatus->setPalette(palette());
}

void TFormProgress::SetProgress(int percent) {
    // Without the early return even an unchanged value would cost a paint, since switching updates
    // back on schedules one by itself.
    if (pbFile->value() == percent)
        return;
    // The bar repaints itself at once on a new value; painted with the rest of
    // the window on the next pump instead, a screen update costs one paint.
    pbFile->setUpdatesEnabled(false);
    pbFile->setValue(percent);
    pbFile->setUpdatesEnabled(true);
}

// One trailing line end is dropped so that blocks and lines agree: "a" and "b", each ended by CR
// LF, become two blocks and not a third, empty one. UpdateEcho counts on this to find the last
// line to keep.
void TFormProgress::SetEcho(const std::string& text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    me->setPlainText(shown);
    me->verticalScrollBar()->setValue(me->verticalScrollBar()->maximum());
}

void TFormProgress::UpdateEcho(size_t keepLines, const std::string& text) {
    QTextDocument* doc = me->document();
    const int blocks = doc->blockCount();
    // An empty memo holds one empty block: keeping "one line" of it keeps nothing.
    const bool empty = doc->isEmpty();
    QTextCursor cursor(doc);
    if (empty || keepLines == 0) {
        cursor.select(QTextCursor::Document);
    } else if (static_cast<int>(keepLines) < blocks) {
        // The cursor goes just behind the last kept line. With lines a, b, c and keepLines 2,
        // block 1 (b) starts at 2 and has length 2 with its separator, so the position is 3. The
        // selection from there covers the break and c; inserting a break and d leaves a, b, d, and
        // an empty text just removes the tail.
        cursor.setPosition(doc->findBlockByNumber(static_cast<int>(keepLines) - 1).position() +
                           doc->findBlockByNumber(static_cast<int>(keepLines) - 1).length() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    QString added = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    added.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (added.endsWith(QLatin1Char('\n')))
        added.chop(1);
    // Lines kept before the new text need a line break between them.
    if (!added.isEmpty() && !empty && keepLines > 0)
        added.prepend(QLatin1Char('\n'));
    cursor.insertText(added);
    me->verticalScrollBar()->setValue(me->verticalScrollBar()->maximum());
}

void TFormProgress::actAbortExecute() {
    // The state decides, not the caption. During a run only the request goes out and the window
    // stays open to show how the run ends.
    if (ctx_.Conversion.Converting)
        ctx_.Control.Abort();
    else
        hide();
}

void TFormProgress::closeEvent(QCloseEvent* event) {
    if (ctx_.Conversion.Converting)
        actAbortExecute();
    event->accept(); // the window only hides; it lives until the program ends
}

void TFormProgress::showEvent(QShowEvent* event) {
    // Centred at the first showing only; later the window stays where the user moved it. For a
    // parent of 800 x 600 at (100, 100) the centre is (499, 399); the initial 763 x 329 has its
    // own at (381, 164), so the window goes to (118, 235).
    if (!placed_ && parentWidget()) {
        placed_ = true;
        move(parentWidget()->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

} // namespace cw
