// The command-line preview window: the encoder parameters of the current
// settings, read-only, for reading or copying.
#pragma once

#include <QWidget>

class QAction;
class QPlainTextEdit;

namespace cw {

struct AppContext;
class TFormMain;

class TFormCmdLine : public QWidget {
    Q_OBJECT
public:
    TFormCmdLine(AppContext& ctx, TFormMain& main);

    void SetLang();
    // Sets the caption, replaces the whole text and shows the window.
    void ShowText(const QString& text);

    QPlainTextEdit* me = nullptr;
    QAction* actEsc = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    bool placed_ = false;
};

} // namespace cw
