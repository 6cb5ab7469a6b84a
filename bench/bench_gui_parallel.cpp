// Twenty generated clips converted by the program (its windows, its driver,
// the real encoder) one at a time and at "Auto", against the commands of the
// script it exports run one after another and N at a time with xargs -P.
// Arguments: seconds per clip, picture width and height, output format index.
// Figures: every time in seconds, auto_vs_best_xargs (the program at Auto
// over the best xargs -P), extra_per_file_ms at one at a time (beside the
// script) and the target of each.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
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

// The exported script's header (everything before the first encoder call)
// and its encoder calls, each written as a script of its own.
std::vector<std::string> SplitScript(const QString& script, const QString& dir) {
    std::ifstream in(script.toStdString());
    std::string header, line;
    std::vector<std::string> parts;
    while (std::getline(in, line)) {
        if (line.rfind("\"$ffmpeg\"", 0) == 0) {
            const std::string path = (dir + QStringLiteral("/call%1.sh").arg(parts.size())).toStdString();
            std::ofstream(path) << header << line << "\n";
            parts.push_back(path);
        } else if (parts.empty()) {
            header += line + "\n";
        }
    }
    return parts;
}

double RunXargs(const std::vector<std::string>& parts, int jobs, const QString& dir) {
    const std::string list = (dir + QStringLiteral("/calls.txt")).toStdString();
    {
        std::ofstream out(list);
        for (const std::string& p : parts)
            out << p << "\n";
    }
    const auto start = Clock::now();
    RunQuietly({"/bin/sh", "-c", "xargs -P " + std::to_string(jobs) + " -n 1 sh < '" + list + "'"});
    return Seconds(Clock::now() - start);
}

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
        RunQuietly({ffmpeg, "-y", "-f", "lavfi", "-i",
                    "testsrc=duration=" + std::to_string(seconds) + ":size=" + std::to_string(width) + "x" +
                        std::to_string(height) + ":rate=25",
                    "-f", "lavfi", "-i", "sine=duration=" + std::to_string(seconds), "-shortest", "-q:v", "3",
                    clip.toStdString()});
        clips << clip;
    }
    program.main->AddFilesToList(clips);
    program.main->SetOutDirIsInDir(false);
    EncoderSettings settings = program.main->ReadSettings();
    settings.OutputFormat = format;
    program.main->FillSettings(settings);
    const int cores = ProcessorCount();
    const int autoAtOnce = ResolveFilesAtOnce(kFilesAtOnceAuto, format, cores);

    for (auto _ : state) {
        program.main->SetOutDir(dir + QStringLiteral("/by script"));
        program.ui.saveFileNameAnswers << dir + QStringLiteral("/convert.sh");
        Action(*program.main, "actSaveBAT")->trigger();
        QDir(dir).mkdir(QStringLiteral("by script"));
        const std::vector<std::string> parts = SplitScript(dir + QStringLiteral("/convert.sh"), dir);
        if (static_cast<int>(parts.size()) != kFiles)
            state.SkipWithError("the script does not hold one call per file");

        const auto shellStart = Clock::now();
        RunQuietly({"/bin/sh", (dir + QStringLiteral("/convert.sh")).toStdString()});
        const double shell = Seconds(Clock::now() - shellStart);
        std::vector<std::pair<int, double>> xargs;
        for (int jobs : {2, 4, 8, cores}) {
            if (jobs > cores)
                continue;
            QDir(dir + QStringLiteral("/by script")).removeRecursively();
            QDir(dir).mkdir(QStringLiteral("by script"));
            xargs.emplace_back(jobs, RunXargs(parts, jobs, dir));
        }
        const auto best = *std::min_element(xargs.begin(), xargs.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });

        // The program at one at a time, then at Auto; each starts from an empty directory.
        double run[2] = {0, 0};
        const int atOnce[2] = {1, kFilesAtOnceAuto};
        for (int k = 0; k < 2; ++k) {
            const QString out = dir + QStringLiteral("/by program %1").arg(k);
            QDir(out).removeRecursively();
            program.main->SetOutDir(out);
            program.ctx.AppParams.FilesAtOnce = atOnce[k];
            const auto start = Clock::now();
            Action(*program.main, "actConvert")->trigger();
            run[k] = Seconds(Clock::now() - start);
            int done = 0;
            for (int i = 0; i < kFiles; ++i)
                done += program.main->Files().Row(i).Rec.Status == "Done" ? 1 : 0;
            if (done != kFiles)
                state.SkipWithError("not every file was converted");
        }
        state.SetIterationTime(run[1]);
        state.counters["files_at_once_auto"] = autoAtOnce;
        state.counters["script_s"] = shell;
        for (const auto& [jobs, s] : xargs)
            state.counters["xargs_P" + std::to_string(jobs) + "_s"] = s;
        state.counters["best_P"] = best.first;
        state.counters["program_1_s"] = run[0];
        state.counters["program_auto_s"] = run[1];
        state.counters["auto_vs_best_xargs"] = run[1] / best.second;
        state.counters["auto_vs_xargs_nproc"] = run[1] / xargs.back().second;
        state.counters["extra_per_file_at_1_ms"] = (run[0] - shell) / kFiles * 1000;
    }
}

// The table of the issue: 4 s 320 x 240 to MP3, WAV, H.264 MP4; 30 s 1280 x
// 720 to MPEG-4 MP4 and H.264 MP4.
BENCHMARK(BM_ParallelAgainstXargs)
    ->Args({4, 320, 240, kFormatMp3})
    ->Args({4, 320, 240, kFormatWav})
    ->Args({4, 320, 240, kFormatMp4H264})
    ->Args({30, 1280, 720, kFormatMp4Mpeg4})
    ->Args({30, 1280, 720, kFormatMp4H264})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
