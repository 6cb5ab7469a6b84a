// The main window's arrangement, start-up and closing.
#include "Main.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "Accessibility.h"
#include "ColumnFit.h"
#include "FileListModel.h"
#include "SettingsPanel.h"
#include "ShortcutRouter.h"
#include "UiServices.h"
#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "conversion/FormatSupport.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"
#include "support/TL_FileSystem.h"
#include "text/Lang.h"
#include "text/LangConversion.h"
#include "text/LangMain.h"

namespace cw {

namespace {

// The icon theme's icon, else the PNG sizes installed with the program (or
// copied beside it in the build tree).
QIcon ProgramIcon(const TAppParams& params) {
    QIcon installed;
    for (const std::string& file : ProgramIconFiles(params.IconsDir))
        installed.addFile(Q(file));
    return QIcon::fromTheme(QStringLiteral(CLIPWRIGHT_ICON_NAME), installed);
}

// The settings panel's whole height as the preferred one (at least the
// designed 186 pixels); a low window shrinks it (and scrolls) before the file
// list goes under its header.
class SettingsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), Height()}; }
    // The panel's height follows its texts (a language, a style): the area follows it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest && widget()->isVisible() &&
            maximumHeight() != Height()) {
            setMaximumHeight(Height());
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    int Height() const {
        if (widget() == nullptr)
            return kHeight;
        // Wrapped words (the copy check box's) take the height the width leaves them.
        int panel = widget()->minimumSizeHint().height();
        if (widget()->hasHeightForWidth())
            panel = qMax(panel, widget()->heightForWidth(qMax(widget()->minimumSizeHint().width(), width())));
        return qMax(kHeight, panel + 2 * frameWidth());
    }
    static constexpr int kHeight = 186;
};

// Marks in the format list what the encoder cannot make with the panel's
// settings. The encoder is asked once per file (path, size, modification
// time), so a changed encoder setting or file is seen at the next call.
void MarkFormatSupport(const TAppParams& params, SettingsPanel& panel) {
    FormatContext context;
    context.Dialect = EncoderDialectOf(params);
    panel.SetFormatSupport(DecideFormats(panel.ReadSettings(), EncoderCapabilitiesOf(params), context));
}

// A button linked to an action shows the action's caption and follows its state.
void LinkButtonToAction(QPushButton* button, QAction* action) {
    auto sync = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

} // namespace

TFormMain::TFormMain(AppContext& ctx, UiServices& ui, std::vector<std::string> arguments)
    : QMainWindow(nullptr), ctx_(ctx), ui_(ui) {
    setObjectName(QStringLiteral("FormMain"));
    FormCreate(arguments);
}

TFormMain::~TFormMain() = default;

QKeySequence TFormMain::ShortcutOf(const char* actionName) const {
    const QAction* action = findChild<QAction*>(QString::fromLatin1(actionName), Qt::FindDirectChildrenOnly);
    return action ? action->shortcut() : QKeySequence();
}

