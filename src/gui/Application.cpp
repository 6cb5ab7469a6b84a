/*
 * Holds the application-wide setup on top of Qt: the error barrier around event delivery, Qt's own
 * translation, the font and the locale queries. ApplyToolkitLanguage keeps its translator between
 * calls, so it can be called again at each change of language.
 */
#include "Application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <exception>

#include "Main.h"
#include "ProgramWindows.h"
#include "UiServices.h"
#include "Version.h"

namespace cw {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets desktops match the windows to the installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral(CLIPWRIGHT_APP_ID));
    setApplicationVersion(QStringLiteral(CLIPWRIGHT_VERSION));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Qt does not support exceptions passing through its event loop, so they stop here. Other
    // types than std::exception still get through.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (windows_) {
            windows_->Ui().Critical(&windows_->Main(), text);
        } else {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    return false;
}

void ApplyToolkitLanguage(bool polish) {
    static QTranslator* translator = nullptr;
    if (!qApp)
        return;
    // Out with the previous translator first, so that at most one is installed and switching to
    // English needs nothing more.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (!polish)
        return;
    auto* loaded = new QTranslator;
    // Looks for the Polish "qt_pl" in Qt's translations folder.
    if (loaded->load(QLocale(QLocale::Polish), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded);
        translator = loaded;
    } else {
        delete loaded;
    }
}

void ApplyProgramFont(QApplication& app) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    app.setFont(font);
}

char LocaleDecimalSeparator() {
    const lconv* conv = std::localeconv();
    // Accepts a separator of exactly one byte, such as ','; an empty or longer one would not fit a
    // char and falls back to '.'.
    if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
        return conv->decimal_point[0];
    return '.';
}

bool SystemLocaleIsPolish() {
    return QLocale::system().language() == QLocale::Polish;
}

} // namespace cw
