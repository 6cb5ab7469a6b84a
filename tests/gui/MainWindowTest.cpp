// The main window on the offscreen platform: its arrangement, the enabling
// rules on the real widgets, the file list and both languages.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <fstream>
#include <stdexcept>

#include "Application.h"
#include "SettingsPanel.h"
#include "UiServices.h"
#include "Version.h"
#include "support/MainFixture.h"

using namespace cw;
using namespace cw::test;

namespace {

// Finds a tool button by its object name inside the main tool bar, so a test can read the caption
// the user sees and not the action's own text. The name has to exist in the bar, because the
// pointer found is used without a check.
QString ButtonText(TFormMain& w, const char* name) {
    return Find<QToolBar>(w, "tbMain")->findChild<QToolButton*>(QString::fromLatin1(name))->text();
}

// Collects one column from top to bottom through the model's display role, the same data the view
// draws. Comparing the whole list at once checks the number of rows and their order together with
// the texts. An empty list gives an empty QStringList.
QStringList RowTexts(TFormMain& w, int column) {
    QStringList out;
    for (int r = 0; r < w.FilesModel()->rowCount(); ++r)
        out << w.FilesModel()->index(r, column).data().toString();
    return out;
}

// Packs the check boxes into one character per row, so that "+-+" means rows 0 and 2 are ticked
// and row 1 is not. The state is read from column 0 under the check-state role, where the model
// keeps it.
QString Ticks(TFormMain& w) {
    QString out;
    for (int r = 0; r < w.FilesModel()->rowCount(); ++r)
        out += w.FilesModel()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? QLatin1Char('+')
                                                                                           : QLatin1Char('-');
    return out;
}

// Clicks the middle of the row's cell in column 2, which keeps the click clear of the check box in
// column 0: the row is selected and no tick changes. visualRect() is in viewport coordinates, so
// the event goes to the viewport and not to the view. The callers show the window first, so that
// the row is laid out.
void ClickRow(TFormMain& w, int row) {
    QTableView* lv = Find<QTableView>(w, "lv");
    const QRect rect = lv->visualRect(w.FilesModel()->index(row, 2));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Each test builds its own program
// from a fixture, so rows, settings and recorded dialogs do not carry over from one to the next.
// What they do share is the single Application made in main(), with its application-wide state
// such as the language of Qt's own texts. Tests that need real geometry, focus or mouse events
// call f.Show() first; the others work on widgets that were never shown.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void freshStartShowsTheDefaults();
    void actionsHaveTheirKeysAndMenus();
    void aConfigurationDirectoryIsMadeAtStart();
    void f9HidesAndRestoresTheSettingsPanelBelowTheMiddleStrip();
    void listActionsFollowRowsTicksAndSelection();
    void audioAndPictureControlsFollowTheFormat();
    void outputDirectoryAndLimitsFollowTheirControls();
    void updatingControlsSilencesTheChangeHandlers();
    void addToListAdmitsByExtensionAndPointsTheDialogs();
    void addFilesDialogOffersEveryAdmittedKind();
    void removeInvertAndCheckAll();
    void draggingARowOntoAnotherSwapsTextsKeepingTicks();
    void browseAndExploreTheOutputDirectory();
    void homePageSpecificationPagesAndHelpFile();
    void switchingToPolishAndBackKeepsSelections();
    void polishLocaleWithoutSettingsFileStartsInPolish();
    void disableAllLocksEverythingButTheWindow();
    void trayEntriesAndMinimising();
    void theOtherWindowsFollowTheMainWindowAndTheLanguage();
    void filesDraggedFromAFileManagerAreAccepted();
    void anEscapingExceptionShowsTheErrorBox();
    void aClickBesideTheRowsAndALanguageSwitchReRunTheRules();
    void qtsOwnTextsFollowTheLanguage();
    void tabEnterAndAltKeysMoveAsExpected();
    void everyInputHasItsOwnNameForScreenReaders();
    void theStatusColumnShowsItsLongestTextWhole();
    void theEmptyListShowsAHint();
    void windowsOpenedByKeysTakeTheFocusAndBoxesComeAboveThem();
};

// Pins the state of a program started with no saved settings. The widgets are checked one by one
// for their visible texts, then the settings read back from them are compared as a whole with the
// defaults. A changed default therefore has to be changed here as well.
void MainWindowTest::freshStartShowsTheDefaults() {
    MainFixture f;
    TFormMain& w = *f.main;
    SettingsPanel* p = w.Settings();
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane Clipwright " CLIPWRIGHT_VERSION));
    // Desktops match the windows to the installed entry by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(CLIPWRIGHT_APP_ID));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(CLIPWRIGHT_VERSION));
    QCOMPARE(p->cbOutFormat->currentText(), QStringLiteral("MP4 (H.264 / AAC)"));
    QCOMPARE(p->cbAviVideoBitrate->currentText(), QStringLiteral("500"));
    QCOMPARE(p->cbAviVideoFPS->currentText(), QStringLiteral("30"));
    QCOMPARE(p->cbAudioBitrate->currentText(), QStringLiteral("Auto"));
    QCOMPARE(p->cbAudioSampling->currentText(), QStringLiteral("Auto"));
    QCOMPARE(p->lblAudioVolume->text(), QStringLiteral("100 %"));
    QCOMPARE(p->cbResolution->currentText(), QStringLiteral("Auto"));
    // The count includes "Auto" and "Custom", the latter at index 1, where other tests select it
    // by number. Inserting an entry before it would break those tests too.
    QCOMPARE(p->cbResolution->count(), 17);
    // The size boxes hold 176 x 144 although they are disabled: with "Auto" selected the values
    // are kept but cannot be edited until "Custom" is chosen.
    QCOMPARE(p->edResWidth->value(), 176);
    QCOMPARE(p->edResHeight->value(), 144);
    QVERIFY(!p->edResWidth->isEnabled());
    QVERIFY(!p->edResHeight->isEnabled());
    QVERIFY(!p->chSizeLimit->isChecked());
    QVERIFY(p->edSizeLimit->text().isEmpty());
    QCOMPARE(p->cbSizeLimitUnit->currentText(), QStringLiteral("MB"));
    QVERIFY(!p->chTimeLimitDuration->isChecked());
    QVERIFY(!p->chTimeLimitStart->isChecked());
    QCOMPARE(p->edTimeLimitDH->value() + p->edTimeLimitSS->value(), 0);
    QVERIFY(p->meParams->toPlainText().isEmpty());
    QCOMPARE(Find<QComboBox>(w, "cbOutputExists")->currentText(), QStringLiteral("Rename file"));
    QCOMPARE(Find<QComboBox>(w, "cbAfterConversion")->currentText(), QStringLiteral("Do nothing"));
    QVERIFY(w.OutDirIsInDir());
    // The expected value is built on the spot by SetDefaultParams, so the test does not repeat the
    // defaults. Equality shows that filling the controls and reading them back loses nothing on
    // the way.
    QCOMPARE(w.ReadSettings(), [] {
        EncoderSettings s;
        SetDefaultParams(s);
        return s;
    }());
    // The profiles directory was made at start-up.
    QVERIFY(QFileInfo(QString::fromStdString(f.ctx.AppParams.ProfilesDir)).isDir());
    QCOMPARE(w.dlgOpenVideoDir, f.dir.path());
    QCOMPARE(w.dlgProfileDir, QString::fromStdString(f.ctx.AppParams.ProfilesDir));
}

// Needs the fixture that does not build the windows by itself, because the paths must be set
// before the start-up code runs. Neither "config" nor the directories below it are created by the
// test, so start-up has to make the whole chain down to "profiles".
void MainWindowTest::aConfigurationDirectoryIsMadeAtStart() {
    // Settings away from the program (its directory not writable) go to a directory that may not exist yet.
    test::ProgramFixture f;
    const std::string config = f.dir.path().toStdString() + "/config/clipwright";
    // The program's directory and the configuration directory are passed separately here. This has
    // to come before Build(), whose start-up work creates the profiles directory from these paths.
    InitAppParams(f.ctx.AppParams, f.dir.path().toStdString(), config);
    f.Build();
    QVERIFY(QFileInfo(QString::fromStdString(config + "/profiles")).isDir());
}

// Checks the shortcuts in both directions, then the order of the menu entries by object name, then
// the tool tips. Adding, moving or removing an action means updating the matching list here.
void MainWindowTest::actionsHaveTheirKeysAndMenus() {
    MainFixture f;
    TFormMain& w = *f.main;
    const QList<QPair<QAction*, QString>> keys = {
        {Action(w, "actEsc"), "Esc"},
        {Action(w, "actConvert"), "Ctrl+E"},
        {Action(w, "actMinimizeToTray"), "Ctrl+Shift+M"},
        {Action(w, "actLoadProfile"), "Ctrl+P"},
        {Action(w, "actSaveProfile"), "Ctrl+S"},
        {Action(w, "actAddFiles"), "Ctrl+O"},
        {Action(w, "actLoadFileList"), "Ctrl+Shift+O"},
        {Action(w, "actSaveFileList"), "Ctrl+Shift+S"},
        {Action(w, "actCheckAll"), "Ctrl+A"},
        {Action(w, "actInvertSelection"), "Ctrl+I"},
        {Action(w, "actGoToHomePage"), "F1"},
        {Action(w, "actAbout"), "Ctrl+Shift+F1"},
        {Action(w, "actShowOptions"), "F12"},
        {Action(w, "actShowHideFormErrors"), "F11"},
        {Action(w, "actShowHideFileInfo"), "F10"},
        {Action(w, "actShowHideBottomPanel"), "F9"},
        {Action(w, "actShowProgressWindow"), "F8"},
        {Action(w, "actShowCmdLine"), "F2"},
    };
    // Counting the actions that have a shortcut catches the case the loop below cannot see. If an
    // action outside the table gained a key, the count would be 19 against the table's 18 entries,
    // although every listed key would still match.
    int withKey = 0;
    for (QAction* a : w.AllActions())
        withKey += a->shortcut().isEmpty() ? 0 : 1;
    QCOMPARE(withKey, keys.size());
    // Covers the actions without a shortcut as well: 18 of the 38 have a key and 20 do not.
    QCOMPARE(w.AllActions().size(), 38);
    for (const auto& [action, key] : keys)
        QCOMPARE(action->shortcut(), QKeySequence(key));

    // Menu entries in order (separators as "-").
    auto entries = [](QMenu* m) {
        // Entries are named by object name and not by caption, so the expected strings do not
        // depend on the language or on the wording.
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out.join(QLatin1Char(' '));
    };
    const QList<QMenu*> menus = MenusOf(w);
    // title() returns a copy, so stripping the ampersand here leaves the menu's own title and its
    // Alt key untouched.
    QCOMPARE(menus[0]->title().remove(QLatin1Char('&')), QStringLiteral("File")); // "&" marks its Alt key
    QCOMPARE(entries(menus[0]),
             QStringLiteral("actConvert - actSaveBAT - actShowOptions - actMinimizeToTray actExit"));
    QCOMPARE(entries(menus[1]),
             QStringLiteral(
                 "actShowProgressWindow actShowHideBottomPanel actShowHideFileInfo - actShowHideFormErrors"));
    QCOMPARE(entries(menus[2]),
             QStringLiteral("actAddFiles actAddFolder actWatchFolder actRemoveChecked - actCheckAll "
                            "actInvertSelection - actLoadFileList actSaveFileList - actExploreDirectory"));
    QCOMPARE(entries(menus[3]),
             QStringLiteral("actLoadProfile actSaveProfile - actSetDefault - actShowCmdLine"));
    QCOMPARE(entries(menus[4]),
             QStringLiteral("actSpec_iPhone actSpec_Touch actSpec_Classic actSpec_Nano_3 actSpec_Nano_2 "
                            "actSpec_Nano_1 actSpec_Shuffle_2 actSpec_Shuffle_1 actSpec_AppleTV"));
    QCOMPARE(entries(menus[5]), QStringLiteral("actGoToHomePage - actAbout"));
    QCOMPARE(entries(Find<QMenu>(w, "popLv")),
             QStringLiteral("actConvert - actAddFiles actAddFolder actRemoveChecked - actCheckAll "
                            "actInvertSelection - actLoadFileList actSaveFileList - "
                            "actShowHideFileInfo - actExploreDirectory"));
    QCOMPARE(entries(Find<QMenu>(w, "popTi")), QStringLiteral("actShowHideMainWindow - actExit"));
    // Every hint reads like its caption.
    for (QAction* a : w.AllActions())
        if (!a->text().isEmpty())
            QCOMPARE(a->toolTip(), QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

// Presses F9 twice and follows the space: hiding the panel must give its height to the list, and
// showing it again must give back exactly the height the list had before. The window has to be
// shown, since neither the layout nor the shortcut works on a window that never appeared.
void MainWindowTest::f9HidesAndRestoresTheSettingsPanelBelowTheMiddleStrip() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    QWidget* panel = w.Settings();
    QWidget* list = Find<QTableView>(w, "lv");
    const int listHeight = list->height();
    QTest::keyClick(list, Qt::Key_F9);
    // isHidden() tells that the panel itself was hidden. A negated isVisible() would also hold if
    // only a parent were out of sight.
    QTRY_VERIFY(panel->isHidden());
    QVERIFY(!w.BottomPanelVisible());
    // The layout is redone by later events and not inside the key press, so the height is polled
    // until it grows.
    QTRY_VERIFY(list->height() > listHeight);
    QTest::keyClick(list, Qt::Key_F9);
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(list->height(), listHeight);
    // The list and the strip are compared in their parent's coordinates. bottom() is the last row
    // of pixels inside a widget, so a list with top 0 and height 100 ends at 99, and a strip that
    // starts at 100 passes the strict comparison without overlapping.
    QVERIFY(list->geometry().bottom() < Find(w, "pnMid")->geometry().top());
    QWidget* middle = Find(w, "pnMid");
    // The panel's position is first mapped into the coordinates of the strip's parent, since the
    // geometry of two widgets can only be compared directly when they have the same parent.
    QVERIFY(middle->geometry().bottom() < panel->mapTo(middle->parentWidget(), QPoint(0, 0)).y());
}

// Walks through the three conditions the list actions depend on: whether there are rows, whether
// any is ticked, and whether any is selected. Each step changes one of them and checks which
// actions follow.
void MainWindowTest::listActionsFollowRowsTicksAndSelection() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    // With an empty list all of these are off. They come on for different reasons later: "check
    // all" and "invert" need only rows, Convert needs a ticked row, and opening the directory and
    // the file information need a selected one.
    const QList<QAction*> rowActions = {Action(w, "actConvert"),         Action(w, "actSaveBAT"),
                                        Action(w, "actRemoveChecked"),   Action(w, "actCheckAll"),
                                        Action(w, "actInvertSelection"), Action(w, "actExploreDirectory"),
                                        Action(w, "actShowHideFileInfo")};
    for (QAction* a : rowActions)
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QCOMPARE(Action(w, "actExploreDirectory")->text(), QStringLiteral("Open directory \"\""));
    QVERIFY(Action(w, "actAddFiles")->isEnabled());

    f.AddFiles({"a.avi", "b.avi"});
    // Added rows arrive ticked, so inverting leaves two rows with no tick and no selection. That
    // separates the actions that need only rows from those that need a tick or a selection.
    Action(w, "actInvertSelection")->trigger();
    QVERIFY(Action(w, "actCheckAll")->isEnabled());
    QVERIFY(Action(w, "actInvertSelection")->isEnabled());
    QVERIFY(!Action(w, "actConvert")->isEnabled());
    QVERIFY(!Action(w, "actExploreDirectory")->isEnabled());

    // A click on a row selects it and refreshes the rules at once.
    ClickRow(w, 1);
    QVERIFY(Action(w, "actExploreDirectory")->isEnabled());
    QVERIFY(Action(w, "actShowHideFileInfo")->isEnabled());
    QCOMPARE(Action(w, "actExploreDirectory")->text(),
             QStringLiteral("Open directory \"%1\"").arg(f.dir.path()));

    // Ticking with the mouse enables Convert and the tool-bar button follows.
    QTableView* lv = Find<QTableView>(w, "lv");
    const QModelIndex first = w.FilesModel()->index(0, 0);
    // The view's delegate makes this same call when the check box is clicked, so the path is the
    // user's without having to find the box on screen. The rules have to run from the model's
    // change alone, as the test does not call them.
    QVERIFY(w.FilesModel()->setData(first, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(Action(w, "actConvert")->isEnabled());
    QVERIFY(Find<QToolBar>(w, "tbMain")->findChild<QToolButton*>(QStringLiteral("btnConvert"))->isEnabled());
    Q_UNUSED(lv);

    // "Open directory" opens the first selected row's directory.
    Action(w, "actExploreDirectory")->trigger();
    // The fixture's services record the address and open nothing, so the test can read what a file
    // manager would have been given.
    QCOMPARE(f.ui.openedUrls.last(), QUrl::fromLocalFile(f.dir.path()));
}

// Changes the format by index and checks which controls the rules leave enabled. The setting of
// "Do not copy audio stream" matters for some formats and is ignored for others, so the order of
// the steps is part of the test.
void MainWindowTest::audioAndPictureControlsFollowTheFormat() {
    MainFixture f;
    TFormMain& w = *f.main;
    SettingsPanel* p = w.Settings();

    // AIFF after ticking "Do not copy audio stream".
    p->chAudioDontCopy->setChecked(true);
    QVERIFY(!p->cbAudioBitrate->isEnabled());
    QVERIFY(!p->tbAudioVolume->isEnabled());
    // For this format the tick can no longer be changed but stays set, and it no longer counts:
    // sampling and volume come back on. The bitrate stays off together with its label, as do the
    // picture controls.
    p->cbOutFormat->setCurrentIndex(7);
    QVERIFY(!p->chAudioDontCopy->isEnabled());
    QVERIFY(p->chAudioDontCopy->isChecked());
    QVERIFY(p->cbAudioSampling->isEnabled());
    QVERIFY(p->tbAudioVolume->isEnabled());
    // VolumeEnabled() gives the rule's answer separately from the state of the slider. Here the
    // two agree; when all controls are locked they differ, as the test of DisableAll shows.
    QVERIFY(w.VolumeEnabled());
    QVERIFY(!p->cbAudioBitrate->isEnabled());
    QVERIFY(!p->lblAudioBitrate->isEnabled());
    QVERIFY(!p->edCropTop->isEnabled());
    QVERIFY(!p->cbResolution->isEnabled());
    QVERIFY(!p->cbAviVideoBitrate->isEnabled());
    QVERIFY(!p->lblVideoFPS->isEnabled());

    // MP3: every audio setting, even with the tick.
    p->cbOutFormat->setCurrentIndex(4);
    QVERIFY(p->cbAudioBitrate->isEnabled());
    QVERIFY(p->cbAudioSampling->isEnabled());

    // "Custom" under a video format enables the size; MP3 greys it out again.
    p->chAudioDontCopy->setChecked(false);
    p->cbOutFormat->setCurrentIndex(0);
    // Index 1 is "Custom". The format was set back to a video one just before, because the size
    // boxes need both a format with a picture and this entry.
    p->cbResolution->setCurrentIndex(1);
    QVERIFY(p->edResWidth->isEnabled());
    QVERIFY(p->edResHeight->isEnabled());
    QVERIFY(p->lblResX->isEnabled());
    // "Custom" is still selected at this point, so the size boxes go off because of the format
    // alone. Rules that looked only at the resolution box would leave them enabled.
    p->cbOutFormat->setCurrentIndex(4);
    QVERIFY(!p->cbResolution->isEnabled());
    QVERIFY(!p->edResWidth->isEnabled());
    QVERIFY(!p->edResHeight->isEnabled());
    // The rules change no value.
    QCOMPARE(p->cbResolution->currentIndex(), 1);
}

// Uses click() and not setChecked(), so the controls send the same signals as for a user. The
// first half checks that the path field, the actions and the buttons switch together; the second
// half checks the size and time limits.
void MainWindowTest::outputDirectoryAndLimitsFollowTheirControls() {
    MainFixture f;
    TFormMain& w = *f.main;
    SettingsPanel* p = w.Settings();
    QVERIFY(!Find<QLineEdit>(w, "edOutDir")->isEnabled());
    QVERIFY(!Action(w, "actBrowseOutDir")->isEnabled());
    QVERIFY(!Action(w, "actExploreOutDir")->isEnabled());
    Find<QRadioButton>(w, "rbOutDir")->click();
    QVERIFY(Find<QLineEdit>(w, "edOutDir")->isEnabled());
    QVERIFY(Action(w, "actBrowseOutDir")->isEnabled());
    QVERIFY(Action(w, "actExploreOutDir")->isEnabled());
    // The push button is checked apart from its action, since the user presses the button and it
    // has to follow the action's state.
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("btnBrowseOutDir"))->isEnabled());
    Find<QRadioButton>(w, "rbOutDirIsInDir")->click();
    QVERIFY(!Find<QLineEdit>(w, "edOutDir")->isEnabled());
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("btnExploreOutDir"))->isEnabled());

    QVERIFY(!p->edSizeLimit->isEnabled());
    p->chSizeLimit->click();
    QVERIFY(p->edSizeLimit->isEnabled());
    QVERIFY(p->cbSizeLimitUnit->isEnabled());
    // The start position and the duration have a check box each. Ticking one must not enable the
    // fields of the other, so the duration's hours are still off after this click.
    p->chTimeLimitStart->click();
    QVERIFY(p->edTimeLimitSH->isEnabled());
    QVERIFY(!p->edTimeLimitDH->isEnabled());
    p->chTimeLimitDuration->click();
    QVERIFY(p->edTimeLimitDH->isEnabled());
}

