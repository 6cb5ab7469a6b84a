// Shared by the GUI benchmarks: the program's windows as main() builds them,
// over a private program and settings directory, and small timing helpers.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../tests/gui/support/RunningProgram.h"
#include "BenchTiming.h"

namespace cw::bench {

// The program's windows, created and shown at once.
struct Program : test::RunningProgram {
    explicit Program(const std::string& encoderFile) : RunningProgram(QString::fromStdString(encoderFile)) {
        Start();
    }
};

// The program's rows exported as a shell script to `script`, its outputs
// going to `outDir` (through the Save-script action, as a user does it).
inline void ExportShellScript(Program& program, const QString& outDir, const QString& script) {
    program.main->SetOutDir(outDir);
    program.ui.saveFileNameAnswers << script;
    test::Action(*program.main, "actSaveBAT")->trigger();
}

// The registered benchmarks, run inside an application object (offscreen
// unless the caller chose a platform).
inline int RunBenchmarksWithApplication(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace cw::bench
