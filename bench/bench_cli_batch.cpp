// A batch of 20 short generated clips converted by clipwright-cli against the
// same encoder commands from the shell script it exports.
// BM_CliAgainstShell: one file at a time against the script run as it is;
// reports the command line's extra time per file beside what it is allowed:
// the probe it runs before every file plus 20 ms.
// BM_CliJobsAgainstXargs: --jobs auto against the script's calls run N at a
// time with xargs -P (2, 4, 8, the processor count). Arguments: seconds per
// clip, picture width (height 3/4 of it), output format index, rounds. Each
// round runs everything once, the command line first in every other round,
// and every figure is the median over the rounds (the machine is shared and
// its speed varies from one run to the next). Target, as the window's: within
// 1.5x of the best -P for the sound formats.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "media/MediaProbe.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"

namespace {

using namespace cw;
using namespace cw::bench;

constexpr int kFiles = 20;

int CountFiles(const std::string& dir, const std::string& ext) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        n += e.path().extension() == ext && e.file_size() > 0 ? 1 : 0;
    return n;
}

// A fresh directory under the temporary one; empty when none could be made.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cw-bench-cli-XXXXXX").string();
    return ::mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

void BM_CliAgainstShell(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    // A copy of the program, so that its settings are its own.
    const std::string cli = dir + "/clipwright-cli";
    std::filesystem::copy_file(CLIPWRIGHT_CLI_PATH, cli);
    const std::string ffmpeg = FFMPEG_PATH;
    std::filesystem::create_directory(dir + "/in");
    std::vector<std::string> clips;
    for (int i = 0; i < kFiles; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/in/clip %02d.avi", i);
        const std::string clip = dir + name;
        const int width = static_cast<int>(state.range(1));
        MakeClip(ffmpeg, clip, static_cast<int>(state.range(0)), width, width * 3 / 4);
        clips.push_back(clip);
    }

    const auto cliArgs = [&](const std::string& outDir, std::vector<std::string> extra) {
        std::vector<std::string> args{cli, "--encoder", ffmpeg, "--output-dir", outDir};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), clips.begin(), clips.end());
        return args;
    };

    // Each round times the probe, the script, the command line and the command
    // line with JSON events back to back; the fastest of the rounds counts, as
    // the other programs on the machine only ever add time.
    double probe = 1e9, shell = 1e9, run = 1e9, json = 1e9;
    for (auto _ : state) {
        for (const char* sub : {"/by script", "/by cli", "/by json"})
            std::filesystem::remove_all(dir + sub);

        // The probe alone, as the driver runs it before every file.
        const auto probeStart = Clock::now();
        for (const std::string& clip : clips) {
            TMediaInfo info;
            GetMediaInfo(clip, ffmpeg, info, '.');
        }
        probe = std::min(probe, Seconds(Clock::now() - probeStart) / kFiles);

        // The same commands from the exported script.
        const std::string byScript = dir + "/by script";
        std::filesystem::create_directory(byScript);
        if (RunQuietly(cliArgs(byScript, {"--script", dir + "/convert.sh"})) != 0)
            state.SkipWithError("the script was not written");
        const auto shellStart = Clock::now();
        RunQuietly({"/bin/sh", dir + "/convert.sh"});
        shell = std::min(shell, Seconds(Clock::now() - shellStart));

        const std::string byCli = dir + "/by cli";
        const auto runStart = Clock::now();
        const int rc = RunQuietly(cliArgs(byCli, {}));
        const double thisRun = Seconds(Clock::now() - runStart);
        run = std::min(run, thisRun);
        const std::string byJson = dir + "/by json";
        const auto jsonStart = Clock::now();
        RunQuietly(cliArgs(byJson, {"--json"}));
        json = std::min(json, Seconds(Clock::now() - jsonStart));
        state.SetIterationTime(thisRun);

        if (rc != 0 || CountFiles(byCli, ".mp4") != kFiles || CountFiles(byScript, ".mp4") != kFiles ||
            CountFiles(byJson, ".mp4") != kFiles)
            state.SkipWithError("not every file was converted");
    }
    const double extraPerFile = (run - shell) / kFiles;
    const double allowed = probe + 0.020;
    state.counters["shell_s"] = shell;
    state.counters["cli_s"] = run;
    state.counters["cli_json_s"] = json;
    state.counters["probe_ms"] = probe * 1000;
    state.counters["extra_per_file_ms"] = extraPerFile * 1000;
    state.counters["extra_per_file_json_ms"] = (json - shell) / kFiles * 1000;
    state.counters["allowed_per_file_ms"] = allowed * 1000;
    state.counters["within_time"] = extraPerFile <= allowed ? 1 : 0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// Clips of 1 s at 160 x 120 and of 4 s at 320 x 240.
BENCHMARK(BM_CliAgainstShell)
    ->Args({1, 160})
    ->Args({4, 320})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The output file's extension of a format index the rows below use.
