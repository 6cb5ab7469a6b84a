// Pictures of every window for a look by eye: English or Polish, the default
// style or Fusion with a dark palette, the default or the smallest main
// window or one filling a 1366x768 screen. Writes PNG files into the
// directory given; run under a display.
//   screenshots OUTDIR en|pl default|dark default|min|1366
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>

#include "About.h"
#include "AppContext.h"
#include "Application.h"
#include "CmdLine.h"
#include "Errors.h"
#include "FileInfo.h"
#include "FileListModel.h"
#include "Main.h"
#include "Options.h"
#include "PowerOffCountdown.h"
#include "ProgramWindows.h"
#include "Progress.h"
#include "UiServices.h"
#include "media/MediaProbe.h"
#include "settings/AppParams.h"
#include "text/LangConversion.h"

using namespace cw;

namespace {

// Sets the general colours for all colour groups first, then overrides three text roles for the
// Disabled group. The order matters: setColor without a group writes Active, Inactive and Disabled
// alike, so a general call made later would wipe out the grey (120, 120, 120) of disabled text.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

// Shows the window without exec(), so even a message box returns at once and needs no answer. The
// window stays open afterwards, and a later call with the same window photographs its new state. A
// failed write is reported on stderr and the run goes on to the next picture.
void Save(QWidget* w, const QString& path) {
    w->show();
    w->raise();
    // Nothing here runs an event loop, so layout and paint events are handled only by these
    // passes. Several are made because handling one event can post others, such as a resize that
    // leads to a repaint.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s %dx%d\n", qPrintable(path), w->width(), w->height());
}

// Drops warnings raised through the UI services, so that none adds a window or waits for a click
// during an unattended run. Everything else behaves as in QtUiServices.
class NoDialogs : public QtUiServices {
public:
    void Warning(QWidget*, const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    ApplyProgramFont(app);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    // The program's own name counts as args[0], so four arguments give a size of 5.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: screenshots OUTDIR en|pl default|dark default|min|1366\n");
        return 2;
    }
    const QString out = args[1];
    // Words are not checked: anything but "pl" means English, anything but "dark" the default
    // style, and an unknown size leaves the main window as built.
    const bool polish = args[2] == QLatin1String("pl");
    const bool dark = args[3] == QLatin1String("dark");
    const bool minimum = args[4] == QLatin1String("min");
    const bool laptop = args[4] == QLatin1String("1366");
    QDir().mkpath(out);
    if (dark) {
        // Fusion draws from the palette, while native styles may ignore parts of it, so the two
        // are set together. The application takes ownership of the created style.
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        app.setPalette(DarkPalette());
    }
    // Built from the raw arguments, for example "pl-dark-min", so runs with different settings can
    // share one output directory without overwriting each other.
    const QString tag = QStringLiteral("%1-%2-%3").arg(args[2], args[3], args[4]);

