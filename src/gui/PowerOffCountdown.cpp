/*
 * Counts seconds down in a modal dialog and reports whether the count ran out or someone
 * cancelled. Run starts the timer and blocks in exec, while Tick lowers left_, refreshes the label
 * and accepts at zero. Cancel rejects instead, so the dialog's result code alone carries the
 * answer back to Run.
 */
#include "PowerOffCountdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/LangConversion.h"

namespace cw {

PowerOffCountdown::PowerOffCountdown(int seconds, Language lang, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      lang_(lang), left_(seconds) {
    setObjectName(QStringLiteral("FormPowerOff"));
    setWindowTitle(QString::fromUtf8(txt::PowerOffCaption(lang)));
    lblCountdown = new QLabel(this);
    lblCountdown->setObjectName(QStringLiteral("lblCountdown"));
    lblCountdown->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(QString::fromUtf8(txt::Cancel(lang)), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter and Esc both cancel: nothing here should power off sooner.
    btnCancel->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(lblCountdown);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    ShowLeft();
    // Measured after ShowLeft, so the width fits the starting number, plus some air at the sides.
    setMinimumWidth(lblCountdown->sizeHint().width() + 48);
}

bool PowerOffCountdown::Run() {
    // With no seconds to count the answer is yes at once, and no window appears.
    if (left_ <= 0)
        return true;
    timer_.start();
    // Modal to the whole program: nothing else may start meanwhile.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    btnCancel->setFocus();
    const int result = exec();
    timer_.stop();
    return result == QDialog::Accepted;
}

void PowerOffCountdown::Tick() {
    --left_;
    ShowLeft();
    // Started with 3, the label shows 3, 2, 1, and the third tick reaches 0 and ends exec in Run.
    if (left_ <= 0)
        accept();
}

void PowerOffCountdown::ShowLeft() {
    lblCountdown->setText(QString::fromUtf8(txt::PowerOffCountdown(lang_)).arg(left_));
}

} // namespace cw