// While UpdatingControls is set, changes to the controls must neither be reported nor run the
// rules. That lets a settings record be written into many widgets without half-filled states being
// acted on. The spy counts the reports throughout the test, and only the very last change may add
// one.
void MainWindowTest::updatingControlsSilencesTheChangeHandlers() {
    MainFixture f;
    TFormMain& w = *f.main;
    SettingsPanel* p = w.Settings();
    QSignalSpy spy(p, &SettingsPanel::ruleInputChanged);
    // Set by hand to put the window in the state it has in the middle of a fill.
    f.ctx.UpdatingControls = true;
    p->cbOutFormat->setCurrentIndex(4);
    p->chSizeLimit->setChecked(true);
    QCOMPARE(spy.count(), 0);
    // MP3 would disable the resolution box, as the test of the formats shows. That it is still
    // enabled proves the rules were skipped, which the signal count alone would not.
    QVERIFY(p->cbResolution->isEnabled()); // the rules did not run
    // The volume label follows the track bar whatever the flag says.
    p->tbAudioVolume->setValue(0);
    QCOMPARE(p->lblAudioVolume->text(), QStringLiteral("0 %"));
    // Filling sets the flag and restores the value it had.
    EncoderSettings s = w.ReadSettings();
    s.Volume = 250;
    // The flag is already set when this fill starts, and must still be set when it ends. Clearing
    // it instead of restoring the earlier value would let an outer update start firing handlers
    // halfway through.
    w.FillSettings(s);
    QVERIFY(f.ctx.UpdatingControls);
    QCOMPARE(p->lblAudioVolume->text(), QStringLiteral("250 %"));
    f.ctx.UpdatingControls = false;
    w.FillSettings(s);
    QVERIFY(!f.ctx.UpdatingControls);
    QCOMPARE(spy.count(), 0);
    // Writing a record and reading it back gives the same record, including a volume of 250, well
    // above the default of 100.
    QCOMPARE(w.ReadSettings(), s);
    // Without the flag a change runs the rules.
    p->cbOutFormat->setCurrentIndex(0);
    QCOMPARE(spy.count(), 1);
    QVERIFY(p->cbResolution->isEnabled());
}

