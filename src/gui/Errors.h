// The error log window: one entry per failed file of the last run, editable,
// savable as a text file.
#pragma once

#include <QWidget>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace cw {

struct AppContext;
class TFormMain;
class UiServices;

class TFormErrors : public QWidget {
    Q_OBJECT
public:
    TFormErrors(AppContext& ctx, UiServices& ui, TFormMain& main);

    void SetLang();
    // ErrorCount := 0, then an empty log.
    void ClearErrorLog();
    // Appends one entry; the date and time are the user's short date and long time.
    void AddErrorLogEntry(const std::string& text, int number);
    // The memo's text as it is saved: every line ended by CR LF.
    QString LogText() const;

    void actClearLogExecute();
    void actSaveLogExecute();

    QPlainTextEdit* me = nullptr;
    QAction* actClearLog = nullptr;
    QAction* actSaveLog = nullptr;
    QAction* actClose = nullptr;
    QAction* actEsc = nullptr;
    QPushButton* btnClearLog = nullptr;
    QPushButton* btnSaveLog = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    UiServices& ui_;
    QString saveDir_;
    bool placed_ = false;
};

} // namespace cw
