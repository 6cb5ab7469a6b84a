/*
 * Builds the options window and puts each choice into effect as soon as it is made, so OK, Esc and
 * the window's own key merely close it. Language, files at once and folder choices are written to
 * ctx_.AppParams, which the window shares with the rest of the program. The shortcut boxes have no
 * stored value: they mirror the shortcut files on disk, are read again whenever the window is
 * activated, and create or delete a file when toggled. A language change relabels this window
 * first and then the main window. The constructor sets the initial values before it connects the
 * handlers that would react to them.
 */
#include "Options.h"
#include "QtText.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Main.h"
#include "ShortcutRouter.h"
#include "support/TL_Shortcuts.h"
#include "text/LangOptions.h"

namespace cw {

namespace {

// Worked out afresh on each call, so no folder paths are kept between uses.
ShortcutFolders CurrentFolders() {
    return ResolveShortcutFolders(ProcessEnvironment());
}

} // namespace

// The groups and the OK button must exist before LayOutControls places them. The main window is
// the parent and so owns this one. programPath_ is the target of the shortcuts created later.
TFormOptions::TFormOptions(AppContext& ctx, TFormMain& main)
    : QWidget(&main, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx), main_(main), programPath_(QCoreApplication::applicationFilePath()) {
    setObjectName("FormOptions");
    setFixedSize(314, 222);

    // Laid out, not placed: the style draws a group's title above its frame, so
    // contents at fixed offsets would sit on the frame line.
    BuildShortcutsGroup();
    BuildLanguageGroup();
    BuildFilesAtOnceGroup();
    BuildFoldersGroup();
    btnOK = new QPushButton(Q(lang_options::btnOK), this);
    btnOK->setObjectName("btnOK");
    btnOK->setFixedSize(75, 25);
    btnOK->setDefault(true);
    LayOutControls();
    BuildActions(main);

    // The stored choice, checked before the handlers listen: the other windows
    // already speak it, only this one and the record follow it here.
    (ctx_.AppParams.LangPolish ? rbLangPolish : rbLangEnglish)->setChecked(true);
    ctx_.AppLang = ctx_.AppParams.LangPolish ? Language::Polish : Language::English;
    ConnectHandlers();

    // The builders leave the group titles, the check boxes and the Auto item without text, so this
    // call has to follow them.
    SetLang();
}

void TFormOptions::BuildShortcutsGroup() {
    gbShortcuts = new QGroupBox(this);
    chShortcutDesktop = new QCheckBox(gbShortcuts);
    chShortcutDesktop->setObjectName("chShortcutDesktop");
    chShortcutStartMenu = new QCheckBox(gbShortcuts);
    chShortcutStartMenu->setObjectName("chShortcutStartMenu");
    auto* shortcuts = new QVBoxLayout(gbShortcuts);
    shortcuts->setContentsMargins(10, 2, 6, 2);
    shortcuts->setSpacing(2);
    shortcuts->addWidget(chShortcutDesktop);
    shortcuts->addWidget(chShortcutStartMenu);
}

void TFormOptions::BuildLanguageGroup() {
    gbLanguage = new QGroupBox(this);
    gbLanguage->setFixedWidth(114);
    rbLangEnglish = new QRadioButton(Q(lang_options::rbLangEnglish), gbLanguage);
    rbLangEnglish->setObjectName("rbLangEnglish");
    rbLangPolish = new QRadioButton(Q(lang_options::rbLangPolish), gbLanguage);
    rbLangPolish->setObjectName("rbLangPolish");
    auto* language = new QVBoxLayout(gbLanguage);
    language->setContentsMargins(10, 2, 6, 2);
    language->setSpacing(2);
    language->addWidget(rbLangEnglish);
    language->addWidget(rbLangPolish);
}

// 1 .. the processors, then Auto; the stored choice is kept as it is.
void TFormOptions::BuildFilesAtOnceGroup() {
    gbFilesAtOnce = new QGroupBox(this);
    cbFilesAtOnce = new QComboBox(gbFilesAtOnce);
    cbFilesAtOnce->setObjectName("cbFilesAtOnce");
    // Must be at least 1, since std::clamp below needs its upper bound to be no less than its
    // lower one.
    const int cores = ProcessorCount();
    for (int n = 1; n <= cores; ++n)
        cbFilesAtOnce->addItem(QString::number(n));
    // The Auto item, always the last one. Its text depends on the language and is filled in by
    // SetLang.
    cbFilesAtOnce->addItem(QString());
    const int stored = ctx_.AppParams.FilesAtOnce;
    // Item i stands for i + 1 files, and the item at index cores is Auto. With 8 processors a
    // stored 3 selects index 2, Auto selects index 8, and a stored 16 shows as 8 at index 7.
    cbFilesAtOnce->setCurrentIndex(stored == kFilesAtOnceAuto ? cores : std::clamp(stored, 1, cores) - 1);
    auto* filesAtOnce = new QHBoxLayout(gbFilesAtOnce);
    filesAtOnce->setContentsMargins(10, 2, 6, 2);
    filesAtOnce->addWidget(cbFilesAtOnce);
    filesAtOnce->addStretch(1);
    // activated is sent only for a choice made by the user, so selecting the item above does not
    // overwrite a stored number larger than the processor count. With 8 processors index 2 stores
    // 3, and index 8 stores Auto.
    connect(cbFilesAtOnce, &QComboBox::activated, this, [this](int index) {
        ctx_.AppParams.FilesAtOnce = index == cbFilesAtOnce->count() - 1 ? kFilesAtOnceAuto : index + 1;
    });
}

// How folders are converted: their tree kept below the output directory,
// outputs already up to date left alone. Stored at once, as the files at once.
void TFormOptions::BuildFoldersGroup() {
    gbFolders = new QGroupBox(this);
    chKeepFolderStructure = new QCheckBox(gbFolders);
    chKeepFolderStructure->setObjectName("chKeepFolderStructure");
    // Set before toggled is connected, so showing the stored value does not write it back. The box
    // below follows the same order.
    chKeepFolderStructure->setChecked(ctx_.AppParams.KeepFolderStructure);
    chSkipConverted = new QCheckBox(gbFolders);
    chSkipConverted->setObjectName("chSkipConverted");
    chSkipConverted->setChecked(ctx_.AppParams.SkipConverted);
    auto* folders = new QVBoxLayout(gbFolders);
    folders->setContentsMargins(10, 2, 6, 2);
    folders->setSpacing(2);
    folders->addWidget(chKeepFolderStructure);
    folders->addWidget(chSkipConverted);
    connect(chKeepFolderStructure, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.AppParams.KeepFolderStructure = on; });
    connect(chSkipConverted, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.AppParams.SkipConverted = on; });
}