// Feeds names straight into the list, first refused ones, then accepted ones, and looks at all the
// columns. It also checks that the directories offered by the dialogs move only when a file is
// really added.
void MainWindowTest::addToListAdmitsByExtensionAndPointsTheDialogs() {
    MainFixture f;
    TFormMain& w = *f.main;
    const QString sub = f.dir.path() + QStringLiteral("/sub");
    QDir().mkpath(sub);
    { std::ofstream(sub.toStdString() + "/real.mkv") << std::string(2048, 'x'); }
    w.AddToList(f.dir.path() + QStringLiteral("/clip.txt"));
    w.AddToList(f.dir.path() + QStringLiteral("/noext"));
    QCOMPARE(w.Files().Count(), 0);
    // Neither refused name has moved the directory, which is still the one from start-up.
    QCOMPARE(w.dlgOpenVideoDir, f.dir.path());
    // The path goes through "..", and the directory column must show it resolved to the plain
    // path. The two names after it show that the extension is matched without regard to case, and
    // that the same file may be listed twice.
    w.AddToList(sub + QStringLiteral("/../sub/real.mkv"));
    w.AddToList(QStringLiteral("/CLIP.Mkv"));
    w.AddToList(QStringLiteral("/CLIP.Mkv"));
    QCOMPARE(RowTexts(w, 0), QStringList({"1", "2", "3"}));
    QCOMPARE(RowTexts(w, 1), QStringList({"real.mkv", "CLIP.Mkv", "CLIP.Mkv"}));
    QCOMPARE(RowTexts(w, 2), QStringList({sub, "/", "/"}));
    // The first file was written with 2048 bytes, and 2048 / 1024 gives "2.00 KB". The other two
    // names have no file behind them; they are listed all the same, with " 0 bytes" and its
    // leading space.
    QCOMPARE(RowTexts(w, 3), QStringList({"2.00 KB", " 0 bytes", " 0 bytes"}));
    QCOMPARE(RowTexts(w, 4), QStringList({"Ready", "Ready", "Ready"}));
    QCOMPARE(Ticks(w), QStringLiteral("+++"));
    QCOMPARE(w.GetCheckedCount(), 3);
    // The video and script dialogs follow the newest file.
    QCOMPARE(w.dlgOpenVideoDir, QStringLiteral("/"));
    QCOMPARE(w.dlgSaveBATDir, QStringLiteral("/"));
    QVERIFY(Action(w, "actConvert")->isEnabled());
}

// Drives the "add files" action with prepared dialog answers and checks three things: the rows
// that result, the filters the dialog was offered, and the message about a refused file. It then
// repeats the filters in Polish.
void MainWindowTest::addFilesDialogOffersEveryAdmittedKind() {
    MainFixture f;
    TFormMain& w = *f.main;
    w.dlgOpenVideoDir = QStringLiteral("/tmp");
    // One entry is used per dialog, in order: first three names, then an empty list, which is what
    // a cancelled dialog returns.
    f.ui.openFileNamesAnswers = {{"/v/one.avi", "/v/two.mp4v", "/v/three.FLV"}, {}};
    Action(w, "actAddFiles")->trigger();
    // The dialog's filters do not decide what gets in. "three.FLV" is accepted in spite of its
    // capitals, while "two.mp4v" is refused although a filter lists that extension; the list
    // applies its own test to every name.
    QCOMPARE(RowTexts(w, 1), QStringList({"one.avi", "three.FLV"}));
    QCOMPARE(f.ui.dialogDirs.first(), QStringLiteral("/tmp"));
    // Qt separates the filters in one string by ";;". Entry 0 gathers the extensions of the kinds
    // after it, and the sound files come last, at index 12.
    const QStringList entries = f.ui.dialogFilters.first().split(QStringLiteral(";;"));
    QCOMPARE(entries.size(), 13);
    QVERIFY(entries[0].startsWith(QStringLiteral("All supported files (*.avi *.divx *.xvid *.mpg")));
    QVERIFY(entries[0].contains(QStringLiteral("*.mp3")));
    QCOMPARE(entries[4], QStringLiteral("iPod/iPhone/PSP video (*.mp4 *.m4v *.mp4v)"));
    QCOMPARE(entries[10], QStringLiteral("VCD DAT video (*.dat)"));
    QVERIFY(entries[12].startsWith(QStringLiteral("Sound files (*.wav *.mp3")));
    // The refused file is not passed over in silence.
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("1 file was not added: not a supported file type (.mp4v)"));
    // Cancelling changes nothing.
    Action(w, "actAddFiles")->trigger();
    QCOMPARE(w.Files().Count(), 2);

    // Only the language value is changed, with no call to retranslate the window. The filters are
    // therefore put together in the current language each time the dialog opens.
    f.ctx.AppLang = Language::Polish;
    Action(w, "actAddFiles")->trigger();
    const QStringList pl = f.ui.dialogFilters.last().split(QStringLiteral(";;"));
    QVERIFY(pl[0].startsWith(QStringLiteral("Wszystkie obsługiwane pliki (")));
    QVERIFY(pl[12].startsWith(QStringLiteral("Pliki dźwiękowe (")));
    QCOMPARE(pl[6], QStringLiteral("Filmy z telefonów kom. (*.3gp *.3gpp *.3g2 *.3gp2)"));
}

