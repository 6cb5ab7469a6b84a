// The options window: the interface language, switched at once for every
// window, and the shortcuts on the desktop and in the applications menu.
#pragma once

#include <QWidget>

#include "AppContext.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace cw {

class TFormMain;

class TFormOptions : public QWidget {
    Q_OBJECT
public:
    TFormOptions(AppContext& ctx, TFormMain& main);

    void SetLang();
    // The check boxes follow the shortcut files; runs whenever the window is activated.
    void InitControls();
    // The program the shortcuts start (the running program unless set).
    void SetProgramPath(const QString& path) { programPath_ = path; }

    void chShortcutDesktopClick();
    void chShortcutStartMenuClick();
    void rbLangEnglishClick();
    void btnOKClick();
    void actCloseExecute();
    void actEscExecute();

    QAction* actClose = nullptr;
    QAction* actEsc = nullptr;

    // Controls tests look at.
    QCheckBox* ShortcutDesktopBox() const { return chShortcutDesktop; }
    QCheckBox* ShortcutStartMenuBox() const { return chShortcutStartMenu; }
    QRadioButton* EnglishRadio() const { return rbLangEnglish; }
    QRadioButton* PolishRadio() const { return rbLangPolish; }
    QPushButton* OKButton() const { return btnOK; }
    QComboBox* FilesAtOnceBox() const { return cbFilesAtOnce; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildShortcutsGroup();
    void BuildLanguageGroup();
    void BuildFilesAtOnceGroup();
    void BuildFoldersGroup();
    void LayOutControls();
    void BuildActions(TFormMain& main);
    void ConnectHandlers();
    void ShortcutBoxClick(QCheckBox* box, int folder);

    AppContext& ctx_;
    TFormMain& main_;
    QString programPath_;
    QGroupBox* gbShortcuts = nullptr;
    QCheckBox* chShortcutDesktop = nullptr;
    QCheckBox* chShortcutStartMenu = nullptr;
    QGroupBox* gbLanguage = nullptr;
    QRadioButton* rbLangEnglish = nullptr;
    QRadioButton* rbLangPolish = nullptr;
    QPushButton* btnOK = nullptr;
    QGroupBox* gbFilesAtOnce = nullptr;
    QComboBox* cbFilesAtOnce = nullptr;
    QGroupBox* gbFolders = nullptr;
    QCheckBox* chKeepFolderStructure = nullptr;
    QCheckBox* chSkipConverted = nullptr;
};

} // namespace cw
