// A chatty encoder: the fake encoder prints 100,000 lines, converted through
// the program's windows on the offscreen platform. Reports the extra time the
// program needs beyond the encoder writing the same lines to /dev/null, its
// two 150 ms pauses and the probe (which reads the same lines).
#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>
#include <fstream>

#include "BenchProgram.h"
#include "media/MediaProbe.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

using namespace cw;
using namespace cw::test;
using namespace cw::bench;

constexpr int kLines = 100000;

// 0: progress lines rewritten with a carriage return, as the encoder writes
// them; 1: lines ended by a line feed, so the echo grows to every line.
void BM_HundredThousandLines(benchmark::State& state) {
    Program program(FAKE_ENCODER_PATH);
    const QString dir = program.dir.path();
    const std::string lines = (dir + QStringLiteral("/lines.txt")).toStdString();
    {
        std::ofstream out(lines, std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            if (state.range(0) == 0)
                out << "frame=" << i << " fps=250 q=2.0 size=" << i << "kB time=00:00:" << (i / 25) % 60
                    << ".00 bitrate=400.0kbits/s speed=10x\r";
            else
                out << "[mpeg4 @ 0x55d0] line " << i << " of a chatty encoder\n";
        }
    }
    ::setenv("FAKE_ENCODER_SCRIPT", ("--cat\n" + lines).c_str(), 1);
    const QString clip = dir + QStringLiteral("/clip.avi");
    QFile(clip).open(QIODevice::WriteOnly);
    program.main->AddToList(clip);

    const auto aloneStart = Clock::now();
    RunQuietly({FAKE_ENCODER_PATH, "-i", clip.toStdString()});
    const double alone = Seconds(Clock::now() - aloneStart);
    const auto probeStart = Clock::now();
    TMediaInfo info;
    GetMediaInfo(clip.toStdString(), FAKE_ENCODER_PATH, info, '.');
    const double probe = Seconds(Clock::now() - probeStart);

    for (auto _ : state) {
        const auto start = Clock::now();
        Action(*program.main, "actConvert")->trigger();
        const double run = Seconds(Clock::now() - start);
        state.SetIterationTime(run);
        const double extra = run - 0.300 - probe - alone;
        state.counters["encoder_alone_s"] = alone;
        state.counters["probe_s"] = probe;
        state.counters["run_s"] = run;
        state.counters["extra_s"] = extra;
        state.counters["within_2s"] = extra <= 2.0 ? 1 : 0;
        state.counters["echo_lines"] = program.progress->me->document()->blockCount();
    }
    ::unsetenv("FAKE_ENCODER_SCRIPT");
}
BENCHMARK(BM_HundredThousandLines)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