// Follows the hint through a full cycle: visible on the empty list, gone once there are rows, back
// when the last row is removed. It then checks that its text changes with the language while it is
// on screen.
void MainWindowTest::theEmptyListShowsAHint() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    auto* hint = Find<QLabel>(w, "lblEmptyList");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Drop video files here, or use Add files..."));
    // It lies inside the list, and a click passes through it to the list.
    QVERIFY(Find<QTableView>(w, "lv")->viewport()->rect().contains(hint->geometry()));
    QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    f.AddFiles({"1.avi", "2.avi"});
    QVERIFY(!hint->isVisible());
    // Ticks every row before removing, so the list is sure to end up empty whatever ticks the rows
    // arrived with.
    Action(w, "actCheckAll")->trigger();
    Action(w, "actRemoveChecked")->trigger();
    QCOMPARE(w.Files().Count(), 0);
    QVERIFY(hint->isVisible());
    f.ctx.AppLang = Language::Polish;
    w.SetLang();
    QCOMPARE(hint->text(), QString::fromUtf8("Upuść tutaj pliki wideo albo użyj przycisku Dodaj pliki..."));
}

// Takes five ticked rows through inverting, removing and ticking all. The ticks are traced as
// strings so that each step can be compared with the one before.
void MainWindowTest::removeInvertAndCheckAll() {
    MainFixture f;
    TFormMain& w = *f.main;
    f.AddFiles({"1.avi", "2.avi", "3.avi", "4.avi", "5.avi"});
    Action(w, "actInvertSelection")->trigger();
    QCOMPARE(Ticks(w), QStringLiteral("-----"));
    w.FilesModel()->SetChecked(1, true);
    w.FilesModel()->SetChecked(3, true);
    // Only rows 1 and 3 are ticked at this point, which is "-+-+-", so inverting gives "+-+-+".
    // Inverting once more brings back "-+-+-", and the removal below then takes exactly 2.avi and
    // 4.avi.
    Action(w, "actInvertSelection")->trigger();
    QCOMPARE(Ticks(w), QStringLiteral("+-+-+"));
    Action(w, "actInvertSelection")->trigger();
    // Runs the rules again so that the action's enabled state matches the ticks. QAction ignores
    // trigger() while it is disabled, so with a stale state the removal might silently do nothing.
    w.InitControls();
    Action(w, "actRemoveChecked")->trigger();
    // The numbers in the first column are positions and not part of a row: after two removals they
    // run from 1 to 3 without gaps.
    QCOMPARE(RowTexts(w, 0), QStringList({"1", "2", "3"}));
    QCOMPARE(RowTexts(w, 1), QStringList({"1.avi", "3.avi", "5.avi"}));
    QCOMPARE(Ticks(w), QStringLiteral("---"));
    QVERIFY(!Action(w, "actConvert")->isEnabled());
    Action(w, "actCheckAll")->trigger();
    QCOMPARE(Ticks(w), QStringLiteral("+++"));
    QVERIFY(Action(w, "actConvert")->isEnabled());
}

// Calls the model's drag and drop functions directly, without a mouse. Dropping one row on another
// exchanges the file texts of the two, while the numbers and the ticks stay in their places.
void MainWindowTest::draggingARowOntoAnotherSwapsTextsKeepingTicks() {
    MainFixture f;
    TFormMain& w = *f.main;
    FileListModel* m = w.FilesModel();
    f.AddFiles({"1.avi", "2.avi", "3.avi"});
    // Only row 0 keeps its tick, so the ticks read "+--". An exchange that carried them along
    // would give "--+" below.
    m->SetChecked(1, false);
    m->SetChecked(2, false);
    QTableView* lv = Find<QTableView>(w, "lv");
    // With the copy action the view does not remove the source row after a drop, and overwrite
    // mode makes a drop land on a row instead of between two rows. The swap relies on both.
    QCOMPARE(lv->defaultDropAction(), Qt::CopyAction);
    QVERIFY(lv->dragDropOverwriteMode());

    // The view hands over the selected rows; the first of them is the one that moves.
    std::unique_ptr<QMimeData> mime(m->mimeData({m->index(2, 1), m->index(0, 1), m->index(0, 3)}));
    // Row and column -1 with a valid parent index is Qt's way of saying that the drop is on that
    // item, not between items.
    QVERIFY(m->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, m->index(2, 0)));
    QCOMPARE(m->supportedDragActions(), Qt::CopyAction); // a move would make the view delete the source row
    // The data was made from indexes of rows 2, 0 and 0, and the target is row 2. Rows 0 and 2
    // change places, so the topmost selected row is the source; taking the first index in the list
    // would have dropped row 2 on itself and changed nothing.
    QVERIFY(m->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, m->index(2, 2)));
    QCOMPARE(RowTexts(w, 1), QStringList({"3.avi", "2.avi", "1.avi"}));
    QCOMPARE(RowTexts(w, 0), QStringList({"1", "2", "3"}));
    QCOMPARE(Ticks(w), QStringLiteral("+--"));

    // Below the last row nothing changes; foreign data is refused.
    QVERIFY(!m->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    // Row 3 with no parent means inserting after the last row. This is refused like the drop on
    // empty space above, since there is no row to swap with.
    QVERIFY(!m->dropMimeData(mime.get(), Qt::CopyAction, 3, 0, QModelIndex()));
    QCOMPARE(RowTexts(w, 1), QStringList({"3.avi", "2.avi", "1.avi"}));
    QMimeData text;
    // The text is a valid row number on purpose: the data must be refused for its format, however
    // much its content looks like a row.
    text.setText(QStringLiteral("0"));
    QVERIFY(!m->canDropMimeData(&text, Qt::CopyAction, -1, -1, m->index(1, 0)));
    QVERIFY(!m->dropMimeData(&text, Qt::CopyAction, -1, -1, m->index(1, 0)));
    QCOMPARE(RowTexts(w, 1), QStringList({"3.avi", "2.avi", "1.avi"}));
}

// Checks where the directory dialog and the file manager start. A directory that exists is used as
// it is; one that does not is replaced by the program's own directory, and the text in the field
// is left alone.
void MainWindowTest::browseAndExploreTheOutputDirectory() {
    MainFixture f;
    TFormMain& w = *f.main;
    // Both actions are disabled until this option is chosen, and a disabled action would ignore
    // the trigger() calls below.
    Find<QRadioButton>(w, "rbOutDir")->click();
    const QString programDir = QCoreApplication::applicationDirPath();
    w.SetOutDir(QStringLiteral("/no/such/dir"));
    Action(w, "actBrowseOutDir")->trigger(); // cancelled
    QCOMPARE(f.ui.dialogDirs.last(), programDir);
    // Cancelling keeps the text, even though the dialog had to start somewhere else.
    QCOMPARE(w.OutDir(), QStringLiteral("/no/such/dir"));
    Action(w, "actExploreOutDir")->trigger();
    QCOMPARE(f.ui.openedUrls.last(), QUrl::fromLocalFile(programDir));

    w.SetOutDir(f.dir.path());
    // The next dialog returns this path, which must be put in the field as it comes.
    f.ui.directoryAnswers = {QStringLiteral("/srv/out")};
    Action(w, "actBrowseOutDir")->trigger();
    QCOMPARE(f.ui.dialogDirs.last(), f.dir.path());
    QCOMPARE(w.OutDir(), QStringLiteral("/srv/out"));
    QVERIFY(!w.OutDirIsInDir());
}

