// The main window's actions, menus and the handlers that belong to no other unit.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolBar>

#include "About.h"
#include "FileListModel.h"
#include "Main.h"
#include "Options.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "SettingsPanel.h"
#include "UiServices.h"
#include "support/TL_FileSystem.h"
#include "text/LangMain.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

// The device pages, one per entry of the Specifications menu.
struct SpecPage {
    // The action's object name, which actSpecExecute compares with; it must equal the string given
    // to NewAction letter for letter, or the entry opens nothing.
    const char* name;
    const char* address;
};
// Searched by name, so the order of the rows is free and need not follow the menu's. A new device
// needs a row here, a NewAction call, a place in the menu and a place in the loop of
// ConnectActions.
constexpr SpecPage kSpecPages[] = {
    {"actSpec_Classic", "https://clipwright.example.org/devices/ipod-classic.html"},
    {"actSpec_Touch", "https://clipwright.example.org/devices/ipod-touch.html"},
    {"actSpec_Nano_3", "https://clipwright.example.org/devices/ipod-nano-3rd-generation.html"},
    {"actSpec_Nano_2", "https://clipwright.example.org/devices/ipod-nano-2nd-generation.html"},
    {"actSpec_Nano_1", "https://clipwright.example.org/devices/ipod-nano.html"},
    {"actSpec_Shuffle_2", "https://clipwright.example.org/devices/ipod-shuffle-2nd-generation.html"},
    {"actSpec_Shuffle_1", "https://clipwright.example.org/devices/ipod-shuffle.html"},
    {"actSpec_iPhone", "https://clipwright.example.org/devices/iphone.html"},
    {"actSpec_AppleTV", "https://clipwright.example.org/devices/apple-tv.html"},
};

} // namespace

// Creates one action, stores it in the member passed as `slot` and returns it, so that the caller
// can chain setIcon or setText. Call it once per member: a second call would overwrite the pointer
// while the first action lived on in the window and in actions_.
QAction* TFormMain::NewAction(QAction*& slot, const char* name, const QKeySequence& key) {
    // The window is the parent and deletes the action; the members and actions_ only point to it.
    slot = new QAction(this);
    slot->setObjectName(QString::fromLatin1(name));
    // The default argument is an empty sequence, which leaves the action without a key.
    if (!key.isEmpty())
        slot->setShortcut(key);
    // Window shortcuts so that menus show the keys; the router fires them from every window.
    slot->setShortcutContext(Qt::WindowShortcut);
    // Qt matches an action's shortcut through the widgets it was added to. Adding it to the window
    // covers actions such as actEsc, which BuildMenus puts in no menu.
    addAction(slot);
    // DisableAll and EnableAll walk this list, so an action made without NewAction would escape
    // the locking during a run.
    actions_.append(slot);
    return slot;
}

