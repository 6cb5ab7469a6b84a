// Loading a list file of 100,000 existing files through the main window's
// "Load file list..." action, list view included (target: at most 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "Main.h"
#include "ProgramWindows.h"
#include "UiServices.h"
#include "settings/AppParams.h"
#include "support/TL_FileSystem.h"

namespace {

// Answers the open dialog with one file; no other dialog is expected.
class ListFileAnswer : public cw::QtUiServices {
public:
    QString answer;
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return answer;
    }
};

void BM_GuiLoadListFile100k(benchmark::State& state) {
    QTemporaryDir dir;
    // Files that exist, as a user's list names: the list checks each one.
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        const std::string folder = dir.path().toStdString() + "/Videos/holiday " + std::to_string(i % 97);
        if (i < 97)
            std::filesystem::create_directories(folder);
        const std::string file = folder + "/clip_" + std::to_string(i) + ".avi";
        std::ofstream{file};
        text += file + "\r\n";
    }
    const QString listFile = dir.path() + "/big.lst";
    cw::WriteFileAtomically(listFile.toStdString(), text);
    QDir().mkpath(dir.path() + "/app");

    for (auto _ : state) {
        state.PauseTiming();
        ListFileAnswer ui;
        ui.answer = listFile;
        cw::AppContext ctx;
        cw::InitAppParams(ctx.AppParams, (dir.path() + "/app").toStdString(),
                          (dir.path() + "/app").toStdString());
        auto* windows = new cw::ProgramWindows(ctx, ui);
        cw::TFormMain* main = &windows->Main();
        main->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        main->findChild<QAction*>(QStringLiteral("actLoadFileList"))->trigger();
        QCoreApplication::processEvents(); // the view lays out and paints the new rows

        state.PauseTiming();
        if (main->Files().Count() != 100000)
            state.SkipWithError("not every line became a row");
        delete windows;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GuiLoadListFile100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
