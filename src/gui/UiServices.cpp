#include "UiServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "DesktopSession.h"
#include "text/Lang.h"

namespace cw {

namespace {
QString Title() {
    return QString::fromUtf8(kProductName);
}
} // namespace

QStringList QtUiServices::GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString QtUiServices::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtUiServices::GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter, QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString QtUiServices::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void QtUiServices::Warning(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, Title(), text);
}

void QtUiServices::Critical(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, Title(), text);
}

void QtUiServices::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, Title(), text);
}

bool QtUiServices::Question(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, Title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool QtUiServices::GetText(QWidget* parent, const QString& caption, const QString& label, QString& text) {
    bool ok = false;
    const QString value = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = value;
    return ok;
}

bool QtUiServices::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtUiServices::PowerOff() {
    if (desktop_)
        return desktop_->PowerOff();
    return DesktopSession().PowerOff();
}

} // namespace cw