void TFormMain::FormCreate(const std::vector<std::string>& arguments) {
    InstallAccessibleNames();
    setMinimumSize(600, 400);
    // A caller that filled the paths record already, as tests do, keeps its own.
    if (ctx_.AppParams.IniFile.empty()) {
        InitProgramAppParams(ctx_.AppParams, GetAppDir(GetProgramPath()));
    }
    setWindowTitle(QString::fromUtf8(kMainCaption));
    setWindowIcon(ProgramIcon(ctx_.AppParams));

    central_ = new QWidget(this);
    auto* column = new QVBoxLayout(central_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central_);
    SetupActions();
    BuildToolBar();
    BuildFileList();
    BuildMiddleStrip();
    // The settings keep their designed height; a window narrower than the
    // columns need scrolls them instead of squeezing them over each other.
    auto* settingsArea = new SettingsArea(central_);
    settingsArea_ = settingsArea;
    settingsArea_->setObjectName(QStringLiteral("sboxSettings"));
    settingsArea_->setFrameShape(QFrame::NoFrame);
    settingsArea_->setFocusPolicy(Qt::NoFocus);
    settingsArea_->setWidgetResizable(true);
    settingsArea_->setMinimumHeight(80);
    settingsPanel_ = new SettingsPanel(ctx_, settingsArea_);
    settingsArea_->setWidget(settingsPanel_);
    settingsArea_->setMaximumHeight(settingsArea->Height());
    column->addWidget(lv, 1);
    column->addWidget(pnMid);
    column->addWidget(settingsArea_);
    BuildMenus();
    BuildTrayIcon();
    ConnectActions();
    router_ = new ShortcutRouter(this);
    router_->SetMainWindow(this, actions_);
    // The designed client area is below the menu bar.
    // Taller than the first design's 476: the settings panel holds the device targets' settings too.
    resize(786, 600 + menuBar()->sizeHint().height());
    move(256, 115);

    PrepareControls();
    SetDefaultParams();
    // Without a settings file the locale picks the language.
    if (!FileExists(ctx_.AppParams.IniFile))
        ctx_.AppParams.LangPolish = ctx_.LocalePolish;
    const QString appDir = Q(DefaultFilesDir(ctx_.AppParams));
    dlgFileListDir = appDir;
    dlgSaveBATDir = appDir;
    dlgOpenVideoDir = appDir;
    dlgProfileDir = Q(ctx_.AppParams.ProfilesDir);
    // The profiles directory, one level; a failure is no error (saving a profile reports it).
    if (!ctx_.AppParams.ProfilesDir.empty()) {
        std::error_code ec;
        // Settings kept in the user's configuration directory: that directory may not exist yet.
        if (ctx_.AppParams.DataDir != ctx_.AppParams.AppDir)
            std::filesystem::create_directories(ctx_.AppParams.DataDir, ec);
        std::filesystem::create_directory(ctx_.AppParams.ProfilesDir, ec);
    }
    LoadLastProfileAtStart();
    acceptDrops_ = true;
    setAcceptDrops(true);
    LoadSettingsFromIniAtStart();
    // The language after the settings file, which may choose it.
    ctx_.AppLang = ctx_.AppParams.LangPolish ? Language::Polish : Language::English;
    SetLang();
    InitControls();
    // After the settings file, which names the encoder and its dialect.
    MarkFormatSupport(ctx_.AppParams, *settingsPanel_);
    connect(settingsPanel_, &SettingsPanel::formatNeedsChanged, this,
            [this] { MarkFormatSupport(ctx_.AppParams, *settingsPanel_); });
    // The profile list last: its first two items are in the language just set.
    BuildProfileListAtStart();
    AddStartFiles(arguments);
    // Once the window is up and the event loop runs: a question box needs both.
    QTimer::singleShot(0, this, [this] { OfferResume(); });
}

void TFormMain::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    acceptDrops_ = false;
    setAcceptDrops(false);
    SaveSettingsAtClose();
    emit formClosed();
}

// Polished, the panel knows its height; the window is laid out with it before it is seen.
void TFormMain::showEvent(QShowEvent* event) {
    FitSettingsHeight();
    if (centralWidget() != nullptr && centralWidget()->layout() != nullptr)
        centralWidget()->layout()->activate();
    QMainWindow::showEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // During a run the close stops the run; the window closes once it has
    // returned. A close the user asked for (the title bar, Alt+F4) asks first;
    // the program's own (a signal, the session's end) does not.
    if (IsConverting()) {
        event->ignore();
        if (event->spontaneous())
            AskToStopAndQuit();
        else
            StopRunAndQuit();
        return;
    }
    FormClose();
    event->accept();
}

void TFormMain::StopRunAndQuit() {
    ctx_.Control.Abort();
    ctx_.Conversion.CloseAfterRun = true;
}

void TFormMain::AskToStopAndQuit() {
    if (askingToQuit_)
        return;
    askingToQuit_ = true;
    // The run goes on converting while the question waits.
    ui_.AskLater(this, QString::fromUtf8(txt::StopRunAndQuit(ctx_.AppLang)),
                 [guard = QPointer<TFormMain>(this)](bool yes) {
                     if (!guard)
                         return;
                     guard->askingToQuit_ = false;
                     if (!yes)
                         return;
                     if (guard->IsConverting())
                         guard->StopRunAndQuit();
                     else
                         guard->close(); // the run ended while the question waited
                 });
}

