/*
 * Builds the three-column panel of conversion settings and translates between its controls and an
 * EncoderSettings value. Building and connecting come first; PrepareControls then fills the lists,
 * because an index can only be selected once its item exists, and FillSettings and ReadSettings
 * carry the values in and out. A user's change leaves as a signal: ruleInputChanged for what may
 * enable or disable controls, formatNeedsChanged for what the encoder must be able to do. The
 * answers come back through ApplyEnabling and SetFormatSupport. While ctx_.UpdatingControls is set
 * the change handlers send neither signal, so code that fills controls sets it first.
 */
#include "SettingsPanel.h"
#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "AppContext.h"
#include "settings/TargetChoices.h"
#include "text/LangCopy.h"
#include "text/LangMain.h"
#include "text/LangSettings.h"
#include "text/LangTargetSettings.h"

namespace cw {

namespace {

// The label must fill its own background, since a QLabel otherwise lets its parent show through
// and the black would not appear. The font is scaled from the style's own: 10 points give a title
// of 9.2.
QLabel* ColumnTitle(QWidget* parent) {
    auto* title = new QLabel(parent);
    title->setFixedHeight(16);
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(221, 218, 210));
    title->setPalette(pal);
    // Bold and a shade smaller than the body text, so the longest Polish title fits its column.
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.92);
    title->setFont(f);
    return title;
}

QFrame* Column(QWidget* parent) {
    auto* column = new QFrame(parent);
    column->setFrameShape(QFrame::StyledPanel);
    column->setFrameShadow(QFrame::Raised);
    return column;
}

// The range does more than limit typing: setValue clamps to it, so a loaded setting outside the
// range ends up at the nearest end. The width limit is the digits of the largest value plus 30
// pixels, or the style's own hint where that is wider.
QSpinBox* Spin(QWidget* parent, int min, int max, int step = 1) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setAccelerated(true);
    // Wide enough for the largest value; the advanced column is narrow.
    const QFontMetrics fm(spin->font());
    // The style's buttons and frame come on top of the digits.
    spin->setMaximumWidth(qMax(fm.horizontalAdvance(QString::number(max)) + 30, spin->sizeHint().width()));
    return spin;
}

// Sets all four margins alike; a layout that wants others sets them again afterwards. The left and
// middle columns subtract the margin they pass here twice from their designed width.
void Compact(QLayout* layout, int margin = 4) {
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(3);
}

// Clearing loses the selection, and Qt selects the first item added to an empty list by itself, so
// callers set the index again afterwards. Both steps can raise currentIndexChanged, which is why
// the callers hold UpdatingControls.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(Q(item));
}

// Scrolls only down: at least as wide as its content with the scroll bar
// beside it, so the column widens (and the window scrolls) rather than cutting a group.
class DownScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override {
        // The panel switches the horizontal scroll bar off, so the content's full width has to be
        // asked for here. A content at least 300 wide, a bar of 16 and a frame of 1 give 300 + 16
        // + 2 = 318. Before a widget is set the base hint stands.
        QSize size = QScrollArea::minimumSizeHint();
        if (widget())
            size.setWidth(widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() +
                          2 * frameWidth());
        return size;
    }

protected:
    // A new text inside (a language switch) changes the width the column needs.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // QScrollArea installs itself as the event filter of its widget, so the content's layout
        // requests pass through here. updateGeometry makes the outer layout ask minimumSizeHint
        // again; without it the column would keep the width of the former language.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Nothing is lost for the spin boxes read through this: their ranges end at 5000 or below, well
// under 32767.
int16_t Short(int value) {
    return static_cast<int16_t>(value);
}

} // namespace

SettingsPanel::SettingsPanel(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("pnBottom"));
    // Building comes before connecting: the handlers need the controls to exist, and values set
    // while building then reach no handler.
    Build();
    ConnectHandlers();
}

void SettingsPanel::Build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(BuildFormatColumn());
    row->addWidget(BuildAudioColumn());
    // Only this column stretches; the other two stay at the width their content and spacer ask
    // for.
    row->addWidget(BuildAdvancedColumn(), 1);
    // Tab goes down the video options as they are shown, the mode before its value.
    const std::vector<QWidget*> video{cbOutFormat,       cbVideoRateMode, cbAviVideoBitrate, edVideoQuality,
                                      edVideoMaxBitrate, cbFpsMode,       cbAviVideoFPS,     cbVideoProfile,
                                      cbVideoLevel,      chCopyStreams};
    // Each call links one pair, so the ten controls need the nine pairs from (0, 1) to (8, 9), and
    // the order of the vector is the order of the Tab key.
    for (size_t i = 1; i < video.size(); ++i)
        QWidget::setTabOrder(video[i - 1], video[i]);
}

