// How long an abort takes to end the run: the driver converts a long generated
// clip with the real encoder (upscaled, so the encode runs far longer than
// the measurement), the abort is requested at the first progress report, and
// the time from the request to the end of the run is measured. Target: under
// one second (the encoder left to drain on SIGTERM alone takes about two).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "../tests/core/FakeRunListener.h"
#include "conversion/BatchConverter.h"
#include "conversion/EncoderDialect.h"
#include "process/ConRun.h"

namespace {

using namespace cw;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void MakeLongClip(const std::string& path) {
    LineList lines;
    const uint32_t code =
        RunConsoleApp(FFMPEG_PATH,
                      {"-y", "-f", "lavfi", "-i", "testsrc=duration=60:size=160x120:rate=25", "-f", "lavfi",
                       "-i", "sine=duration=60", "-shortest", path},
                      &lines, [](int, const std::string&) {});
    if (code != 0)
        throw std::runtime_error("could not generate " + path);
}

void BM_AbortOfARealEncode(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("bench_abort_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    MakeLongClip((dir / "long.avi").string());

    double worstMs = 0;
    for (auto _ : state) {
        TConversionState conversion;
        int errors = 0;
        test::FakeRunListener view;
        RunRequest rq;
        rq.Rows.push_back(FileRow{TLiRec{"long.avi", dir.string(), "", "Ready"}, true});
        rq.Settings.OutputFormat = kFormatMp4H264;
        rq.Settings.AdditionalParams = {"-vf \"scale=1920:1080\" -preset veryslow"};
        rq.ResolutionItems = {"Auto", "Custom"};
        rq.IfExists = OutputExistsPolicy::Overwrite;
        rq.EncoderPath = FFMPEG_PATH;
        rq.Dialect = ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);

        Clock::time_point abortAt{};
        view.onPump = [&](test::FakeRunListener& v) {
            if (abortAt == Clock::time_point{} && v.progress > 0) {
                abortAt = Clock::now();
                v.Control().Abort();
            }
        };
        BatchConverter driver(conversion, errors, view, view, view.Control());
        const RunResult result = driver.Run(rq);
        const auto ended = Clock::now();
        if (!result.Aborted || abortAt == Clock::time_point{}) {
            state.SkipWithError("the run was not aborted");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(ended - abortAt).count();
        state.SetIterationTime(ms / 1000);
        worstMs = std::max(worstMs, ms);
    }
    state.counters["worst_ms"] = worstMs;
    std::printf("abort to end of run: worst %.0f ms (target < 1000 ms)\n", worstMs);
    fs::remove_all(dir);
}

BENCHMARK(BM_AbortOfARealEncode)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
