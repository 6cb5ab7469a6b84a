/*
 * Builds the window's controls, fills them from a probe result and turns what they show back into
 * saved text. A result passes through UpdateList into a FileInfoFields and on to ShowFields, which
 * empties the controls before it fills them. Fields reads those controls back for saving, so no
 * probe result is kept; the copy verdict alone is stored beside its label, because the label also
 * carries a caption. The controls and actions have to exist before ClearAll and SetLang run, as
 * neither checks for null. Clicks on the two link labels come in through the event filter.
 */
#include "FileInfo.h"
#include "QtText.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "Main.h"
#include "ShortcutRouter.h"
#include "UiServices.h"
#include "media/MediaProbe.h"
#include "support/TL_FileSystem.h"
#include "text/LangCopy.h"
#include "text/LangFiles.h"

namespace cw {

namespace {

// A label without a buddy shows "&" as it stands; the texts write it "&&".
QString Caption(const char* s) {
    return Q(s).replace(QStringLiteral("&&"), QStringLiteral("&"));
}
// The text keeps its ampersands as written, because menus and buttons read "&" as the mnemonic
// mark and "&&" as a literal one. A tooltip knows no mnemonics, so there the pair is folded into
// one.
void SetActionCaption(QAction* action, const char* text) {
    action->setText(Q(text));
    action->setToolTip(Caption(text));
}
// "desc|pattern" as the file dialog takes it: one pair, its pattern as written
// (QtText's DialogFilter rewrites the patterns).
QString SinglePairDialogFilter(const char* barFilter) {
    // One bar gives two parts: "Text|*.txt" becomes "Text (*.txt)". Without a bar the text comes
    // back whole; with two or more bars only the first part is used, without a pattern.
    const QStringList parts = Q(barFilter).split('|');
    return parts.size() == 2 ? parts[0] + " (" + parts[1] + ")" : parts.value(0);
}

QLabel* NewValueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // File names may hold characters such as "<" that automatic detection could take for rich
    // text; plain text shows them literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long name or directory is cut at the window's edge instead of widening the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The font is changed on a copy and set again, because a label hands out its font read-only.
void SetUnderline(QLabel* label, bool on) {
    QFont font = label->font();
    font.setUnderline(on);
    label->setFont(font);
}

} // namespace

// As a child of the main window it is deleted by Qt together with it. The order of the Build calls
// matters: BuildButtons connects to the actions and takes an icon from one, so BuildActions has to
// run before it.
TFormFileInfo::TFormFileInfo(AppContext& ctx, UiServices& ui, TFormMain& main)
    : QWidget(&main, Qt::Tool), ctx_(ctx), ui_(ui) {
    setObjectName("FormFileInfo");
    resize(479, 255);

    QWidget* pnTop = BuildFileFields();
    BuildStreamList();
    BuildActions(main);
    QWidget* pnBottom = BuildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(pnTop);
    auto* streamsBox = new QVBoxLayout;
    streamsBox->setContentsMargins(8, 0, 8, 0);
    streamsBox->addWidget(lblStreams);
    streamsBox->addWidget(val, 1);
    lblCopy = new QLabel(this);
    lblCopy->setObjectName("lblCopy");
    lblCopy->setTextFormat(Qt::PlainText);
    lblCopy->setWordWrap(true);
    streamsBox->addWidget(lblCopy);
    layout->addLayout(streamsBox, 1);
    layout->addWidget(pnBottom);

    // Both calls touch controls and actions made above, so they stay at the end. ClearAll also
    // gives the table its one empty row and hides the verdict label.
    ClearAll();
    SetLang();
}

// The white panel at the top: name, directory, size, duration and frame rate
// beside their captions; the name and the directory open as links.
QWidget* TFormFileInfo::BuildFileFields() {
    auto* pnTop = new QWidget(this);
    pnTop->setObjectName("pnTop");
    pnTop->setFixedHeight(106);
    // A child widget does not paint its palette's background by itself; without this the white set
    // below would not show.
    pnTop->setAutoFillBackground(true);
    QPalette white = pnTop->palette();
    // White with its own dark text: the theme's text colour may be white too.
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    pnTop->setPalette(white);
    auto* grid = new QGridLayout(pnTop);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    // The arrays hold the addresses of the member pointers, so one loop can create the labels and
    // store them in their fields. Caption i and value i share grid row i; a new field has to go to
    // the same place in both arrays, and the loop's count has to grow with them.
    QLabel** descs[] = {&lblFileNameDesc, &lblDirectoryDesc, &lblFileSizeDesc, &lblDurationDesc, &lblFPSDesc};
    QLabel** values[] = {&lblFileName, &lblDirectory, &lblFileSize, &lblDuration, &lblFPS};
    for (int i = 0; i < 5; ++i) {
        *descs[i] = new QLabel(pnTop);
        (*descs[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *values[i] = NewValueLabel(pnTop);
        grid->addWidget(*descs[i], i, 0);
        grid->addWidget(*values[i], i, 1);
    }
    // Spare width goes to the values, while the captions keep what they need.
    grid->setColumnStretch(1, 1);
    // A plain-text label has no signal for a click, so the event filter supplies the underline and
    // the opening. The blue set here replaces the black inherited from the panel.
    for (QLabel* link : {lblFileName, lblDirectory}) {
        QPalette p = link->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(p);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    lblFileName->setObjectName("lblFileName");
    lblDirectory->setObjectName("lblDirectory");
    // This caption takes no language, so it is set once here and SetLang leaves it alone.
    lblFPSDesc->setText(QString::fromUtf8(lang_files::lblFPSDesc));
    return pnTop;
}

void TFormFileInfo::BuildStreamList() {
    lblStreams = new QLabel(this);
    val = new QTableWidget(0, 2, this);
    val->setObjectName("val");
    // Fields reads the cells back for saving, so an edited cell would change the saved text.
    val->setEditTriggers(QAbstractItemView::NoEditTriggers);
    val->setShowGrid(true);
    val->setWordWrap(false);
    val->verticalHeader()->hide();
    val->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes the width that is left, so the key column is the one whose width the
    // user sets and SetStreamRows preserves.
    val->horizontalHeader()->setStretchLastSection(true);
    val->setColumnWidth(0, 104);
    val->setColumnWidth(1, 315);
}

void TFormFileInfo::BuildActions(TFormMain& main) {
    actSave = new QAction(this);
    actClose = new QAction(this);
    actEsc = new QAction(this);
    actSave->setObjectName("actSave");
    actClose->setObjectName("actClose");
    actEsc->setObjectName("actEsc");
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actSave->setIcon(TFormMain::Images(12));
    // Qt listens for an action's shortcut once the action belongs to a widget; Escape has no
    // button here, so its key depends on this.
    addActions({actSave, actClose, actEsc});
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    connect(actEsc, &QAction::triggered, this, [this] { actEscExecute(); });
    // This window's own keys win over the main window's.
    main.Shortcuts()->RegisterWindow(this, {actSave, actClose, actEsc});
}

// Save and Close at the bottom right, triggering their actions.
QWidget* TFormFileInfo::BuildButtons() {
    auto* pnBottom = new QWidget(this);
    pnBottom->setFixedHeight(36);
    auto* buttons = new QHBoxLayout(pnBottom);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->addStretch(1);
    btnSave = new QPushButton(pnBottom);
    btnClose = new QPushButton(pnBottom);
    btnSave->setObjectName("btnSave");
    btnClose->setObjectName("btnClose");
    // Needs the action's icon, which BuildActions sets.
    btnSave->setIcon(actSave->icon());
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    // Clicks go through the actions, so a button and its action end in the same handler.
    connect(btnSave, &QPushButton::clicked, actSave, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, actClose, &QAction::trigger);
    return pnBottom;
}

// Replaces captions, headings and action texts only; the values stay as ShowFields left them.
void TFormFileInfo::SetLang() {
    const Language lang = ctx_.AppLang;
    setWindowTitle(Q(lang_files::caption(lang)));
    val->setHorizontalHeaderLabels({Q(lang_files::valColumns[0](lang)), Q(lang_files::valColumns[1](lang))});
    lblStreams->setText(Caption(lang_files::lblStreams(lang)));
    lblFileNameDesc->setText(Caption(lang_files::lblFileNameDesc(lang)));
    lblDirectoryDesc->setText(Caption(lang_files::lblDirectoryDesc(lang)));
    lblFileSizeDesc->setText(Caption(lang_files::lblFileSizeDesc(lang)));
    lblDurationDesc->setText(Caption(lang_files::lblDurationDesc(lang)));
    SetActionCaption(actClose, lang_files::actClose(lang));
    SetActionCaption(actSave, lang_files::actSave(lang));
    // The buttons are not bound to the actions' texts, so the new texts are copied over, after
    // SetActionCaption has set them.
    btnSave->setText(actSave->text());
    btnClose->setText(actClose->text());
}

void TFormFileInfo::ClearAll() {
    for (QLabel* label : {lblFileName, lblDirectory, lblFileSize, lblDuration, lblFPS})
        label->clear();
    SetStreamRows({});
    copy_.clear();
    lblCopy->clear();
    // A hidden label takes no room in the layout, which leaves its height to the table.
    lblCopy->hide();
}

void TFormFileInfo::SetStreamRows(const std::vector<StreamRow>& rows) {
    // An empty list still shows one empty row, as the saved text does.
    val->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    // The count is read back from the table, so an empty list still runs the loop once and puts
    // two empty cells into the placeholder row.
    for (int r = 0; r < val->rowCount(); ++r) {
        const StreamRow row = rows.empty() ? StreamRow{} : rows[static_cast<size_t>(r)];
        // A detail cut at the column's edge can be read whole in its tooltip.
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(Q(c == 0 ? row.Key : row.Value));
            item->setToolTip(item->text());
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // leaves nothing behind.
            val->setItem(r, c, item);
        }
    }
    // Today's stream keys ("Stream #0:0[0x1](und)") are longer than the old ones:
    // the key column grows to show them whole, and never shrinks below the user's width.
    const int keyWidth = val->columnWidth(0);
    // The width is remembered before this call because the call may also shrink the column. From
    // 104, keys that need 150 widen it to 150, while keys that need 60 leave it at 104. A widened
    // column stays wide for the next file, since the remembered width is the current one.
    val->resizeColumnToContents(0);
    if (val->columnWidth(0) < keyWidth)
        val->setColumnWidth(0, keyWidth);
}

// Streams that are not present are left out, so the table's rows need not match the positions in
// info.Streams.
void TFormFileInfo::UpdateList(const TMediaInfo& info, const std::string& copyVerdict) {
    std::vector<std::string> streams;
    for (const MediaStream& stream : info.Streams)
        if (stream.Present)
            streams.push_back(stream.Text);
    FileInfoFields fields = MakeFileInfoFields(info.FilePath, info.FileSize, info.DurationText, info.FPS,
                                               streams, ctx_.DecimalSep, ctx_.AppLang);
    fields.Copy = copyVerdict;
    ShowFields(fields);
}

void TFormFileInfo::ShowFields(const FileInfoFields& fields) {
    // Needed for the verdict above all: the code below touches its label only when there is a new
    // one, so the previous file's verdict would otherwise stay on show.
    ClearAll();
    lblFileName->setText(Q(fields.FileName));
    lblDirectory->setText(Q(fields.Directory));
    lblFileSize->setText(Q(fields.FileSize));
    lblDuration->setText(Q(fields.Duration));
    lblFPS->setText(Q(fields.FPS));
    // A long name or directory is cut at the window's edge; its tooltip holds it whole.
    for (QLabel* l : {lblFileName, lblDirectory, lblFileSize, lblDuration, lblFPS})
        l->setToolTip(l->text());
    SetStreamRows(fields.Streams);
    // The bare verdict is kept, while the label shows caption, space and verdict; Fields can thus
    // return it without cutting the caption off again.
    copy_ = fields.Copy;
    if (!copy_.empty()) {
        lblCopy->setText(Q(std::string(txt::CopyCaption(ctx_.AppLang)) + " " + copy_));
        lblCopy->show();
    }
}

FileInfoFields TFormFileInfo::Fields() const {
    FileInfoFields fields;
    fields.FileName = S(lblFileName->text());
    fields.Directory = S(lblDirectory->text());
    fields.FileSize = S(lblFileSize->text());
    fields.Duration = S(lblDuration->text());
    fields.FPS = S(lblFPS->text());
    fields.Copy = copy_;
    // The placeholder row is read like any other: a file without streams comes back as one row
    // with empty key and value, not as an empty list.
    for (int r = 0; r < val->rowCount(); ++r) {
        const QTableWidgetItem* key = val->item(r, 0);
        const QTableWidgetItem* value = val->item(r, 1);
        fields.Streams.push_back(
            {key ? S(key->text()) : std::string(), value ? S(value->text()) : std::string()});
    }
    return fields;
}

void TFormFileInfo::lblFileNameClick() {
    // The path is put together from the two labels, so a click opens what the window shows.
    // Existence is tested at the click, as the file may have gone since it was probed.
    const std::string path = InfoBasePath(S(lblDirectory->text()), S(lblFileName->text()));
    if (!lblFileName->text().isEmpty() && FileExists(path))
        ui_.OpenUrl(QUrl::fromLocalFile(Q(path)));
}

void TFormFileInfo::lblDirectoryClick() {
    const std::string dir = S(lblDirectory->text());
    if (DirExists(dir))
        ui_.OpenUrl(QUrl::fromLocalFile(Q(dir)));
}

void TFormFileInfo::actSaveExecute() {
    // Taken before the dialog opens, so the proposed name and the saved text belong to the same
    // file even if the window is refilled meanwhile.
    const FileInfoFields fields = Fields();
    const QString proposed = Q(ProposedInfoFileName(fields.Directory, fields.FileName));
    QString fileName = ui_.GetSaveFileName(
        this, QString(), proposed, SinglePairDialogFilter(lang_files::dlgSaveFilter(ctx_.AppLang)), nullptr);
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // Only the last part of the path is examined, so a dot in a folder does not count:
    // "/v1.2/report" becomes "/v1.2/report.txt", while "report.log" stays as it is.
    if (ExtractFileExt(ExtractFileName(S(fileName))).empty())
        fileName += ".txt";
    // A write error reaches the application's error box.
    WriteFileAtomically(S(fileName), BuildFileInfoText(fields));
}

// Closing hides the window without deleting it, as no delete-on-close is set here; the content is
// kept for the next show.
void TFormFileInfo::actCloseExecute() {
    close();
}

void TFormFileInfo::actEscExecute() {
    close();
}

bool TFormFileInfo::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == lblFileName || label == lblDirectory)) {
        switch (event->type()) {
        case QEvent::Enter:
            SetUnderline(label, true);
            break;
        case QEvent::Leave:
            SetUnderline(label, false);
            break;
        // The link opens on release of the left button; other buttons fall through to the default
        // handling.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (label == lblFileName)
                    lblFileNameClick();
                else
                    lblDirectoryClick();
                // The click is used up here and does not reach the label; Enter and Leave are
                // passed on after the underline is set.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormFileInfo::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance after minimising; centring
    // then would undo the user's placement. With the owner's centre at (800, 500) and a size of
    // 479 by 255, whose centre is (239, 127), the window goes to (561, 373).
    if (parentWidget() && !event->spontaneous()) {
        const QRect owner = parentWidget()->frameGeometry();
        move(owner.center() - rect().center());
    }
    QWidget::showEvent(event);
}

} // namespace cw
