/*
 * Builds a fixed-size window from labels placed by coordinates and fills them in three steps:
 * fixed texts in the constructor, language-dependent ones in SetLang, and the two encoder lines,
 * refreshed when the program shows the window. Each link label carries its own address, in its
 * text or its tooltip; eventFilter turns a left click on it into the matching click method, and GO
 * passes the address to UiServices. SetLang writes to the labels, so it can run only after the
 * constructor has created them. encoderKey_ lasts from one showing to the next and decides whether
 * the encoder is asked for its version again.
 */
#include "About.h"
#include "QtText.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "Main.h"
#include "ShortcutRouter.h"
#include "UiServices.h"
#include "conversion/EncoderDialect.h"
#include "settings/AppParams.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

// The window is 387 wide and the main panel starts at 8, so 8 + 371 + 8 leaves equal margins.
// NewLabel and AddHorizontalLine derive their widths from this value too.
constexpr int kPanelWidth = 371;

QFrame* NewWhitePanel(QWidget* parent, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    // A child widget otherwise lets its parent's background show through, and the white set below
    // would not be painted.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    // White with its own dark text: the theme's text colour may be white too.
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setGeometry(geometry);
    return panel;
}

void SetColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void AddHorizontalLine(QWidget* parent, int top) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, top, kPanelWidth - 16, 2);
}

} // namespace