std::string Extension(int format) {
    switch (format) {
    case kFormatMp3:
        return ".mp3";
    case kFormatWav:
        return ".wav";
    default:
        return ".mp4";
    }
}

void BM_CliJobsAgainstXargs(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    // A copy of the program, so that its settings are its own.
    const std::string cli = dir + "/clipwright-cli";
    std::filesystem::copy_file(CLIPWRIGHT_CLI_PATH, cli);
    const std::string ffmpeg = FFMPEG_PATH;
    const int seconds = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int format = static_cast<int>(state.range(2));
    const int rounds = static_cast<int>(state.range(3));
    const std::string ext = Extension(format);
    std::filesystem::create_directory(dir + "/in");
    std::vector<std::string> clips;
    for (int i = 0; i < kFiles; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/in/clip %02d.avi", i);
        clips.push_back(dir + name);
        // As the window's benchmark makes them.
        MakeClip(ffmpeg, clips.back(), seconds, width, width * 3 / 4, {"-q:v", "3"});
    }
    const int cores = ProcessorCount();
    const int autoAtOnce = ResolveFilesAtOnce(kFilesAtOnceAuto, cores);
    const std::vector<int> jobs = XargsJobCounts(cores);

    const auto cliArgs = [&](const std::string& outDir, std::vector<std::string> extra) {
        std::vector<std::string> args{cli, "--encoder", ffmpeg, "--output-dir", outDir};
        // H.264 MP4 is the default format: no option for it.
        if (format != kFormatMp4H264)
            args.insert(args.end(), {"--format", std::to_string(format)});
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), clips.begin(), clips.end());
        return args;
    };
    const auto emptyDir = [](const std::string& d) {
        std::filesystem::remove_all(d);
        std::filesystem::create_directory(d);
    };

    for (auto _ : state) {
        const std::string byScript = dir + "/by script";
        const std::string byCli = dir + "/by cli";
        emptyDir(byScript);
        if (RunQuietly(cliArgs(byScript, {"--script", dir + "/convert.sh"})) != 0)
            state.SkipWithError("the script was not written");
        const std::vector<std::string> parts = SplitScript(dir + "/convert.sh", dir);
        if (static_cast<int>(parts.size()) != kFiles)
            state.SkipWithError("the script does not hold one call per file");

        std::vector<double> shell, cliAuto;
        std::vector<std::vector<double>> xargs(jobs.size());
        bool allConverted = true;
        const auto runScripts = [&] {
            emptyDir(byScript);
            const auto start = Clock::now();
            RunQuietly({"/bin/sh", dir + "/convert.sh"});
            shell.push_back(Seconds(Clock::now() - start));
            allConverted = allConverted && CountFiles(byScript, ext) == kFiles;
            for (size_t j = 0; j < jobs.size(); ++j) {
                emptyDir(byScript);
                xargs[j].push_back(RunXargs(parts, jobs[j], dir));
                allConverted = allConverted && CountFiles(byScript, ext) == kFiles;
            }
        };
        const auto runCli = [&] {
            std::filesystem::remove_all(byCli);
            const auto start = Clock::now();
            const int rc = RunQuietly(cliArgs(byCli, {"--jobs", "auto"}));
            cliAuto.push_back(Seconds(Clock::now() - start));
            allConverted = allConverted && rc == 0 && CountFiles(byCli, ext) == kFiles;
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                runScripts();
                runCli();
            } else {
                runCli();
                runScripts();
            }
        }
        if (!allConverted)
            state.SkipWithError("not every file was converted");

        const size_t best = FastestByMedian(xargs);
        const double atAuto = Median(cliAuto);
        state.SetIterationTime(atAuto);
        state.counters["rounds"] = rounds;
        state.counters["nproc"] = cores;
        state.counters["jobs_auto"] = autoAtOnce;
        state.counters["script_s"] = Median(shell);
        for (size_t j = 0; j < jobs.size(); ++j)
            state.counters["xargs_P" + std::to_string(jobs[j]) + "_s"] = Median(xargs[j]);
        state.counters["best_P"] = jobs[best];
        state.counters["cli_auto_s"] = atAuto;
        state.counters["cli_auto_vs_best_xargs"] = atAuto / Median(xargs[best]);
        state.counters["cli_auto_vs_xargs_nproc"] = atAuto / Median(xargs.back());
        state.counters["cli_auto_vs_xargs_nproc_same_round"] = MedianRatio(cliAuto, xargs.back());
        if (IsSoundFormat(format))
            state.counters["within_1_5x"] = atAuto <= 1.5 * Median(xargs[best]) ? 1 : 0;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// 20 clips of 4 s at 320 x 240 to MP3, WAV and H.264 MP4, 5 rounds each.
BENCHMARK(BM_CliJobsAgainstXargs)
    ->Args({4, 320, kFormatMp3, 5})
    ->Args({4, 320, kFormatWav, 5})
    ->Args({4, 320, kFormatMp4H264, 5})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