// Reads the addresses recorded by the fixture for the home page, the specification pages and the
// help button. Nothing is opened for real.
void MainWindowTest::homePageSpecificationPagesAndHelpFile() {
    MainFixture f;
    TFormMain& w = *f.main;
    Action(w, "actGoToHomePage")->trigger();
    QCOMPARE(f.ui.openedUrls.last(), QUrl(QString::fromUtf8(HomePageUrl(Language::English))));
    f.ctx.AppLang = Language::Polish;
    Action(w, "actGoToHomePage")->trigger();
    QCOMPARE(f.ui.openedUrls.last(), QUrl(QString::fromUtf8(HomePageUrl(Language::Polish))));
    // Without this, the two checks above would also pass if both languages led to the same page.
    QVERIFY(f.ui.openedUrls[0] != f.ui.openedUrls[1]);

    f.ui.openedUrls.clear();
    const QList<QAction*> specs = MenusOf(w)[4]->actions();
    for (QAction* a : specs)
        a->trigger();
    QCOMPARE(f.ui.openedUrls.size(), 9);
    // The set drops duplicates, so nine addresses in the list and nine in the set mean that no two
    // entries open the same page.
    QCOMPARE(QSet<QUrl>(f.ui.openedUrls.begin(), f.ui.openedUrls.end()).size(), 9);

    // "INFO": nothing without the help file, the file with it.
    f.ui.openedUrls.clear();
    // The file does not exist yet, so the click must open nothing. The second click, once the file
    // is there, shows that its presence is looked up at each click and not remembered from
    // start-up.
    w.Settings()->SpeedButton2->click();
    QVERIFY(f.ui.openedUrls.isEmpty());
    const std::string help = f.ctx.AppParams.AppDir + "/ffmpeg_help.txt";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the next click.
    std::ofstream(help) << "help\n";
    w.Settings()->SpeedButton2->click();
    // value(0) returns an empty address if nothing was opened, so a failure shows up as a mismatch
    // and not as an access past the end of the list.
    QCOMPARE(f.ui.openedUrls.value(0), QUrl::fromLocalFile(QString::fromStdString(help)));
}

