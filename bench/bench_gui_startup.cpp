// Start-up to the main window shown and painted, and adding 10,000 files to the
// list the way a list file does (AddToList for each line). The platform is the
// caller's (scripts/bench.sh runs this one on a virtual X display), offscreen
// when none is chosen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <memory>

#include "AppContext.h"
#include "Application.h"
#include "Main.h"
#include "ProgramWindows.h"
#include "UiServices.h"
#include "settings/AppParams.h"

namespace {

// Three benchmarks measure the program's windows, sharing one temporary directory that main() owns
// and lends through this pointer. Two build the windows in this process around a fresh context;
// the third starts a copy of the executable and watches for the two report files named in its
// environment. main() has to create the application object and set the pointer before the
// benchmarks run, and the directory is gone once main() returns.
QTemporaryDir* scratch = nullptr;

// Dereferences scratch, so main() must have set it. Both callers run this before they build
// ProgramWindows on the context.
void InitContext(cw::AppContext& ctx) {
    const std::string root = scratch->path().toStdString();
    cw::InitAppParams(ctx.AppParams, root, root);
}

// The program's windows built as main() builds them and the main window shown, in this process.
void BM_MainWindowShown(benchmark::State& state) {
    cw::QtUiServices ui;
    for (auto _ : state) {
        // Context and windows are made anew in each timed iteration, and their destruction at the
        // end of the body is timed too. Declared after ctx, windows is destroyed first, while the
        // context it was given still exists.
        cw::AppContext ctx;
        InitContext(ctx);
        cw::ProgramWindows windows(ctx, ui);
        cw::TFormMain& main = windows.Main();
        main.show();
        const bool exposed = QTest::qWaitForWindowExposed(&main);
        benchmark::DoNotOptimize(exposed);
    }
}
BENCHMARK(BM_MainWindowShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// The whole program: process start to the main window shown (its own report)
// and to its first paint, the iteration's time.
void BM_ProgramStartToShown(benchmark::State& state) {
    QString exe = qEnvironmentVariable("CLIPWRIGHT_EXE");
    if (exe.isEmpty())
        exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/clipwright");
    if (!QFile::exists(exe)) {
        state.SkipWithError("the program is not built");
        return;
    }
    const QString dir = scratch->path() + QStringLiteral("/program");
    QDir().mkpath(dir);
    const QString copy = dir + QStringLiteral("/clipwright");
    // QFile::copy does not overwrite, so a copy left by an earlier repetition has to go first.
    QFile::remove(copy);
    QFile::copy(exe, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString report = dir + QStringLiteral("/report.txt");
    const QString painted = dir + QStringLiteral("/painted.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    env.insert("XDG_CONFIG_HOME", dir + QStringLiteral("/config"));
    env.insert("CLIPWRIGHT_TEST_REPORT", report);
    env.insert("CLIPWRIGHT_PAINT_REPORT", painted);
    // A report that has been created but is still empty does not count yet.
    const auto written = [](const QString& path) {
        return QFile::exists(path) && QFileInfo(path).size() > 0;
    };
    double shownSum = 0;
    int runs = 0;
    for (auto _ : state) {
        // Reports left from the previous iteration would end the wait at once.
        QFile::remove(report);
        QFile::remove(painted);
        QProcess program;
        program.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        program.start(copy, {});
        qint64 shown = -1;
        // Polls about every 200 microseconds, which limits how finely the times resolve. If both
        // files appear between two polls, shown stays -1 and the paint time stands in for it
        // below. The break on timeout leaves only this loop, so the process is still terminated.
        while (!written(painted)) {
            if (shown < 0 && written(report))
                shown = timer.nsecsElapsed();
            if (timer.elapsed() > 10000) {
                state.SkipWithError("the program did not come up");
                break;
            }
            QThread::usleep(200);
        }
        const qint64 paintedAt = timer.nsecsElapsed();
        // Manual time is given in seconds: 250,000,000 ns becomes 0.25 here and 250 ms in the sum
        // below.
        state.SetIterationTime(static_cast<double>(paintedAt) / 1e9);
        shownSum += static_cast<double>(shown < 0 ? paintedAt : shown) / 1e6;
        ++runs;
        program.terminate();
        program.waitForFinished(10000);
    }
    state.counters["shown_ms"] = runs > 0 ? shownSum / runs : 0;
    state.SetLabel(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")).toStdString());
}
BENCHMARK(BM_ProgramStartToShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// 10,000 existing files, added one by one with the enabling rules after each, as a list file does.
void BM_AddTenThousandFiles(benchmark::State& state) {
    const QString dir = scratch->path() + QStringLiteral("/files");
    QDir().mkpath(dir);
    QStringList names;
    for (int i = 0; i < 10000; ++i) {
        // Padded to five digits, so 42 gives clip_00042.avi. Files made by an earlier repetition
        // are reused.
        names << dir + QStringLiteral("/clip_%1.avi").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::exists(names.last()))
            std::ofstream(names.last().toStdString()) << "x";
    }
    cw::QtUiServices ui;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointers so that both can be torn down explicitly while the timer is paused, the
        // windows before their context.
        auto ctx = std::make_unique<cw::AppContext>();
        InitContext(*ctx);
        auto windows = std::make_unique<cw::ProgramWindows>(*ctx, ui);
        cw::TFormMain* main = &windows->Main();
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            state.SkipWithError("the window was not shown");
        state.ResumeTiming();
        for (const QString& name : names)
            main->AddToList(name);
        QCoreApplication::processEvents(); // the list repaints once
        state.PauseTiming();
        if (main->Files().Count() != 10000)
            state.SkipWithError("not every file was added");
        windows.reset();
        ctx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddTenThousandFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    // Has to precede the application object, which loads the platform plugin when constructed. The
    // started program inherits the value through its copied environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    cw::Application app(argc, argv);
    cw::ApplyProgramFont(app);
    QTemporaryDir dir;
    scratch = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
