#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "AppContext.h"
#include "Application.h"
#include "DesktopSession.h"
#include "Main.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "StartArguments.h"
#include "UiServices.h"
#include "media/FileList.h"
#include "text/Lang.h"
#include "text/LangStart.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Closes the main window as the user would, so that the closing sequence
// (aborting a run, settings, last-session profile) still runs; a message box
// or dialog waiting for an answer is dismissed first, or the close would wait
// for the user.
void CloseProgram(QWidget* mainWindow) {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it would not go; the close below still runs
    }
    mainWindow->close();
}

// SIGTERM, SIGINT and SIGHUP (and the session's end) close the program.
void RouteTerminationSignals(QWidget* mainWindow) {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainWindow,
                     [mainWindow](QSessionManager&) { CloseProgram(mainWindow); });
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        CloseProgram(mainWindow);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Benchmark hook, inert unless CLIPWRIGHT_PAINT_REPORT names a file: once the
// main window has painted itself for the first time the program writes
// "painted" there, so that start-up can be timed to what the user sees.
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(QWidget* window)
        : QObject(window), path_(qEnvironmentVariable("CLIPWRIGHT_PAINT_REPORT")) {
        if (!path_.isEmpty())
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After this paint has been drawn and put on the screen.
            QTimer::singleShot(0, this, [this] {
                QFile out(path_);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write("painted\n");
            });
        }
        return false;
    }

private:
    QString path_;
};

// Test hook, inert unless CLIPWRIGHT_TEST_REPORT names a file: once the main
// window is shown, and again when it has closed, the program writes its state
// there for its own tests (the rows of the list; at the close also the
// progress bar and the caption of the Abort/Close button).
void WriteTestReport(const cw::TFormMain& main, cw::FileList& files, const cw::TFormProgress& progress,
                     bool closed) {
    const QString path = qEnvironmentVariable("CLIPWRIGHT_TEST_REPORT");
    if (path.isEmpty())
        return;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    out.write(closed ? "closed\n" : main.isVisible() ? "shown\n" : "hidden\n");
    for (int i = 0; i < files.Count(); ++i) {
        const cw::FileRow& row = files.Row(i);
        const std::string line = std::to_string(i + 1) + "\t" + (row.Checked ? "+" : "-") + "\t" +
                                 row.Rec.VideoFile + "\t" + row.Rec.Directory + "\t" + row.Rec.Status + "\n";
        out.write(line.data(), static_cast<qint64>(line.size()));
    }
    if (closed)
        out.write(QStringLiteral("progress\t%1\t%2\n")
                      .arg(progress.pbFile->value())
                      .arg(progress.btnAbort->text())
                      .toUtf8());
}

} // namespace

int main(int argc, char* argv[]) {
    // Before the application object: --help, --version and a missing display
    // end here, without the toolkit's own abort.
    const cw::StartArguments early = cw::ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    const cw::Language consoleLang =
        cw::SystemLocaleIsPolish() ? cw::Language::Polish : cw::Language::English;
    if (early.Help) {
        std::fputs(cw::lang_start::usage(consoleLang), stdout);
        return 0;
    }
    if (early.Version) {
        std::printf("%s\n", cw::kMainCaption);
        return 0;
    }
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    if (!cw::DisplayAvailable(early.Platform.empty() ? env("QT_QPA_PLATFORM") : early.Platform, env)) {
        std::fputs(cw::lang_start::noDisplay(consoleLang), stderr);
        return 1;
    }

    cw::Application app(argc, argv);
    // The toolkit has taken its own options out of argv by now; the rest as
    // bytes: a file name need not be UTF-8, and a QString would change it.
    const cw::StartArguments line = cw::ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.UnknownOption.empty()) {
        std::fprintf(stderr, cw::lang_start::unknownOption(consoleLang), line.UnknownOption.c_str());
        return 2;
    }
    cw::ApplyProgramFont(app);
    // The program ends when the main window closes, not when the last visible
    // window does: the main window may be hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    cw::AppContext ctx;
    cw::DesktopSession desktop;
    cw::QtUiServices ui(&desktop);
    ctx.DecimalSep = cw::LocaleDecimalSeparator();
    ctx.LocalePolish = cw::SystemLocaleIsPolish();

    cw::ProgramWindows windows(ctx, ui, line.Files);
    app.SetWindows(&windows);
    cw::TFormMain& main = windows.Main();
    QObject::connect(&main, &cw::TFormMain::formClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    cw::ConnectDesktopSession(main, desktop);
    RouteTerminationSignals(&main);
    new FirstPaintReport(&main);
    main.show();
    QTimer::singleShot(0, &main, [&windows] {
        WriteTestReport(windows.Main(), windows.Main().Files(), windows.Progress(), false);
    });
    QObject::connect(&main, &cw::TFormMain::formClosed, &main, [&windows] {
        WriteTestReport(windows.Main(), windows.Main().Files(), windows.Progress(), true);
    });
    const int rc = app.exec();
    app.SetWindows(nullptr);
    return rc;
}
