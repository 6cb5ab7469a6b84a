// A batch of 20 short generated clips converted by the program one at a time
// (its windows, its driver, the real encoder) against the same encoder
// commands run one after another by the shell script the program exports,
// over several rounds that alternate which of the two goes first. Reports the
// program's extra time per file beside the script (median of the rounds), what
// of it is not the two 150 ms pauses (which would show a probe or painting in
// the way), the allowance (the pauses, the probe and 50 ms), and the program's
// own CPU time as a share of the encoder's.
#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "../tests/core/FakeRunListener.h"
#include "BenchProgram.h"
#include "FileListModel.h"
#include "conversion/BatchConverter.h"
#include "conversion/EncoderDialect.h"
#include "media/MediaProbe.h"
#include "settings/AppParams.h"

namespace {

using namespace cw;
using namespace cw::test;
using namespace cw::bench;

constexpr int kFiles = 20;
constexpr int kRounds = 5;

void BM_BatchAgainstShell(benchmark::State& state) {
    Program program("ffmpeg");
    const std::string ffmpeg = GetEncoderPath(program.ctx.AppParams);
    const QString dir = program.dir.path();
    QDir(dir).mkdir(QStringLiteral("in"));
    QStringList clips;
    for (int i = 0; i < kFiles; ++i) {
        const QString clip = dir + QStringLiteral("/in/clip %1.avi").arg(i, 2, 10, QLatin1Char('0'));
        const std::string seconds = std::to_string(state.range(0));
        const std::string size =
            std::to_string(state.range(1)) + "x" + std::to_string(state.range(1) * 3 / 4);
        RunQuietly({ffmpeg, "-y", "-f", "lavfi", "-i",
                    "testsrc=duration=" + seconds + ":size=" + size + ":rate=25", "-f", "lavfi", "-i",
                    "sine=duration=" + seconds, "-shortest", clip.toStdString()});
        clips << clip;
    }
    program.main->AddFilesToList(clips);
    program.main->SetOutDirIsInDir(false);

    // The probe alone, as the driver runs it before every file.
    const CpuTimes probeCpuBefore = CpuTimes::Now();
    const auto probeStart = Clock::now();
    for (const QString& clip : clips) {
        TMediaInfo info;
        GetMediaInfo(clip.toStdString(), ffmpeg, info, '.');
    }
    const double probe = Seconds(Clock::now() - probeStart) / kFiles;
    const double probeSelfCpu = (CpuTimes::Now().Self - probeCpuBefore.Self) / kFiles;

    struct PaintCounter : QObject {
        std::map<std::string, int> counts;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++counts[std::string(o->metaObject()->className()) + "/" + o->objectName().toStdString()];
            return false;
        }
    };

    for (auto _ : state) {
        // The same commands from the exported script.
        ExportShellScript(program, dir + QStringLiteral("/by script"), dir + QStringLiteral("/convert.sh"));
        const auto runScript = [&] {
            QDir(dir + QStringLiteral("/by script")).removeRecursively();
            QDir(dir).mkdir(QStringLiteral("by script"));
            const auto start = Clock::now();
            RunQuietly({"/bin/sh", (dir + QStringLiteral("/convert.sh")).toStdString()});
            return Seconds(Clock::now() - start);
        };
        double programCpu = 0, encoderCpu = 0;
        const auto runProgram = [&] {
            QDir(dir + QStringLiteral("/by program")).removeRecursively();
            program.main->SetOutDir(dir + QStringLiteral("/by program"));
            PaintCounter painter;
            if (qEnvironmentVariableIsSet("CW_COUNT_PAINTS"))
                qApp->installEventFilter(&painter);
            const CpuTimes before = CpuTimes::Now();
            const auto start = Clock::now();
            Action(*program.main, "actConvert")->trigger();
            const double run = Seconds(Clock::now() - start);
            const CpuTimes after = CpuTimes::Now();
            qApp->removeEventFilter(&painter);
            for (const auto& [name, n] : painter.counts)
                std::fprintf(stderr, "paint %5d %s\n", n, name.c_str());
            programCpu += after.Self - before.Self;
            encoderCpu += after.Children - before.Children;
            int done = 0;
            for (int i = 0; i < kFiles; ++i)
                done += program.main->Files().Row(i).Rec.Status == "Done" ? 1 : 0;
            if (done != kFiles)
                state.SkipWithError("not every file was converted");
            return run;
        };
        std::vector<double> shells, runs;
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                shells.push_back(runScript());
                runs.push_back(runProgram());
            } else {
                runs.push_back(runProgram());
                shells.push_back(runScript());
            }
        }
        const double shell = Median(shells);
        const double run = Median(runs);
        state.SetIterationTime(run);

        const double extraPerFile = (run - shell) / kFiles;
        const double pauses = 0.150 + 0.150;
        const double allowed = pauses + probe + 0.050;
        state.counters["shell_s"] = shell;
        state.counters["program_s"] = run;
        state.counters["rounds"] = kRounds;
        state.counters["probe_ms"] = probe * 1000;
        state.counters["probe_self_cpu_ms"] = probeSelfCpu * 1000;
        state.counters["extra_per_file_ms"] = extraPerFile * 1000;
        state.counters["extra_beyond_pauses_ms"] = (extraPerFile - pauses) * 1000;
        state.counters["allowed_per_file_ms"] = allowed * 1000;
        state.counters["program_cpu_s"] = programCpu / kRounds;
        state.counters["encoder_cpu_s"] = encoderCpu / kRounds;
        state.counters["cpu_share_pct"] = encoderCpu > 0 ? 100 * programCpu / encoderCpu : 0;
        // The driver alone, with a view that draws nothing: the share of the screen.
        {
            TConversionState conv;
            int errors = 0;
            struct CountingView : test::FakeRunListener {
                int echoes = 0, statuses = 0;
                void FileProgressed(const FileProgress& f) override {
                    echoes += f.Echo.What != EchoUpdate::Kind::None ? 1 : 0;
                    statuses += f.HasReadings ? 1 : 0;
                    FakeRunListener::FileProgressed(f);
                }
            } view;
            RunRequest rq;
            rq.Rows = program.main->Files().Rows();
            rq.ResolutionItems = {"Auto", "Custom"};
            rq.EncoderPath = ffmpeg;
            rq.Dialect = EncoderDialect::Modern;
            rq.OutDirIsInDir = false;
            rq.OutDir = (dir + QStringLiteral("/by driver")).toStdString();
            BatchConverter driver(conv, errors, view, view, view.Control());
            const CpuTimes before = CpuTimes::Now();
            driver.Run(rq);
            const CpuTimes after = CpuTimes::Now();
            state.counters["driver_only_cpu_s"] = after.Self - before.Self;
            state.counters["echo_updates_per_file"] = static_cast<double>(view.echoes) / kFiles;
            state.counters["status_updates_per_file"] = static_cast<double>(view.statuses) / kFiles;
        }
        state.counters["within_time"] = extraPerFile <= allowed ? 1 : 0;
        state.counters["within_cpu"] = programCpu <= 0.02 * encoderCpu ? 1 : 0;
    }
}
// Clips of 1 s at 160 x 120 and of 4 s at 320 x 240.
BENCHMARK(BM_BatchAgainstShell)
    ->Args({1, 160})
    ->Args({4, 320})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithApplication(argc, argv);
}
