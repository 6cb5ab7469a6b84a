// Exporting a script of 200 rows through the batch driver with its pauses as
// the program sets them: the export runs nothing, so it waits for nothing
// (it once paid 2 x 150 ms a row, 30 s for 200 rows). Target: under 0.7 s.
// With today's encoder every row is probed (its groups are fitted to its
// streams): the second benchmark exports 200 real clips that way.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "../tests/core/FakeRunListener.h"
#include "../tests/support/TempDir.h"
#include "BenchTiming.h"
#include "conversion/BatchConverter.h"

namespace {

using namespace cw;

// The rows exported to dir/convert.sh once per iteration, with the pauses as
// the program sets them (150 ms).
void ExportEachIteration(benchmark::State& state, const RunRequest& rq, const test::TempDir& dir) {
    RunRequest request = rq;
    request.ScriptFile = dir.File("convert.sh");
    for (auto _ : state) {
        TConversionState conv;
        int errors = 0;
        test::FakeRunListener view;
        BatchConverter driver(conv, errors, view, view, view.Control());
        if (!driver.Run(request).Completed)
            state.SkipWithError("the export did not complete");
    }
    state.counters["target_s"] = 0.7;
}

void BM_ExportScript200Rows(benchmark::State& state) {
    test::TempDir dir;
    dir.Write("ffmpeg", "#!/bin/sh\n");
    RunRequest rq;
    rq.EncoderPath = dir.File("ffmpeg");
    rq.Dialect = EncoderDialect::Legacy;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "clip " + std::to_string(i) + ".avi";
        dir.Write(name, "video");
        rq.Rows.push_back(FileRow{TLiRec{name, dir.Path(), "5 bytes", "Ready"}, true});
    }
    ExportEachIteration(state, rq, dir);
}
BENCHMARK(BM_ExportScript200Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef FFMPEG_PATH
void BM_ExportScript200ProbedClips(benchmark::State& state) {
    test::TempDir dir;
    const std::string first = dir.File("clip 0.avi");
    if (bench::RunQuietly({FFMPEG_PATH, "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc=duration=2:size=160x120", "-f", "lavfi", "-i", "sine=duration=2",
                           "-shortest", first}) != 0) {
        state.SkipWithError("the encoder made no clip");
        return;
    }
    RunRequest rq;
    rq.EncoderPath = FFMPEG_PATH;
    rq.Dialect = EncoderDialect::Modern;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "clip " + std::to_string(i) + ".avi";
        if (i > 0)
            std::filesystem::copy_file(first, dir.File(name));
        rq.Rows.push_back(FileRow{TLiRec{name, dir.Path(), "", "Ready"}, true});
    }
    ExportEachIteration(state, rq, dir);
}
BENCHMARK(BM_ExportScript200ProbedClips)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
