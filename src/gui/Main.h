// The main window: tool bar, file list, middle strip and settings panel, the
// menus, the tray icon and every action of the program.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <string>
#include <vector>

#include "AppContext.h"
#include "conversion/RunRequest.h"
#include "media/FileList.h"
#include "settings/EnablingRules.h"
#include "settings/EncoderSettings.h"

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSystemTrayIcon;
class QTableView;
class QToolBar;
class QToolButton;

namespace cw {

class FileListModel;
class FolderWatch;
class SettingsPanel;
class ShortcutRouter;
class UiServices;

struct SecondaryWindows;

// The profile box's items of the device targets carry their place in
// DeviceTargets() in this role; ShowTargetTips gives them their text and, as
// the tooltip, the devices each serves, in `lang` (MainProfiles.cpp).
inline constexpr int kTargetRole = Qt::UserRole + 1;
void ShowTargetTips(QComboBox* combo, Language lang);

// Built by ProgramWindows, which then hands it the other six windows. Tests
// reach its actions and controls by their object names.
class TFormMain final : public QMainWindow {
    Q_OBJECT
public:
    // The arguments are the command line's bytes: a file name need not be UTF-8.
    TFormMain(AppContext& ctx, UiServices& ui, std::vector<std::string> arguments = {});
    ~TFormMain() override;

    // The other windows, made after this one; null until then.
    void AttachWindows(SecondaryWindows* windows) { windows_ = windows; }

    AppContext& Context() { return ctx_; }

    // --- Settings panel ---
    SettingsPanel* Settings();
    // The settings area as high as the panel's texts now make it.
    void FitSettingsHeight();
    EncoderSettings ReadSettings() const;
    void FillSettings(const EncoderSettings& settings);
    bool VolumeEnabled() const;
    std::vector<std::string> ResolutionItems() const;
    // What the current settings would copy of a probed file (its level and
    // field order are read first); empty while copying is off.
    std::string CopyVerdictOf(const std::string& file, TMediaInfo& media) const;

    // --- File list ---
    FileList& Files() { return files_; }
    FileListModel* FilesModel();
    // Admits one file as a new last row, points the video and script dialogs at
    // its directory and applies the enabling rules.
    void AddToList(const QString& fileName);
    // The same for a name as the file system's bytes (UTF-8 or not).
    void AddToList(const std::string& fileName);
    void AddToList(const char* fileName) { AddToList(std::string(fileName)); }
    // Many files at once (a list file): one insertion, the same dialog directories and rules.
    void AddFilesToList(const std::vector<std::string>& fileNames);
    void AddFilesToList(const QStringList& fileNames);
    // Tells on the status bar how many files offered since the last report the
    // list refused, and why; nothing when it refused none.
    void ReportRefusedFiles();
    // Every admitted file below `folder`, in name order, each with its place
    // in the folder's tree; rows already listed are not added again.
    void AddFolderToList(const std::string& folder);
    // At start: an interrupted run of this window in the record is offered
    // for resuming; yes puts its list back and converts what had not ended.
    void OfferResume();
    // A folder watched from "Watch folder...": its new and changed files are
    // added and converted once they hold still (MainWatch.cpp).
    void WatchFolder(const std::string& folder, bool recursive);
    void StopWatching();
    bool IsWatching() const;
    // Names dropped on the window (files, directories, list files), sorted and added.
    void HandleDroppedFiles(const QStringList& paths);
    void RenumLv();
    void ReplaceLvItems(int index1, int index2);
    int GetCheckedCount() const;
    // Rows selected in the list, in list order.
    QList<int> SelectedRows() const;
    // The one selected row, -1 when none or several are: at a cost that does
    // not grow with the selection (asked at every turn of a run).
    int SingleSelectedRow() const;

    // --- Window state ---
    void InitControls();
    void DisableAll();
    void EnableAll();
    void SetLang();
    // The language reaches every window that exists.
    void SetLangAll();
    ShortcutRouter* Shortcuts();
    // The key of one of this window's actions, for a window that closes on the key that opened it.
    QKeySequence ShortcutOf(const char* actionName) const;
    bool HasTrayIcon() const { return ti != nullptr; }
    // The tray's menu and tooltip, for what a run shows there (null without a tray).
    QMenu* TrayMenu() const { return popTi; }
    QSystemTrayIcon* TrayIcon() const { return ti; }
    // A balloon from the tray icon; false where there is no tray.
    bool ShowTrayMessage(const QString& title, const QString& text);
    QList<QAction*> AllActions() const { return actions_; }
    bool BottomPanelVisible() const;
    // The pictures of the image list, by their index (0 minimise to tray ... 12 save).
    static QIcon Images(int index);
    void SetBottomPanelVisible(bool visible);
    // A conversion run is in progress (the tray menu and the rules stay locked).
    bool IsConverting() const;
    // The folder of the last run's last output; "" when it wrote none.
    QString LastOutputFolder() const;
    // Shows a folder in the desktop's file manager.
    void OpenFolder(const QString& dir);

