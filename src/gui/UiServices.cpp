#include "UiServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "DesktopSession.h"
#include "PowerOffCountdown.h"
#include "text/Lang.h"

namespace cw {

namespace {

QString Title() {
    return QString::fromUtf8(kProductName);
}

// The extension of a dialog filter's first pattern: "Log file (*.log)" gives "log".
QString FirstExtension(const QString& filter) {
    const int open = filter.lastIndexOf(QLatin1Char('('));
    const int close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    const QString first = filter.mid(open + 1, close - open - 1).section(QLatin1Char(' '), 0, 0);
    const bool plain = first.startsWith(QStringLiteral("*.")) && first.indexOf(QLatin1Char('*'), 2) < 0;
    return plain ? first.mid(2) : QString();
}

// Qt's own save dialog reads a name holding double quotes as a list of names
// ("a" "b"); a save names one file, so such a name is taken as it stands, with
// the overwrite question the dialog would have asked.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
        : QFileDialog(parent, caption, dir, filter) {
        connect(this, &QFileDialog::fileSelected, this, [this](const QString& file) { chosen_ = file; });
    }
    QString Chosen() const { return chosen_; }

    void accept() override {
        // The extension of the type chosen last, added inside the dialog so
        // that its overwrite question also covers a name typed without one.
        setDefaultSuffix(FirstExtension(selectedNameFilter()));
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        QString path = QFileInfo(typed).isAbsolute() ? typed : directory().filePath(typed);
        if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty())
            path += QLatin1Char('.') + defaultSuffix();
        if (QFileInfo::exists(path)) {
            const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                         .arg(QFileInfo(path).fileName());
            if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        chosen_ = path;
        QDialog::accept();
    }

private:
    QString chosen_;
};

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
    SaveDialog dialog(parent, caption, dir, filter);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.Chosen();
}

QString QtUiServices::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

namespace {

// A box belongs to the window the user is in, and stays above the program's
// always-on-top windows (the error log, progress, About): under one of them
// it would leave the program looking frozen.
int ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QWidget* active = QApplication::activeWindow();
    QWidget* owner = active && parent && active != parent && active->window() == active ? active : parent;
    QMessageBox box(icon, Title(), text, buttons, owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (byDefault != QMessageBox::NoButton)
        box.setDefaultButton(byDefault);
    return box.exec();
}

} // namespace

void QtUiServices::Warning(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Warning, parent, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtUiServices::Critical(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Critical, parent, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtUiServices::Information(QWidget* parent, const QString& text) {
    ShowBox(QMessageBox::Information, parent, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool QtUiServices::Question(QWidget* parent, const QString& text) {
    return ShowBox(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

void QtUiServices::AskLater(QWidget* parent, const QString& text, std::function<void(bool)> answer) {
    // Window-modal and opened, not executed: the caller's event loop (a run's) goes on.
    auto* box =
        new QMessageBox(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("questionBox"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); });
    box->open();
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

bool QtUiServices::CountDownToPowerOff(int seconds, Language lang) {
    PowerOffCountdown countdown(seconds, lang);
    return countdown.Run();
}

bool QtUiServices::PowerOff() {
    if (desktop_)
        return desktop_->PowerOff();
    return DesktopSession().PowerOff();
}

} // namespace cw