// Must run before BuildMenus and ConnectActions, since the action members are null until NewAction
// fills them. Icons are set here too, by their index in Images; of the texts, only those of the
// device entries.
void TFormMain::SetupActions() {
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    const auto shiftCtrl = [](Qt::Key k) { return QKeySequence(Qt::SHIFT | Qt::CTRL | k); };
    NewAction(actEsc, "actEsc", QKeySequence(Qt::Key_Escape));
    NewAction(actConvert, "actConvert", ctrl(Qt::Key_E));
    NewAction(actMinimizeToTray, "actMinimizeToTray", shiftCtrl(Qt::Key_M))->setIcon(Images(0));
    NewAction(actExit, "actExit");
    NewAction(actLoadProfile, "actLoadProfile", ctrl(Qt::Key_P))->setIcon(Images(3));
    NewAction(actSaveProfile, "actSaveProfile", ctrl(Qt::Key_S))->setIcon(Images(4));
    NewAction(actAddFiles, "actAddFiles", ctrl(Qt::Key_O))->setIcon(Images(8));
    NewAction(actAddFolder, "actAddFolder");
    NewAction(actWatchFolder, "actWatchFolder");
    NewAction(actRemoveChecked, "actRemoveChecked")->setIcon(Images(7));
    NewAction(actLoadFileList, "actLoadFileList", shiftCtrl(Qt::Key_O))->setIcon(Images(1));
    NewAction(actSaveFileList, "actSaveFileList", shiftCtrl(Qt::Key_S))->setIcon(Images(2));
    NewAction(actCheckAll, "actCheckAll", ctrl(Qt::Key_A));
    NewAction(actInvertSelection, "actInvertSelection", ctrl(Qt::Key_I));
    NewAction(actGoToHomePage, "actGoToHomePage", QKeySequence(Qt::Key_F1))->setIcon(Images(9));
    NewAction(actAbout, "actAbout", shiftCtrl(Qt::Key_F1))->setIcon(Images(5));
    NewAction(actShowOptions, "actShowOptions", QKeySequence(Qt::Key_F12));
    NewAction(actBrowseOutDir, "actBrowseOutDir");
    NewAction(actSaveBAT, "actSaveBAT")->setIcon(Images(10));
    NewAction(actSetDefault, "actSetDefault");
    NewAction(actShowHideMainWindow, "actShowHideMainWindow");
    NewAction(actShowHideFormErrors, "actShowHideFormErrors", QKeySequence(Qt::Key_F11));
    NewAction(actShowHideFileInfo, "actShowHideFileInfo", QKeySequence(Qt::Key_F10));
    NewAction(actShowHideBottomPanel, "actShowHideBottomPanel", QKeySequence(Qt::Key_F9));
    NewAction(actShowProgressWindow, "actShowProgressWindow", QKeySequence(Qt::Key_F8));
    NewAction(actLoadSelectedProfile, "actLoadSelectedProfile");
    // The device names are plain constants that take no language, unlike the menu titles, so
    // setting them once is enough.
    NewAction(actSpec_Classic, "actSpec_Classic")->setText(QString::fromUtf8(lang_main::actSpec_Classic));
    NewAction(actSpec_Touch, "actSpec_Touch")->setText(QString::fromUtf8(lang_main::actSpec_Touch));
    NewAction(actSpec_Nano_3, "actSpec_Nano_3")->setText(QString::fromUtf8(lang_main::actSpec_Nano_3));
    NewAction(actSpec_Nano_2, "actSpec_Nano_2")->setText(QString::fromUtf8(lang_main::actSpec_Nano_2));
    NewAction(actSpec_Nano_1, "actSpec_Nano_1")->setText(QString::fromUtf8(lang_main::actSpec_Nano_1));
    NewAction(actSpec_Shuffle_2, "actSpec_Shuffle_2")
        ->setText(QString::fromUtf8(lang_main::actSpec_Shuffle_2));
    NewAction(actSpec_Shuffle_1, "actSpec_Shuffle_1")
        ->setText(QString::fromUtf8(lang_main::actSpec_Shuffle_1));
    NewAction(actSpec_iPhone, "actSpec_iPhone")->setText(QString::fromUtf8(lang_main::actSpec_iPhone));
    NewAction(actSpec_AppleTV, "actSpec_AppleTV")->setText(QString::fromUtf8(lang_main::actSpec_AppleTV));
    NewAction(actShowCmdLine, "actShowCmdLine", QKeySequence(Qt::Key_F2));
    NewAction(actExploreOutDir, "actExploreOutDir");
    NewAction(actExploreDirectory, "actExploreDirectory");
    // Without an explicit tooltip Qt derives one from the text, with mnemonic markers stripped.
    // Once set, it no longer follows the text, so a later setText on these actions needs a
    // setToolTip as well.
    for (QAction* a : {actSpec_Classic, actSpec_Touch, actSpec_Nano_3, actSpec_Nano_2, actSpec_Nano_1,
                       actSpec_Shuffle_2, actSpec_Shuffle_1, actSpec_iPhone, actSpec_AppleTV})
        a->setToolTip(a->text());
}