    // --- Middle strip, read and written by the settings file ---
    int OutputExistsIndex() const;
    int AfterConversionIndex() const;
    bool OutDirIsInDir() const;
    QString OutDir() const;
    void SetOutputExistsIndex(int index);
    void SetAfterConversionIndex(int index);
    void SetOutDirIsInDir(bool inDir);
    void SetOutDir(const QString& dir);
    // File list column widths ("lvColumn1".."lvColumn5") and grid lines.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool GridLines() const;
    void SetGridLines(bool on);

    // Initial directories of the main window's file dialogs.
    QString dlgOpenVideoDir, dlgSaveBATDir, dlgFileListDir, dlgProfileDir;

    // The settings file and the last-session profile, read at start-up and written at the close.
    void LoadLastProfileAtStart();
    void LoadSettingsFromIniAtStart();
    void BuildProfileListAtStart();
    void SaveSettingsAtClose();

signals:
    // The closing sequence has run; the program ends.
    void formClosed();
    // Local files dropped on the window, just before they go to HandleDroppedFiles.
    void filesDropped(const QStringList& paths);
    // A conversion run has begun converting `files` files (not a script export).
    void runStarted(int files);
    // That run is over; `summary` is its final status.
    void runEnded(const QString& summary, bool aborted);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- Actions, in their declared order ---
    QAction* actEsc = nullptr;
    QAction* actConvert = nullptr;
    QAction* actMinimizeToTray = nullptr;
    QAction* actExit = nullptr;
    QAction* actLoadProfile = nullptr;
    QAction* actSaveProfile = nullptr;
    QAction* actAddFiles = nullptr;
    QAction* actAddFolder = nullptr;
    QAction* actWatchFolder = nullptr;
    QAction* actRemoveChecked = nullptr;
    QAction* actLoadFileList = nullptr;
    QAction* actSaveFileList = nullptr;
    QAction* actCheckAll = nullptr;
    QAction* actInvertSelection = nullptr;
    QAction* actGoToHomePage = nullptr;
    QAction* actAbout = nullptr;
    QAction* actShowOptions = nullptr;
    QAction* actBrowseOutDir = nullptr;
    QAction* actSaveBAT = nullptr;
    QAction* actSetDefault = nullptr;
    QAction* actShowHideMainWindow = nullptr;
    QAction* actShowHideFormErrors = nullptr;
    QAction* actShowHideFileInfo = nullptr;
    QAction* actShowHideBottomPanel = nullptr;
    QAction* actShowProgressWindow = nullptr;
    QAction* actLoadSelectedProfile = nullptr;
    QAction* actSpec_Classic = nullptr;
    QAction* actSpec_Touch = nullptr;
    QAction* actSpec_Nano_3 = nullptr;
    QAction* actSpec_Nano_2 = nullptr;
    QAction* actSpec_Nano_1 = nullptr;
    QAction* actSpec_Shuffle_2 = nullptr;
    QAction* actSpec_Shuffle_1 = nullptr;
    QAction* actSpec_iPhone = nullptr;
    QAction* actSpec_AppleTV = nullptr;
    QAction* actShowCmdLine = nullptr;
    QAction* actExploreOutDir = nullptr;
    QAction* actExploreDirectory = nullptr;

    // --- Handlers of this window ---
    void actExitExecute();
    void actMinimizeToTrayExecute();
    void actShowHideMainWindowExecute();
    void actShowHideBottomPanelExecute();
    void actGoToHomePageExecute();
    void actSpecExecute(QAction* action);
    void actAddFilesExecute();
    void actAddFolderExecute();
    void actWatchFolderExecute();
    void actRemoveCheckedExecute();
    void actCheckAllExecute();
    void actInvertSelectionExecute();
    void actExploreDirectoryExecute();
    void actBrowseOutDirExecute();
    void actExploreOutDirExecute();
    void actSetDefaultExecute();
    void SpeedButton2Click();
    void popLvPopup();
    void popTiPopup();
    void lvClick();
    void lvKeyUp();
    void rbOutDirIsInDirClick();
    void GO(const QString& address);