// Shortcuts and language side by side, the files at once and the folders below them, OK at the bottom right.
void TFormOptions::LayOutControls() {
    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    // Only this group stretches, as the language group has a fixed width. Of the window's 314
    // pixels, 16 go to the margins, 6 to the spacing and 114 to the language group, which leaves
    // 178 here.
    groups->addWidget(gbShortcuts, 1);
    groups->addWidget(gbLanguage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 7);
    layout->setSpacing(7);
    layout->addLayout(groups, 1);
    layout->addWidget(gbFilesAtOnce);
    layout->addWidget(gbFolders);
    layout->addLayout(buttons);
}

void TFormOptions::BuildActions(TFormMain& main) {
    actClose = new QAction(this);
    actEsc = new QAction(this);
    actClose->setObjectName("actClose");
    actEsc->setObjectName("actEsc");
    // The key that opens the window closes it again.
    actClose->setShortcut(main.ShortcutOf("actShowOptions"));
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut works only once its action belongs to a widget, and these two are in no menu or
    // toolbar.
    addActions({actClose, actEsc});

    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    connect(actEsc, &QAction::triggered, this, [this] { actEscExecute(); });
    // This window's own keys win over the main window's.
    main.Shortcuts()->RegisterWindow(this, {actClose, actEsc});
}

void TFormOptions::ConnectHandlers() {
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // toggled also fires when InitControls sets the box. That does no harm, because
    // ShortcutBoxClick then finds the box and the file in agreement.
    connect(chShortcutDesktop, &QCheckBox::toggled, this, [this] { chShortcutDesktopClick(); });
    connect(chShortcutStartMenu, &QCheckBox::toggled, this, [this] { chShortcutStartMenuClick(); });
    // Checking a radio button, by the user or by the program, switches the language.
    connect(rbLangEnglish, &QRadioButton::toggled, this, [this](bool on) {
        // A switch toggles both buttons, one off and one on. Reacting only to the one turned on
        // runs the change once.
        if (on)
            rbLangEnglishClick();
    });
    connect(rbLangPolish, &QRadioButton::toggled, this, [this](bool on) {
        // The same handler serves both buttons, since it reads the choice from rbLangPolish.
        if (on)
            rbLangEnglishClick();
    });
}

