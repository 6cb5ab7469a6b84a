// Line assembly plus output monitor, per encoder line, as the runner drives
// them: bytes in pieces of the runner's read size, the monitor after every
// completed line. The cost per line must not grow with the number of lines.
#include "conversion/OutputMonitor.h"
#include "process/ConRun.h"
#include "process/LineAssembler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A warning line (ended by a line feed) before every progress line (rewritten
// with a carriage return): the warnings pile up in the list, and every
// progress line lands in an entry of its own.
std::string WarningsAndProgress(int64_t lines) {
    std::string out =
        "Input #0, avi, from 'clip.avi':\n  Duration: 01:00:00.00, start: 0.000000, bitrate: 1 kb/s\n";
    char buf[200];
    for (int64_t i = 0; i < lines / 2; ++i) {
        snprintf(buf, sizeof buf, "[h264 @ 0x55d0c0] co located POCs unavailable (%lld)\n",
                 static_cast<long long>(i));
        out += buf;
        const int64_t sec = i * 3600 / (lines / 2 + 1);
        snprintf(
            buf, sizeof buf,
            "frame=%5lld fps= 95 q=28.0 size=   %6lldKiB time=%02lld:%02lld:%02lld.44 bitrate= 794.8kbits/s "
            "speed=3.1x    \r",
            static_cast<long long>(i), static_cast<long long>(i / 4), static_cast<long long>(sec / 3600),
            static_cast<long long>(sec / 60 % 60), static_cast<long long>(sec % 60));
        out += buf;
    }
    return out;
}

// Progress only, rewritten in place: the list stays at one entry.
std::string ProgressOnly(int64_t lines) {
    std::string out;
    char buf[200];
    for (int64_t i = 0; i < lines; ++i) {
        snprintf(buf, sizeof buf,
                 "frame=%5lld fps= 95 q=28.0 size=   %6lldkB time=00:00:%02lld.44 bitrate= 794.8kbits/s "
                 "speed=3.1x "
                 "   \r",
                 static_cast<long long>(i), static_cast<long long>(i / 4), static_cast<long long>(i % 60));
        out += buf;
    }
    return out;
}

void Run(benchmark::State& state, const std::string& bytes) {
    cw::MonitorSetup setup;
    setup.ProbeDurationSec = 3600;
    setup.ProbeFrameCount = 90000;
    int64_t lines = 0;
    for (auto _ : state) {
        cw::LineList list;
        cw::OutputMonitor monitor(setup);
        int percent = 0;
        cw::LineAssembler assembler(&list, [&](const std::string&) {
            const cw::MonitorUpdate up = monitor.OnLine(list);
            percent += up.Percent;
            ++lines;
        });
        for (size_t i = 0; i < bytes.size(); i += cw::kReadBufferSize)
            assembler.Feed(std::string_view(bytes).substr(i, cw::kReadBufferSize));
        assembler.Finish();
        benchmark::DoNotOptimize(percent);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(lines);
    state.counters["ns_per_line"] = benchmark::Counter(
        static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WarningsAndProgress(benchmark::State& state) {
    Run(state, WarningsAndProgress(state.range(0)));
}
void BM_ProgressOnly(benchmark::State& state) {
    Run(state, ProgressOnly(state.range(0)));
}

BENCHMARK(BM_WarningsAndProgress)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressOnly)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