// Left column: output format and video options.
QFrame* SettingsPanel::BuildFormatColumn() {
    pnLeft = Column(this);
    pnLeft->setObjectName(QStringLiteral("pnLeft"));
    // The designed 236 pixels, wider where a style or language needs it.
    pnLeft->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* left = new QVBoxLayout(pnLeft);
    Compact(left, 2);
    // An empty item of fixed width holds the column open. With a frame 1 pixel wide it measures
    // 236 - 4 - 2 = 230, and the margins and the frame add the 6 again.
    left->addItem(
        new QSpacerItem(236 - 2 * 2 - 2 * pnLeft->frameWidth(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    lblOutputFormat = ColumnTitle(pnLeft);
    left->addWidget(lblOutputFormat);
    left->addWidget(BuildOutputFormatGroup());
    left->addWidget(BuildVideoGroup());
    left->addStretch(1);
    return pnLeft;
}

QGroupBox* SettingsPanel::BuildOutputFormatGroup() {
    gbOutputFormat = new QGroupBox(pnLeft);
    auto* fmt = new QVBoxLayout(gbOutputFormat);
    Compact(fmt);
    cbOutFormat = new QComboBox(gbOutputFormat);
    cbOutFormat->setObjectName(QStringLiteral("cbOutFormat"));
    fmt->addWidget(cbOutFormat);
    return gbOutputFormat;
}

// Labels that get their text here use constants without a language; the others stay empty until
// SetLang. The rows for bitrate and for quality are both laid out at all times, and ApplyEnabling
// decides which of them can be used.
QGroupBox* SettingsPanel::BuildVideoGroup() {
    gbAviVideoOptions = new QGroupBox(pnLeft);
    auto* vid = new QGridLayout(gbAviVideoOptions);
    Compact(vid);
    lblVideoBitrate = new QLabel(Q(lang_main::lblBitrate), gbAviVideoOptions);
    cbAviVideoBitrate = new QComboBox(gbAviVideoOptions);
    cbAviVideoBitrate->setObjectName(QStringLiteral("cbAviVideoBitrate"));
    // The user may type a bitrate that is not listed. NoInsert keeps typed text out of the list,
    // so the items stay those of VideoBitrateItems. For the same reason ReadSettings takes the
    // text of this box and not its index; the frame rate box works alike.
    cbAviVideoBitrate->setEditable(true);
    cbAviVideoBitrate->setMaxVisibleItems(16);
    cbAviVideoBitrate->setInsertPolicy(QComboBox::NoInsert);
    lblVideoKbits = new QLabel(Q(lang_main::lblKbits), gbAviVideoOptions);
    lblVideoFPS = new QLabel(Q(lang_main::lblFps), gbAviVideoOptions);
    cbAviVideoFPS = new QComboBox(gbAviVideoOptions);
    cbAviVideoFPS->setObjectName(QStringLiteral("cbAviVideoFPS"));
    cbAviVideoFPS->setEditable(true);
    cbAviVideoFPS->setInsertPolicy(QComboBox::NoInsert);
    lblVideoRateMode = new QLabel(gbAviVideoOptions);
    cbVideoRateMode = new QComboBox(gbAviVideoOptions);
    cbVideoRateMode->setObjectName(QStringLiteral("cbVideoRateMode"));
    lblVideoQuality = new QLabel(gbAviVideoOptions);
    edVideoQuality = Spin(gbAviVideoOptions, 0, 51);
    edVideoQuality->setObjectName(QStringLiteral("edVideoQuality"));
    lblVideoMaxBitrate = new QLabel(gbAviVideoOptions);
    edVideoMaxBitrate = Spin(gbAviVideoOptions, 0, 999999, 100);
    edVideoMaxBitrate->setObjectName(QStringLiteral("edVideoMaxBitrate"));
    lblVideoMaxKbits = new QLabel(Q(lang_main::lblKbits), gbAviVideoOptions);
    lblFpsMode = new QLabel(gbAviVideoOptions);
    cbFpsMode = new QComboBox(gbAviVideoOptions);
    cbFpsMode->setObjectName(QStringLiteral("cbFpsMode"));
    lblVideoProfile = new QLabel(gbAviVideoOptions);
    cbVideoProfile = new QComboBox(gbAviVideoOptions);
    cbVideoProfile->setObjectName(QStringLiteral("cbVideoProfile"));
    lblVideoLevel = new QLabel(gbAviVideoOptions);
    cbVideoLevel = new QComboBox(gbAviVideoOptions);
    cbVideoLevel->setObjectName(QStringLiteral("cbVideoLevel"));
    cbVideoLevel->setMaxVisibleItems(20);
    // The mode first, then what it uses; the frame rate's mode before its value.
    vid->addWidget(lblVideoRateMode, 0, 0);
    vid->addWidget(cbVideoRateMode, 0, 1, 1, 2);
    vid->addWidget(lblVideoBitrate, 1, 0);
    vid->addWidget(cbAviVideoBitrate, 1, 1);
    vid->addWidget(lblVideoKbits, 1, 2);
    vid->addWidget(lblVideoQuality, 2, 0);
    // Left-aligned because the spin box has a maximum width and would otherwise sit in the middle
    // of a wider cell.
    vid->addWidget(edVideoQuality, 2, 1, Qt::AlignLeft);
    vid->addWidget(lblVideoMaxBitrate, 3, 0);
    vid->addWidget(edVideoMaxBitrate, 3, 1, Qt::AlignLeft);
    vid->addWidget(lblVideoMaxKbits, 3, 2);
    vid->addWidget(lblFpsMode, 4, 0);
    vid->addWidget(cbFpsMode, 4, 1, 1, 2);
    vid->addWidget(lblVideoFPS, 5, 0);
    vid->addWidget(cbAviVideoFPS, 5, 1);
    vid->addWidget(lblVideoProfile, 6, 0);
    vid->addWidget(cbVideoProfile, 6, 1, 1, 2);
    vid->addWidget(lblVideoLevel, 7, 0);
    vid->addWidget(cbVideoLevel, 7, 1, 1, 2);
    // Picture and sound alike; a sound format copies its sound.
    chCopyStreams = new QCheckBox(gbAviVideoOptions);
    chCopyStreams->setObjectName(QStringLiteral("chCopyStreams"));
    // Its words wrap beside it: in one line they would widen the column.
    lblCopyStreams = new QLabel(gbAviVideoOptions);
    lblCopyStreams->setObjectName(QStringLiteral("lblCopyStreams"));
    lblCopyStreams->setWordWrap(true);
    // The label's wish for width is ignored, so its text wraps at whatever the two grid columns it
    // spans offer.
    lblCopyStreams->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblCopyStreams->setBuddy(chCopyStreams);
    // Top and right put the bare box beside the first line of the wrapped text.
    vid->addWidget(chCopyStreams, 8, 0, Qt::AlignRight | Qt::AlignTop);
    vid->addWidget(lblCopyStreams, 8, 1, 1, 2);
    vid->setColumnStretch(1, 1);
    return gbAviVideoOptions;
}

// Middle column: audio.
QFrame* SettingsPanel::BuildAudioColumn() {
    pnAudio = Column(this);
    pnAudio->setObjectName(QStringLiteral("pnAudio"));
    // 6 pixels under the designed 222, so the advanced column holds its longest Polish title.
    pnAudio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* mid = new QVBoxLayout(pnAudio);
    Compact(mid, 2);
    // The same width holder as in the format column: with a 1 pixel frame it measures 216 - 4 - 2
    // = 210.
    mid->addItem(
        new QSpacerItem(216 - 2 * 2 - 2 * pnAudio->frameWidth(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    lblAudioSettings = ColumnTitle(pnAudio);
    mid->addWidget(lblAudioSettings);
    mid->addWidget(BuildAudioGroup());
    mid->addStretch(1);
    return pnAudio;
}

QGroupBox* SettingsPanel::BuildAudioGroup() {
    gbAudioOptions = new QGroupBox(pnAudio);
    auto* aud = new QGridLayout(gbAudioOptions);
    Compact(aud);
    lblAudioBitrate = new QLabel(Q(lang_main::lblBitrate), gbAudioOptions);
    cbAudioBitrate = new QComboBox(gbAudioOptions);
    cbAudioBitrate->setObjectName(QStringLiteral("cbAudioBitrate"));
    cbAudioBitrate->setMaxVisibleItems(16);
    lblAudioKbits = new QLabel(Q(lang_main::lblKbits), gbAudioOptions);
    lblAudioSampling = new QLabel(gbAudioOptions);
    cbAudioSampling = new QComboBox(gbAudioOptions);
    cbAudioSampling->setObjectName(QStringLiteral("cbAudioSampling"));
    lblAudioHz = new QLabel(Q(lang_main::lblHz), gbAudioOptions);
    lblAudioVolumeInfo = new QLabel(gbAudioOptions);
    tbAudioVolume = new QSlider(Qt::Horizontal, gbAudioOptions);
    tbAudioVolume->setObjectName(QStringLiteral("tbAudioVolume"));
    // The slider clamps what FillSettings gives it, so a volume of 400 is shown, and read back, as
    // 300.
    tbAudioVolume->setRange(0, 300);
    tbAudioVolume->setSingleStep(1);
    tbAudioVolume->setPageStep(10);
    tbAudioVolume->setTickInterval(10);
    tbAudioVolume->setTickPosition(QSlider::TicksAbove);
    lblAudioVolume = new QLabel(gbAudioOptions);
    lblAudioVolume->setObjectName(QStringLiteral("lblAudioVolume"));
    // Room for the widest text the slider can give, so the grid does not shift while the number
    // grows from 5 % to 300 %.
    lblAudioVolume->setMinimumWidth(lblAudioVolume->fontMetrics().horizontalAdvance(QStringLiteral("300 %")) +
                                    2);
    chAudioDontCopy = new QCheckBox(gbAudioOptions);
    chAudioDontCopy->setObjectName(QStringLiteral("chAudioDontCopy"));
    aud->addWidget(lblAudioBitrate, 0, 0);
    aud->addWidget(cbAudioBitrate, 0, 1);
    aud->addWidget(lblAudioKbits, 0, 2);
    aud->addWidget(lblAudioSampling, 1, 0);
    aud->addWidget(cbAudioSampling, 1, 1);
    aud->addWidget(lblAudioHz, 1, 2);
    aud->addWidget(lblAudioVolumeInfo, 2, 0);
    aud->addWidget(tbAudioVolume, 2, 1);
    aud->addWidget(lblAudioVolume, 2, 2);
    chSurroundTrack = new QCheckBox(gbAudioOptions);
    chSurroundTrack->setObjectName(QStringLiteral("chSurroundTrack"));
    chKeepSourceRate = new QCheckBox(gbAudioOptions);
    chKeepSourceRate->setObjectName(QStringLiteral("chKeepSourceRate"));
    aud->addWidget(chAudioDontCopy, 3, 0, 1, 3);
    aud->addWidget(chSurroundTrack, 4, 0, 1, 3);
    aud->addWidget(chKeepSourceRate, 5, 0, 1, 3);
    aud->setColumnStretch(1, 1);
    return gbAudioOptions;
}

// Right column: the advanced settings in a scroll area.
QFrame* SettingsPanel::BuildAdvancedColumn() {
    pnRight = Column(this);
    pnRight->setObjectName(QStringLiteral("pnRight"));
    auto* right = new QVBoxLayout(pnRight);
    Compact(right, 0);
    // These replace the margins and spacing Compact has just set, so they have to follow it.
    right->setContentsMargins(0, 2, 0, 0);
    right->setSpacing(0);
    lblAdvancedSettings = ColumnTitle(pnRight);
    right->addWidget(lblAdvancedSettings);
    sboxAdvanced = new DownScrollArea(pnRight);
    sboxAdvanced->setObjectName(QStringLiteral("sboxAdvanced"));
    sboxAdvanced->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls inside; the area itself shows no focus.
    sboxAdvanced->setFocusPolicy(Qt::NoFocus);
    // The content follows the width of the area. With no horizontal bar anything wider would be
    // cut, which the minimum width of DownScrollArea prevents.
    sboxAdvanced->setWidgetResizable(true);
    sboxAdvanced->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sboxAdvanced->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area has to exist before its content, which is created as its child.
    sboxAdvanced->setWidget(BuildAdvancedContent());
    right->addWidget(sboxAdvanced, 1);
    return pnRight;
}

// Resolution and size limit above each other beside the cropping, then the
// time limits and the additional parameters.
QWidget* SettingsPanel::BuildAdvancedContent() {
    auto* content = new QWidget(sboxAdvanced);
    auto* adv = new QVBoxLayout(content);
    Compact(adv, 1);
    adv->setContentsMargins(1, 1, 0, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(3);
    auto* topLeft = new QVBoxLayout;
    topLeft->setSpacing(3);
    topLeft->addWidget(BuildResolutionGroup(content));
    topLeft->addWidget(BuildSizeLimitGroup(content));
    top->addLayout(topLeft, 1);
    top->addWidget(BuildCroppingGroup(content), 1);
    adv->addLayout(top);

    adv->addWidget(BuildTimeLimitsGroup(content));
    adv->addWidget(BuildParamsGroup(content));
    adv->addStretch(1);
    return content;
}

QGroupBox* SettingsPanel::BuildResolutionGroup(QWidget* parent) {
    gbResolution = new QGroupBox(parent);
    auto* res = new QGridLayout(gbResolution);
    Compact(res);
    cbResolution = new QComboBox(gbResolution);
    cbResolution->setObjectName(QStringLiteral("cbResolution"));
    cbResolution->setMaxVisibleItems(18);
    // The box takes its width from six characters instead of its longest item, so a long
    // resolution name does not widen the column.
    cbResolution->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbResolution->setMinimumContentsLength(6);
    lblResWidth = new QLabel(gbResolution);
    // Starting at 2 in steps of 2, the arrows go through the even sizes; an odd one can still be
    // typed. The lower end also means that a stored width of 0 appears, and is read back, as 2.
    edResWidth = Spin(gbResolution, 2, 5000, 2);
    edResWidth->setObjectName(QStringLiteral("edResWidth"));
    lblResX = new QLabel(Q(lang_main::lblResX), gbResolution);
    lblResHeight = new QLabel(gbResolution);
    edResHeight = Spin(gbResolution, 2, 5000, 2);
    edResHeight->setObjectName(QStringLiteral("edResHeight"));
    res->addWidget(cbResolution, 0, 0, 1, 3);
    res->addWidget(lblResWidth, 1, 0);
    res->addWidget(lblResHeight, 1, 2);
    res->addWidget(edResWidth, 2, 0);
    res->addWidget(lblResX, 2, 1);
    res->addWidget(edResHeight, 2, 2);
    chSizeUpTo = new QCheckBox(gbResolution);
    chSizeUpTo->setObjectName(QStringLiteral("chSizeUpTo"));
    res->addWidget(chSizeUpTo, 3, 0, 1, 3);
    return gbResolution;
}

QGroupBox* SettingsPanel::BuildSizeLimitGroup(QWidget* parent) {
    gbSizeLimit = new QGroupBox(parent);
    auto* size = new QGridLayout(gbSizeLimit);
    Compact(size);
    chSizeLimit = new QCheckBox(gbSizeLimit);
    chSizeLimit->setObjectName(QStringLiteral("chSizeLimit"));
    edSizeLimit = new QLineEdit(gbSizeLimit);
    edSizeLimit->setObjectName(QStringLiteral("edSizeLimit"));
    cbSizeLimitUnit = new QComboBox(gbSizeLimit);
    cbSizeLimitUnit->setObjectName(QStringLiteral("cbSizeLimitUnit"));
    size->addWidget(chSizeLimit, 0, 0, 1, 2);
    size->addWidget(edSizeLimit, 1, 0);
    size->addWidget(cbSizeLimitUnit, 1, 1);
    return gbSizeLimit;
}

QGroupBox* SettingsPanel::BuildCroppingGroup(QWidget* parent) {
    gbCropping = new QGroupBox(parent);
    auto* crop = new QGridLayout(gbCropping);
    Compact(crop);
    lblCropTop = new QLabel(gbCropping);
    edCropTop = Spin(gbCropping, 0, 5000);
    edCropTop->setObjectName(QStringLiteral("edCropTop"));
    lblCropBottom = new QLabel(gbCropping);
    edCropBottom = Spin(gbCropping, 0, 5000);
    edCropBottom->setObjectName(QStringLiteral("edCropBottom"));
    lblCropLeft = new QLabel(gbCropping);
    edCropLeft = Spin(gbCropping, 0, 5000);
    edCropLeft->setObjectName(QStringLiteral("edCropLeft"));
    lblCropRight = new QLabel(gbCropping);
    edCropRight = Spin(gbCropping, 0, 5000);
    edCropRight->setObjectName(QStringLiteral("edCropRight"));
    crop->addWidget(lblCropTop, 0, 0);
    crop->addWidget(edCropTop, 1, 0);
    crop->addWidget(lblCropBottom, 2, 0);
    crop->addWidget(edCropBottom, 3, 0);
    crop->addWidget(lblCropLeft, 0, 1);
    crop->addWidget(edCropLeft, 1, 1);
    crop->addWidget(lblCropRight, 2, 1);
    crop->addWidget(edCropRight, 3, 1);
    // An empty stretching row takes the extra height when the two groups on the left are taller,
    // which keeps each label next to its spin box.
    crop->setRowStretch(4, 1);
    return gbCropping;
}

QGroupBox* SettingsPanel::BuildTimeLimitsGroup(QWidget* parent) {
    gbTimeLimits = new QGroupBox(parent);
    auto* time = new QGridLayout(gbTimeLimits);
    Compact(time);
    // Duration above the start offset: side by side the six labelled spinners do not fit the column.
    auto timeBlock = [&](int row, QCheckBox*& check, QLabel*& lh, QSpinBox*& h, QLabel*& lm, QSpinBox*& m,
                         QLabel*& ls, QSpinBox*& s, const char* name) {
        // Fills the members passed by reference and uses two grid rows: the labels in row, the
        // spin boxes in row + 1, and the check box across both, at the bottom so that it lines up
        // with the spin boxes. The two blocks therefore start at rows 0 and 2.
        check = new QCheckBox(gbTimeLimits);
        check->setObjectName(QString::fromLatin1(name));
        lh = new QLabel(gbTimeLimits);
        h = Spin(gbTimeLimits, 0, 100);
        lm = new QLabel(gbTimeLimits);
        m = Spin(gbTimeLimits, 0, 60);
        ls = new QLabel(gbTimeLimits);
        s = Spin(gbTimeLimits, 0, 60);
        time->addWidget(check, row, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
        time->addWidget(lh, row, 1);
        time->addWidget(lm, row, 2);
        time->addWidget(ls, row, 3);
        time->addWidget(h, row + 1, 1);
        time->addWidget(m, row + 1, 2);
        time->addWidget(s, row + 1, 3);
    };
    timeBlock(0, chTimeLimitDuration, lblTimeLimitDH, edTimeLimitDH, lblTimeLimitDM, edTimeLimitDM,
              lblTimeLimitDS, edTimeLimitDS, "chTimeLimitDuration");
    timeBlock(2, chTimeLimitStart, lblTimeLimitSH, edTimeLimitSH, lblTimeLimitSM, edTimeLimitSM,
              lblTimeLimitSS, edTimeLimitSS, "chTimeLimitStart");
    time->setColumnStretch(0, 1);
    edTimeLimitDH->setObjectName(QStringLiteral("edTimeLimitDH"));
    edTimeLimitSH->setObjectName(QStringLiteral("edTimeLimitSH"));
    return gbTimeLimits;
}

QGroupBox* SettingsPanel::BuildParamsGroup(QWidget* parent) {
    gbParams = new QGroupBox(parent);
    auto* params = new QVBoxLayout(gbParams);
    Compact(params);
    auto* paramsTop = new QHBoxLayout;
    paramsTop->addStretch(1);
    SpeedButton2 = new QPushButton(Q(lang_main::btnInfo), gbParams);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setFlat(false);
    SpeedButton2->setFixedHeight(18);
    // A click on the button leaves the focus where it was, so the cursor stays in the field being
    // edited.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    paramsTop->addWidget(SpeedButton2);
    params->addLayout(paramsTop);
    meParams = new QPlainTextEdit(gbParams);
    meParams->setObjectName(QStringLiteral("meParams"));
    meParams->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meParams->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meParams->setFixedHeight(60);
    // Tab leaves the field instead of typing a tab character, so the keyboard can get past it.
    meParams->setTabChangesFocus(true);
    params->addWidget(meParams);
    return gbParams;
}

void SettingsPanel::ConnectHandlers() {
    // The tip is renewed even while the panel is being filled, since it concerns this box alone;
    // the rules come second and are held back then.
    connect(cbOutFormat, &QComboBox::currentIndexChanged, this, [this] {
        ShowCurrentFormatTip();
        cbOutFormatChange();
    });
    connect(cbResolution, &QComboBox::currentIndexChanged, this, [this] { cbResolutionChange(); });
    connect(chAudioDontCopy, &QCheckBox::toggled, this, [this] { chAudioDontCopyClick(); });
    connect(chSizeLimit, &QCheckBox::toggled, this, [this] { chSizeLimitClick(); });
    connect(chTimeLimitDuration, &QCheckBox::toggled, this, [this] { chTimeLimitDurationClick(); });
    // Both time limits share one handler: it only asks for the rules to run, and
    // ReadEnablingInputs reads each box by itself.
    connect(chTimeLimitStart, &QCheckBox::toggled, this, [this] { chTimeLimitDurationClick(); });
    connect(cbVideoRateMode, &QComboBox::currentIndexChanged, this, [this] { RunRulesUnlessUpdating(); });
    connect(cbFpsMode, &QComboBox::currentIndexChanged, this, [this] { RunRulesUnlessUpdating(); });
    connect(tbAudioVolume, &QSlider::valueChanged, this, [this](int v) { tbAudioVolumeChange(v); });
    connect(SpeedButton2, &QPushButton::clicked, this, &SettingsPanel::infoClicked);
    // What a format needs from the encoder follows these; filling the panel tells once at its end.
    const auto needsChanged = [this] {
        if (!ctx_.UpdatingControls)
            emit formatNeedsChanged();
    };
    for (QSpinBox* crop : {edCropTop, edCropBottom, edCropLeft, edCropRight})
        connect(crop, &QSpinBox::valueChanged, this, needsChanged);
    connect(tbAudioVolume, &QSlider::valueChanged, this, needsChanged);
    connect(chAudioDontCopy, &QCheckBox::toggled, this, needsChanged);
    connect(meParams, &QPlainTextEdit::textChanged, this, needsChanged);
    // A second sound track and a box to fit into ask more of the encoder.
    connect(chSurroundTrack, &QCheckBox::toggled, this, needsChanged);
    connect(chSizeUpTo, &QCheckBox::toggled, this, needsChanged);
    // A second connection on this box. Qt calls slots in the order they were connected, so
    // ruleInputChanged goes out before formatNeedsChanged.
    connect(cbFpsMode, &QComboBox::currentIndexChanged, this, needsChanged);
}

// Filling the panel changes one control after another, and without this check the rules would run
// on a mixture of old and new values. Whoever fills the panel has to see to the rules afterwards:
// FillSettings sends no ruleInputChanged.
void SettingsPanel::RunRulesUnlessUpdating() {
    if (!ctx_.UpdatingControls)
        emit ruleInputChanged();
}

void SettingsPanel::cbOutFormatChange() {
    RunRulesUnlessUpdating();
}
void SettingsPanel::cbResolutionChange() {
    RunRulesUnlessUpdating();
}
void SettingsPanel::chAudioDontCopyClick() {
    RunRulesUnlessUpdating();
}
void SettingsPanel::chSizeLimitClick() {
    RunRulesUnlessUpdating();
}
void SettingsPanel::chTimeLimitDurationClick() {
    RunRulesUnlessUpdating();
}

void SettingsPanel::tbAudioVolumeChange(int position) {
    // Runs whatever UpdatingControls says: the label always shows the position.
    lblAudioVolume->setText(QString::number(position) + QStringLiteral(" %"));
}

// Needed before the first FillSettings, because selecting in an empty list selects nothing. The
// guard keeps the filling and the starting choices from looking like changes made by the user.
void SettingsPanel::PrepareControls(const std::vector<std::string>& resolutionItems) {
    FlagGuard updating(ctx_.UpdatingControls);
    FillCombo(cbOutFormat, OutputFormatItems());
    cbOutFormat->setCurrentIndex(0);
    FillCombo(cbResolution, resolutionItems);
    cbResolution->setCurrentIndex(0);
    FillCombo(cbAudioSampling, AudioSamplingItems());
    cbAudioSampling->setCurrentIndex(0);
    FillCombo(cbAviVideoBitrate, VideoBitrateItems());
    cbAviVideoBitrate->setCurrentIndex(0);
    FillCombo(cbAviVideoFPS, VideoFpsItems());
    cbAviVideoFPS->setCurrentIndex(kDefaultVideoFpsItem);
    FillCombo(cbAudioBitrate, AudioBitrateItems());
    cbAudioBitrate->setCurrentIndex(0);
    FillCombo(cbSizeLimitUnit, SizeLimitUnitItems());
    cbSizeLimitUnit->setCurrentIndex(1);
    // The four lists filled here have nothing selected after their first filling, so the starting
    // choices for them must follow this call.
    FillLanguageLists();
    const EncoderSettings defaults;
    // The enum value serves as the item's index, as it does in FillSettings and ReadSettings, so
    // the items must stay in the order of the enum. The frame rate mode below works the same way.
    cbVideoRateMode->setCurrentIndex(static_cast<int>(defaults.RateMode));
    edVideoQuality->setValue(defaults.VideoQuality);
    cbFpsMode->setCurrentIndex(static_cast<int>(defaults.FpsMode));
    cbVideoProfile->setCurrentIndex(0);
    cbVideoLevel->setCurrentIndex(0);
    // A slider still at its starting value has raised no valueChanged, so the label gets its first
    // text by a direct call.
    tbAudioVolumeChange(tbAudioVolume->value());
}

// Reads the controls whether they are enabled or not, so a value the rules have greyed out is kept
// in the settings. Where an index is stored as it is, such as the output format, a list without a
// selection gives -1.
EncoderSettings SettingsPanel::ReadSettings() const {
    EncoderSettings s;
    s.OutputFormat = cbOutFormat->currentIndex();
    s.VideoBitrate = cbAviVideoBitrate->currentText().toStdString();
    s.VideoFPS = cbAviVideoFPS->currentText().toStdString();
    s.AudioBitrate = cbAudioBitrate->currentIndex();
    s.AudioSampling = cbAudioSampling->currentIndex();
    s.DoNotCopyAudio = chAudioDontCopy->isChecked();
    s.CopyStreams = chCopyStreams->isChecked();
    s.Volume = tbAudioVolume->value();
    s.Resolution = cbResolution->currentIndex();
    s.ResWidth = Short(edResWidth->value());
    s.ResHeight = Short(edResHeight->value());
    s.CropTop = Short(edCropTop->value());
    s.CropBottom = Short(edCropBottom->value());
    s.CropLeft = Short(edCropLeft->value());
    s.CropRight = Short(edCropRight->value());
    s.SizeLimit = chSizeLimit->isChecked();
    s.SizeLimitValue = edSizeLimit->text().toStdString();
    s.SizeLimitUnit = cbSizeLimitUnit->currentIndex();
    s.TimeLimitDuration = chTimeLimitDuration->isChecked();
    s.TimeLimitDH = Short(edTimeLimitDH->value());
    s.TimeLimitDM = Short(edTimeLimitDM->value());
    s.TimeLimitDS = Short(edTimeLimitDS->value());
    s.TimeLimitStart = chTimeLimitStart->isChecked();
    s.TimeLimitSH = Short(edTimeLimitSH->value());
    s.TimeLimitSM = Short(edTimeLimitSM->value());
    s.TimeLimitSS = Short(edTimeLimitSS->value());
    // Anything but the quality item counts as Bitrate, also the -1 of a list without a selection.
    s.RateMode = cbVideoRateMode->currentIndex() == static_cast<int>(VideoRateMode::ConstantQuality)
                     ? VideoRateMode::ConstantQuality
                     : VideoRateMode::Bitrate;
    s.VideoQuality = edVideoQuality->value();
    s.VideoMaxBitrate = edVideoMaxBitrate->value();
    s.SizeUpTo = chSizeUpTo->isChecked();
    const int fps = cbFpsMode->currentIndex();
    // A cast of -1 would make a value outside the enum, so no selection becomes Fixed.
    s.FpsMode = fps < 0 ? FrameRateMode::Fixed : static_cast<FrameRateMode>(fps);
    // Stored as the value behind the item and not as its index or its shown text, which changes
    // with the language. The level below is stored the same way.
    s.VideoProfile = ItemText(VideoProfileValues(), cbVideoProfile->currentIndex());
    s.VideoLevel = ItemText(VideoLevelValues(), cbVideoLevel->currentIndex());
    s.SurroundTrack = chSurroundTrack->isChecked();
    s.KeepSourceRate = chKeepSourceRate->isChecked();
    const QString params = meParams->toPlainText();
    // Splitting an empty text gives one empty line, so without the check an empty field would be
    // stored as one empty parameter. Empty lines between others are kept: a, an empty line and b
    // give three entries.
    if (!params.isEmpty())
        for (const QString& line : params.split(QLatin1Char('\n')))
            s.AdditionalParams.push_back(line.toStdString());
    return s;
}

// The counterpart of ReadSettings: a field added to one needs its line in the other. The single
// changes send nothing to the outside; the signal at the end stands for them all.
void SettingsPanel::FillSettings(const EncoderSettings& s) {
    FlagGuard updating(ctx_.UpdatingControls);
    auto select = [](QComboBox* combo, int index) {
        // An index outside the list clears the selection: in a list of five both 7 and -1 leave
        // the box empty, and ReadSettings then sees -1 and not a neighbouring choice.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    select(cbOutFormat, s.OutputFormat);
    // The index comes first, because choosing an item rewrites the edit text. A listed value
    // selects its item; a value of 1234 that is not listed gives -1, which blanks the field, and
    // the next line puts 1234 in. The frame rate is set by the same two steps.
    cbAviVideoBitrate->setCurrentIndex(cbAviVideoBitrate->findText(Q(s.VideoBitrate)));
    cbAviVideoBitrate->setEditText(Q(s.VideoBitrate));
    cbAviVideoFPS->setCurrentIndex(cbAviVideoFPS->findText(Q(s.VideoFPS)));
    cbAviVideoFPS->setEditText(Q(s.VideoFPS));
    select(cbAudioBitrate, s.AudioBitrate);
    select(cbAudioSampling, s.AudioSampling);
    chAudioDontCopy->setChecked(s.DoNotCopyAudio);
    chCopyStreams->setChecked(s.CopyStreams);
    tbAudioVolume->setValue(s.Volume);
    // Called directly, since setValue raises no signal when the slider already stands at that
    // value.
    tbAudioVolumeChange(tbAudioVolume->value());
    select(cbResolution, s.Resolution);
    edResWidth->setValue(s.ResWidth);
    edResHeight->setValue(s.ResHeight);
    edCropTop->setValue(s.CropTop);
    edCropBottom->setValue(s.CropBottom);
    edCropLeft->setValue(s.CropLeft);
    edCropRight->setValue(s.CropRight);
    chSizeLimit->setChecked(s.SizeLimit);
    edSizeLimit->setText(Q(s.SizeLimitValue));
    select(cbSizeLimitUnit, s.SizeLimitUnit);
    chTimeLimitDuration->setChecked(s.TimeLimitDuration);
    edTimeLimitDH->setValue(s.TimeLimitDH);
    edTimeLimitDM->setValue(s.TimeLimitDM);
    edTimeLimitDS->setValue(s.TimeLimitDS);
    chTimeLimitStart->setChecked(s.TimeLimitStart);
    edTimeLimitSH->setValue(s.TimeLimitSH);
    edTimeLimitSM->setValue(s.TimeLimitSM);
    edTimeLimitSS->setValue(s.TimeLimitSS);
    QStringList lines;
    for (const std::string& line : s.AdditionalParams)
        lines.append(Q(line));
    // Undoes the split in ReadSettings: an empty list gives an empty field, which comes back as an
    // empty list.
    meParams->setPlainText(lines.join(QLatin1Char('\n')));
    cbVideoRateMode->setCurrentIndex(static_cast<int>(s.RateMode));
    edVideoQuality->setValue(s.VideoQuality);
    edVideoMaxBitrate->setValue(s.VideoMaxBitrate);
    chSizeUpTo->setChecked(s.SizeUpTo);
    select(cbFpsMode, static_cast<int>(s.FpsMode));
    // The stored value is turned back into an index through the same value list ReadSettings uses.
    // The level below follows the same path.
    select(cbVideoProfile, ItemOfValue(VideoProfileValues(), s.VideoProfile));
    select(cbVideoLevel, ItemOfValue(VideoLevelValues(), s.VideoLevel));
    chSurroundTrack->setChecked(s.SurroundTrack);
    chKeepSourceRate->setChecked(s.KeepSourceRate);
    sboxAdvanced->verticalScrollBar()->setValue(0);
    // Sent directly, since needsChanged was silent throughout the filling. It has to come last:
    // sent earlier, it would let a listener read settings that are only half in place.
    emit formatNeedsChanged();
}

// The flag is needed because lists with translated items are emptied and filled again, which
// changes their index for a moment. The selections survive, and no signal reports a change the
// user did not make.
void SettingsPanel::SetLang(Language lang) {
    FlagGuard updating(ctx_.UpdatingControls);
    // Stored first: FillLanguageLists, SetAccessibleNames and ShowFormatSupport take the language
    // from this member.
    lang_ = lang;
    using namespace lang_main;
    // The members bear the same names as the text functions and hide them inside this class, so
    // these calls need the lang_main:: prefix. Functions such as edTimeLimitH below share no name
    // with a member and do without it.
    lblOutputFormat->setText(Q(lang_main::lblOutputFormat(lang)));
    gbOutputFormat->setTitle(Q(lang_main::gbOutputFormat(lang)));
    gbAviVideoOptions->setTitle(Q(lang_main::gbAviVideoOptions(lang)));
    lblAudioSettings->setText(Q(lang_main::lblAudioSettings(lang)));
    gbAudioOptions->setTitle(Q(lang_main::gbAudioOptions(lang)));
    lblAudioSampling->setText(Q(lang_main::lblAudioSampling(lang)));
    lblAudioVolumeInfo->setText(Q(lang_main::lblAudioVolumeInfo(lang)));
    chAudioDontCopy->setText(Q(lang_main::chAudioDontCopy(lang)));
    lblCopyStreams->setText(Q(txt::CopyStreamsBox(lang)));
    chCopyStreams->setAccessibleName(Q(txt::CopyStreamsBox(lang)));
    lblAdvancedSettings->setText(Q(lang_main::lblAdvancedSettings(lang)));
    gbResolution->setTitle(Q(lang_main::gbResolution(lang)));
    // Item 1 is the entry for a custom size, the one text of this list that is translated here, so
    // the list need not be filled again. The count check covers a call made before PrepareControls
    // has filled it.
    if (cbResolution->count() > 1) {
        const int selected = cbResolution->currentIndex();
        cbResolution->setItemText(1, Q(ResolutionCustomText(lang)));
        cbResolution->setCurrentIndex(selected);
    }
    lblResWidth->setText(Q(lang_main::edResWidth(lang)));
    lblResHeight->setText(Q(lang_main::edResHeight(lang)));
    gbCropping->setTitle(Q(lang_main::gbCropping(lang)));
    lblCropTop->setText(Q(lang_main::edCropTop(lang)));
    lblCropBottom->setText(Q(lang_main::edCropBottom(lang)));
    lblCropLeft->setText(Q(lang_main::edCropLeft(lang)));
    lblCropRight->setText(Q(lang_main::edCropRight(lang)));
    chSizeLimit->setText(Q(lang_main::chSizeLimit(lang)));
    gbTimeLimits->setTitle(Q(lang_main::gbTimeLimits(lang)));
    chTimeLimitDuration->setText(Q(lang_main::chTimeLimitDuration(lang)));
    chTimeLimitStart->setText(Q(lang_main::chTimeLimitStart(lang)));
    for (QLabel* l : {lblTimeLimitDH, lblTimeLimitSH})
        l->setText(Q(edTimeLimitH(lang)));
    for (QLabel* l : {lblTimeLimitDM, lblTimeLimitSM})
        l->setText(Q(edTimeLimitM(lang)));
    for (QLabel* l : {lblTimeLimitDS, lblTimeLimitSS})
        l->setText(Q(edTimeLimitS(lang)));
    gbParams->setTitle(Q(lang_main::gbParams(lang)));
    lblVideoRateMode->setText(Q(txt::lblVideoRateMode(lang)));
    lblVideoQuality->setText(Q(txt::lblVideoQuality(lang)));
    edVideoQuality->setToolTip(Q(txt::hintVideoQuality(lang)));
    lblVideoMaxBitrate->setText(Q(txt::lblVideoMaxBitrate(lang)));
    edVideoMaxBitrate->setToolTip(Q(txt::hintVideoMaxBitrate(lang)));
    lblFpsMode->setText(Q(txt::lblFpsMode(lang)));
    lblVideoProfile->setText(Q(txt::lblVideoProfile(lang)));
    lblVideoLevel->setText(Q(txt::lblVideoLevel(lang)));
    chSurroundTrack->setText(Q(txt::chSurroundTrack(lang)));
    chKeepSourceRate->setText(Q(txt::chKeepSourceRate(lang)));
    chSizeUpTo->setText(Q(txt::chSizeUpTo(lang)));
    chSizeUpTo->setToolTip(Q(txt::hintSizeUpTo(lang)));
    FillLanguageLists();
    // Puts the names together from the captions set above, so it has to come after them.
    SetAccessibleNames();
    ShowFormatSupport();
}

void SettingsPanel::FillLanguageLists() {
    const auto refill = [](QComboBox* combo, const std::vector<std::string>& items) {
        // The choice is carried over by index, so an item must have the same place in both
        // languages. No selection stays no selection, and an index past the end of the new list
        // becomes -1.
        const int selected = combo->currentIndex();
        FillCombo(combo, items);
        combo->setCurrentIndex(selected < combo->count() ? selected : -1);
    };
    refill(cbVideoRateMode, VideoRateModeItems(lang_));
    refill(cbFpsMode, FrameRateModeItems(lang_));
    refill(cbVideoProfile, VideoProfileItems(lang_));
    refill(cbVideoLevel, VideoLevelItems(lang_));
}

void SettingsPanel::SetFormatSupport(const std::vector<FormatDecision>& decisions) {
    // Kept so that a language switch can write the tips anew from the same decisions. Entry i
    // belongs to item i of the format list, so both must have the same order.
    formatSupport_ = decisions;
    ShowFormatSupport();
}

namespace {

// "this FFmpeg has no MPEG-4 encoder" as a sentence of its own.
QString Sentence(const std::string& clause) {
    QString text = Q(clause);
    if (!text.isEmpty()) {
        // text[0] needs at least one character, hence the check; an empty clause stays empty and
        // gets no full stop.
        text[0] = text[0].toUpper();
        text += QLatin1Char('.');
    }
    return text;
}

} // namespace

// Each pass writes all marks of an item, the empty ones too, so a format that was refused before
// and is possible now loses its grey, its sign and the old reason. The grey is only a colour: a
// refused format can still be selected.
void SettingsPanel::ShowFormatSupport() {
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Once one item has the sign, the others get an empty one of its size, so the names stay in line.
    bool anyRefused = false;
    for (const FormatDecision& d : formatSupport_)
        anyRefused = anyRefused || !d.Possible;
    QIcon blank;
    if (anyRefused) {
        // A transparent picture of the icon's size holds the place. With nothing refused the icon
        // stays null, and the names need no indent.
        QPixmap clear(cbOutFormat->iconSize());
        clear.fill(Qt::transparent);
        blank = QIcon(clear);
    }
    for (int i = 0; i < cbOutFormat->count(); ++i) {
        // An item without a decision, because none has come yet or the vector is shorter than the
        // list, is shown as an ordinary one.
        const FormatDecision* d =
            static_cast<size_t>(i) < formatSupport_.size() ? &formatSupport_[i] : nullptr;
        QString tip;
        if (d != nullptr && !d->Possible) {
            tip = Sentence(FormatRefusalText(*d, lang_));
        } else if (d != nullptr) {
            // A possible format can have notes too, shown one per line. With no notes the tip is
            // empty, and the empty QVariant below clears what an earlier pass left.
            QStringList notes;
            for (const std::string& note : FallbackNotes(*d, lang_))
                notes.append(Q(note));
            tip = notes.join(QLatin1Char('\n'));
        }
        const bool refused = d != nullptr && !d->Possible;
        cbOutFormat->setItemData(i, tip.isEmpty() ? QVariant() : QVariant(tip), Qt::ToolTipRole);
        cbOutFormat->setItemData(i, tip.isEmpty() ? QVariant() : QVariant(tip),
                                 Qt::AccessibleDescriptionRole);
        cbOutFormat->setItemData(i, refused ? QVariant(grey) : QVariant(), Qt::ForegroundRole);
        cbOutFormat->setItemIcon(i, refused ? warning : blank);
    }
    ShowCurrentFormatTip();
}

// The closed box tells why as well.
void SettingsPanel::ShowCurrentFormatTip() {
    // With no item selected the data is invalid and reads as an empty string, which clears the tip
    // and the description.
    const QString tip = cbOutFormat->currentData(Qt::ToolTipRole).toString();
    cbOutFormat->setToolTip(tip);
    cbOutFormat->setAccessibleDescription(tip);
}

namespace {

// A caption as a name: without its trailing " :" and its "&".
QString Bare(const QString& caption) {
    // A caption "Bit&rate :" loses its mark, then the colon, and the last trimmed() takes the
    // blank that stood before the colon, which leaves "Bitrate".
    QString t = QString(caption).remove(QLatin1Char('&')).trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

// What a screen reader says for a control: its group and its own label.
void Name(QWidget* control, const QString& group, const QString& label) {
    // A label "Top :" in a group titled "Cropping" gives "Cropping, Top"; an empty label gives the
    // group's name alone, without the comma.
    control->setAccessibleName(label.isEmpty() ? Bare(group)
                                               : Bare(group) + QStringLiteral(", ") + Bare(label));
}

} // namespace

// Relies on the captions as they stand, so it belongs at the end of SetLang. A control added to
// the panel needs a line here to be announced with its group.
void SettingsPanel::SetAccessibleNames() {
    Name(cbOutFormat, gbOutputFormat->title(), {});
    // The two "Bitrate :" labels say which bitrate they are.
    lblVideoBitrate->setAccessibleName(Q(lang_main::lblVideoBitrateName(lang_)));
    lblAudioBitrate->setAccessibleName(Q(lang_main::lblAudioBitrateName(lang_)));
    // Uses the accessible name set just above and not the visible text, which is the same for
    // picture and sound. The unit is added from the label behind the box.
    Name(cbAviVideoBitrate, gbAviVideoOptions->title(),
         lblVideoBitrate->accessibleName() + QLatin1Char(' ') + lblVideoKbits->text());
    Name(cbAviVideoFPS, gbAviVideoOptions->title(), lblVideoFPS->text());
    Name(cbVideoRateMode, gbAviVideoOptions->title(), lblVideoRateMode->text());
    Name(edVideoQuality, gbAviVideoOptions->title(), lblVideoQuality->text());
    Name(edVideoMaxBitrate, gbAviVideoOptions->title(),
         lblVideoMaxBitrate->text() + QLatin1Char(' ') + lblVideoMaxKbits->text());
    Name(cbFpsMode, gbAviVideoOptions->title(), lblFpsMode->text());
    Name(cbVideoProfile, gbAviVideoOptions->title(), lblVideoProfile->text());
    Name(cbVideoLevel, gbAviVideoOptions->title(), lblVideoLevel->text());
    Name(cbAudioBitrate, gbAudioOptions->title(),
         lblAudioBitrate->accessibleName() + QLatin1Char(' ') + lblAudioKbits->text());
    Name(cbAudioSampling, gbAudioOptions->title(),
         lblAudioSampling->text() + QLatin1Char(' ') + lblAudioHz->text());
    Name(tbAudioVolume, gbAudioOptions->title(), lblAudioVolumeInfo->text());
    Name(cbResolution, gbResolution->title(), {});
    Name(edResWidth, gbResolution->title(), lblResWidth->text());
    Name(edResHeight, gbResolution->title(), lblResHeight->text());
    // The size field and its unit have no label of their own, so the text of their check box takes
    // the place of the group's title.
    Name(edSizeLimit, chSizeLimit->text(), {});
    Name(cbSizeLimitUnit, chSizeLimit->text(), QStringLiteral("MB / KB"));
    Name(edCropTop, gbCropping->title(), lblCropTop->text());
    Name(edCropBottom, gbCropping->title(), lblCropBottom->text());
    Name(edCropLeft, gbCropping->title(), lblCropLeft->text());
    Name(edCropRight, gbCropping->title(), lblCropRight->text());
    // The labels for hours, minutes and seconds read the same for both limits; the text of the
    // check box tells the duration from the start.
    Name(edTimeLimitDH, chTimeLimitDuration->text(), lblTimeLimitDH->text());
    Name(edTimeLimitDM, chTimeLimitDuration->text(), lblTimeLimitDM->text());
    Name(edTimeLimitDS, chTimeLimitDuration->text(), lblTimeLimitDS->text());
    Name(edTimeLimitSH, chTimeLimitStart->text(), lblTimeLimitSH->text());
    Name(edTimeLimitSM, chTimeLimitStart->text(), lblTimeLimitSM->text());
    Name(edTimeLimitSS, chTimeLimitStart->text(), lblTimeLimitSS->text());
    Name(meParams, gbParams->title(), {});
}

// Puts the verdicts of the rules onto the controls, a label together with its field so that both
// turn grey at once. The format list and the check boxes of the size and time limits are left
// alone here: they are inputs of the rules, and one disabled by its own result could not be
// switched back.
void SettingsPanel::ApplyEnabling(const EnablingState& s) {
    for (QWidget* w : std::initializer_list<QWidget*>{edSizeLimit, cbSizeLimitUnit})
        w->setEnabled(s.SizeLimitValue);
    for (QWidget* w : std::initializer_list<QWidget*>{edTimeLimitDH, edTimeLimitDM, edTimeLimitDS,
                                                      lblTimeLimitDH, lblTimeLimitDM, lblTimeLimitDS})
        w->setEnabled(s.TimeLimitD);
    for (QWidget* w : std::initializer_list<QWidget*>{edTimeLimitSH, edTimeLimitSM, edTimeLimitSS,
                                                      lblTimeLimitSH, lblTimeLimitSM, lblTimeLimitSS})
        w->setEnabled(s.TimeLimitS);
    // The order counts. This loop covers bitrate and frame rate together, and the loops for
    // VideoBitrateValue and FpsValue below set the same controls again, so theirs is the final
    // word. With VideoOptions true and VideoBitrateValue false the bitrate ends up disabled, while
    // the frame rate follows FpsValue.
    for (QWidget* w : std::initializer_list<QWidget*>{cbAviVideoBitrate, cbAviVideoFPS, lblVideoBitrate,
                                                      lblVideoKbits, lblVideoFPS})
        w->setEnabled(s.VideoOptions);
    for (QWidget* w : std::initializer_list<QWidget*>{cbVideoRateMode, lblVideoRateMode})
        w->setEnabled(s.VideoRateMode);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAviVideoBitrate, lblVideoBitrate, lblVideoKbits})
        w->setEnabled(s.VideoBitrateValue);
    // The maximum bitrate shares the flag of the quality value, so the two can only be used
    // together.
    for (QWidget* w : std::initializer_list<QWidget*>{edVideoQuality, lblVideoQuality, edVideoMaxBitrate,
                                                      lblVideoMaxBitrate, lblVideoMaxKbits})
        w->setEnabled(s.VideoQuality);
    for (QWidget* w : std::initializer_list<QWidget*>{cbFpsMode, lblFpsMode})
        w->setEnabled(s.VideoOptions);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAviVideoFPS, lblVideoFPS})
        w->setEnabled(s.FpsValue);
    for (QWidget* w : std::initializer_list<QWidget*>{cbVideoProfile, lblVideoProfile})
        w->setEnabled(s.VideoProfile);
    for (QWidget* w : std::initializer_list<QWidget*>{cbVideoLevel, lblVideoLevel})
        w->setEnabled(s.VideoLevel);
    chSurroundTrack->setEnabled(s.SurroundTrack);
    chKeepSourceRate->setEnabled(s.KeepSourceRate);
    chSizeUpTo->setEnabled(s.SizeUpTo);
    chAudioDontCopy->setEnabled(s.AudioDontCopy);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioBitrate, lblAudioBitrate, lblAudioKbits})
        w->setEnabled(s.AudioBitrate);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAudioSampling, lblAudioSampling, lblAudioHz})
        w->setEnabled(s.AudioSampling);
    for (QWidget* w : std::initializer_list<QWidget*>{tbAudioVolume, lblAudioVolumeInfo, lblAudioVolume})
        w->setEnabled(s.AudioVolume);
    for (QWidget* w : std::initializer_list<QWidget*>{edCropTop, edCropBottom, edCropLeft, edCropRight,
                                                      lblCropTop, lblCropBottom, lblCropLeft, lblCropRight})
        w->setEnabled(s.Cropping);
    // The list and the two size fields have flags of their own, so the list can stay usable while
    // the fields are off.
    cbResolution->setEnabled(s.Resolution);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edResWidth, edResHeight, lblResX, lblResWidth, lblResHeight})
        w->setEnabled(s.ResSize);
}