void TFormMain::BuildToolBar() {
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setContextMenuPolicy(Qt::PreventContextMenu);
    tbMain->toggleViewAction()->setVisible(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbMain->setFixedHeight(24);
    tbMain->setStyleSheet(QStringLiteral(
        "QToolBar#tbMain { background: black; border: none; border-top: 1px solid rgb(118, 124, 116);"
        " spacing: 0px; padding: 0px; margin: 0px; }"
        "QToolBar#tbMain::separator { background: rgb(70, 72, 68); width: 1px; margin: 3px 0px; }"
        "QToolBar#tbMain QToolButton { background: black; color: rgb(236, 235, 230); font-weight: bold;"
        " font-size: 9pt; border: none; min-width: 76px; padding: 0px 4px; min-height: 22px; }"
        "QToolBar#tbMain QToolButton:hover { background: rgb(118, 124, 116); }"
        "QToolBar#tbMain QToolButton:pressed { background: rgb(90, 96, 88); }"
        "QToolBar#tbMain QToolButton:disabled { color: rgb(110, 110, 106); }"));
    // The buttons keep their own short texts; only the enabled state and the click follow the action.
    auto button = [this](QToolButton*& slot, const char* name, QAction* action) {
        slot = new QToolButton(tbMain);
        slot->setObjectName(QString::fromLatin1(name));
        slot->setToolButtonStyle(Qt::ToolButtonTextOnly);
        slot->setFocusPolicy(Qt::NoFocus);
        slot->setAutoRaise(true);
        slot->setEnabled(action->isEnabled());
        connect(slot, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, slot, &QToolButton::setEnabled);
        tbMain->addWidget(slot);
        tbMain->addSeparator();
    };
    button(btnAdd, "btnAdd", actAddFiles);
    button(btnRemove, "btnRemove", actRemoveChecked);
    button(btnConvert, "btnConvert", actConvert);
    button(btnOptions, "btnOptions", actShowOptions);
    button(btnHomePage, "btnHomePage", actGoToHomePage);
    button(btnAbout, "btnAbout", actAbout);
    addToolBar(Qt::TopToolBarArea, tbMain);
}

void TFormMain::BuildFileList() {
    lv = new QTableView(central_);
    lv->setObjectName(QStringLiteral("lv"));
    model_ = new FileListModel(files_, this);
    lv->setModel(model_);
    lv->setShowGrid(true);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setWordWrap(false);
    lv->setSortingEnabled(false);
    lv->verticalHeader()->hide();
    lv->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lv->verticalHeader()->setDefaultSectionSize(lv->fontMetrics().height() + 4);
    lv->horizontalHeader()->setSectionsClickable(false);
    lv->horizontalHeader()->setHighlightSections(false);
    lv->horizontalHeader()->setStretchLastSection(false);
    const int widths[5] = {42, 260, 285, 65, 90};
    for (int i = 0; i < 5; ++i)
        lv->setColumnWidth(i, widths[i]);
    // Exchanging rows: a private MIME type and the copy action, onto a row.
    lv->setDragEnabled(true);
    lv->setAcceptDrops(true);
    lv->viewport()->setAcceptDrops(true);
    lv->setDragDropMode(QAbstractItemView::DragDrop);
    lv->setDragDropOverwriteMode(true);
    lv->setDefaultDropAction(Qt::CopyAction);
    lv->setDropIndicatorShown(true);
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->installEventFilter(this);
    // The selection stays visible when the list loses the focus.
    QPalette pal = lv->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    lv->setPalette(pal);
    // The Size and Status columns grow to show their longest texts whole
    // ("1.23 GB", "OK - Zmieniono nazwę").
    for (const auto& [column, name] : {std::pair{3, "sizeFit"}, std::pair{4, "statusFit"}})
        (new ColumnFit(*lv, column))->setObjectName(QString::fromLatin1(name));

    // A hint in the empty list; clicks and drops go through it to the list.
    lblEmptyList = new QLabel(lv->viewport());
    lblEmptyList->setObjectName(QStringLiteral("lblEmptyList"));
    lblEmptyList->setAlignment(Qt::AlignCenter);
    lblEmptyList->setWordWrap(true);
    lblEmptyList->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblEmptyList->setForegroundRole(QPalette::PlaceholderText);
    auto* hint = new QVBoxLayout(lv->viewport());
    hint->addWidget(lblEmptyList);
    const auto showHint = [this] { lblEmptyList->setVisible(model_->rowCount() == 0); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, showHint);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, showHint);
    connect(model_, &QAbstractItemModel::modelReset, this, showHint);
    showHint();
}

