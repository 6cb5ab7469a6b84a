// The About window: product, version, date, maker, links, the encoder in use
// and the toolkit credit.
#pragma once

#include <QWidget>

#include "AppContext.h"
#include "text/LangAbout.h"

class QAction;
class QFrame;
class QLabel;

namespace cw {

class TFormMain;
class UiServices;

class TFormAbout : public QWidget {
    Q_OBJECT
public:
    TFormAbout(AppContext& ctx, UiServices& ui, TFormMain& main);

    void SetLang();
    // The two encoder lines (the built-in ones until an encoder has been read).
    void SetEncoderLines(const lang_about::EncoderVersionLines& lines);
    // Reads `<encoder> -version` of the encoder in use and shows its lines;
    // the built-in lines when no encoder is found.
    void UpdateEncoderLines();
    void GO(const QString& address);

    void lblWWWClick();
    void lblWwwFFmpegClick();
    void lblDonationClick();
    void lblDevToolClick();
    void actCloseExecute();
    void actEscExecute();

    QAction* actClose = nullptr;
    QAction* actEsc = nullptr;

    // Controls tests look at.
    QLabel* Label(const char* name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* NewLabel(QWidget* parent, const char* name, int top, int height, int pointSize = 0,
                     bool bold = false);

    AppContext& ctx_;
    UiServices& ui_;
    QFrame* pnMain = nullptr;
    QFrame* pnCredit = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblMaker = nullptr;
    QLabel* lblWWW = nullptr;
    QLabel* lblDonation = nullptr;
    QLabel* lblEncoderBuild = nullptr;
    QLabel* lblEncoderDetails = nullptr;
    QLabel* lblWwwFFmpeg = nullptr;
    QLabel* lblFreeDesc = nullptr;
    QLabel* lblDevToolDesc = nullptr;
    QLabel* lblDevTool = nullptr;
    // The encoder whose lines are shown, so that a show reads it only when it changed.
    QString encoderKey_;
};

} // namespace cw
