// Every dialog, message box and desktop service a window uses goes through
// here, so that tests replace them and no modal dialog ever blocks a test.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "text/Lang.h"

class QWidget;

namespace cw {

class UiServices {
public:
    virtual ~UiServices() = default;

    virtual QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter) = 0;
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    // `selectedFilter` receives the filter the user picked (may be null).
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, QString* selectedFilter) = 0;
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;

    // Message boxes titled "Tolvane Clipwright".
    virtual void Warning(QWidget* parent, const QString& text) = 0;
    virtual void Critical(QWidget* parent, const QString& text) = 0;
    virtual void Information(QWidget* parent, const QString& text) = 0;
    // Yes / No question; true for Yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    // The same question without waiting for the answer, for a run that must go
    // on converting meanwhile: `answer` gets it later (true for Yes), once.
    virtual void AskLater(QWidget* parent, const QString& text, std::function<void(bool)> answer) = 0;
    // A line of text typed by the user (profile names); false when cancelled.
    virtual bool GetText(QWidget* parent, const QString& caption, const QString& label, QString& text) = 0;

    // Opens a web address, file or directory with the desktop's handler.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Counts `seconds` down in a window of its own, shown even while the main
    // window is hidden; true when the time ran out, false on Cancel.
    virtual bool CountDownToPowerOff(int seconds, Language lang) = 0;
    // Asks the system to power off; false when refused.
    virtual bool PowerOff() = 0;
};

class DesktopSession;

// The real services: Qt's dialogs and desktop services; powering off goes
// to the login manager of `desktop`, by default the machine's own.
class QtUiServices : public UiServices {
public:
    explicit QtUiServices(DesktopSession* desktop = nullptr) : desktop_(desktop) {}
    QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) override;
    QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter, QString* selectedFilter) override;
    QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    void Warning(QWidget* parent, const QString& text) override;
    void Critical(QWidget* parent, const QString& text) override;
    void Information(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    void AskLater(QWidget* parent, const QString& text, std::function<void(bool)> answer) override;
    bool GetText(QWidget* parent, const QString& caption, const QString& label, QString& text) override;
    bool OpenUrl(const QUrl& url) override;
    bool CountDownToPowerOff(int seconds, Language lang) override;
    bool PowerOff() override;

private:
    DesktopSession* desktop_;
};

} // namespace cw
