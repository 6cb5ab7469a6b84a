// Twenty generated clips converted by the program (its windows, its driver,
// the real encoder) one at a time, at 2 and 4 at once and at "Auto", against
// the commands of the script it exports run one after another and N at a
// time with xargs -P.
// Arguments: seconds per clip, picture width and height, output format index,
// rounds. Each round runs everything once, the program first in every other
// round, and every figure is the median over the rounds (the machine is
// shared, and a short run's time varies by a third from one run to the next).
// Figures: every time in seconds, auto_vs_best_xargs (the program at Auto
// over the best xargs -P), extra_per_file_ms at one at a time (beside the
// script), the peak memory of the encoders running side by side at Auto
// beside the memory the machine had free.
// BM_WindowCpuPerFile: 200, 1,000 and 4,000 rows converted by the fake
// encoder at Auto, the window's own CPU time per file (it should not grow
// with the list).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchProgram.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"

namespace {

using namespace cw;
using namespace cw::test;
using namespace cw::bench;

constexpr int kFiles = 20;

// The resident memory of this process's children together, sampled every
// 20 ms while it lives; Peak() in MB.
class ChildMemory {
public:
    ChildMemory() : thread_([this] { Sample(); }) {}
    ~ChildMemory() {
        stop_ = true;
        thread_.join();
    }
    double PeakMB() const { return static_cast<double>(peak_.load()) / (1024.0 * 1024.0); }

private:
    void Sample() {
        const long page = ::sysconf(_SC_PAGESIZE);
        const std::string self = std::to_string(::getpid());
        while (!stop_) {
            long long total = 0;
            if (DIR* proc = ::opendir("/proc")) {
                while (const dirent* e = ::readdir(proc)) {
                    if (e->d_name[0] < '0' || e->d_name[0] > '9')
                        continue;
                    const std::string dir = std::string("/proc/") + e->d_name;
                    std::ifstream stat(dir + "/stat");
                    std::string line;
                    std::getline(stat, line);
                    // "pid (name) state ppid ...": the name may hold blanks.
                    const size_t close = line.rfind(')');
                    if (close == std::string::npos)
                        continue;
                    std::string state, ppid;
                    std::istringstream rest(line.substr(close + 1));
                    rest >> state >> ppid;
                    if (ppid != self)
                        continue;
                    std::ifstream statm(dir + "/statm");
                    long long size = 0, resident = 0;
                    if (statm >> size >> resident)
                        total += resident * page;
                }
                ::closedir(proc);
            }
            peak_ = std::max(peak_.load(), total);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> peak_{0};
    std::thread thread_;
};

double CpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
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

    // BENCH_ROUNDS, where set, stands for the row's own count (a quick look).
    const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS")
                           ? qEnvironmentVariableIntValue("BENCH_ROUNDS")
                           : static_cast<int>(state.range(4));

    for (auto _ : state) {
        ExportShellScript(program, dir + QStringLiteral("/by script"), dir + QStringLiteral("/convert.sh"));
        const std::vector<std::string> parts =
            SplitScript((dir + QStringLiteral("/convert.sh")).toStdString(), dir.toStdString());
        if (static_cast<int>(parts.size()) != kFiles)
            state.SkipWithError("the script does not hold one call per file");
        const std::vector<int> jobs = XargsJobCounts(cores);

        std::vector<double> shell;
        std::vector<std::vector<double>> xargs(jobs.size());
        // The program at one at a time, 2 and 4 at once, then at Auto.
        const std::vector<int> atOnce{1, 2, 4, kFilesAtOnceAuto};
        std::vector<std::vector<double>> programAt(atOnce.size());
        std::vector<double>& program1 = programAt.front();
        std::vector<double>& programAuto = programAt.back();
        double peakEncodersMB = 0;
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
        // Each starts from an empty directory.
        const auto runProgram = [&] {
            for (size_t k = 0; k < atOnce.size(); ++k) {
                const QString out = dir + QStringLiteral("/by program %1").arg(k);
                QDir(out).removeRecursively();
                program.main->SetOutDir(out);
                program.ctx.AppParams.FilesAtOnce = atOnce[k];
                const bool atAuto = atOnce[k] == kFilesAtOnceAuto;
                std::unique_ptr<ChildMemory> memory = atAuto ? std::make_unique<ChildMemory>() : nullptr;
                const auto start = Clock::now();
                Action(*program.main, "actConvert")->trigger();
                programAt[k].push_back(Seconds(Clock::now() - start));
                if (memory)
                    peakEncodersMB = std::max(peakEncodersMB, memory->PeakMB());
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
        for (size_t k = 1; k + 1 < atOnce.size(); ++k)
            state.counters["program_" + std::to_string(atOnce[k]) + "_s"] = Median(programAt[k]);
        state.counters["program_1_s"] = Median(program1);
        state.counters["peak_encoders_at_auto_MB"] = peakEncodersMB;
        state.counters["memory_available_MB"] = static_cast<double>(AvailableMemoryMB());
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

// Rows for the fake encoder: a file of 1 s, one progress line, a small output.
constexpr const char* kFakeScript =
    "--out\n  Duration: 00:00:01.00, start: 0.000000, bitrate: 64 kb/s\\n\n"
    "--if-arg\n-y\n--out\nframe=25 fps=25 q=2.0 size=10kB time=00:00:01.00 bitrate=1\\r\n"
    "--if-arg\n-y\n--file\n@last\n10\n--exit\n0";

void BM_WindowCpuPerFile(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    ::setenv("FAKE_ENCODER_SCRIPT", kFakeScript, 1);
    Program program(FAKE_ENCODER_PATH);
    const QString dir = program.dir.path();
    QDir(dir).mkdir(QStringLiteral("in"));
    QStringList clips;
    for (int i = 0; i < files; ++i) {
        clips << dir + QStringLiteral("/in/clip %1.avi").arg(i, 5, 10, QLatin1Char('0'));
        QFile(clips.back()).open(QIODevice::WriteOnly);
    }
    program.main->AddFilesToList(clips);
    program.main->SetOutDirIsInDir(false);
    program.ctx.AppParams.FilesAtOnce = kFilesAtOnceAuto;
    for (auto _ : state) {
        const QString out = dir + QStringLiteral("/out");
        QDir(out).removeRecursively();
        program.main->SetOutDir(out);
        const double cpu = CpuSeconds();
        const auto start = Clock::now();
        Action(*program.main, "actConvert")->trigger();
        const double wall = Seconds(Clock::now() - start);
        const double used = CpuSeconds() - cpu;
        int done = 0;
        for (int i = 0; i < files; ++i)
            done += program.main->Files().Row(i).Rec.Status == "Done" ? 1 : 0;
        if (done != files)
            state.SkipWithError("not every file was converted");
        state.SetIterationTime(wall);
        state.counters["window_cpu_s"] = used;
        state.counters["window_cpu_per_file_ms"] = used / files * 1000;
        state.counters["files_at_once"] = ResolveFilesAtOnce(kFilesAtOnceAuto, ProcessorCount());
    }
    ::unsetenv("FAKE_ENCODER_SCRIPT");
}

BENCHMARK(BM_WindowCpuPerFile)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
