// The profile row and the profile dialogs of the main window, and the steps of
// start-up and closing that read and write the settings file and the
// last-session profile. The files themselves are the core's business.
#include "Main.h"
#include "QtText.h"

#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "UiServices.h"
#include "settings/AppSettings.h"
#include "settings/DeviceTargets.h"
#include "settings/Profiles.h"
#include "support/TL_FileSystem.h"
#include "text/LangMain.h"
#include "text/LangProfiles.h"
#include "text/LangSettings.h"

namespace cw {

void ShowTargetTips(QComboBox* combo, Language lang) {
    const std::vector<std::string> items = DeviceTargetItems(lang);
    for (int i = 0; i < combo->count(); ++i) {
        bool isTarget = false;
        const int target = combo->itemData(i, kTargetRole).toInt(&isTarget);
        if (!isTarget || target < 0 || static_cast<size_t>(target) >= items.size())
            continue;
        combo->setItemText(i, Q(items[static_cast<size_t>(target)]));
        const QString tip = Q(DeviceTargets()[static_cast<size_t>(target)].Description(lang));
        combo->setItemData(i, tip, Qt::ToolTipRole);
        combo->setItemData(i, tip, Qt::AccessibleDescriptionRole);
    }
}

namespace {

QString ProfileFilter(Language lang) {
    return DialogFilter(lang_main::dlgProfileFilter(lang));
}

// The profiles listed in the combo box: its items after the targets carry their file names.
std::vector<TProfileEntry> ListedProfiles(QComboBox* combo) {
    std::vector<TProfileEntry> profiles;
    for (int i = FirstStoredProfileItem(); i < combo->count(); ++i)
        profiles.push_back({S(combo->itemData(i).toString()), S(combo->itemText(i))});
    return profiles;
}

// A target fills the whole panel: it stands for every setting, as the defaults do.
void LoadTargetIntoPanel(TFormMain& form, int target) {
    form.FillSettings(DeviceTargets()[static_cast<size_t>(target)].Settings);
    form.InitControls();
}

// Applies a profile file to the settings panel; nothing at all when there is
// no file, and a warning (when `ui` is given) when it is too large to be a profile.
void LoadProfileIntoPanel(TFormMain& form, const std::string& fileName, UiServices* ui, Language lang) {
    if (const std::string tooLarge = SettingsFileTooLarge(fileName, lang); !tooLarge.empty()) {
        if (ui != nullptr)
            ui->Warning(&form, Q(tooLarge));
        return;
    }
    EncoderSettings settings = form.ReadSettings();
    ProfileListSizes sizes;
    sizes.Resolution = static_cast<int>(form.ResolutionItems().size());
    if (!LoadProfile(fileName, settings, sizes))
        return;
    form.FillSettings(settings);
    form.InitControls();
}

// The profile list from the profiles directory, in the locale's order, item 0 selected.
void GetProfilesIntoList(const AppContext& ctx, QComboBox* combo) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Folding the case first keeps the order case-blind also where the collator ignores the setting.
    const auto less = [&collator](const std::string& a, const std::string& b) {
        const int c = collator.compare(Q(a).toCaseFolded(), Q(b).toCaseFolded());
        return c != 0 ? c < 0 : a < b;
    };
    const std::vector<TProfileEntry> profiles =
        GetProfiles(ctx.AppParams.ProfilesDir, ctx.AppParams.LastProfileFile, less);
    combo->clear();
    const std::vector<std::string> items = ProfileListItems(profiles, ctx.AppLang);
    const int firstStored = FirstStoredProfileItem();
    for (size_t i = 0; i < items.size(); ++i) {
        const int item = static_cast<int>(i);
        combo->addItem(Q(items[i]),
                       item >= firstStored ? QVariant(Q(profiles[i - firstStored].FileName)) : QVariant());
        if (const int target = TargetOfProfileItem(item); target >= 0)
            combo->setItemData(item, target, kTargetRole);
    }
    ShowTargetTips(combo, ctx.AppLang);
    combo->setCurrentIndex(0);
}

} // namespace

void TFormMain::actLoadProfileExecute() {
    const QString file = ui_.GetOpenFileName(this, Q(kProfileOpenCaption(ctx_.AppLang)), dlgProfileDir,
                                             ProfileFilter(ctx_.AppLang));
    if (file.isEmpty())
        return;
    LoadProfileIntoPanel(*this, S(file), &ui_, ctx_.AppLang);
    InitControls();
}

void TFormMain::actSaveProfileExecute() {
    QString file = ui_.GetSaveFileName(this, Q(kProfileSaveCaption(ctx_.AppLang)), dlgProfileDir,
                                       ProfileFilter(ctx_.AppLang), nullptr);
    if (file.isEmpty())
        return;
    // The dialog's default extension: a name typed without one gets ".ini".
    if (ExtractFileExt(ExtractFileName(S(file))).empty())
        file += QLatin1Char('.') + QLatin1String(kProfileDefaultExt);
    // A write error goes to the application's error report; the list stays as it was.
    SaveProfile(S(file), ReadSettings());
    if (!IsInProfilesDir(S(file), ctx_.AppParams.ProfilesDir))
        return;
    GetProfilesIntoList(ctx_, cbProfile);
    cbProfile->setCurrentIndex(ProfileIndexAfterSave(ListedProfiles(cbProfile), S(file)));
}

