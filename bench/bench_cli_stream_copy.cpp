// Files that already play on the device, through clipwright-cli with the
// apple-720p30 target's settings (a profile saved from the target): copying
// on (--copy auto) against copying off (--copy never), and against the copy
// commands of the script the program exports, run with xargs -P at the
// processor count. Arguments: files, seconds per file, rounds. The sources
// are 1280x720 30 fps H.264 High 3.1 with AAC-LC stereo at 48 kHz in MKV.
// The copying run and xargs run in every round, in turns; the encoding run
// once (it takes minutes). Targets: copying at least 20x faster than
// encoding, and within 1.5x of the copy commands run directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "settings/AppParams.h"
#include "settings/DeviceTargets.h"
#include "settings/Profiles.h"

namespace {

using namespace cw;
using namespace cw::bench;

int CountFiles(const std::string& dir, const std::string& ext) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        n += e.path().extension() == ext && e.file_size() > 0 ? 1 : 0;
    return n;
}

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cw-bench-copy-XXXXXX").string();
    return ::mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

void BM_CopyAgainstEncodeAndXargs(benchmark::State& state) {
    const std::string dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string cli = dir + "/clipwright-cli";
    std::filesystem::copy_file(CLIPWRIGHT_CLI_PATH, cli);
    const std::string ffmpeg = FFMPEG_PATH;
    const int files = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    const int rounds = static_cast<int>(state.range(2));
    std::filesystem::create_directory(dir + "/in");
    std::vector<std::string> clips;
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/in/phone %02d.mkv", i);
        clips.push_back(dir + name);
        const std::string d = std::to_string(seconds);
        RunQuietly({ffmpeg,       "-y",
                    "-f",         "lavfi",
                    "-i",         "testsrc2=s=1280x720:r=30:d=" + d,
                    "-f",         "lavfi",
                    "-i",         "sine=r=48000:d=" + d,
                    "-c:v",       "libx264",
                    "-preset",    "veryfast",
                    "-profile:v", "high",
                    "-level",     "3.1",
                    "-pix_fmt",   "yuv420p",
                    "-c:a",       "aac",
                    "-ac",        "2",
                    clips.back()});
    }
    const std::string profile = dir + "/apple-720p30.ini";
    SaveProfile(profile, FindDeviceTarget("apple-720p30")->Settings);

    const auto cliArgs = [&](const std::string& outDir, std::vector<std::string> extra) {
        std::vector<std::string> args{cli, "--encoder", ffmpeg, "--profile", profile, "--output-dir", outDir};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), clips.begin(), clips.end());
        return args;
    };
    const auto emptyDir = [](const std::string& d) {
        std::filesystem::remove_all(d);
        std::filesystem::create_directory(d);
    };
    const int cores = ProcessorCount();

    for (auto _ : state) {
        const std::string byScript = dir + "/by script";
        const std::string byCopy = dir + "/by copy";
        const std::string byEncode = dir + "/by encode";
        emptyDir(byScript);
        if (RunQuietly(cliArgs(byScript, {"--copy", "auto", "--script", dir + "/convert.sh"})) != 0)
            state.SkipWithError("the script was not written");
        const std::vector<std::string> parts = SplitScript(dir + "/convert.sh", dir);
        if (static_cast<int>(parts.size()) != files)
            state.SkipWithError("the script does not hold one call per file");

        bool allConverted = true;
        std::vector<double> copy, xargs;
        const auto runCopy = [&] {
            std::filesystem::remove_all(byCopy);
            const auto start = Clock::now();
            const int rc = RunQuietly(cliArgs(byCopy, {"--copy", "auto", "--jobs", "auto"}));
            copy.push_back(Seconds(Clock::now() - start));
            allConverted = allConverted && rc == 0 && CountFiles(byCopy, ".mp4") == files;
        };
        const auto runXargs = [&] {
            emptyDir(byScript);
            xargs.push_back(RunXargs(parts, cores, dir));
            allConverted = allConverted && CountFiles(byScript, ".mp4") == files;
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                runCopy();
                runXargs();
            } else {
                runXargs();
                runCopy();
            }
        }
        std::filesystem::remove_all(byEncode);
        const auto start = Clock::now();
        const int rc = RunQuietly(cliArgs(byEncode, {"--copy", "never", "--jobs", "auto"}));
        const double encode = Seconds(Clock::now() - start);
        allConverted = allConverted && rc == 0 && CountFiles(byEncode, ".mp4") == files;
        if (!allConverted)
            state.SkipWithError("not every file was converted");

        const double copied = Median(copy);
        state.SetIterationTime(copied);
        state.counters["files"] = files;
        state.counters["seconds_each"] = seconds;
        state.counters["nproc"] = cores;
        state.counters["copy_s"] = copied;
        state.counters["encode_s"] = encode;
        state.counters["xargs_copy_s"] = Median(xargs);
        state.counters["encode_vs_copy"] = encode / copied;
        state.counters["copy_vs_xargs"] = copied / Median(xargs);
        state.counters["within_targets"] = encode / copied >= 20 && copied <= 1.5 * Median(xargs) ? 1 : 0;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// 20 files of 30 s, and a quicker 20 of 10 s; 5 rounds of the copies.
BENCHMARK(BM_CopyAgainstEncodeAndXargs)
    ->Args({20, 10, 5})
    ->Args({20, 30, 5})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