void TFormMain::BuildMiddleStrip() {
    pnMid = new QFrame(central_);
    pnMid->setObjectName(QStringLiteral("pnMid"));
    pnMid->setFrameShape(QFrame::NoFrame);
    // As high as its rows need under the style in use.
    pnMid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* strip = new QVBoxLayout(pnMid);
    strip->setContentsMargins(4, 2, 4, 0);
    strip->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addLayout(BuildOutputChoices());
    top->addWidget(BuildOutputDirGroup(), 1);
    strip->addLayout(top, 1);
    strip->addWidget(BuildProfileRow());

    LinkButtonToAction(btnExploreOutDir, actExploreOutDir);
    LinkButtonToAction(btnBrowseOutDir, actBrowseOutDir);
    LinkButtonToAction(btnLoadProfile, actLoadSelectedProfile);
    LinkButtonToAction(btnSaveProfile, actSaveProfile);
}

// The two choices, for an output that exists and for after the run, each behind its caption.
QGridLayout* TFormMain::BuildOutputChoices() {
    auto* choices = new QGridLayout;
    choices->setContentsMargins(0, 8, 0, 0);
    choices->setVerticalSpacing(4);
    lblIfOutputExists = new QLabel(pnMid);
    cbOutputExists = new QComboBox(pnMid);
    cbOutputExists->setObjectName(QStringLiteral("cbOutputExists"));
    cbOutputExists->setMinimumWidth(113);
    lblAfterConversion = new QLabel(pnMid);
    cbAfterConversion = new QComboBox(pnMid);
    cbAfterConversion->setObjectName(QStringLiteral("cbAfterConversion"));
    cbAfterConversion->setMinimumWidth(113);
    choices->addWidget(lblIfOutputExists, 0, 0, Qt::AlignRight);
    choices->addWidget(cbOutputExists, 0, 1);
    choices->addWidget(lblAfterConversion, 1, 0, Qt::AlignRight);
    choices->addWidget(cbAfterConversion, 1, 1);
    choices->setRowStretch(2, 1);
    return choices;
}

QGroupBox* TFormMain::BuildOutputDirGroup() {
    gbOutputDir = new QGroupBox(pnMid);
    gbOutputDir->setObjectName(QStringLiteral("gbOutputDir"));
    auto* dir = new QGridLayout(gbOutputDir);
    dir->setContentsMargins(6, 2, 6, 4);
    dir->setHorizontalSpacing(4);
    dir->setVerticalSpacing(3);
    rbOutDirIsInDir = new QRadioButton(gbOutputDir);
    rbOutDirIsInDir->setObjectName(QStringLiteral("rbOutDirIsInDir"));
    rbOutDirIsInDir->setChecked(true);
    rbOutDir = new QRadioButton(gbOutputDir);
    rbOutDir->setObjectName(QStringLiteral("rbOutDir"));
    edOutDir = new QLineEdit(gbOutputDir);
    edOutDir->setObjectName(QStringLiteral("edOutDir"));
    btnExploreOutDir = new QPushButton(gbOutputDir);
    btnExploreOutDir->setObjectName(QStringLiteral("btnExploreOutDir"));
    btnBrowseOutDir = new QPushButton(gbOutputDir);
    btnBrowseOutDir->setObjectName(QStringLiteral("btnBrowseOutDir"));
    // 75 x 22 as designed, wider where a language's caption needs it.
    for (QPushButton* b : {btnExploreOutDir, btnBrowseOutDir}) {
        b->setMinimumSize(75, 22);
        b->setMaximumHeight(22);
    }
    // The buttons beside the edit they act on: the first choice's caption keeps the whole row.
    dir->addWidget(rbOutDirIsInDir, 0, 0, 1, 4);
    dir->addWidget(rbOutDir, 1, 0);
    dir->addWidget(edOutDir, 1, 1);
    dir->addWidget(btnExploreOutDir, 1, 2);
    dir->addWidget(btnBrowseOutDir, 1, 3);
    dir->setColumnStretch(1, 1);
    return gbOutputDir;
}