    // Deleted with its contents when main returns. It is declared before the windows, so it is
    // destroyed after them and the paths they were given stay valid for their lifetime.
    QTemporaryDir dir;
    AppContext ctx;
    InitAppParams(ctx.AppParams, dir.path().toStdString(), dir.path().toStdString());
    ctx.AppParams.EncoderFile = "ffmpeg";
    ctx.LocalePolish = polish;
    NoDialogs ui;
    const QString clip = dir.filePath(QStringLiteral("a clip with a long name for the status column.avi"));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the windows are given its path.
    std::ofstream(clip.toStdString()) << "x";
    ProgramWindows windows(ctx, ui, {clip.toStdString()});
    TFormMain& main = windows.Main();
    // Row 0 is the clip passed to the constructor above, so this must come before the list is
    // cleared.
    main.FilesModel()->SetStatus(0, QString::fromUtf8(polish ? "OK - Zmieniono nazwę" : "OK - Renamed"));
    if (minimum)
        main.resize(main.minimumSize());
    // Leaves 1366x708 for the window.
    if (laptop) // maximised under a panel and the title bar
        main.resize(1366, 768 - 60);
    Save(&main, out + QStringLiteral("/main-%1.png").arg(tag));
    // The empty list's hint.
    main.FilesModel()->Clear();
    Save(&main, out + QStringLiteral("/main-empty-%1.png").arg(tag));
    Save(&windows.About(), out + QStringLiteral("/about-%1.png").arg(tag));
    Save(&windows.Options(), out + QStringLiteral("/options-%1.png").arg(tag));
    windows.Progress().SetInputFile(clip);
    windows.Progress().SetOutputFile(dir.filePath(QStringLiteral("out.mp4")));
    windows.Progress().SetStatus(QString::fromUtf8(polish ? "Konwertowanie..." : "Converting..."));
    windows.Progress().SetProgress(42);
    Save(&windows.Progress(), out + QStringLiteral("/progress-%1.png").arg(tag));
    // Four files at once, then the end state with its way to the outputs.
    windows.Progress().ShowRunningFiles(true);
    // Gives each row different values: i = 0 shows 12 and "40 s", i = 3 shows 72 and "13 s". The
    // names count from 1 while the row index counts from 0.
    for (int i = 0; i < 4; ++i) {
        windows.Progress().AddRunningFile(
            i, dir.filePath(QStringLiteral("clip %1 of the holiday.avi").arg(i + 1)));
        windows.Progress().SetRunningFileProgress(i, 20 * i + 12, QStringLiteral("%1 s").arg(40 - 9 * i));
    }
    Save(&windows.Progress(), out + QStringLiteral("/progress-four-%1.png").arg(tag));
    // The same progress window is reused, so the four rows are switched off before the end state
    // is set up.
    windows.Progress().ShowRunningFiles(false);
    windows.Progress().SetOutputFolder(dir.path());
    windows.Progress().SetAbortCaption(QString::fromUtf8(polish ? "Zamknij" : "Close"));
    windows.Progress().SetStatus(
        QString::fromUtf8(polish ? "4 pliki: 4 zrobiono \u2014 12 s" : "4 files: 4 done \u2014 12 s"));
    Save(&windows.Progress(), out + QStringLiteral("/progress-end-%1.png").arg(tag));
    TMediaInfo media;
    // The clip holds the single byte "x", so the probe has no real media to describe and the
    // picture shows the window for such a file.
    GetMediaInfo(clip.toStdString(), "ffmpeg", media, ctx.DecimalSep);
    windows.FileInfo().UpdateList(media);
    Save(&windows.FileInfo(), out + QStringLiteral("/fileinfo-%1.png").arg(tag));
    windows.Errors().AddErrorLogEntry("ExitCode: 1\r\nInvalid data found when processing input\r\n", 1);
    Save(&windows.Errors(), out + QStringLiteral("/errors-%1.png").arg(tag));
    windows.CmdLine().ShowText(QStringLiteral("-y -i <input_file> -c:v libx264 -b:v 500k <output_file>"));
    Save(&windows.CmdLine(), out + QStringLiteral("/cmdline-%1.png").arg(tag));
    // The main window is the parent, yet the box lives on the stack. That works because locals are
    // destroyed in reverse order: the box goes before the windows and removes itself from its
    // parent.
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProductName),
                    QString::fromUtf8(polish ? "Czy chcesz zakończyć program?" : "Close application?"),
                    QMessageBox::Yes | QMessageBox::No, &main);
    Save(&box, out + QStringLiteral("/messagebox-%1.png").arg(tag));
    QMessageBox running(QMessageBox::Question, QString::fromUtf8(kProductName),
                        QString::fromUtf8(txt::StopRunAndQuit(polish ? Language::Polish : Language::English)),
                        QMessageBox::Yes | QMessageBox::No, &main);
    Save(&running, out + QStringLiteral("/quit-during-run-%1.png").arg(tag));
    PowerOffCountdown countdown(60, polish ? Language::Polish : Language::English);
    Save(&countdown, out + QStringLiteral("/countdown-%1.png").arg(tag));
    main.close();
    return 0;
}
