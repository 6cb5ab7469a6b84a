// The application object: an exception escaping an event handler is shown in
// the default error box and the program goes on.
#pragma once

#include <QApplication>

namespace cw {

struct AppContext;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Where the error box goes; without a context the error is written to stderr.
    void SetContext(AppContext* ctx) { ctx_ = ctx; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    AppContext* ctx_ = nullptr;
};

// The program's look: the DejaVu family at 8 points.
void ApplyProgramFont(QApplication& app);
// The decimal separator of the C library's locale after the application object set it.
char LocaleDecimalSeparator();
// The primary language of the system locale is Polish.
bool SystemLocaleIsPolish();

} // namespace cw
