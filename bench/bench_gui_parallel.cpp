// Twenty generated clips converted by the program (its windows, its driver,
// the real encoder) one at a time and at "Auto", against the commands of the
// script it exports run one after another and N at a time with xargs -P.
// Arguments: seconds per clip, picture width and height, output format index,
// rounds. Each round runs everything once, the program first in every other
// round, and every figure is the median over the rounds (the machine is
// shared, and a short run's time varies by a third from one run to the next).
// Figures: every time in seconds, auto_vs_best_xargs (the program at Auto
// over the best xargs -P), extra_per_file_ms at one at a time (beside the
// script).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"

namespace {

using namespace cw;
using namespace cw::test;
using namespace cw::bench;

constexpr int kFiles = 20;

void BM_ParallelAgainstXargs(benchmark::State& state) {
    Program program("ffmpeg");
    const std::string ffmpeg = GetEncoderPath(program.ctx.AppParams);
    const QString dir = program.dir.path();
    QDir(dir).mkdir(QStringLiteral("in"));
    const int seconds = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const int format = static_cast<int>(state.range(3));
    QStringList clips;
    for (int i = 0; i < kFiles; ++i) {
        const QString clip = dir + QStringLiteral("/in/clip %1.avi").arg(i, 2, 10, QLatin1Char('0'));
        MakeClip(ffmpeg, clip.toStdString(), seconds, width, height, {"-q:v", "3"});
        clips << clip;
    }
    program.main->AddFilesToList(clips);
    program.main->SetOutDirIsInDir(false);
    EncoderSettings settings = program.main->ReadSettings();
    settings.OutputFormat = format;
    program.main->FillSettings(settings);
    const int cores = ProcessorCount();
    const int autoAtOnce = ResolveFilesAtOnce(kFilesAtOnceAuto, cores);

    const int rounds = static_cast<int>(state.range(4));

    for (auto _ : state) {
        ExportShellScript(program, dir + QStringLiteral("/by script"), dir + QStringLiteral("/convert.sh"));
        const std::vector<std::string> parts =
            SplitScript((dir + QStringLiteral("/convert.sh")).toStdString(), dir.toStdString());
        if (static_cast<int>(parts.size()) != kFiles)
            state.SkipWithError("the script does not hold one call per file");
        const std::vector<int> jobs = XargsJobCounts(cores);

        std::vector<double> shell;
        std::vector<std::vector<double>> xargs(jobs.size());
        std::vector<double> program1, programAuto;
        const auto emptyScriptDir = [&] {
            QDir(dir + QStringLiteral("/by script")).removeRecursively();
            QDir(dir).mkdir(QStringLiteral("by script"));
        };
        const auto runScripts = [&] {
            emptyScriptDir();
            const auto start = Clock::now();
            RunQuietly({"/bin/sh", (dir + QStringLiteral("/convert.sh")).toStdString()});
            shell.push_back(Seconds(Clock::now() - start));
            for (size_t j = 0; j < jobs.size(); ++j) {
                emptyScriptDir();
                xargs[j].push_back(RunXargs(parts, jobs[j], dir.toStdString()));
            }
        };
        // The program at one at a time, then at Auto; each starts from an empty directory.
        const auto runProgram = [&] {
            for (int k = 0; k < 2; ++k) {
                const QString out = dir + QStringLiteral("/by program %1").arg(k);
                QDir(out).removeRecursively();
                program.main->SetOutDir(out);
                program.ctx.AppParams.FilesAtOnce = k == 0 ? 1 : kFilesAtOnceAuto;
                const auto start = Clock::now();
                Action(*program.main, "actConvert")->trigger();
                (k == 0 ? program1 : programAuto).push_back(Seconds(Clock::now() - start));
                int done = 0;
                for (int i = 0; i < kFiles; ++i)
                    done += program.main->Files().Row(i).Rec.Status == "Done" ? 1 : 0;
                if (done != kFiles)
                    state.SkipWithError("not every file was converted");
            }
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                runScripts();
                runProgram();
            } else {
                runProgram();
                runScripts();
            }
        }
        const size_t best = FastestByMedian(xargs);
        const double atAuto = Median(programAuto);
        state.SetIterationTime(atAuto);
        state.counters["rounds"] = rounds;
        state.counters["files_at_once_auto"] = autoAtOnce;
        state.counters["script_s"] = Median(shell);
        for (size_t j = 0; j < jobs.size(); ++j)
            state.counters["xargs_P" + std::to_string(jobs[j]) + "_s"] = Median(xargs[j]);
        state.counters["best_P"] = jobs[best];
        state.counters["program_1_s"] = Median(program1);
        state.counters["program_auto_s"] = atAuto;
        state.counters["auto_vs_best_xargs"] = atAuto / Median(xargs[best]);
        state.counters["auto_vs_xargs_nproc"] = atAuto / Median(xargs.back());
        // The same within each round, where both ran under the same load.
        state.counters["auto_vs_xargs_nproc_same_round"] = MedianRatio(programAuto, xargs.back());
        state.counters["extra_per_file_at_1_ms"] = (Median(program1) - Median(shell)) / kFiles * 1000;
    }
}

// The rows of the README's table: 4 s 320 x 240 to MP3, WAV, H.264 MP4; 30 s 1280 x
// 720 to MPEG-4 MP4 and H.264 MP4.
BENCHMARK(BM_ParallelAgainstXargs)
    ->Args({4, 320, 240, kFormatMp3, 5})
    ->Args({4, 320, 240, kFormatWav, 5})
    ->Args({4, 320, 240, kFormatMp4H264, 5})
    ->Args({30, 1280, 720, kFormatMp4Mpeg4, 3})
    ->Args({30, 1280, 720, kFormatMp4H264, 3})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
