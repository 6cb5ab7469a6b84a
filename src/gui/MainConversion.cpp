// The conversion handlers of the main window: the Convert action and the
// script export build one request and run the core's batch driver, which this
// window, the progress window and the error log follow as its listener.
#include "Main.h"
#include "QtText.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QUrl>

#include "CmdLine.h"
#include "Errors.h"
#include "FileListModel.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "UiServices.h"
#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "conversion/CmdLinePreview.h"
#include "conversion/EncoderDialect.h"
#include "conversion/RunRecord.h"
#include "conversion/StreamCopy.h"
#include "media/MediaProbe.h"
#include "support/TL_FileSystem.h"
#include "text/LangConversion.h"
#include "text/LangLibrary.h"

namespace cw {

namespace {

// The run's events on the screen: rows in the main window, the progress
// window, the error log, the tray, and the main window's message boxes.
class WindowRunListener : public RunListener, public MessageSink {
public:
    WindowRunListener(TFormMain& main, UiServices& ui, SecondaryWindows& windows)
        : main_(&main), ctx_(main.Context()), ui_(ui), progress_(windows.Progress), errors_(windows.Errors) {}

    void RunStarted(const RunStart& start) override {
        single_ = start.AtOnce == 1;
        errors_.ClearErrorLog();
        errors_.setWindowTitle(Q(start.ErrorsCaption));
        main_->DisableAll();
        progress_.SetAbortCaption(QString::fromUtf8(txt::Abort(ctx_.AppLang)));
        progress_.SetOutputFolder({});
        progress_.ShowRunningFiles(!start.Script && !single_);
        lastOutput_.clear();
    }
    void RunProgressed(const RunProgress& p) override {
        if (!p.QueuedRows.empty() && main_)
            main_->FilesModel()->SetStatuses(p.QueuedRows, Q(p.QueuedStatus));
        if (!converting_)
            BeginConversion(p.Files);
        progress_.SetRunState(Q(p.TimeLeft), p.Paused);
        SetTrayTip(p.Paused ? std::string(txt::Paused(ctx_.AppLang)) : p.TimeLeft);
        if (!p.Status.empty())
            progress_.SetStatus(Q(p.Status));
        if (p.BarPercent >= 0)
            progress_.SetProgress(p.BarPercent);
    }
    void FileStarted(const FileStart& f) override {
        SetRowStatus(f.Row, f.RowStatus);
        if (!single_) {
            if (f.Encodes)
                progress_.AddRunningFile(f.Row, Q(f.Input));
            return;
        }
        progress_.SetInputFile(Q(f.Input));
        progress_.ResetStatusColor();
        progress_.SetOutputFile(Q(f.Output));
        if (!f.Encodes)
            return;
        progress_.SetProgress(0);
        progress_.SetPbColor(ctx_.AppParams.ProgressColor);
        progress_.SetEcho({});
        progress_.SetStatus(Q(f.Status));
    }
    void FileProgressed(const FileProgress& f) override {
        if (f.HasReadings && !f.RowStatus.empty())
            SetRowStatus(f.Row, f.RowStatus);
        if (f.HasReadings && single_) {
            progress_.SetProgress(f.Readings.Percent);
            progress_.SetStatus(Q(f.Status));
        } else if (f.HasReadings) {
            progress_.SetRunningFileProgress(f.Row, f.Readings.Percent, Q(f.LeftText));
        }
        if (f.EchoSwitched) {
            progress_.SetInputFile(Q(f.Input));
            progress_.SetOutputFile(Q(f.Output));
        }
        if (f.Echo.What == EchoUpdate::Kind::Whole)
            progress_.SetEcho(f.Echo.Text);
        else if (f.Echo.What == EchoUpdate::Kind::Delta)
            progress_.UpdateEcho(f.Echo.KeepLines, f.Echo.Text);
    }
    void FileEnded(const FileEnd& f) override {
        if (f.FillBar)
            progress_.SetProgress(100);
        if (f.ColourStatus)
            progress_.SetStatusColor(f.Success ? ctx_.AppParams.SuccessColor : ctx_.AppParams.FailureColor);
        SetRowStatus(f.Row, f.Status);
        if (single_)
            progress_.SetStatus(Q(f.Status));
        else
            progress_.RemoveRunningFile(f.Row);
        if (f.Success && !f.Output.empty())
            lastOutput_ = f.Output;
    }
    void LogEntryAdded(const LogEntry& e) override { errors_.AddErrorLogEntry(e.Text, e.Number); }
    // A stand-in for a part the encoder lacks: on the status bar until the run's summary.
    void NoteAdded(const std::string& note) override {
        if (main_)
            main_->statusBar()->showMessage(Q(note));
    }
    void RunEnded(const RunEnd& end) override {
        if (!end.NotStartedRows.empty() && main_)
            main_->FilesModel()->SetStatuses(end.NotStartedRows, Q(end.NotStartedStatus));
        if (end.Completed)
            progress_.SetAbortCaption(QString::fromUtf8(txt::Close(ctx_.AppLang)));
        if (main_)
            main_->EnableAll();
        if (end.ShowErrorLog)
            errors_.show();
        if (!end.ErrorsCaption.empty())
            errors_.setWindowTitle(Q(end.ErrorsCaption));
        progress_.ShowRunningFiles(false);
        // Where the run's last output went, for the end state and the notification.
        if (!lastOutput_.empty()) {
            const QString dir = QFileInfo(Q(lastOutput_)).absolutePath();
            if (QFileInfo(dir).isDir())
                progress_.SetOutputFolder(dir);
        }
        if (converting_)
            EndConversion(end.Summary);
    }
    bool PumpMessages() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The main window gone or closing: the run stops as on an abort.
        return main_ && !ctx_.Conversion.CloseAfterRun;
    }
    int EchoRow() override {
        if (!main_)
            return -1;
        // A pick in the progress window's list first, then one in the main list.
        if (const int followed = progress_.FollowedRow(); followed >= 0)
            return followed;
        return main_->SingleSelectedRow();
    }
    void ShowWarning(const std::string& text) override {
        if (main_)
            ui_.Warning(main_, Q(text));
    }