// Sets every text that depends on the language, and reads it from ctx_.AppLang, which must be
// updated first. The two language names and the OK caption are the same in both languages and are
// set once when built.
void TFormOptions::SetLang() {
    const Language lang = ctx_.AppLang;
    setWindowTitle(Q(lang_options::caption(lang)));
    gbShortcuts->setTitle(Q(lang_options::gbShortcuts(lang)));
    chShortcutDesktop->setText(Q(lang_options::chShortcutDesktop(lang)));
    chShortcutStartMenu->setText(Q(lang_options::chShortcutStartMenu(lang)));
    gbLanguage->setTitle(Q(lang_options::gbLanguage(lang)));
    gbFilesAtOnce->setTitle(Q(lang_options::gbFilesAtOnce(lang)));
    // Auto is found by its place, so it has to remain the last item.
    cbFilesAtOnce->setItemText(cbFilesAtOnce->count() - 1, Q(lang_options::filesAtOnceAuto(lang)));
    gbFolders->setTitle(Q(lang_options::gbFolders(lang)));
    chKeepFolderStructure->setText(Q(lang_options::chKeepFolderStructure(lang)));
    chSkipConverted->setText(Q(lang_options::chSkipConverted(lang)));
}

// Takes the state from the disk, so a shortcut added or removed outside the program shows up the
// next time the window is activated.
void TFormOptions::InitControls() {
    const ShortcutFolders folders = CurrentFolders();
    chShortcutDesktop->setChecked(ShortcutExists(folders, ShortcutFolder::Desktop, kShortcutFileName));
    chShortcutStartMenu->setChecked(ShortcutExists(folders, ShortcutFolder::StartMenu, kShortcutFileName));
}

// Brings the shortcut file in line with the box. Checked without a file creates one, unchecked
// with a file deletes it, and the other two cases change nothing. folderIndex is a ShortcutFolder
// passed as an int.
void TFormOptions::ShortcutBoxClick(QCheckBox* box, int folderIndex) {
    if (ctx_.UpdatingControls)
        return;
    const auto folder = static_cast<ShortcutFolder>(folderIndex);
    const ShortcutFolders folders = CurrentFolders();
    const bool exists = ShortcutExists(folders, folder, kShortcutFileName);
    // An existing file of that name counts as the shortcut and is never overwritten.
    if (box->isChecked() && !exists)
        CreateShortcut(lang_options::shortcutDescription, programPath_.toStdString(), folders, folder,
                       kShortcutFileName, ShortcutIcon(ctx_.AppParams));
    else if (!box->isChecked() && exists)
        DeleteShortcut(folders, folder, kShortcutFileName);
}

void TFormOptions::chShortcutDesktopClick() {
    ShortcutBoxClick(chShortcutDesktop, static_cast<int>(ShortcutFolder::Desktop));
}

void TFormOptions::chShortcutStartMenuClick() {
    ShortcutBoxClick(chShortcutStartMenu, static_cast<int>(ShortcutFolder::StartMenu));
}

// Runs for either language. The stored choice and AppLang are set before the texts are rewritten,
// because SetLang reads AppLang.
void TFormOptions::rbLangEnglishClick() {
    ctx_.AppParams.LangPolish = rbLangPolish->isChecked();
    ctx_.AppLang = ctx_.AppParams.LangPolish ? Language::Polish : Language::English;
    SetLang();
    main_.SetLangAll();
}

void TFormOptions::btnOKClick() {
    close();
}
void TFormOptions::actCloseExecute() {
    close();
}
void TFormOptions::actEscExecute() {
    close();
}

void TFormOptions::keyPressEvent(QKeyEvent* event) {
    // Enter closes the window as OK does, whichever control has the focus (a
    // plain window has no default button of its own).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so the key takes the same path as a mouse click and ends in
        // btnOKClick.
        btnOK->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFormOptions::event(QEvent* event) {
    // Activation covers both the first showing and each return from another window, where the
    // shortcut files may have changed.
    if (event->type() == QEvent::WindowActivate)
        InitControls();
    return QWidget::event(event);
}

void TFormOptions::showEvent(QShowEvent* event) {
    // Centres the window over the main one each time the program shows it. A spontaneous event
    // comes from the window system, for instance on restoring, and leaves the place the user
    // chose. With the parent's centre at (600, 400) and a size of 314 by 222, rect().center() is
    // (156, 110) and the window moves to (444, 290).
    if (parentWidget() && !event->spontaneous())
        move(parentWidget()->frameGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

} // namespace cw