// Switches to Polish and back with selections made beforehand, and compares almost every visible
// text. The texts must change while the indexes, the settings and the status of existing rows stay
// as they were, and no change handler may run.
void MainWindowTest::switchingToPolishAndBackKeepsSelections() {
    MainFixture f;
    TFormMain& w = *f.main;
    SettingsPanel* p = w.Settings();
    f.AddFiles({"early.avi"});
    w.SetOutputExistsIndex(1);
    w.SetAfterConversionIndex(2);
    p->cbResolution->setCurrentIndex(1);
    QComboBox* profiles = Find<QComboBox>(w, "cbProfile");
    profiles->clear();
    // The first two entries are built in and get translated; the others stand for profiles named
    // by the user, whose names must stay as they are. Selecting index 3 shows that the selection
    // survives the change of texts around it.
    profiles->addItems({"The last session settings", "Encoder default settings", "mine", "other"});
    profiles->setCurrentIndex(3);
    const EncoderSettings before = w.ReadSettings();
    const QString exploreBefore = Action(w, "actExploreDirectory")->text();
    // Created after the selections above, so it counts only what the language switches cause.
    QSignalSpy handlers(p, &SettingsPanel::ruleInputChanged);

    f.ctx.AppLang = Language::Polish;
    w.SetLangAll();

    QCOMPARE(ButtonText(w, "btnAdd"), QStringLiteral("Dodaj pliki"));
    QCOMPARE(ButtonText(w, "btnRemove"), QStringLiteral("Usuń"));
    QCOMPARE(ButtonText(w, "btnConvert"), QStringLiteral(" KONWERTUJ "));
    QCOMPARE(ButtonText(w, "btnOptions"), QStringLiteral("Opcje"));
    QCOMPARE(ButtonText(w, "btnHomePage"), QStringLiteral("WWW"));
    QCOMPARE(ButtonText(w, "btnAbout"), QStringLiteral("O..."));
    QStringList titles;
    for (QMenu* m : MenusOf(w))
        titles << m->title().remove(QLatin1Char('&'));
    QCOMPARE(titles, QStringList({"Plik", "Widok", "Lista plików", "Koder", "Specyfikacje", "Pomoc"}));
    const QList<QPair<QAction*, const char*>> captions = {
        {Action(w, "actConvert"), "Konwertuj zaznaczone pliki"},
        {Action(w, "actMinimizeToTray"), "Minimalizuj do zasobnika"},
        {Action(w, "actExit"), "Zamknij"},
        {Action(w, "actLoadProfile"), "Wczytaj ustawienia kodera..."},
        {Action(w, "actSaveProfile"), "Zapisz ustawienia kodera..."},
        {Action(w, "actAddFiles"), "Dodaj pliki do listy..."},
        {Action(w, "actAddFolder"), "Dodaj folder..."},
        {Action(w, "actWatchFolder"), "&Obserwuj folder..."},
        {Action(w, "actRemoveChecked"), "Usuń z listy zaznaczone pliki"},
        {Action(w, "actLoadFileList"), "Wczytaj listę plików..."},
        {Action(w, "actSaveFileList"), "Zapisz listę plików..."},
        {Action(w, "actCheckAll"), "Zaznacz wszystko"},
        {Action(w, "actInvertSelection"), "Odwróć zaznaczenie"},
        {Action(w, "actGoToHomePage"), "Strona programu"},
        {Action(w, "actAbout"), "O programie..."},
        {Action(w, "actShowOptions"), "Opcje..."},
        {Action(w, "actBrowseOutDir"), "Przeglądaj..."},
        {Action(w, "actExploreOutDir"), "Eksploruj..."},
        {Action(w, "actSaveBAT"), "Zapisz plik skryptu..."}, // a Linux desktop's words
        {Action(w, "actSetDefault"), "Domyślne ustawienia kodera"},
        {Action(w, "actShowHideFormErrors"), "Pokaż / ukryj komunikaty błędów"},
        {Action(w, "actShowHideFileInfo"), "Pokaż / ukryj właściwości pliku video"},
        {Action(w, "actShowHideBottomPanel"), "Pokaż / ukryj panel z ustawieniami audio && video"},
        {Action(w, "actShowProgressWindow"), "Pokaż okno konwersji"},
        {Action(w, "actShowCmdLine"), "Parametry przekazywane do kodera FFmpeg..."},
        {Action(w, "actLoadSelectedProfile"), "<- Wczytaj"},
        {Action(w, "actSpec_Nano_3"), "iPod Nano (3-rd generation)"},
    };
    for (const auto& [action, text] : captions)
        QCOMPARE(action->text(), QString::fromUtf8(text));
    // One ampersand on screen between "audio" and "video".
    QCOMPARE(MenusOf(w)[1]->actions()[1]->toolTip(),
             QStringLiteral("Pokaż / ukryj panel z ustawieniami audio & video"));
    QStringList headers;
    // The headers are asked from the model one column at a time; the five columns are the number,
    // file, directory, size and status.
    for (int c = 0; c < 5; ++c)
        headers << w.FilesModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, QStringList({"Nr", "Plik Video", "Katalog", "Rozmiar", "Status"}));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnLoadProfile"))->text(),
             QStringLiteral("<- Wczytaj"));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnBrowseOutDir"))->text(),
             QStringLiteral("Przeglądaj..."));

    // The middle strip.
    auto labels = [&w] {
        QStringList out;
        for (QLabel* l : Find(w, "pnMid")->findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    QVERIFY(labels().contains(QStringLiteral("Jeśli plik już istnieje :")));
    QVERIFY(labels().contains(QStringLiteral("Po konwersji :")));
    QVERIFY(labels().contains(QStringLiteral("Profil :")));
    QCOMPARE(Find<QComboBox>(w, "cbOutputExists")->currentText(), QStringLiteral("Nadpisz"));
    QCOMPARE(Find<QComboBox>(w, "cbOutputExists")->itemText(0), QStringLiteral("Zmień nazwę"));
    QCOMPARE(Find<QComboBox>(w, "cbOutputExists")->itemText(2), QStringLiteral("Pomiń plik"));
    QCOMPARE(Find<QComboBox>(w, "cbAfterConversion")->currentText(), QStringLiteral("Wyłącz komputer"));
    QCOMPARE(Find<QComboBox>(w, "cbAfterConversion")->itemText(0), QStringLiteral("Nic nie rób"));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("gbOutputDir"))->title(),
             QStringLiteral("Katalog docelowy"));
    QCOMPARE(Find<QRadioButton>(w, "rbOutDirIsInDir")->text(),
             QStringLiteral("Katalog docelowy = katalog źródłowy"));
    // Entries 0 and 1 have new texts, and the selected position is still that of "other".
    QCOMPARE(profiles->currentIndex(), 3);
    QCOMPARE(profiles->itemText(0), QStringLiteral("Ustawienia z ostatniej sesji programu"));
    QCOMPARE(profiles->itemText(1), QStringLiteral("Domyślne ustawienia kodera"));
    QCOMPARE(profiles->itemText(2), QStringLiteral("mine"));

    // The settings panel.
    QCOMPARE(p->lblOutputFormat->text(), QStringLiteral("Format wyjściowy / Ustawienia video"));
    QCOMPARE(p->gbOutputFormat->title(), QStringLiteral("Format wyjściowy"));
    QCOMPARE(p->gbAviVideoOptions->title(), QStringLiteral("Ustawienia video"));
    QCOMPARE(p->lblAudioSettings->text(), QStringLiteral("Ustawienia audio"));
    QCOMPARE(p->gbAudioOptions->title(), QStringLiteral("Ustawienia audio"));
    QCOMPARE(p->lblAudioSampling->text(), QStringLiteral("Częst. próbk. :"));
    QCOMPARE(p->lblAudioVolumeInfo->text(), QStringLiteral("Głośność :"));
    QCOMPARE(p->chAudioDontCopy->text(), QStringLiteral("Nie kopiuj strumienia audio"));
    QCOMPARE(p->lblAdvancedSettings->text(), QStringLiteral("Ustawienia zaawansowane"));
    QCOMPARE(p->gbResolution->title(), QStringLiteral("Rozdzielczość"));
    // The box shows the Polish word for "Custom", so its text was replaced in place. The size
    // boxes checked next are still enabled, as the selected index did not move.
    QCOMPARE(p->cbResolution->currentText(), QStringLiteral("Własne"));
    QVERIFY(p->edResWidth->isEnabled());
    QVERIFY(p->edResHeight->isEnabled());
    QCOMPARE(p->lblResWidth->text(), QStringLiteral("Szerokość :"));
    QCOMPARE(p->lblResHeight->text(), QStringLiteral("Wysokość :"));
    QCOMPARE(p->gbCropping->title(), QStringLiteral("Obcinanie obrazu"));
    QCOMPARE(p->lblCropTop->text(), QStringLiteral("Od góry :"));
    QCOMPARE(p->lblCropBottom->text(), QStringLiteral("Od dołu :"));
    QCOMPARE(p->lblCropLeft->text(), QStringLiteral("Z lewej :"));
    QCOMPARE(p->lblCropRight->text(), QStringLiteral("Z prawej :"));
    QCOMPARE(p->chSizeLimit->text(), QStringLiteral("Limit wielkości pliku :"));
    QCOMPARE(p->gbTimeLimits->title(), QStringLiteral("Limity czasowe"));
    QCOMPARE(p->chTimeLimitDuration->text(), QStringLiteral("Czas trwania :"));
    QCOMPARE(p->chTimeLimitStart->text(), QStringLiteral("Pozycja startowa :"));
    for (QLabel* l : {p->lblTimeLimitDH, p->lblTimeLimitSH})
        QCOMPARE(l->text(), QStringLiteral("Godziny :"));
    for (QLabel* l : {p->lblTimeLimitDM, p->lblTimeLimitSM})
        QCOMPARE(l->text(), QStringLiteral("Min. :"));
    for (QLabel* l : {p->lblTimeLimitDS, p->lblTimeLimitSS})
        QCOMPARE(l->text(), QStringLiteral("Sek. :"));
    QCOMPARE(p->gbParams->title(), QStringLiteral("Dodatkowe parametry wiersza poleceń FFmpeg :"));
    // Texts the same in both languages.
    QCOMPARE(p->lblVideoBitrate->text(), QStringLiteral("Bitrate :"));
    QCOMPARE(p->lblAudioHz->text(), QStringLiteral("Hz"));
    QCOMPARE(p->SpeedButton2->text(), QStringLiteral("INFO"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane Clipwright " CLIPWRIGHT_VERSION));

    // Nothing but texts changed: no handler ran, the rules were not applied, rows keep their status.
    QCOMPARE(handlers.count(), 0);
    QCOMPARE(w.ReadSettings(), before);
    // The rules' own caption follows the language at once.
    QCOMPARE(exploreBefore, QStringLiteral("Open directory \"\""));
    QCOMPARE(Action(w, "actExploreDirectory")->text(), QStringLiteral("Otwórz katalog \"\""));
    // A row stores its status as text when it is added, so the earlier row stays "Ready". The file
    // added next gets the Polish word, and the two languages stand side by side.
    QCOMPARE(RowTexts(w, 4), QStringList({"Ready"}));
    f.AddFiles({"late.avi"});
    QCOMPARE(RowTexts(w, 4), QStringList({"Ready", "Gotowy"}));

    f.ctx.AppLang = Language::English;
    w.SetLangAll();
    QCOMPARE(ButtonText(w, "btnConvert"), QStringLiteral("CONVERT"));
    QCOMPARE(ButtonText(w, "btnHomePage"), QStringLiteral("Home page"));
    QCOMPARE(Action(w, "actConvert")->text(), QStringLiteral("Convert checked files"));
    QCOMPARE(Action(w, "actShowHideBottomPanel")->text(), QStringLiteral("Show / hide bottom panel"));
    QCOMPARE(Find<QComboBox>(w, "cbOutputExists")->currentText(), QStringLiteral("Overwrite it"));
    QCOMPARE(Find<QComboBox>(w, "cbAfterConversion")->currentText(),
             QStringLiteral("Shut down the computer"));
    QCOMPARE(profiles->currentIndex(), 3);
    QCOMPARE(profiles->itemText(1), QStringLiteral("Encoder default settings"));
    QCOMPARE(p->cbResolution->currentText(), QStringLiteral("Custom"));
    QCOMPARE(p->gbParams->title(), QStringLiteral("Additional FFmpeg command-line parameters :"));
    QCOMPARE(MenusOf(w)[2]->title().remove(QLatin1Char('&')), QStringLiteral("File list"));
    QCOMPARE(handlers.count(), 0);
    QCOMPARE(w.ReadSettings(), before);
    // The flag that silences the handlers must be clear again after both switches, otherwise later
    // changes by the user would be ignored.
    QVERIFY(!f.ctx.UpdatingControls);
}

// The locale is given to the fixture, so the result does not depend on the machine that runs the
// test. The inner block destroys the first program before the second one is built.
void MainWindowTest::polishLocaleWithoutSettingsFileStartsInPolish() {
    {
        MainFixture f({}, /*localePolish=*/true);
        QCOMPARE(f.ctx.AppLang, Language::Polish);
        QCOMPARE(Action(*f.main, "actConvert")->text(), QStringLiteral("Konwertuj zaznaczone pliki"));
        QCOMPARE(Find<QComboBox>(*f.main, "cbOutputExists")->currentText(), QStringLiteral("Zmień nazwę"));
        QCOMPARE(Action(*f.main, "actExploreDirectory")->text(), QStringLiteral("Otwórz katalog \"\""));
    }
    MainFixture english({}, false);
    QCOMPARE(english.ctx.AppLang, Language::English);
    QCOMPARE(Action(*english.main, "actConvert")->text(), QStringLiteral("Convert checked files"));
}

// Locks the window, checks each part, and unlocks it. Unlocking is not simply enabling everything:
// the rules have to run afterwards, so that controls that do not apply go off again.
void MainWindowTest::disableAllLocksEverythingButTheWindow() {
    MainFixture f;
    TFormMain& w = *f.main;
    f.AddFiles({"a.avi"});
    // Choosing a separate output directory enables its two actions, so the loop below finds
    // something to lock there and not only actions that were off anyway.
    Find<QRadioButton>(w, "rbOutDir")->click();
    w.DisableAll();
    for (QAction* a : w.AllActions())
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // In Qt a disabled parent disables its children, so the window itself must stay enabled and
    // the parts are locked one by one.
    QVERIFY(w.isEnabled());
    QVERIFY(!Find<QToolBar>(w, "tbMain")->isEnabled());
    QVERIFY(!Find<QTableView>(w, "lv")->isEnabled());
    QVERIFY(!Find(w, "pnMid")->isEnabled());
    QVERIFY(!w.Settings()->pnLeft->isEnabled());
    QVERIFY(!w.Settings()->pnAudio->isEnabled());
    QVERIFY(!w.Settings()->pnRight->isEnabled());
    // The rule's verdict on the volume survives the locked column.
    QVERIFY(w.VolumeEnabled());

    w.EnableAll();
    QVERIFY(Find<QToolBar>(w, "tbMain")->isEnabled());
    QVERIFY(w.Settings()->pnRight->isEnabled());
    QVERIFY(Action(w, "actConvert")->isEnabled());
    QVERIFY(Action(w, "actAddFiles")->isEnabled());
    QVERIFY(Action(w, "actEsc")->isEnabled());
    // The rules greyed out again what does not apply.
    QVERIFY(!Action(w, "actExploreDirectory")->isEnabled());
    QVERIFY(!w.Settings()->edResWidth->isEnabled());
}

// Checks the tray menu's show/hide entry and the minimise action. No tray menu is opened on
// screen; its signal is emitted by hand, because that is when the caption is brought up to date.
void MainWindowTest::trayEntriesAndMinimising() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    emit Find<QMenu>(w, "popTi")->aboutToShow();
    QCOMPARE(Action(w, "actShowHideMainWindow")->text(), QStringLiteral("Minimize to tray"));
    // The window hidden by any means: opening the tray menu shows the other entry.
    w.hide();
    emit Find<QMenu>(w, "popTi")->aboutToShow();
    QCOMPARE(Action(w, "actShowHideMainWindow")->text(), QStringLiteral("Show main window"));
    QVERIFY(Action(w, "actShowHideMainWindow")->isEnabled());
    Action(w, "actShowHideMainWindow")->trigger();
    QVERIFY(w.isVisible());
    QCOMPARE(Action(w, "actShowHideMainWindow")->text(), QStringLiteral("Minimize to tray"));

    Action(w, "actMinimizeToTray")->trigger();
    // Whether there is a notification area depends on the platform the test runs on, so both
    // outcomes are covered. Hiding the window without a tray icon would leave the user no way to
    // get it back.
    if (w.HasTrayIcon()) {
        QVERIFY(!w.isVisible());
    } else {
        // Without a notification area the window only minimises and stays reachable.
        QVERIFY(w.isVisible());
        QTRY_VERIFY(w.isMinimized());
    }
}