// The main window becomes the Qt parent: it owns this window, and showEvent centres on it. All
// labels must exist before the SetLang call at the end, which writes to them without checking for
// null.
TFormAbout::TFormAbout(AppContext& ctx, UiServices& ui, TFormMain& main)
    : QWidget(&main, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx), ui_(ui) {
    setObjectName("FormAbout");
    setFixedSize(387, 318);

    pnMain = NewWhitePanel(this, QRect(8, 8, kPanelWidth, 250));
    lblProductName = NewLabel(pnMain, "lblProductName", 8, 28, 16);
    lblProductName->setText(Q(lang_about::lblProductName));
    lblVersion = NewLabel(pnMain, "lblVersion", 37, 22, 11);
    lblDate = NewLabel(pnMain, "lblDate", 69, 16);
    lblMaker = NewLabel(pnMain, "lblMaker", 88, 16);
    lblMaker->setText(Q(lang_about::lblMaker));
    lblWWW = NewLabel(pnMain, "lblWWW", 107, 16);
    AddHorizontalLine(pnMain, 134);
    lblDonation = NewLabel(pnMain, "lblDonation", 142, 18, 9, true);
    // Replaces the full-width geometry from NewLabel, so that the hand cursor and the clicks
    // belong to the link's own area only. (371 - 86) / 2 gives 142 in whole numbers, so the label
    // covers 142 up to 228.
    lblDonation->setGeometry((kPanelWidth - 86) / 2, 142, 86, 18);
    AddHorizontalLine(pnMain, 162);
    lblEncoderBuild = NewLabel(pnMain, "lblEncoderBuild", 177, 22, 12, true);
    lblEncoderDetails = NewLabel(pnMain, "lblEncoderDetails", 201, 16);
    lblWwwFFmpeg = NewLabel(pnMain, "lblWwwFFmpeg", 220, 16);
    lblWwwFFmpeg->setText(Q(lang_about::wwwFFmpeg));
    lblFreeDesc = NewLabel(this, "lblFreeDesc", 264, 16, 0, true);
    // NewLabel centres within the panel's 371, but this label sits on the window itself, so it is
    // stretched over the full 387.
    lblFreeDesc->setGeometry(0, 264, width(), 16);

    pnCredit = NewWhitePanel(this, QRect(40, 283, 307, 27));
    auto* credit = new QHBoxLayout(pnCredit);
    credit->setContentsMargins(4, 2, 4, 2);
    credit->setSpacing(4);
    lblDevToolDesc = new QLabel(pnCredit);
    lblDevToolDesc->setObjectName("lblDevToolDesc");
    lblDevTool = new QLabel(Q(lang_about::lblDevTool), pnCredit);
    lblDevTool->setObjectName("lblDevTool");
    credit->addStretch(1);
    credit->addWidget(lblDevToolDesc);
    credit->addWidget(lblDevTool);
    credit->addStretch(1);

    for (QLabel* link : {lblWWW, lblWwwFFmpeg, lblDevTool})
        SetColor(link, Qt::blue);
    SetColor(lblDonation, Qt::red);
    // These four labels are the ones eventFilter acts on; a new link needs an entry here and a
    // branch there.
    for (QLabel* link : {lblWWW, lblWwwFFmpeg, lblDonation, lblDevTool}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    actClose = new QAction(this);
    actEsc = new QAction(this);
    actClose->setObjectName("actClose");
    actEsc->setObjectName("actEsc");
    // The key that opens the window closes it again.
    actClose->setShortcut(main.ShortcutOf("actAbout"));
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut works only once its action has been added to a widget.
    addActions({actClose, actEsc});
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    connect(actEsc, &QAction::triggered, this, [this] { actEscExecute(); });
    // This window's own keys win over the main window's.
    main.Shortcuts()->RegisterWindow(this, {actClose, actEsc});

    // Gives the lines a content before the first showing without running the encoder. encoderKey_
    // stays empty here, and UpdateEncoderLines never builds an empty key, so the first showing
    // always refreshes them.
    SetEncoderLines(lang_about::EncoderLines(false, {}));
    SetLang();
}

// Spans the panel's width, so the centred text sits in the middle whatever its length. A pointSize
// of 0 keeps the font size the label already has.
QLabel* TFormAbout::NewLabel(QWidget* parent, const char* name, int top, int height, int pointSize,
                             bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Some of these texts come from the encoder's output; as plain text, a "<" in them is shown as
    // it is and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setGeometry(0, top, kPanelWidth, height);
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Searches by object name through all levels, so labels inside the two panels are found as well.
// Null when no label has that name.
QLabel* TFormAbout::Label(const char* name) const {
    return findChild<QLabel*>(QString::fromUtf8(name));
}

void TFormAbout::SetLang() {
    const Language lang = ctx_.AppLang;
    setWindowTitle(Q(lang_about::caption(lang)));
    lblFreeDesc->setText(Q(lang_about::lblFreeDesc(lang)));
    lblVersion->setText(Q(lang_about::lblVersion(lang)));
    lblDate->setText(Q(lang_about::lblDate(lang)));
    lblWWW->setText(Q(HomePageUrl(lang)));
    lblWWW->setStatusTip(lblWWW->text());
    lblDonation->setText(Q(lang_about::lblDonation(lang)));
    // The tooltip is also the address that lblDonationClick opens, so it must stay a bare address;
    // the same holds for lblDevTool below.
    lblDonation->setToolTip(Q(lang_about::wwwDonation(lang)));
    lblDevToolDesc->setText(Q(lang_about::lblDevToolDesc(lang)));
    lblDevTool->setToolTip(Q(lang_about::wwwDevTool(lang)));
    lblFreeDesc->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void TFormAbout::SetEncoderLines(const lang_about::EncoderVersionLines& lines) {
    lblEncoderBuild->setText(Q(lines.Build));
    lblEncoderDetails->setText(Q(lines.Details));
}

// An empty address is ignored, so a link without one does nothing when clicked.
void TFormAbout::GO(const QString& address) {
    if (!address.isEmpty())
        ui_.OpenUrl(QUrl(address));
}

void TFormAbout::lblWWWClick() {
    GO(lblWWW->text());
}
void TFormAbout::lblWwwFFmpegClick() {
    GO(lblWwwFFmpeg->text());
}
void TFormAbout::lblDonationClick() {
    GO(lblDonation->toolTip());
}
void TFormAbout::lblDevToolClick() {
    GO(lblDevTool->toolTip());
}
// Closing only hides the window, since the constructor asks for no deletion on close; encoderKey_
// and the lines read so far serve the next showing.
void TFormAbout::actCloseExecute() {
    close();
}
void TFormAbout::actEscExecute() {
    close();
}

// Underlines a link while the pointer is over it and opens it when the left button is released.
// Hover events are still passed on after the font change, while a left release ends here.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool enter = event->type() == QEvent::Enter;
        // Works on a copy of the label's current font, so size and weight survive the change; the
        // donation link stays bold, for example.
        QFont font = label->font();
        if (label == lblDevTool) {
            // The tool link: underline alone, or no style at all.
            font.setBold(false);
            font.setItalic(false);
            font.setStrikeOut(false);
        }
        font.setUnderline(enter);
        label->setFont(font);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (label == lblWWW)
            lblWWWClick();
        else if (label == lblWwwFFmpeg)
            lblWwwFFmpegClick();
        else if (label == lblDonation)
            lblDonationClick();
        else if (label == lblDevTool)
            lblDevToolClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Spontaneous show events come from the window system, for instance when a minimised window
// returns. Those neither check the encoder nor move the window away from where the user put it.
void TFormAbout::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        UpdateEncoderLines();
        // With the main window's frame at 0,0 and 800 by 600, its centre is 399,299; this window's
        // own centre is 193,158, so it moves to 206,141.
        if (parentWidget())
            move(parentWidget()->frameGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void TFormAbout::UpdateEncoderLines() {
    const std::string path = GetEncoderPath(ctx_.AppParams);
    const bool found = !path.empty() && FileExists(path);
    // Read again only when the encoder file changed since the last showing.
    const QFileInfo file(QString::fromStdString(path));
    // Path, size and modification time together stand for the encoder file: 4096 bytes at /opt/enc
    // give "/opt/enc|4096|" and the time in milliseconds. An encoder replaced in place or chosen
    // elsewhere therefore changes the key, and one that disappears turns it into "none".
    const QString key = found ? file.absoluteFilePath() + '|' + QString::number(file.size()) + '|' +
                                    QString::number(file.lastModified().toMSecsSinceEpoch())
                              : QStringLiteral("none");
    if (key == encoderKey_)
        return;
    // Recorded whatever the read below returns, so the encoder is run again only after its path,
    // size or time has changed.
    encoderKey_ = key;
    SetEncoderLines(lang_about::EncoderLines(found, found ? SplitLines(ReadEncoderVersion(path))
                                                          : std::vector<std::string>{}));
}

} // namespace cw