// Fills the menu bar and the list's context menu with the actions from SetupActions. The menus
// share the same QAction objects: actConvert sits in both mnuFile and popLv, so disabling or
// renaming it once changes both.
void TFormMain::BuildMenus() {
    // English titles until the language is applied, so the bar has its height from the start.
    QMenuBar* bar = menuBar();
    // Otherwise a right click on the bar would pass to QMainWindow, whose own context menu can
    // switch tool bars off.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    mnuFile = bar->addMenu(QString::fromUtf8(lang_main::mnuFile(Language::English)));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actConvert);
    mnuFile->addSeparator();
    mnuFile->addAction(actSaveBAT);
    mnuFile->addSeparator();
    mnuFile->addAction(actShowOptions);
    mnuFile->addSeparator();
    mnuFile->addAction(actMinimizeToTray);
    mnuFile->addAction(actExit);

    mnuView = bar->addMenu(QString::fromUtf8(lang_main::mnuView(Language::English)));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuView->addAction(actShowProgressWindow);
    mnuView->addAction(actShowHideBottomPanel);
    mnuView->addAction(actShowHideFileInfo);
    mnuView->addSeparator();
    mnuView->addAction(actShowHideFormErrors);

    mnuFileList = bar->addMenu(QString::fromUtf8(lang_main::mnuFileList(Language::English)));
    mnuFileList->setObjectName(QStringLiteral("mnuFileList"));
    mnuFileList->addAction(actAddFiles);
    mnuFileList->addAction(actAddFolder);
    mnuFileList->addAction(actWatchFolder);
    mnuFileList->addAction(actRemoveChecked);
    mnuFileList->addSeparator();
    mnuFileList->addAction(actCheckAll);
    mnuFileList->addAction(actInvertSelection);
    mnuFileList->addSeparator();
    mnuFileList->addAction(actLoadFileList);
    mnuFileList->addAction(actSaveFileList);
    mnuFileList->addSeparator();
    mnuFileList->addAction(actExploreDirectory);

    mnuEncoder = bar->addMenu(QString::fromUtf8(lang_main::mnuEncoder(Language::English)));
    mnuEncoder->setObjectName(QStringLiteral("mnuEncoder"));
    mnuEncoder->addAction(actLoadProfile);
    mnuEncoder->addAction(actSaveProfile);
    mnuEncoder->addSeparator();
    mnuEncoder->addAction(actSetDefault);
    mnuEncoder->addSeparator();
    mnuEncoder->addAction(actShowCmdLine);

    mnuSpec = bar->addMenu(QString::fromUtf8(lang_main::mnuSpec(Language::English)));
    mnuSpec->setObjectName(QStringLiteral("mnuSpec"));
    // The menu has its own order, with the phone first; it differs from the order in which the
    // actions are declared and created.
    for (QAction* a : {actSpec_iPhone, actSpec_Touch, actSpec_Classic, actSpec_Nano_3, actSpec_Nano_2,
                       actSpec_Nano_1, actSpec_Shuffle_2, actSpec_Shuffle_1, actSpec_AppleTV})
        mnuSpec->addAction(a);

    mnuHelp = bar->addMenu(QString::fromUtf8(lang_main::mnuHelp(Language::English)));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(actGoToHomePage);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actAbout);

    // Not part of the bar: ConnectActions pops it up when the list asks for a context menu. It is
    // a child of the window, which deletes it.
    popLv = new QMenu(this);
    popLv->setObjectName(QStringLiteral("popLv"));
    popLv->addAction(actConvert);
    popLv->addSeparator();
    popLv->addAction(actAddFiles);
    popLv->addAction(actAddFolder);
    popLv->addAction(actRemoveChecked);
    popLv->addSeparator();
    popLv->addAction(actCheckAll);
    popLv->addAction(actInvertSelection);
    popLv->addSeparator();
    popLv->addAction(actLoadFileList);
    popLv->addAction(actSaveFileList);
    popLv->addSeparator();
    popLv->addAction(actShowHideFileInfo);
    popLv->addSeparator();
    popLv->addAction(actExploreDirectory);
}