namespace {

// A drag and drop as the window system delivers it: to the window, which routes it to the widget below.
bool DropAt(QWidget& window, QWidget* target, QPoint local, QMimeData* mime) {
    // The native handle exists only once the window has been created, so callers have to show the
    // window first. Events sent here go through Qt's own routing to the child widgets, which
    // sending them straight to the target would skip.
    QWindow* handle = window.windowHandle();
    const QPoint pos = target->mapTo(&window, local);
    QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    // A widget that refuses the move never gets a drop. The leave event ends the drag properly, so
    // no widget goes on believing that one is in progress.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return false;
    }
    // The drop carries the action settled during the move, as in a real drag, where the target may
    // have changed it on the way.
    QDropEvent drop(pos, move.dropAction(), mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

} // namespace

// Compares all texts of the six other windows before, during and after a switch to Polish. It then
// hides the main window from the tray and checks which of the others go with it.
void MainWindowTest::theOtherWindowsFollowTheMainWindowAndTheLanguage() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    const QList<QWidget*> windows = {f.options, f.progress, f.about, f.errors, f.fileInfo, f.cmdLine};
    auto texts = [](QWidget* window) {
        // Title, labels, buttons and actions are gathered in one list per window. In Polish it is
        // enough that the list differs somewhere; back in English it has to match exactly, so a
        // text that is translated but not restored is caught.
        QStringList out{window->windowTitle()};
        for (QLabel* l : window->findChildren<QLabel*>())
            out << l->text();
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            out << b->text();
        for (QAction* a : window->actions())
            out << a->text();
        return out;
    };
    f.cmdLine->SetLang(); // its caption comes with the action that shows it
    QList<QStringList> english;
    for (QWidget* win : windows)
        english << texts(win);
    f.ctx.AppLang = Language::Polish;
    w.SetLangAll();
    for (int i = 0; i < windows.size(); ++i)
        QVERIFY2(texts(windows[i]) != english[i], qPrintable(windows[i]->metaObject()->className()));
    f.ctx.AppLang = Language::English;
    w.SetLangAll();
    for (int i = 0; i < windows.size(); ++i)
        QCOMPARE(texts(windows[i]), english[i]);

    // Hiding the main window from the tray takes the options, progress and About windows along.
    for (QWidget* win : QList<QWidget*>{f.about, f.options, f.errors})
        win->show();
    // The signal comes first, as in real use, so the entry is set to hide the visible window
    // before it is triggered.
    emit Find<QMenu>(w, "popTi")->aboutToShow();
    Action(w, "actShowHideMainWindow")->trigger();
    QVERIFY(!f.about->isVisible());
    QVERIFY(!f.options->isVisible());
    QVERIFY(f.errors->isVisible());
}

// Sends drops through the window's handle to different widgets and checks which of them are
// reported as files. A row dragged inside the list takes the same route, and must be told apart
// from files by its data.
void MainWindowTest::filesDraggedFromAFileManagerAreAccepted() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    f.AddFiles({"1.avi", "2.avi"});
    QSignalSpy dropped(&w, &TFormMain::filesDropped);
    // The web address in the middle has no local path and must be left out, while the two local
    // files are passed on in their order, whatever their extension.
    const QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/v/clip.avi")),
                              QUrl(QStringLiteral("https://example.org/x.avi")),
                              QUrl::fromLocalFile(QStringLiteral("/v/list.lst"))};
    // Onto the file list (its rows) and onto the middle strip: both reach the window.
    QMimeData files;
    files.setUrls(urls);
    QTableView* lv = Find<QTableView>(w, "lv");
    QVERIFY(DropAt(w, lv->viewport(), lv->visualRect(w.FilesModel()->index(0, 1)).center(), &files));
    QVERIFY(DropAt(w, Find(w, "pnMid"), QPoint(5, 5), &files));
    QCOMPARE(dropped.count(), 2);
    QCOMPARE(dropped.at(0).at(0).toStringList(), QStringList({"/v/clip.avi", "/v/list.lst"}));
    // Nothing but files.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QVERIFY(!DropAt(w, Find(w, "pnMid"), QPoint(5, 5), &text));
    QCOMPARE(dropped.count(), 2);

    // A row dragged within the list and dropped on another row: swapped, not treated as files.
    std::unique_ptr<QMimeData> row(w.FilesModel()->mimeData({w.FilesModel()->index(0, 1)}));
    // Counted after the file drops, so that the check below concerns the row drag alone.
    const int rows = w.Files().Count();
    QVERIFY(DropAt(w, lv->viewport(), lv->visualRect(w.FilesModel()->index(1, 2)).center(), row.get()));
    // Only the first two rows are compared, whatever the earlier file drops may have added after
    // them.
    QCOMPARE(RowTexts(w, 1).mid(0, 2), QStringList({"2.avi", "1.avi"}));
    QCOMPARE(w.Files().Count(), rows);
    QCOMPARE(dropped.count(), 2);
    // Below the last row nothing happens.
    lv->scrollToTop();
    const QStringList before = RowTexts(w, 1);
    // Three pixels above the lower edge there is no row. The result of the drop is left unchecked;
    // what matters is that the order stays the same.
    DropAt(w, lv->viewport(), QPoint(20, lv->viewport()->height() - 3), row.get());
    QCOMPARE(RowTexts(w, 1), before);
}

// Lets an exception escape from an event handler and checks that its text reaches the user and
// that the event loop carries on. The cast holds because main() in this file creates an
// Application and not a plain QApplication.
void MainWindowTest::anEscapingExceptionShowsTheErrorBox() {
    MainFixture f;
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    app->SetWindows(f.windows.get());
    bool after = false;
    QTimer::singleShot(0, f.main, [] { throw std::runtime_error("disk full"); });
    // This timer fires after the one that throws, so it only runs if the loop survived the
    // exception.
    QTimer::singleShot(5, f.main, [&after] { after = true; });
    QTRY_VERIFY(after); // the program went on
    // The Application outlives the fixture. Its pointer to the windows has to be cleared before
    // the fixture destroys them at the end of the test.
    app->SetWindows(nullptr);
    QCOMPARE(f.ui.MessageTexts(QStringLiteral("critical")), QStringList({QStringLiteral("disk full")}));
}

// Covers two ways to reach the rules that do not go through a row: a click on the empty part of
// the list, and a change of language while a row is selected.
void MainWindowTest::aClickBesideTheRowsAndALanguageSwitchReRunTheRules() {
    MainFixture f;
    TFormMain& w = *f.main;
    QVERIFY(f.Show());
    f.AddFiles({"a.avi", "b.avi"});
    ClickRow(w, 0);
    QVERIFY(Action(w, "actExploreDirectory")->isEnabled());
    QVERIFY(Action(w, "actShowHideFileInfo")->isEnabled());
    // Below the last row: the selection goes, and so do the row actions.
    QTableView* lv = Find<QTableView>(w, "lv");
    // The click lands three pixels above the lower edge of the viewport, below both rows.
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, QPoint(20, lv->viewport()->height() - 3));
    QVERIFY(w.SelectedRows().isEmpty());
    QVERIFY(!Action(w, "actExploreDirectory")->isEnabled());
    QVERIFY(!Action(w, "actShowHideFileInfo")->isEnabled());
    QCOMPARE(Action(w, "actExploreDirectory")->text(), QStringLiteral("Open directory \"\""));

    // Selects a row again before the switch, so the new caption has to contain the directory as
    // well as the Polish words.
    ClickRow(w, 1);
    f.ctx.AppLang = Language::Polish;
    w.SetLangAll();
    QCOMPARE(Action(w, "actExploreDirectory")->text(),
             QStringLiteral("Otwórz katalog \"%1\"").arg(f.dir.path()));
}

// Asks for texts from Qt's own catalogue, which the program does not contain itself. Translators
// are installed for the whole application, so the answers depend on the last language set and not
// on any window.
void MainWindowTest::qtsOwnTextsFollowTheLanguage() {
    MainFixture f;
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    f.ctx.AppLang = Language::Polish;
    f.main->SetLangAll();
    // The message boxes' buttons and the file dialogs' labels.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Tak"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Szukaj w:"));
    f.ctx.AppLang = Language::English;
    f.main->SetLangAll();
    // With no translator that knows the text, translate() returns the source string, so this shows
    // that the Polish one was taken out again.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    // A start in Polish has them at once.
    MainFixture polish({}, /*localePolish=*/true);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nie"));
}