    bool Started() const { return started_; }
    const std::string& Summary() const { return summary_; }
    bool AbortedRun() const { return abortedRun_; }

private:
    // The conversion comes to its files: the progress window shows it, and
    // what lasts exactly as long as the run begins.
    void BeginConversion(int files) {
        converting_ = true;
        progress_.SetProgress(0);
        progress_.show();
        progress_.raise();
        if (started_ || !main_)
            return;
        started_ = true;
        progress_.SetRunning(true);
        // Pausing stays possible from the tray while the rest of its menu is locked.
        if (main_->TrayMenu())
            main_->TrayMenu()->insertAction(main_->TrayMenu()->actions().value(0), progress_.actPause);
        emit main_->runStarted(files);
    }
    void EndConversion(const RunSummary& summary) {
        summary_ = summary.Text;
        abortedRun_ = summary.AbortedRun;
        progress_.SetRunning(false);
        if (main_ && main_->TrayMenu())
            main_->TrayMenu()->removeAction(progress_.actPause);
        // The summary replaces the last file's status, in the window and the tray.
        if (!summary.Text.empty())
            progress_.SetStatus(Q(summary.Text));
        SetTrayTip(summary.Text);
    }
    void SetRowStatus(int row, const std::string& status) {
        if (main_)
            main_->FilesModel()->SetStatus(row, Q(status));
    }
    void SetTrayTip(const std::string& line) {
        if (!main_ || !main_->TrayIcon())
            return;
        QString tip = QString::fromUtf8(kProductName);
        if (!line.empty())
            tip += QLatin1Char('\n') + Q(line);
        if (main_->TrayIcon()->toolTip() != tip)
            main_->TrayIcon()->setToolTip(tip);
    }

    QPointer<TFormMain> main_;
    AppContext& ctx_;
    UiServices& ui_;
    TFormProgress& progress_;
    TFormErrors& errors_;
    bool single_ = true;
    bool converting_ = false;
    bool started_ = false;
    bool abortedRun_ = false;
    std::string summary_;
    std::string lastOutput_;
};

// Warnings of the argument builder outside a run.
class WarningSink : public MessageSink {
public:
    WarningSink(UiServices& ui, QWidget* owner) : ui_(ui), owner_(owner) {}
    void ShowWarning(const std::string& text) override { ui_.Warning(owner_, Q(text)); }

private:
    UiServices& ui_;
    QWidget* owner_;
};

constexpr int kPowerOffCountdownSeconds = 60;

// Whose interrupted runs this window offers to resume.
constexpr const char* kWindowFrontEnd = "window";

} // namespace