    // --- Conversion handlers (MainConversion.cpp) ---
    void actConvertExecute();
    void actEscExecute();
    void actSaveBATExecute();
    void actShowCmdLineExecute();
    void actShowProgressWindowExecute();
    void actShowHideFormErrorsExecute();
    // One run for both: a conversion, or the script `scriptFile` when it is not empty.
    void RunConversion(const std::string& scriptFile);
    RunResult RunPlannedConversion(const RunRequest& rq);
    RunRequest BuildRequest(const std::string& scriptFile) const;
    void CarryOut(AfterConversionAction after);

    // --- The watched folder (MainWatch.cpp) ---
    // Converts the first of the watched folder's ready files (as many as a
    // run converts at once); how many it took.
    size_t ConvertWatchedFiles(const std::vector<std::string>& ready);
    // A run's outputs are not new files of the watched folder.
    void WatchSawRun(const RunResult& result);
    void SetWatchCaption();
    // The watch's line on the status bar and in the tray's tooltip.
    void ShowWatchNote(const std::string& line);

    // --- Profile handlers (MainProfiles.cpp) ---
    void actLoadProfileExecute();
    void actSaveProfileExecute();
    void actLoadSelectedProfileExecute();

    // --- File list file, file info, About and options handlers (MainFiles.cpp) ---
    void actLoadFileListExecute();
    void actSaveFileListExecute();
    void actShowHideFileInfoExecute();
    void lvSelectItem();
    void actAboutExecute();
    void actShowOptionsExecute();

    void FormCreate(const std::vector<std::string>& arguments);
    // The command line's files in their order: list files load, other existing files are added.
    void AddStartFiles(const std::vector<std::string>& arguments);
    void FormClose();
    // A close during a run: asked first (no wait), or at once; the window
    // closes once the stopped run has returned.
    void AskToStopAndQuit();
    void StopRunAndQuit();
    void BuildToolBar();
    void BuildFileList();
    void BuildMiddleStrip();
    QGridLayout* BuildOutputChoices();
    QGroupBox* BuildOutputDirGroup();
    QFrame* BuildProfileRow();
    void BuildMenus();
    void BuildTrayIcon();
    void SetupActions();
    void ConnectActions();
    QAction* NewAction(QAction*& slot, const char* name, const QKeySequence& key = {});
    void PrepareControls();
    // Every encoder setting to its default; the rules are not applied.
    void SetDefaultParams();
    void ApplyEnabling(const EnablingState& state);
    QString OutDirStartDir() const;

    AppContext& ctx_;
    UiServices& ui_;
    SecondaryWindows* windows_ = nullptr;
    FileList files_;
    bool acceptDrops_ = false;
    bool closed_ = false;
    bool askingToQuit_ = false;
    QList<QAction*> actions_;
    ShortcutRouter* router_ = nullptr;

    // Tool bar
    QToolBar* tbMain = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnRemove = nullptr;
    QToolButton* btnConvert = nullptr;
    QToolButton* btnOptions = nullptr;
    QToolButton* btnHomePage = nullptr;
    QToolButton* btnAbout = nullptr;

    // File list
    QTableView* lv = nullptr;
    FileListModel* model_ = nullptr;
    QMenu* popLv = nullptr;
    QLabel* lblEmptyList = nullptr;

    // Middle strip
    QWidget* central_ = nullptr;
    QFrame* pnMid = nullptr;
    QLabel* lblIfOutputExists = nullptr;
    QComboBox* cbOutputExists = nullptr;
    QLabel* lblAfterConversion = nullptr;
    QComboBox* cbAfterConversion = nullptr;
    QGroupBox* gbOutputDir = nullptr;
    QRadioButton* rbOutDirIsInDir = nullptr;
    QRadioButton* rbOutDir = nullptr;
    QLineEdit* edOutDir = nullptr;
    QPushButton* btnExploreOutDir = nullptr;
    QPushButton* btnBrowseOutDir = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* lblProfile = nullptr;
    QComboBox* cbProfile = nullptr;
    QPushButton* btnLoadProfile = nullptr;
    QPushButton* btnSaveProfile = nullptr;

    // Settings panel
    SettingsPanel* settingsPanel_ = nullptr;
    QScrollArea* settingsArea_ = nullptr;

    // Menus
    QMenu* mnuFile = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuFileList = nullptr;
    QMenu* mnuEncoder = nullptr;
    QMenu* mnuSpec = nullptr;
    QMenu* mnuHelp = nullptr;

    // Tray
    QSystemTrayIcon* ti = nullptr;
    QMenu* popTi = nullptr;

    // Files offered to the list and refused, until ReportRefusedFiles.
    std::vector<std::string> refused_;
    // Folders an add could not read, for the status bar.
    std::vector<std::string> unreadableDirs_;

    FolderWatch* watch_ = nullptr;
    int watchConverted_ = 0;
};

} // namespace cw
