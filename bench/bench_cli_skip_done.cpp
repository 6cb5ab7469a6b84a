// 1,000 small files in a folder tree (10 x 10 folders of 10), converted once
// by clipwright-cli with the fake encoder; then, with nothing changed, the
// same tree through --skip-done against the probe-free scan of it (--dry-run:
// the tree walked, every output planned, nothing probed or started).
// Target: --skip-done within 1 s of the scan, and no encoder started for a
// file (a wrapper logs every call of the encoder: the calls naming a file
// are counted apart from the questions about the encoder itself, which the
// fake encoder cannot answer, so they are asked at every start).
// Counters: scan_s, skip_done_s, extra_s, encoders_started, questions, within_time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTiming.h"

namespace {

using namespace cw::bench;
namespace fs = std::filesystem;

// The encoder's calls so far: those that name a file ("-i"), and the others.
struct Calls {
    int Files = 0;
    int Questions = 0;
};
Calls CallsIn(const std::string& file) {
    std::ifstream in(file);
    Calls calls;
    for (std::string line; std::getline(in, line);)
        (((" " + line + " ").find(" -i ") != std::string::npos) ? calls.Files : calls.Questions)++;
    return calls;
}

int CountOutputs(const std::string& dir) {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        n += it->path().extension() == ".mp4" ? 1 : 0;
    return n;
}

void BM_SkipDoneOverAnUnchangedTree(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "cw-bench-skip-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string dir = pattern;
    const std::string cli = dir + "/clipwright-cli";
    fs::copy_file(CLIPWRIGHT_CLI_PATH, cli);
    const std::string in = dir + "/in";
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            const std::string sub = in + "/album " + std::to_string(a) + "/disc " + std::to_string(b);
            fs::create_directories(sub);
            for (int c = 0; c < 10; ++c)
                std::ofstream(sub + "/track " + std::to_string(c) + ".mp3") << "x";
        }
    const std::string log = dir + "/encoder.log";
    const std::string encoder = dir + "/encoder";
    std::ofstream(encoder) << "#!/bin/sh\necho \"$*\" >> '" << log << "'\nexec '" << FAKE_ENCODER_PATH
                           << "' \"$@\"\n";
    fs::permissions(encoder, fs::perms::owner_all);
    ::setenv("FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n10\n", 1);
    const std::vector<std::string> common{cli,          "--encoder", encoder, "--recursive", "--output-dir",
                                          dir + "/out", in};
    const auto with = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = common;
        args.insert(args.begin() + 1, extra.begin(), extra.end());
        return args;
    };
    if (RunQuietly(with({"--skip-done", "--jobs", "auto"})) != 0 || CountOutputs(dir + "/out") != 1000) {
        state.SkipWithError("the first run did not convert the tree");
        return;
    }

    double scan = 1e9, skip = 1e9;
    int started = 0, questions = 0;
    for (auto _ : state) {
        const auto scanStart = Clock::now();
        const int scanRc = RunQuietly(with({"--dry-run"}));
        scan = std::min(scan, Seconds(Clock::now() - scanStart));
        const Calls before = CallsIn(log);
        const auto skipStart = Clock::now();
        const int skipRc = RunQuietly(with({"--skip-done"}));
        const double thisSkip = Seconds(Clock::now() - skipStart);
        skip = std::min(skip, thisSkip);
        const Calls after = CallsIn(log);
        started += after.Files - before.Files;
        questions = after.Questions - before.Questions;
        state.SetIterationTime(thisSkip);
        if (scanRc != 0 || skipRc != 0)
            state.SkipWithError("a run failed");
    }
    state.counters["scan_s"] = scan;
    state.counters["skip_done_s"] = skip;
    state.counters["extra_s"] = skip - scan;
    state.counters["encoders_started"] = started;
    state.counters["questions"] = questions;
    state.counters["within_time"] = skip - scan < 1.0 && started == 0 ? 1 : 0;
    ::unsetenv("FAKE_ENCODER_SCRIPT");
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SkipDoneOverAnUnchangedTree)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