void TFormMain::actLoadSelectedProfileExecute() {
    const SelectedProfileAction action =
        ResolveSelectedProfile(cbProfile->currentIndex(), ListedProfiles(cbProfile),
                               ctx_.AppParams.ProfilesDir, ctx_.AppParams.LastProfileFile);
    switch (action.kind) {
    case SelectedProfileAction::LoadFile:
        LoadProfileIntoPanel(*this, action.file, &ui_, ctx_.AppLang);
        break;
    case SelectedProfileAction::SetDefaults:
        actSetDefault->trigger();
        break;
    case SelectedProfileAction::LoadTarget:
        LoadTargetIntoPanel(*this, action.target);
        break;
    case SelectedProfileAction::Nothing:
        break;
    }
}

void TFormMain::LoadLastProfileAtStart() {
    // The data directory may be a fresh one under the user's configuration directory.
    CreateDataDirs(ctx_.AppParams);
    // One too large is named once the window is up, with the settings file.
    LoadProfileIntoPanel(*this, ctx_.AppParams.LastProfileFile, nullptr, ctx_.AppLang);
}

namespace {

// The window's current values: the defaults of every key the file lacks.
AppSettings CurrentAppSettings(TFormMain& form) {
    AppSettings s;
    // Place of the frame and size of the window, as move() and resize() take them back.
    s.Maximized = form.isMaximized();
    s.Left = form.pos().x();
    s.Top = form.pos().y();
    s.Width = form.width();
    s.Height = form.height();
    s.OutputFormat = form.ReadSettings().OutputFormat;
    s.BottomPanelVisible = form.BottomPanelVisible();
    s.OutputExists = form.OutputExistsIndex();
    s.AfterConversion = form.AfterConversionIndex();
    s.OutIn = form.OutDirIsInDir();
    s.OutDir = S(form.OutDir());
    for (int i = 0; i < 5; ++i)
        s.ColumnWidths[static_cast<size_t>(i)] = form.ColumnWidth(i);
    s.GridLines = form.GridLines();
    s.LastDir = S(form.dlgOpenVideoDir);
    return s;
}

} // namespace

void TFormMain::LoadSettingsFromIniAtStart() {
    // A settings file that is not a regular file (a FIFO would hang the
    // program) is left alone; the user hears why once the window is up.
    const std::vector<std::string> leftAlone = SettingsFilesNotRegular(ctx_.AppParams);
    // One too large to be settings is not read (closing writes the window's over it).
    const std::vector<std::string> tooLarge = SettingsFilesTooLarge(ctx_.AppParams, ctx_.AppLang);
    if (!leftAlone.empty() || !tooLarge.empty())
        QTimer::singleShot(0, this, [this, leftAlone, tooLarge] {
            for (const std::string& path : leftAlone)
                ui_.Warning(this, Q(NotRegularSettingsFileText(ctx_.AppLang, path)));
            for (const std::string& warning : tooLarge)
                ui_.Warning(this, Q(warning));
        });
    AppSettings s = CurrentAppSettings(*this);
    ScreenSize screen;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen.Width = primary->geometry().width();
        screen.Height = primary->geometry().height();
    }
    if (!tooLarge.empty() && !SettingsFileTooLarge(ctx_.AppParams.IniFile, ctx_.AppLang).empty())
        return;
    if (!LoadSettingsFromIni(ctx_.AppParams.IniFile, s, ctx_.AppParams, screen))
        return;
    // In the order of the file's reading: format, place and size, state, the middle strip, the list, the
    // panel.
    EncoderSettings settings = ReadSettings();
    settings.OutputFormat = s.OutputFormat;
    FillSettings(settings);
    move(s.Left, s.Top);
    resize(s.Width, s.Height);
    if (s.Maximized) {
        if (isVisible())
            showMaximized();
        else
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    SetOutputExistsIndex(s.OutputExists);
    SetAfterConversionIndex(s.AfterConversion);
    SetOutDirIsInDir(s.OutIn);
    SetOutDir(Q(s.OutDir));
    for (int i = 0; i < 5; ++i)
        SetColumnWidth(i, s.ColumnWidths[static_cast<size_t>(i)]);
    SetGridLines(s.GridLines);
    dlgOpenVideoDir = Q(s.LastDir);
    if (!s.BottomPanelVisible && BottomPanelVisible())
        actShowHideBottomPanelExecute();
}

void TFormMain::BuildProfileListAtStart() {
    GetProfilesIntoList(ctx_, cbProfile);
}

void TFormMain::SaveSettingsAtClose() {
    // Errors are ignored here; each file is written whole or not at all.
    SaveSettingsAndLastProfile(ctx_.AppParams, CurrentAppSettings(*this), ReadSettings());
}

} // namespace cw