namespace {

// The middle strip's choice lists, as the core names their items.
OutputExistsPolicy ExistsPolicyOfItem(int index) {
    switch (index) {
    case 0:
        return OutputExistsPolicy::Rename;
    case 1:
        return OutputExistsPolicy::Overwrite;
    case 2:
        return OutputExistsPolicy::Skip;
    default:
        return OutputExistsPolicy::None;
    }
}

AfterConversionAction AfterActionOfItem(int index) {
    switch (index) {
    case 1:
        return AfterConversionAction::CloseApplication;
    case 2:
        return AfterConversionAction::PowerOffAndClose;
    default:
        return AfterConversionAction::Nothing;
    }
}

} // namespace

void TFormMain::actConvertExecute() {
    RunConversion({});
}

RunRequest TFormMain::BuildRequest(const std::string& scriptFile) const {
    RunChoices choices;
    choices.Rows = files_.Rows();
    choices.Settings = ReadSettings();
    choices.ResolutionItems = ResolutionItems();
    choices.IfExists = ExistsPolicyOfItem(OutputExistsIndex());
    choices.After = AfterActionOfItem(AfterConversionIndex());
    if (!OutDirIsInDir())
        choices.OutDir = OutDir().toStdString();
    choices.ScriptFile = scriptFile;
    choices.Lang = ctx_.AppLang;
    choices.DecimalSep = ctx_.DecimalSep;
    choices.KeepTree = ctx_.AppParams.KeepFolderStructure;
    choices.SkipDone = ctx_.AppParams.SkipConverted;
    choices.FrontEnd = kWindowFrontEnd;
    return BuildRunRequest(std::move(choices), ctx_.AppParams);
}

void TFormMain::RunConversion(const std::string& scriptFile) {
    if (IsConverting())
        return;
    RunPlannedConversion(BuildRequest(scriptFile));
}

void TFormMain::OfferResume() {
    if (IsConverting() || closed_)
        return;
    std::string note;
    const std::string record = JoinPath(ctx_.AppParams.DataDir, kLibraryRecordFile);
    const std::optional<RecordedRun> run = FindInterruptedRun(record, kWindowFrontEnd, note, ctx_.AppLang);
    if (!note.empty())
        statusBar()->showMessage(Q(note));
    if (!run)
        return;
    if (!ui_.Question(this, Q(ResumeQuestion(run->RowsLeft(), ctx_.AppLang)))) {
        DiscardInterruptedRun(record, run->Id);
        return;
    }
    RunChoices choices;
    const bool readable = ChoicesToResume(*run, ctx_.AppParams.DataDir, choices);
    // The run's own list comes back, with the statuses its rows had.
    model_->Clear();
    model_->AddRows(choices.Rows);
    RenumLv();
    InitControls();
    if (!readable) {
        // The list is kept in the window: the user converts it with the settings shown.
        DiscardInterruptedRun(record, run->Id);
        ui_.Warning(this, QString::fromUtf8(txt::ResumeUnreadable(ctx_.AppLang)));
        return;
    }
    choices.Lang = ctx_.AppLang;
    choices.DecimalSep = ctx_.DecimalSep;
    RunPlannedConversion(BuildRunRequest(std::move(choices), ctx_.AppParams));
}

RunResult TFormMain::RunPlannedConversion(const RunRequest& rq) {
    WindowRunListener listener(*this, ui_, *windows_);
    BatchConverter driver(ctx_.Conversion, ctx_.ErrorCount, listener, listener, ctx_.Control);
    RunResult result;
    try {
        result = driver.Run(rq);
    } catch (...) {
        if (listener.Started())
            emit runEnded(QString(), true);
        if (std::exchange(ctx_.Conversion.CloseAfterRun, false))
            close();
        throw;
    }
    WatchSawRun(result);
    if (listener.Started()) {
        // The run's summary stays on the status bar until the next message.
        if (!listener.Summary().empty())
            statusBar()->showMessage(Q(listener.Summary()));
        emit runEnded(Q(listener.Summary()), listener.AbortedRun());
    }
    if (std::exchange(ctx_.Conversion.CloseAfterRun, false)) {
        close();
        return result;
    }
    CarryOut(result.After);
    return result;
}

void TFormMain::CarryOut(AfterConversionAction after) {
    switch (after) {
    case AfterConversionAction::Nothing:
        break;
    case AfterConversionAction::CloseApplication:
        close();
        break;
    case AfterConversionAction::PowerOffAndClose:
        // A minute to change one's mind, also when the window sits in the tray;
        // Cancel keeps the machine and the program running.
        if (!ui_.CountDownToPowerOff(kPowerOffCountdownSeconds, ctx_.AppLang))
            break;
        ui_.PowerOff(); // the window closes whatever the answer
        close();
        break;
    }
}

