// The last chance before "Close Windows" powers the machine off: a window of
// its own, above the others and shown even while the main window is hidden in
// the tray, counting the seconds down, with Cancel.
#pragma once

#include <QDialog>
#include <QTimer>

#include "text/Lang.h"

class QLabel;
class QPushButton;

namespace cw {

class PowerOffCountdown : public QDialog {
    Q_OBJECT
public:
    PowerOffCountdown(int seconds, Language lang, QWidget* parent = nullptr);
    // Shows the window and waits; true when the time ran out, false on Cancel or a close.
    bool Run();
    // Tests count faster.
    void SetTickInterval(int ms) { timer_.setInterval(ms); }
    int SecondsLeft() const { return left_; }

private:
    void Tick();
    void ShowLeft();

    Language lang_;
    int left_;
    QTimer timer_;
    QLabel* lblCountdown = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace cw