// Wires actions and controls to their handlers. The list with its model, the middle strip, the
// settings panel and popLv must exist by now, because their pointers are used at once. The view's
// selection model is fetched here as well, and setModel would replace it, so a model set later
// would leave the selection handler on the old one.
void TFormMain::ConnectActions() {
    // The lambda drops the `checked` argument of triggered, as the handlers take none. It copies
    // `handler`, a parameter that is gone by the time the action fires.
    const auto on = [this](QAction* a, void (TFormMain::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(actEsc, &TFormMain::actEscExecute);
    on(actConvert, &TFormMain::actConvertExecute);
    on(actMinimizeToTray, &TFormMain::actMinimizeToTrayExecute);
    on(actExit, &TFormMain::actExitExecute);
    on(actLoadProfile, &TFormMain::actLoadProfileExecute);
    on(actSaveProfile, &TFormMain::actSaveProfileExecute);
    on(actAddFiles, &TFormMain::actAddFilesExecute);
    on(actAddFolder, &TFormMain::actAddFolderExecute);
    on(actWatchFolder, &TFormMain::actWatchFolderExecute);
    on(actRemoveChecked, &TFormMain::actRemoveCheckedExecute);
    on(actLoadFileList, &TFormMain::actLoadFileListExecute);
    on(actSaveFileList, &TFormMain::actSaveFileListExecute);
    on(actCheckAll, &TFormMain::actCheckAllExecute);
    on(actInvertSelection, &TFormMain::actInvertSelectionExecute);
    on(actGoToHomePage, &TFormMain::actGoToHomePageExecute);
    on(actAbout, &TFormMain::actAboutExecute);
    on(actShowOptions, &TFormMain::actShowOptionsExecute);
    on(actBrowseOutDir, &TFormMain::actBrowseOutDirExecute);
    on(actSaveBAT, &TFormMain::actSaveBATExecute);
    on(actSetDefault, &TFormMain::actSetDefaultExecute);
    on(actShowHideMainWindow, &TFormMain::actShowHideMainWindowExecute);
    on(actShowHideFormErrors, &TFormMain::actShowHideFormErrorsExecute);
    on(actShowHideFileInfo, &TFormMain::actShowHideFileInfoExecute);
    on(actShowHideBottomPanel, &TFormMain::actShowHideBottomPanelExecute);
    on(actShowProgressWindow, &TFormMain::actShowProgressWindowExecute);
    on(actLoadSelectedProfile, &TFormMain::actLoadSelectedProfileExecute);
    // The device actions share one handler, so each connection carries its own action for
    // actSpecExecute to tell them apart.
    for (QAction* a : {actSpec_Classic, actSpec_Touch, actSpec_Nano_3, actSpec_Nano_2, actSpec_Nano_1,
                       actSpec_Shuffle_2, actSpec_Shuffle_1, actSpec_iPhone, actSpec_AppleTV})
        connect(a, &QAction::triggered, this, [this, a] { actSpecExecute(a); });
    on(actShowCmdLine, &TFormMain::actShowCmdLineExecute);
    on(actExploreOutDir, &TFormMain::actExploreOutDirExecute);
    on(actExploreDirectory, &TFormMain::actExploreDirectoryExecute);

    // The list's events.
    connect(lv, &QTableView::clicked, this, [this] { lvClick(); });
    // For a scroll area such as this view the position is in viewport coordinates; mapping it from
    // the view itself would shift the menu by the header and frame. The signal comes only while
    // the list's context menu policy is Qt::CustomContextMenu.
    connect(lv, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { popLv->popup(lv->viewport()->mapToGlobal(pos)); });
    // aboutToShow comes before the menu is drawn, so the entries appear in the state the rules
    // have just given them.
    connect(popLv, &QMenu::aboutToShow, this, [this] { popLvPopup(); });
    // Any change of the selection, also a click beside the rows that clears it, re-runs the rules.
    connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        InitControls();
        lvSelectItem();
    });
    // Ticking a row need not change the selection, so the rules need this trigger of their own.
    connect(model_, &FileListModel::checkToggled, this, [this] { InitControls(); });
    connect(model_, &FileListModel::rowsSwapped, this, [this] { InitControls(); });

    // The settings panel and the output directory.
    connect(settingsPanel_, &SettingsPanel::ruleInputChanged, this, [this] { InitControls(); });
    connect(settingsPanel_, &SettingsPanel::infoClicked, this, [this] { SpeedButton2Click(); });
    // toggled fires when the button goes off as well as on, and also when code changes it, so
    // choosing the other radio button is covered without a second connection.
    connect(rbOutDirIsInDir, &QRadioButton::toggled, this, [this] { rbOutDirIsInDirClick(); });
}

