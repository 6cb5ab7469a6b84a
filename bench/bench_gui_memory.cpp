// Peak memory of the program's windows while an encoder floods them: 300 MB
// without a line break, and 1,000,000 lines ended by line feeds, each through
// a whole conversion (probe and encode) on the offscreen platform. The target
// is at most 100 MB above the figure before the run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchProgram.h"

namespace {

using namespace cw;
using namespace cw::test;
using namespace cw::bench;

// A field of /proc/self/status in kB.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// 0: 300 MB in one piece; 1: a million short lines.
void BM_PeakMemoryOfAFloodingEncoder(benchmark::State& state) {
    Program program(FAKE_ENCODER_PATH);
    const QString dir = program.dir.path();
    std::string script;
    if (state.range(0) == 0) {
        script = "--chars\n314572800\nx";
    } else {
        const std::string lines = (dir + QStringLiteral("/lines.txt")).toStdString();
        std::ofstream out(lines, std::ios::binary);
        for (int i = 0; i < 1000000; ++i)
            out << "[mpeg4 @ 0x55d0] line " << i << " of a chatty encoder\n";
        script = "--cat\n" + lines;
    }
    ::setenv("FAKE_ENCODER_SCRIPT", script.c_str(), 1);
    const QString clip = dir + QStringLiteral("/clip.avi");
    QFile(clip).open(QIODevice::WriteOnly);
    program.main->AddToList(clip);

    for (auto _ : state) {
        // The high-water mark starts again from what the program holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long idle = StatusKb("VmRSS");
        const auto start = Clock::now();
        Action(*program.main, "actConvert")->trigger();
        state.SetIterationTime(Seconds(Clock::now() - start));
        const long peak = StatusKb("VmHWM");
        state.counters["idle_MB"] = static_cast<double>(idle) / 1024.0;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
        state.counters["above_idle_MB"] = static_cast<double>(peak - idle) / 1024.0;
        state.counters["within_100MB"] = peak - idle <= 100 * 1024 ? 1 : 0;
        state.counters["echo_lines"] = program.progress->me->document()->blockCount();
    }
    ::unsetenv("FAKE_ENCODER_SCRIPT");
}
BENCHMARK(BM_PeakMemoryOfAFloodingEncoder)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
