// A batch of 20 short generated clips converted by clipwright-cli against the
// same encoder commands run one after another by the shell script it exports.
// Reports the command line's extra time per file beside what it is allowed:
// the probe it runs before every file plus 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "media/MediaProbe.h"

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

void BM_CliAgainstShell(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cw-bench-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string dir = pattern;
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
        const std::string seconds = std::to_string(state.range(0));
        const std::string size =
            std::to_string(state.range(1)) + "x" + std::to_string(state.range(1) * 3 / 4);
        RunQuietly({ffmpeg, "-y", "-f", "lavfi", "-i",
                    "testsrc=duration=" + seconds + ":size=" + size + ":rate=25", "-f", "lavfi", "-i",
                    "sine=duration=" + seconds, "-shortest", clip});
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

} // namespace

BENCHMARK_MAIN();
