// The progress window: the encoder's output, the file under conversion (every
// file converting at once in a list of its own), the status line and the bar.
// Its Abort button stops a run; after the run it closes the window, and
// "Open output folder" shows where the last output went.
#pragma once

#include <QHash>
#include <QWidget>

#include "settings/AppParams.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cw {

struct AppContext;
class TFormMain;
class UiServices;

class TFormProgress : public QWidget {
    Q_OBJECT
public:
    TFormProgress(AppContext& ctx, UiServices& ui, TFormMain& main);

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

    // The files converting at once: the list shows while `several`, one line
    // per running file (its name, bar and time left) keyed by its list row.
    void ShowRunningFiles(bool several);
    void AddRunningFile(int row, const QString& input);
    void SetRunningFileProgress(int row, int percent, const QString& timeLeft);
    void RemoveRunningFile(int row);
    // The row the user picked in that list for the echo, -1 when none.
    int FollowedRow() const;

    // After a run: the folder of its last output ("" hides the button).
    void SetOutputFolder(const QString& dir);
    QString OutputFolder() const { return outputFolder_; }
    void actOpenOutDirExecute();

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
    QWidget* pnRunning = nullptr;
    QLabel* lblRunning = nullptr;
    QTreeWidget* lvRunning = nullptr;
    QAction* actOpenOutDir = nullptr;
    QPushButton* btnOpenOutDir = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    UiServices& ui_;
    bool placed_ = false;
    QHash<int, QTreeWidgetItem*> runningItems_;
    QString outputFolder_;
};

} // namespace cw