QFrame* TFormMain::BuildProfileRow() {
    Panel2 = new QFrame(pnMid);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* profile = new QHBoxLayout(Panel2);
    profile->setContentsMargins(6, 4, 6, 4);
    profile->setSpacing(6);
    lblProfile = new QLabel(Panel2);
    cbProfile = new QComboBox(Panel2);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    // 411 pixels as designed, narrower in a narrow window, never under a short name's width.
    cbProfile->setMaximumWidth(411);
    cbProfile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbProfile->setMinimumContentsLength(12);
    cbProfile->setMaxVisibleItems(20);
    {
        QPalette pal = cbProfile->palette();
        // The light grey box comes with dark text, whatever the theme's text colour.
        pal.setColor(QPalette::Button, QColor(186, 189, 185));
        pal.setColor(QPalette::Base, QColor(186, 189, 185));
        pal.setColor(QPalette::ButtonText, Qt::black);
        pal.setColor(QPalette::Text, Qt::black);
        cbProfile->setPalette(pal);
    }
    btnLoadProfile = new QPushButton(Panel2);
    btnLoadProfile->setObjectName(QStringLiteral("btnLoadProfile"));
    btnSaveProfile = new QPushButton(Panel2);
    btnSaveProfile->setObjectName(QStringLiteral("btnSaveProfile"));
    btnSaveProfile->setIcon(Images(4));
    profile->addWidget(lblProfile);
    // The box takes the row's width up to its designed 411 pixels before the stretch does.
    profile->addWidget(cbProfile, 100);
    profile->addWidget(btnLoadProfile);
    profile->addWidget(btnSaveProfile);
    profile->addStretch(1);
    return Panel2;
}

void TFormMain::BuildTrayIcon() {
    popTi = new QMenu(this);
    popTi->setObjectName(QStringLiteral("popTi"));
    popTi->addAction(actShowHideMainWindow);
    popTi->addSeparator();
    popTi->addAction(actExit);
    connect(popTi, &QMenu::aboutToShow, this, [this] { popTiPopup(); });
    // Only where a notification area exists: hiding to it must never lose the window.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        ti = new QSystemTrayIcon(windowIcon(), this);
        ti->setToolTip(QString::fromUtf8(kProductName));
        ti->setContextMenu(popTi);
        ti->show();
    }
}

void TFormMain::PrepareControls() {
    FlagGuard updating(ctx_.UpdatingControls);
    // The output directory starts as the program file's directory (the home
    // directory for an installed program).
    edOutDir->setText(ctx_.AppParams.SharedDataDir.empty() ? Q(ExtractFileDir(GetProgramPath()))
                                                           : Q(DefaultFilesDir(ctx_.AppParams)));
    settingsPanel_->PrepareControls(LoadResolutionItems(ctx_.AppParams.ResolutionsFile));
    cbAfterConversion->clear();
    for (const std::string& item : AfterConversionItems(Language::English))
        cbAfterConversion->addItem(Q(item));
    cbAfterConversion->setCurrentIndex(0);
    cbOutputExists->clear();
    for (const std::string& item : OutputExistsItems(Language::English))
        cbOutputExists->addItem(Q(item));
    cbOutputExists->setCurrentIndex(0);
}

EncoderSettings TFormMain::ReadSettings() const {
    return settingsPanel_->ReadSettings();
}
void TFormMain::FillSettings(const EncoderSettings& settings) {
    settingsPanel_->FillSettings(settings);
}
bool TFormMain::VolumeEnabled() const {
    return settingsPanel_->VolumeEnabled();
}
std::vector<std::string> TFormMain::ResolutionItems() const {
    return settingsPanel_->ResolutionItems();
}

