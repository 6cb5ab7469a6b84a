// The application object: an exception escaping an event handler is shown in
// the default error box and the program goes on.
#pragma once

#include <QApplication>

namespace cw {

class ProgramWindows;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Where the error box goes; without windows the error is written to stderr.
    void SetWindows(ProgramWindows* windows) { windows_ = windows; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ProgramWindows* windows_ = nullptr;
};

// Qt's own texts (Yes/No, the file dialogs) in the program's language; a
// missing translation leaves them English.
void ApplyToolkitLanguage(bool polish);
// The program's look: the DejaVu family at 8 points.
void ApplyProgramFont(QApplication& app);
// The decimal separator of the C library's locale after the application object set it.
char LocaleDecimalSeparator();
// The primary language of the system locale is Polish.
bool SystemLocaleIsPolish();

} // namespace cw