// These eight inputs are the controls whose changes send ruleInputChanged; one added here needs
// that connection too, or a change to it would not run the rules. The fields are assigned in
// place, so whatever else the caller has put into the struct stays.
void SettingsPanel::ReadEnablingInputs(EnablingInputs& in) const {
    in.OutputFormat = cbOutFormat->currentIndex();
    in.DoNotCopyAudio = chAudioDontCopy->isChecked();
    in.Resolution = cbResolution->currentIndex();
    in.ConstantQuality = cbVideoRateMode->currentIndex() == static_cast<int>(VideoRateMode::ConstantQuality);
    in.FpsMode = cbFpsMode->currentIndex();
    in.SizeLimit = chSizeLimit->isChecked();
    in.TimeLimitDuration = chTimeLimitDuration->isChecked();
    in.TimeLimitStart = chTimeLimitStart->isChecked();
}

// The rule's own verdict, not the column's: a conversion disables the columns before it reads the settings.
bool SettingsPanel::VolumeEnabled() const {
    // isEnabledTo looks at the slider and its parents below pnAudio but not at pnAudio itself,
    // whereas isEnabled() would say no as long as SetColumnsEnabled(false) is in force.
    return tbAudioVolume->isEnabledTo(pnAudio);
}

void SettingsPanel::SetColumnsEnabled(bool enabled) {
    // Qt remembers which children were disabled on their own account, so switching a column on
    // again brings back the state ApplyEnabling left, with nothing to save here.
    for (QWidget* w : std::initializer_list<QWidget*>{pnLeft, pnAudio, pnRight})
        w->setEnabled(enabled);
}

std::vector<std::string> SettingsPanel::ResolutionItems() const {
    // Taken from the box itself, so the entry for a custom size comes in the language shown at the
    // moment.
    std::vector<std::string> items;
    for (int i = 0; i < cbResolution->count(); ++i)
        items.push_back(cbResolution->itemText(i).toStdString());
    return items;
}

} // namespace cw
