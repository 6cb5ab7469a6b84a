// The conversion handlers of the main window: the Convert action and the
// script export run the core's batch driver with this window, the progress
// window and the error log as its view.
#include "Main.h"
#include "QtText.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QSystemTrayIcon>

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
#include "text/LangConversion.h"

namespace cw {

namespace {

// The driver's way to the screen: rows in the main window, the progress
// window, the error log, and the main window's message boxes.
class WindowConversionView : public ConversionView, public MessageSink {
public:
    WindowConversionView(TFormMain& main, UiServices& ui, SecondaryWindows& windows)
        : main_(&main), ctx_(main.Context()), ui_(ui), progress_(windows.Progress), errors_(windows.Errors) {}

    void DisableAll() override { main_->DisableAll(); }
    void EnableAll() override {
        if (main_)
            main_->EnableAll();
    }
    void SetRowStatus(int row, const std::string& status) override {
        if (main_)
            main_->FilesModel()->SetStatus(row, Q(status));
    }
    void ShowProgressWindow() override {
        progress_.show();
        progress_.raise();
    }
    void SetAbortCaption(const std::string& caption) override { progress_.SetAbortCaption(Q(caption)); }
    void SetInputFile(const std::string& path) override { progress_.SetInputFile(Q(path)); }
    void SetOutputFile(const std::string& path) override { progress_.SetOutputFile(Q(path)); }
    void SetStatus(const std::string& status) override { progress_.SetStatus(Q(status)); }
    void SetStatusColor(const Rgb& color) override { progress_.SetStatusColor(color); }
    void ResetStatusColor() override { progress_.ResetStatusColor(); }
    void SetProgress(int percent) override { progress_.SetProgress(percent); }
    void SetBarColor(const Rgb& color) override { progress_.SetPbColor(color); }
    void SetEcho(const std::string& text) override { progress_.SetEcho(text); }
    void UpdateEcho(size_t keepLines, const std::string& text) override {
        progress_.UpdateEcho(keepLines, text);
    }
    void ClearErrorLog() override { errors_.ClearErrorLog(); }
    void AddErrorLogEntry(const std::string& text, int number) override {
        errors_.AddErrorLogEntry(text, number);
    }
    void SetErrorsCaption(const std::string& caption) override { errors_.setWindowTitle(Q(caption)); }
    void ShowErrorsWindow() override { errors_.show(); }
    bool PumpMessages() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The main window gone or closing: the run stops as on an abort.
        return main_ && !ctx_.Conversion.CloseAfterRun;
    }
    void ShowWarning(const std::string& text) override {
        if (main_)
            ui_.Warning(main_, Q(text));
    }

    void RunStarted(int fileCount) override {
        if (started_ || !main_)
            return;
        started_ = true;
        progress_.SetRunning(true);
        // Pausing stays possible from the tray while the rest of its menu is locked.
        if (main_->TrayMenu())
            main_->TrayMenu()->insertAction(main_->TrayMenu()->actions().value(0), progress_.actPause);
        emit main_->runStarted(fileCount);
    }
    void RunEnded(const RunSummary& summary) override {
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
    void SetRunProgress(const RunProgress& p) override {
        progress_.SetRunState(Q(p.TimeLeft), p.Paused);
        SetTrayTip(p.Paused ? std::string(txt::Paused(ctx_.AppLang)) : p.TimeLeft);
    }
    int EchoRow() override {
        if (!main_)
            return -1;
        const QList<int> rows = main_->SelectedRows();
        return rows.size() == 1 ? rows.front() : -1;
    }

    bool Started() const { return started_; }
    const std::string& Summary() const { return summary_; }
    bool AbortedRun() const { return abortedRun_; }

private:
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
    bool started_ = false;
    bool abortedRun_ = false;
    std::string summary_;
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

EncoderDialect DialectFor(const std::string& encoderPath, DialectSetting setting) {
    return ResolveDialect(encoderPath, setting, ReadEncoderVersion);
}

} // namespace

void TFormMain::actConvertExecute() {
    if (IsConverting())
        return;
    RunRequest rq;
    rq.Rows = files_.Rows();
    rq.Settings = ReadSettings();
    rq.ResolutionItems = ResolutionItems();
    rq.VolumeEnabled = VolumeEnabled();
    rq.OutputExistsIndex = OutputExistsIndex();
    rq.AfterConversionIndex = AfterConversionIndex();
    rq.OutDirIsInDir = OutDirIsInDir();
    rq.OutDir = OutDir().toStdString();
    rq.EncoderPath = GetEncoderPath(ctx_.AppParams);
    rq.Dialect = DialectFor(rq.EncoderPath, ctx_.AppParams.EncoderDialect);
    rq.Lang = ctx_.AppLang;
    rq.DecimalSep = ctx_.DecimalSep;
    rq.ProgressColor = ctx_.AppParams.ProgressColor;
    rq.SuccessColor = ctx_.AppParams.SuccessColor;
    rq.FailureColor = ctx_.AppParams.FailureColor;
    rq.FilesAtOnce =
        ResolveFilesAtOnce(ctx_.AppParams.FilesAtOnce, rq.Settings.OutputFormat, ProcessorCount());

    WindowConversionView view(*this, ui_, *windows_);
    BatchConverter driver(ctx_.Conversion, ctx_.ErrorCount, view, view);
    RunResult result;
    try {
        result = driver.Run(rq);
    } catch (...) {
        if (view.Started())
            emit runEnded(QString(), true);
        if (std::exchange(ctx_.Conversion.CloseAfterRun, false))
            close();
        throw;
    }
    if (view.Started()) {
        // The run's summary stays on the status bar until the next message.
        if (!view.Summary().empty())
            statusBar()->showMessage(Q(view.Summary()));
        emit runEnded(Q(view.Summary()), view.AbortedRun());
    }
    if (std::exchange(ctx_.Conversion.CloseAfterRun, false)) {
        close();
        return;
    }
    switch (result.After) {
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
    ctx_.Conversion.ScriptFileName = name.toStdString();
    FlagGuard scriptMode(ctx_.Conversion.ScriptMode, true);
    actConvertExecute();
}

void TFormMain::actShowCmdLineExecute() {
    const EncoderSettings settings = ReadSettings();
    WarningSink sink(ui_, this);
    const BuilderInput input{&settings,
                             ResolutionItems(),
                             VolumeEnabled(),
                             ctx_.DecimalSep,
                             DialectFor(GetEncoderPath(ctx_.AppParams), ctx_.AppParams.EncoderDialect),
                             ctx_.AppLang,
                             &sink};
    const QString text = Q(BuildCmdLinePreview(BuildParamGroups(input)));
    windows_->CmdLine.ShowText(text);
}

namespace {

// A window opened by a key gets the focus, so that its own keys (Esc) reach it.
void ShowActive(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void TFormMain::actShowProgressWindowExecute() {
    ShowActive(windows_->Progress);
}

void TFormMain::actShowHideFormErrorsExecute() {
    if (windows_->Errors.isVisible())
        windows_->Errors.hide();
    else
        ShowActive(windows_->Errors);
}

bool TFormMain::IsConverting() const {
    return ctx_.Conversion.Converting;
}

} // namespace cw