// Works in steps: during a run it does nothing, an open progress window is closed first, and only
// the next press asks whether to end the program.
void TFormMain::actEscExecute() {
    if (IsConverting())
        return;
    if (windows_->Progress.isVisible()) {
        windows_->Progress.close();
        return;
    }
    if (ui_.Question(this, QString::fromUtf8(txt::CloseApplication(ctx_.AppLang))))
        close();
}

void TFormMain::actSaveBATExecute() {
    const Language lang = ctx_.AppLang;
    const QString batFilter = DialogFilter(txt::BatFilter(lang));
    const QString shFilter = DialogFilter(txt::ShFilter(lang));
    QString chosenFilter;
    QString name =
        ui_.GetSaveFileName(this, QString::fromUtf8(txt::SaveBAT(lang)).remove(QStringLiteral("...")),
                            dlgSaveBATDir, batFilter + QStringLiteral(";;") + shFilter, &chosenFilter);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += chosenFilter == shFilter ? QStringLiteral(".sh") : QStringLiteral(".bat");
    RunConversion(name.toStdString());
}

void TFormMain::actShowCmdLineExecute() {
    const EncoderSettings settings = ReadSettings();
    WarningSink sink(ui_, this);
    BuilderInput input{&settings,
                       ResolutionItems(),
                       VolumeEnabled(),
                       ctx_.DecimalSep,
                       EncoderDialectOf(ctx_.AppParams),
                       ctx_.AppLang,
                       &sink};
    // The preview shows the stand-ins the run would take.
    const EncoderCapabilities caps = input.Dialect == EncoderDialect::Modern
                                         ? EncoderCapabilitiesOf(ctx_.AppParams)
                                         : EncoderCapabilities{};
    input.Caps = &caps;
    // Copying is decided per file: the preview shows the selected file's arguments.
    TMediaInfo media;
    const QList<int> rows = SelectedRows();
    if (settings.CopyStreams && input.Dialect == EncoderDialect::Modern && !rows.isEmpty() &&
        !IsConverting()) {
        const std::string file = RowFullPath(files_.Row(rows.first()).Rec);
        GetMediaInfo(file, GetEncoderPath(ctx_.AppParams), media, ctx_.DecimalSep);
        CopyVerdictOf(file, media);
        input.Source = &media;
    }
    const QString text = Q(BuildCmdLinePreview(BuildParamGroups(input)));
    windows_->CmdLine.ShowText(text);
}

std::string TFormMain::CopyVerdictOf(const std::string& file, TMediaInfo& media) const {
    const EncoderSettings settings = ReadSettings();
    if (!settings.CopyStreams)
        return {};
    const std::string encoder = GetEncoderPath(ctx_.AppParams);
    LookAtFieldOrder(file, encoder, media);
    LookAtVideoLevel(file, encoder, media);
    BuilderInput input{&settings,
                       ResolutionItems(),
                       VolumeEnabled(),
                       ctx_.DecimalSep,
                       EncoderDialectOf(ctx_.AppParams),
                       ctx_.AppLang,
                       nullptr};
    input.Source = &media;
    return CopyVerdictText(DecideStreamCopy(input), ctx_.AppLang);
}

namespace {

// A window opened by a key gets the focus, so that its own keys (Esc) reach it.
void ShowActive(QWidget& window) {
    // Raising and activating take effect only on a window that is already shown, so show() comes
    // first.
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

// Only opens or brings forward, without toggling; closing is left to Esc or the window itself.
void TFormMain::actShowProgressWindowExecute() {
    ShowActive(windows_->Progress);
}

void TFormMain::actShowHideFormErrorsExecute() {
    // The test is visibility, not focus: a log that is open behind other windows is hidden by the
    // first press and comes to the front with the second.
    if (windows_->Errors.isVisible())
        windows_->Errors.hide();
    else
        ShowActive(windows_->Errors);
}

QString TFormMain::LastOutputFolder() const {
    return windows_ ? windows_->Progress.OutputFolder() : QString();
}

void TFormMain::OpenFolder(const QString& dir) {
    ui_.OpenUrl(QUrl::fromLocalFile(dir));
}

bool TFormMain::IsConverting() const {
    // BatchConverter is given this same Conversion object, so the answer reflects the run itself
    // and not a copy kept by the window.
    return ctx_.Conversion.Converting;
}

} // namespace cw