void TFormMain::actExitExecute() {
    // The user's own Exit asks during a run, as the title bar's close does.
    if (IsConverting()) {
        // This returns without waiting for the run. Calling close() here as well would try to
        // close the window while the conversion is still going, hence the return.
        AskToStopAndQuit();
        return;
    }
    close();
}

void TFormMain::actMinimizeToTrayExecute() {
    // Without a notification area the window only minimises, so it can never become unreachable.
    if (ti)
        hide();
    else
        showMinimized();
}

// Hides or brings back the main window, depending on whether it is visible. The hiding branch
// dereferences windows_, so AttachWindows must have been called first.
void TFormMain::actShowHideMainWindowExecute() {
    if (isVisible()) {
        // The options, progress and About windows go with the main window;
        // the error log, file info and command-line windows stay as they are.
        for (QWidget* w :
             std::initializer_list<QWidget*>{&windows_->Options, &windows_->Progress, &windows_->About})
            w->hide();
        if (ti)
            hide();
        else
            showMinimized();
    } else {
        show();
        // show() alone may leave the window behind others and without the keyboard focus; raise()
        // restacks it and activateWindow() asks for the focus.
        raise();
        activateWindow();
    }
    InitControls();
}

// isHidden() is passed on as the new visibility: a hidden panel gives true and is shown. It reads
// the panel's own flag, so the answer holds even while the main window is hidden, when isVisible()
// would be false for both states.
void TFormMain::actShowHideBottomPanelExecute() {
    // Showing it again puts it back below the middle strip: its place in the layout never changes.
    SetBottomPanelVisible(settingsPanel_->isHidden());
}

// The language is read at each call, so a change of language takes effect at the next click.
void TFormMain::actGoToHomePageExecute() {
    GO(QString::fromUtf8(HomePageUrl(ctx_.AppLang)));
}

void TFormMain::actSpecExecute(QAction* action) {
    // The loop runs on after a match, but the names in the table are distinct, so at most one page
    // opens. For example, actSpec_Nano_3 matches only the row of the third-generation page.
    for (const SpecPage& page : kSpecPages)
        if (action->objectName() == QLatin1String(page.name))
            GO(QString::fromUtf8(page.address));
}

// Opens the encoder help when the settings panel's info button is clicked; if the file is not
// found, nothing happens. GO receives a local path here and a web address from the device pages,
// so it has to handle both.
void TFormMain::SpeedButton2Click() {
    const std::string help = FindDataFile(ctx_.AppParams, kEncoderHelpFileName);
    if (!help.empty())
        GO(QString::fromStdString(help));
}

