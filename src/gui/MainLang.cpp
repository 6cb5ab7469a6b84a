// The main window's texts in the current language, and the language switch.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "About.h"
#include "Application.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FileInfo.h"
#include "FileListModel.h"
#include "Main.h"
#include "Options.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "QtText.h"
#include "SettingsPanel.h"
#include "settings/EncoderSettings.h"
#include "text/LangMain.h"

namespace cw {

namespace {

template <typename Text> void SetCaption(QAction* action, const Text& text, Language lang) {
    action->setText(Q(text(lang)));
    // The hint reads like the caption, with "&&" shown as one ampersand.
    action->setToolTip(Q(text(lang)).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

// Replaces the texts of the items and selects the remembered index again.
void SetItems(QComboBox* combo, const std::vector<std::string>& texts) {
    const int selected = combo->currentIndex();
    for (int i = 0; i < static_cast<int>(texts.size()) && i < combo->count(); ++i)
        combo->setItemText(i, QString::fromStdString(texts[static_cast<size_t>(i)]));
    combo->setCurrentIndex(selected);
}

} // namespace

void TFormMain::SetLang() {
    ApplyToolkitLanguage(ctx_.AppLang == Language::Polish);
    FlagGuard updating(ctx_.UpdatingControls);
    const Language lang = ctx_.AppLang;
    namespace L = lang_main;

    mnuFile->setTitle(Q(L::mnuFileTitle(lang)));
    mnuView->setTitle(Q(L::mnuViewTitle(lang)));
    mnuFileList->setTitle(Q(L::mnuFileListTitle(lang)));
    mnuEncoder->setTitle(Q(L::mnuEncoderTitle(lang)));
    mnuSpec->setTitle(Q(L::mnuSpecTitle(lang)));
    mnuHelp->setTitle(Q(L::mnuHelpTitle(lang)));
    lblEmptyList->setText(Q(L::lblEmptyList(lang)));

    // Actions before the tool-bar buttons, so that the buttons end with their own texts.
    SetCaption(actConvert, L::actConvert, lang);
    SetCaption(actMinimizeToTray, L::actMinimizeToTray, lang);
    SetCaption(actExit, L::actExit, lang);
    SetCaption(actLoadProfile, L::actLoadProfile, lang);
    SetCaption(actSaveProfile, L::actSaveProfile, lang);
    SetCaption(actAddFiles, L::actAddFiles, lang);
    SetCaption(actAddFolder, L::actAddFolder, lang);
    SetWatchCaption();
    SetCaption(actRemoveChecked, L::actRemoveChecked, lang);
    SetCaption(actLoadFileList, L::actLoadFileList, lang);
    SetCaption(actSaveFileList, L::actSaveFileList, lang);
    SetCaption(actCheckAll, L::actCheckAll, lang);
    SetCaption(actInvertSelection, L::actInvertSelection, lang);
    SetCaption(actGoToHomePage, L::actGoToHomePage, lang);
    SetCaption(actAbout, L::actAbout, lang);
    SetCaption(actShowOptions, L::actShowOptions, lang);
    SetCaption(actBrowseOutDir, L::actBrowseOutDir, lang);
    SetCaption(actExploreOutDir, L::actExploreOutDir, lang);
    SetCaption(actSaveBAT, L::actSaveBAT, lang);
    SetCaption(actSetDefault, L::actSetDefault, lang);
    SetCaption(actShowHideFormErrors, L::actShowHideFormErrors, lang);
    SetCaption(actShowHideFileInfo, L::actShowHideFileInfo, lang);
    SetCaption(actShowHideBottomPanel, L::actShowHideBottomPanel, lang);
    SetCaption(actShowProgressWindow, L::actShowProgressWindow, lang);
    SetCaption(actShowCmdLine, L::actShowCmdLine, lang);
    SetCaption(actLoadSelectedProfile, L::actLoadSelectedProfile, lang);

    btnAdd->setText(Q(L::btnAdd(lang)));
    btnRemove->setText(Q(L::btnRemove(lang)));
    btnConvert->setText(Q(L::btnConvert(lang)));
    btnOptions->setText(Q(L::btnOptions(lang)));
    btnHomePage->setText(Q(L::btnHomePage(lang)));
    btnAbout->setText(Q(L::btnAbout(lang)));
    // Names without the padding and the short forms the buttons show.
    tbMain->setAccessibleName(Q(L::tbMainName(lang)));
    if (auto* more = tbMain->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(Q(L::tbMainMoreName(lang)));
    for (QToolButton* b : {btnAdd, btnRemove, btnOptions})
        b->setAccessibleName(b->text().trimmed());
    btnConvert->setAccessibleName(Q(L::btnConvertName(lang)));
    btnHomePage->setAccessibleName(Q(L::btnHomePageName(lang)));
    btnAbout->setAccessibleName(Q(L::btnAboutName(lang)));
    lv->setAccessibleName(Q(L::lvName(lang)));

    model_->SetLang(lang);

    lblIfOutputExists->setText(Q(L::lblIfOutputExists(lang)));
    SetItems(cbOutputExists, OutputExistsItems(lang));
    lblAfterConversion->setText(Q(L::lblAfterConversion(lang)));
    SetItems(cbAfterConversion, AfterConversionItems(lang));
    gbOutputDir->setTitle(Q(L::gbOutputDir(lang)));
    rbOutDirIsInDir->setText(Q(L::rbOutDirIsInDir(lang)));
    lblProfile->setText(Q(L::lblProfile(lang)));
    if (cbProfile->count() > 1) {
        const int selected = cbProfile->currentIndex();
        for (int i = 0; i < 2; ++i)
            cbProfile->setItemText(i, Q(L::cbProfile[i](lang)));
        ShowTargetTips(cbProfile, lang);
        cbProfile->setCurrentIndex(selected < 0 ? 0 : selected);
    }

    settingsPanel_->SetLang(lang);
    FitSettingsHeight();
    // Screen readers name the middle strip's inputs by their captions.
    lblIfOutputExists->setBuddy(cbOutputExists);
    lblAfterConversion->setBuddy(cbAfterConversion);
    lblProfile->setBuddy(cbProfile);
    edOutDir->setAccessibleName(QString(gbOutputDir->title()).remove(QLatin1Char('&')));
}

void TFormMain::SetLangAll() {
    // The options window sets the flag; every window follows, in this order:
    // Options, Main, Progress, About, Errors, FileInfo, CmdLine. The options
    // window's own creation switches before the other windows are attached.
    if (!windows_) {
        SetLang();
        return;
    }
    windows_->Options.SetLang();
    SetLang();
    windows_->Progress.SetLang();
    windows_->About.SetLang();
    windows_->Errors.SetLang();
    windows_->FileInfo.SetLang();
    windows_->CmdLine.SetLang();
    // Captions the rules write ("Open directory ...") follow the new language now.
    InitControls();
}

} // namespace cw
