// The progress window: the encoder's output, the file under conversion, the
// status line and the bar. Its Abort button stops a run; after the run it
// closes the window.
#pragma once

#include <QWidget>

#include "settings/AppParams.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace cw {

struct AppContext;
class TFormMain;

class TFormProgress : public QWidget {
    Q_OBJECT
public:
    TFormProgress(AppContext& ctx, TFormMain& main);

    void SetLang();
    void SetPbColor(const Rgb& color);
    void SetAbortCaption(const QString& caption);
    void SetInputFile(const QString& path);
    void SetOutputFile(const QString& path);
    void SetStatus(const QString& status);
    void SetStatusColor(const Rgb& color);
    void ResetStatusColor();
    void SetProgress(int percent);
    // The echo of the encoder's output (lines ended by CR LF).
    void SetEcho(const std::string& text);
    // Keeps the first `keepLines` lines and replaces the rest by `text`.
    void UpdateEcho(size_t keepLines, const std::string& text);

    // Abort during a run, close otherwise.
    void actAbortExecute();
    // Pause or resume the run (every running encoder).
    void actPauseExecute();
    // The run's time left ("" hides it) and whether it is paused; the Pause
    // button shows during a run only.
    void SetRunState(const QString& timeLeft, bool paused);
    void SetRunning(bool running);

    QAction* actAbort = nullptr;
    QLabel* lblEncoderOutput = nullptr;
    QPlainTextEdit* me = nullptr;
    QLabel* lblStatusDesc = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblInputFileDesc = nullptr;
    QLabel* lblInputFile = nullptr;
    QLabel* lblOutputFileDesc = nullptr;
    QLabel* lblOutputFile = nullptr;
    QLabel* lblProgress = nullptr;
    QProgressBar* pbFile = nullptr;
    QPushButton* btnAbort = nullptr;
    QAction* actPause = nullptr;
    QPushButton* btnPause = nullptr;
    QLabel* lblTimeLeft = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    bool placed_ = false;
};

} // namespace cw