// Starts from the panel's present values, so a field that the free function does not touch keeps
// what the panel shows. The caller runs InitControls afterwards, as actSetDefaultExecute does.
void TFormMain::SetDefaultParams() {
    // Declared first so that it spans both the reading and the refilling of the panel.
    FlagGuard updating(ctx_.UpdatingControls);
    EncoderSettings defaults = settingsPanel_->ReadSettings();
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the function of the namespace.
    cw::SetDefaultParams(defaults);
    settingsPanel_->FillSettings(defaults);
}

void TFormMain::actSetDefaultExecute() {
    SetDefaultParams();
    {
        // The inner block ends this guard before InitControls below, so that the rules do not run
        // under the updating flag.
        FlagGuard updating(ctx_.UpdatingControls);
        // Index 1 exists only from two items on: with a count of 2 the indexes are 0 and 1, while
        // with one item or none the selection stays as it is.
        if (cbProfile->count() > 1)
            cbProfile->setCurrentIndex(1);
    }
    InitControls();
}

// Picks the folder for both browsing and exploring, in three steps: the typed one if it exists,
// else the default files folder if a shared data directory is set, else the program's own
// directory.
QString TFormMain::OutDirStartDir() const {
    const QString typed = edOutDir->text();
    // The empty text is ruled out first, so DirExists is asked only about a real entry. A typed
    // folder that does not exist falls through to the next choices.
    if (!typed.isEmpty() && DirExists(typed.toStdString()))
        return typed;
    if (!ctx_.AppParams.SharedDataDir.empty())
        return QString::fromStdString(DefaultFilesDir(ctx_.AppParams));
    return QCoreApplication::applicationDirPath();
}

void TFormMain::actBrowseOutDirExecute() {
    // An empty answer leaves the field untouched. A chosen folder only fills the field; the radio
    // buttons keep their state.
    const QString chosen = ui_.GetExistingDirectory(this, QString(), OutDirStartDir());
    if (!chosen.isEmpty())
        edOutDir->setText(chosen);
}

// Uses the same fallbacks as the browse dialog, so with a mistyped folder a default one opens
// instead. The choice between the two radio buttons plays no part.
void TFormMain::actExploreOutDirExecute() {
    GO(OutDirStartDir());
}

void TFormMain::rbOutDirIsInDirClick() {
    InitControls();
}

void TFormMain::popLvPopup() {
    InitControls();
}

// Refreshes the entries before the tray menu is used. Running the rules during a conversion could
// enable actions that the run has locked.
void TFormMain::popTiPopup() {
    // During a run the entries stay as DisableAll left them.
    if (IsConverting())
        return;
    InitControls();
}

// Locks the window for a run. Because menus and shortcuts use the same action objects, disabling
// the actions reaches them too. The lock covers actEsc and actExit as well, so whatever must stay
// usable has to be enabled after this call, as the watch action is at the end.
void TFormMain::DisableAll() {
    // Disabling a container disables its children, so the buttons of the tool bar and the controls
    // of the middle strip need no lines of their own.
    for (QWidget* w : std::initializer_list<QWidget*>{tbMain, lv, pnMid})
        w->setEnabled(false);
    // The panel goes through its own method instead of setEnabled, so the panel widget itself is
    // not disabled here.
    settingsPanel_->SetColumnsEnabled(false);
    for (QAction* a : actions_)
        a->setEnabled(false);
    // A watch can be stopped while its file converts.
    actWatchFolder->setEnabled(IsWatching());
}

// Undoes DisableAll by switching everything on, including actions that the present state does not
// allow.
void TFormMain::EnableAll() {
    for (QWidget* w : std::initializer_list<QWidget*>{tbMain, lv, pnMid})
        w->setEnabled(true);
    settingsPanel_->SetColumnsEnabled(true);
    for (QAction* a : actions_)
        a->setEnabled(true);
    // Has to come last: the rules then switch off again what does not fit the current list and
    // settings. Run before the loops, their result would be overwritten.
    InitControls();
}

} // namespace cw