int TFormMain::OutputExistsIndex() const {
    return cbOutputExists->currentIndex();
}
int TFormMain::AfterConversionIndex() const {
    return cbAfterConversion->currentIndex();
}
bool TFormMain::OutDirIsInDir() const {
    return rbOutDirIsInDir->isChecked();
}
QString TFormMain::OutDir() const {
    return edOutDir->text();
}

void TFormMain::SetOutputExistsIndex(int index) {
    cbOutputExists->setCurrentIndex(index >= 0 && index < cbOutputExists->count() ? index : -1);
}
void TFormMain::SetAfterConversionIndex(int index) {
    cbAfterConversion->setCurrentIndex(index >= 0 && index < cbAfterConversion->count() ? index : -1);
}
void TFormMain::SetOutDirIsInDir(bool inDir) {
    if (inDir)
        rbOutDirIsInDir->setChecked(true);
    else
        rbOutDir->setChecked(true);
}
void TFormMain::SetOutDir(const QString& dir) {
    edOutDir->setText(dir);
}

int TFormMain::ColumnWidth(int column) const {
    return lv->columnWidth(column);
}
void TFormMain::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < 5 && width > 0)
        lv->setColumnWidth(column, width);
}
bool TFormMain::GridLines() const {
    return lv->showGrid();
}
void TFormMain::SetGridLines(bool on) {
    lv->setShowGrid(on);
}

void TFormMain::FitSettingsHeight() {
    settingsPanel_->ensurePolished();
    settingsPanel_->layout()->activate();
    auto* area = static_cast<SettingsArea*>(settingsArea_);
    area->setMaximumHeight(area->Height());
    area->updateGeometry();
}

bool TFormMain::BottomPanelVisible() const {
    return !settingsPanel_->isHidden();
}
void TFormMain::SetBottomPanelVisible(bool visible) {
    settingsPanel_->setVisible(visible);
    settingsArea_->setVisible(visible);
}

void TFormMain::GO(const QString& address) {
    // A path opens as a file or directory, anything else as a web address; the result is not checked.
    const bool path = address.startsWith(QLatin1Char('/')) || QFileInfo::exists(address);
    ui_.OpenUrl(path ? QUrl::fromLocalFile(address) : QUrl(address));
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptDrops_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptDrops_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMain::dropEvent(QDropEvent* event) {
    if (!acceptDrops_ || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    if (paths.isEmpty())
        return;
    emit filesDropped(paths);
    HandleDroppedFiles(paths);
}

QIcon TFormMain::Images(int index) {
    static const QStyle::StandardPixmap pictures[13] = {
        QStyle::SP_TitleBarMinButton,      // 0 minimise to tray
        QStyle::SP_DirOpenIcon,            // 1 load file list
        QStyle::SP_DriveFDIcon,            // 2 save file list
        QStyle::SP_DialogOpenButton,       // 3 load encoder settings
        QStyle::SP_DialogSaveButton,       // 4 save encoder settings
        QStyle::SP_MessageBoxInformation,  // 5 about
        QStyle::SP_CustomBase,             // 6 not used
        QStyle::SP_TrashIcon,              // 7 remove
        QStyle::SP_FileIcon,               // 8 add files
        QStyle::SP_DriveNetIcon,           // 9 home page
        QStyle::SP_FileDialogDetailedView, // 10 save batch file
        QStyle::SP_CustomBase,             // 11 not used
        QStyle::SP_DialogSaveButton,       // 12 save (error log, file info)
    };
    if (index < 0 || index >= 13 || pictures[index] == QStyle::SP_CustomBase)
        return {};
    return QApplication::style()->standardIcon(pictures[index]);
}

SettingsPanel* TFormMain::Settings() {
    return settingsPanel_;
}
FileListModel* TFormMain::FilesModel() {
    return model_;
}
ShortcutRouter* TFormMain::Shortcuts() {
    return router_;
}
bool TFormMain::ShowTrayMessage(const QString& title, const QString& text) {
    if (!ti)
        return false;
    ti->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}

} // namespace cw