// Goes through the keyboard in four places: the menus' Alt keys, Tab in the error log, Tab past
// the advanced settings, and Enter in the options window. The window must be shown, since focus
// and shortcuts need it.
void MainWindowTest::tabEnterAndAltKeysMoveAsExpected() {
    MainFixture f;
    QVERIFY(f.Show());
    // The menus' Alt keys: one each, none twice, in both languages; Alt+F opens File.
    for (const Language lang : {Language::English, Language::Polish}) {
        f.ctx.AppLang = lang;
        f.main->SetLangAll();
        QSet<QChar> keys;
        for (QMenu* m : MenusOf(*f.main)) {
            const QString t = m->title();
            QCOMPARE(t.count(QLatin1Char('&')), 1);
            // The letter after the ampersand is the Alt key, made lower case because Alt+F and
            // Alt+f are the same key. With one ampersand in each title, six different letters in
            // the set mean that no two of the six menus share a key.
            keys.insert(t.at(t.indexOf(QLatin1Char('&')) + 1).toLower());
        }
        QCOMPARE(keys.size(), 6);
    }
    f.ctx.AppLang = Language::English;
    f.main->SetLangAll();
    // A shortcut with Alt could take a key away from a menu. An action without a shortcut has an
    // empty first key with no modifiers, so it passes.
    for (QAction* a : f.main->AllActions())
        QVERIFY(!(a->shortcut()[0].keyboardModifiers() & Qt::AltModifier));
    QTest::keyClick(f.main, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(MenusOf(*f.main)[0]));
    // The open menu takes the keyboard, so it has to be closed before the rest of the test can
    // type into other windows.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Tab in the error log moves on and leaves the text as it was.
    f.errors->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.errors));
    f.errors->activateWindow();
    f.errors->me->setPlainText(QStringLiteral("log"));
    f.errors->me->setFocus();
    // By default a plain text edit inserts a tab character here and keeps the focus, so both the
    // text and the focus are checked.
    QTest::keyClick(f.errors->me, Qt::Key_Tab);
    QCOMPARE(f.errors->me->toPlainText(), QStringLiteral("log"));
    QVERIFY(!f.errors->me->hasFocus());
    f.errors->hide();

    // The advanced settings area is no tab stop of its own.
    QVERIFY(!(Find(*f.main, "sboxAdvanced")->focusPolicy() & Qt::TabFocus));

    // Enter closes the options window, from any of its controls.
    Action(*f.main, "actShowOptions")->trigger();
    QTRY_VERIFY(f.options->isVisible());
    // The focus is put on a radio button and not on the OK button, which is the harder case for
    // Enter to close the window.
    f.options->EnglishRadio()->setFocus();
    QTest::keyClick(f.options->EnglishRadio(), Qt::Key_Return);
    QTRY_VERIFY(!f.options->isVisible());
}

// Finds the input controls by type, so a control added later is covered without being listed here.
// Each must have a name, and no two may share one, in either language. Combo boxes, the file table
// and the tool bar's buttons get further checks of their own.
void MainWindowTest::everyInputHasItsOwnNameForScreenReaders() {
    MainFixture f;
    QVERIFY(f.Show());
    for (const Language lang : {Language::English, Language::Polish}) {
        f.ctx.AppLang = lang;
        f.main->SetLangAll();
        QStringList names;
        // Kept in step with the names, so a failure can tell which widget has the duplicate.
        QList<QWidget*> inputs;
        for (QWidget* w : f.main->findChildren<QWidget*>()) {
            // The edits inside spin and combo boxes belong to their box.
            const bool input =
                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractSlider*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                 !qobject_cast<QComboBox*>(w->parentWidget()));
            // Scroll bars are sliders by type but are no inputs. The comparison of windows leaves
            // out dialogs that are children of the main window and therefore turn up in the
            // search.
            if (!input || qobject_cast<QScrollBar*>(w) || w->window() != f.main)
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            // What a reader announces: the control's own name, else the label it is labelled by
            // (a combo box's Name is its current item on this platform).
            QString name = w->accessibleName();
            if (name.isEmpty()) {
                // relations() gives pairs of an interface and its relation, and the first pair's
                // interface is the label whose text serves as the name.
                const auto labels = a->relations(QAccessible::Label);
                name = labels.isEmpty() ? a->text(QAccessible::Name)
                                        : labels.first().first->text(QAccessible::Name);
            }
            QVERIFY2(!name.isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className() +
                                                 " in " + w->parentWidget()->objectName()));
            names << name;
            inputs << w;
        }
        // Guards the checks below: if the search found too few controls, an empty or short list
        // would pass the test for duplicates without proving anything.
        QVERIFY(inputs.size() >= 25);
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(names.count(names[i]) == 1, qPrintable(names[i] + " " + inputs[i]->objectName()));
        SettingsPanel* p = f.main->Settings();
        // Short captions such as "Top" mean little on their own, so the expected names put the
        // group in front of the caption.
        QAccessibleInterface* top = QAccessible::queryAccessibleInterface(p->edCropTop);
        QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(p->tbAudioVolume);
        if (lang == Language::English) {
            QCOMPARE(top->text(QAccessible::Name), QStringLiteral("Cropping, Top"));
            QCOMPARE(volume->text(QAccessible::Name), QStringLiteral("Audio settings, Volume"));
            QVERIFY2(p->cbAviVideoBitrate->accessibleName().contains(QStringLiteral("Bitrate")),
                     qPrintable(p->cbAviVideoBitrate->accessibleName()));
        } else {
            QCOMPARE(top->text(QAccessible::Name), QStringLiteral("Obcinanie obrazu, Od góry"));
        }

        // A combo box is announced by its name, its item being its value.
        for (QComboBox* box : f.main->findChildren<QComboBox*>()) {
            // The name and the current item must be different texts, or a reader would announce
            // the item twice and never say what the box is for.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
            const QString name = a->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && name != box->currentText(),
                     qPrintable(box->objectName() + " is named " + name));
            QCOMPARE(a->text(QAccessible::Value), box->currentText());
        }
        QVERIFY(QAccessible::queryAccessibleInterface(p->cbAviVideoBitrate)->text(QAccessible::Name) !=
                QAccessible::queryAccessibleInterface(p->cbAudioBitrate)->text(QAccessible::Name));
        QVERIFY(p->lblVideoBitrate->accessibleName() != p->lblAudioBitrate->accessibleName());
        // The file table, the tool bar and its buttons: named, without padding or cut words.
        const bool en = lang == Language::English;
        QCOMPARE(QAccessible::queryAccessibleInterface(Find(*f.main, "lv"))->text(QAccessible::Name),
                 en ? QStringLiteral("File list") : QString::fromUtf8("Lista plików"));
        QWidget* toolBar = Find(*f.main, "tbMain");
        QVERIFY(!QAccessible::queryAccessibleInterface(toolBar)->text(QAccessible::Name).isEmpty());
        // Visible captions such as " KONWERTUJ " or "O..." would fail this, the first for its
        // padding and the second for its dots. The names must therefore be set apart from the
        // captions.
        for (QAbstractButton* b : toolBar->findChildren<QAbstractButton*>()) {
            const QString name = QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && name == name.trimmed() && !name.endsWith(QStringLiteral("...")),
                     qPrintable(b->objectName() + " is named \"" + name + '"'));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(Find(*f.main, "btnAbout"))->text(QAccessible::Name),
                 en ? QStringLiteral("About") : QStringLiteral("O programie"));
        QCOMPARE(QAccessible::queryAccessibleInterface(Find(*f.main, "btnConvert"))->text(QAccessible::Name),
                 en ? QStringLiteral("Convert") : QStringLiteral("Konwertuj"));
    }
}

// Sets two long statuses in turn and compares the cell with the text's width in the list's own
// font. The comparison is strict, so the cell must be wider than the bare text.
void MainWindowTest::theStatusColumnShowsItsLongestTextWhole() {
    MainFixture f;
    QVERIFY(f.Show());
    f.AddFiles({"a.avi", "b.avi"});
    QTableView* lv = Find<QTableView>(*f.main, "lv");
    for (const QString& status :
         {QStringLiteral("Konwertowanie..."), QString::fromUtf8("OK - Zmieniono nazwę")}) {
        f.main->FilesModel()->SetStatus(1, status);
        const QModelIndex cell = f.main->FilesModel()->index(1, 4);
        const int needed = lv->fontMetrics().horizontalAdvance(status);
        QVERIFY2(lv->visualRect(cell).width() > needed, qPrintable(status));
        // The full text is also given as the tool tip, which still shows it when the user has
        // narrowed the column.
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), status);
    }
}

// Opens windows by their keys and waits until each is active, since activation arrives through
// later events. The second half then shows a real message box over the error log and looks at its
// owner.
void MainWindowTest::windowsOpenedByKeysTakeTheFocusAndBoxesComeAboveThem() {
    MainFixture f;
    QVERIFY(f.Show());
    // F11: the error log comes up with the focus; its Esc closes it and asks nothing.
    QTest::keyClick(f.main, Qt::Key_F11);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f.errors));
    QTest::keyClick(f.errors, Qt::Key_Escape);
    QTRY_VERIFY(!f.errors->isVisible());
    QVERIFY(f.ui.MessageTexts(QStringLiteral("question")).isEmpty());
    // F2: the parameters window likewise.
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    QTest::keyClick(f.main, Qt::Key_F2);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f.cmdLine));

    // A box asked for by the main window while the always-on-top error log is
    // active belongs to the log and stays on top.
    QTest::keyClick(f.cmdLine, Qt::Key_Escape);
    QTest::keyClick(f.main, Qt::Key_F11);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f.errors));
    QWidget* owner = nullptr;
    bool onTop = false;
    // Queued before the question is asked, because Question() does not return until the box is
    // answered. The lambda runs inside the box's own event loop, notes what the test needs and
    // then presses No.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Owner and flags are read before the click, since the box closes with it and may not
        // exist afterwards.
        owner = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::No)->click();
    });
    // The real services replace the fixture's recording ones here, as only a box that is really
    // shown has an owner and window flags to check.
    QtUiServices real;
    QVERIFY(!real.Question(f.main, QStringLiteral("Close application?")));
    QCOMPARE(owner, static_cast<QWidget*>(f.errors));
    QVERIFY(onTop);
}

// Written out in place of QTEST_MAIN, because the tests need the program's own Application class
// with its handling of exceptions, and the program's font for the measured widths.
int main(int argc, char** argv) {
    Application app(argc, argv);
    ApplyProgramFont(app);
    // The tests hide and close windows all the time. Without this, closing the last one would ask
    // the event loop to quit in the middle of a test.
    app.setQuitOnLastWindowClosed(false);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
