// The device targets against a peer converter's presets of the same name, side
// by side: generated sources (detailed: a fractal zoom; clean: a slow gradient
// with a solid box moving over it; film grain: a test picture under strong
// temporal noise), 20 s of 1080p30 each for the H.264 targets and 8 s of
// 1080p60 each for the HEVC one, each converted by the program's target
// through the batch driver, as a run does it, and by the peer's preset, one
// right after the other. Per row: the output's size (the file and its video
// stream), the wall time of the conversion, and the SSIM and PSNR of the
// output, scaled back to the source's size, against the source. Target: an
// SSIM no more than 0.005 below the peer's, a file no larger and a conversion
// no slower.
//
// The peer is HandBrakeCLI (Debian's handbrake-cli); without it every row is
// skipped and says so. The program runs niced and pinned to the first
// CW_BENCH_CPUS processors it may use (4 unless set), which its children
// inherit: both converters get the same processors, and the machine's other
// users keep the rest. CW_BENCH_ROUNDS (1 unless set) converts every row that
// many times, the converter going first alternating; the times are then the
// medians. When tuning, CW_BENCH_CRF gives every target that quality instead
// of its own, and CW_BENCH_KEEP keeps the outputs. The sources are made once
// into ${XDG_CACHE_HOME:-~/.cache}/clipwright/bench-targets (about 1.4 GB)
// and kept for later runs; the outputs go to a temporary directory.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../tests/core/FakeRunListener.h"
#include "BenchTiming.h"
#include "conversion/BatchConverter.h"
#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "media/FileList.h"
#include "process/ConRun.h"
#include "settings/DeviceTargets.h"
#include "settings/EncoderSettings.h"

namespace {

using namespace cw;
using namespace cw::bench;
namespace fs = std::filesystem;

struct Source {
    const char* Name;
    // The picture, a lavfi graph; the sound is a stereo tone for all.
    const char* Picture;
    int Seconds;
    int Width, Height;
};

const Source kSources[] = {
    {"detailed", "mandelbrot=s=1920x1080:r=30", 20, 1920, 1080},
    {"clean",
     "gradients=s=1920x1080:r=30:speed=0.02,"
     "drawbox=x='mod(t*240,1500)':y=400:w=320:h=240:color=0x3060C0:t=fill",
     20, 1920, 1080},
    {"film grain", "testsrc2=s=1920x1080:r=30,noise=alls=20:allf=t", 20, 1920, 1080},
    {"detailed 60p", "mandelbrot=s=1920x1080:r=60", 8, 1920, 1080},
    {"clean 60p",
     "gradients=s=1920x1080:r=60:speed=0.01,"
     "drawbox=x='mod(t*240,1500)':y=400:w=320:h=240:color=0x3060C0:t=fill",
     8, 1920, 1080},
    {"film grain 60p", "testsrc2=s=1920x1080:r=60,noise=alls=20:allf=t", 8, 1920, 1080},
};

struct Row {
    int Source; // into kSources
    const char* Target;
    const char* PeerPreset;
};

const Row kRows[] = {
    {0, "apple-1080p30", "Apple 1080p30 Surround"},
    {0, "apple-720p30", "Apple 720p30 Surround"},
    {1, "apple-1080p30", "Apple 1080p30 Surround"},
    {1, "apple-720p30", "Apple 720p30 Surround"},
    {2, "apple-1080p30", "Apple 1080p30 Surround"},
    {2, "apple-720p30", "Apple 720p30 Surround"},
    {3, "apple-2160p60-hevc", "Apple 2160p60 4K HEVC Surround"},
    {4, "apple-2160p60-hevc", "Apple 2160p60 4K HEVC Surround"},
    {5, "apple-2160p60-hevc", "Apple 2160p60 4K HEVC Surround"},
};

// What one conversion gave.
struct Result {
    double Seconds = 0;
    double Megabytes = 0;
    double VideoMegabytes = 0; // the video stream alone
    double Ssim = 0, Psnr = 0;
    std::string Video; // "h264 (High) 1280x720"
};

struct Line {
    std::string Source, Target;
    Result Program, Peer;
    std::string Missed; // what falls short of the target: "size, time"; empty when met
};
std::vector<Line> gTable;

std::string gPeer;   // HandBrakeCLI's path, empty when there is none
std::string gOutDir; // this run's outputs
int gRounds = 1;
int gCpus = 0;
int gQuality = 0;   // CW_BENCH_CRF: another quality for every target, when tuning
bool gKeep = false; // CW_BENCH_KEEP: the outputs are kept for a look

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    const int n = v == nullptr ? 0 : std::atoi(v);
    return n > 0 ? n : fallback;
}

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path == nullptr ? "/usr/bin:/bin" : path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// The first `count` processors of those this process may use, for this
// process and everything it starts from now on; and a lower priority.
int PinAndNice(int count) {
    cpu_set_t allowed, chosen;
    CPU_ZERO(&chosen);
    int n = 0;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE && n < count; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &chosen);
                ++n;
            }
    if (n > 0 && ::sched_setaffinity(0, sizeof chosen, &chosen) != 0)
        n = 0;
    errno = 0;
    if (::nice(10) == -1 && errno != 0)
        std::perror("nice");
    return n;
}

// A stable name for a recipe, so that a changed recipe makes a new file.
std::string RecipeHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string CacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path base = xdg != nullptr && *xdg != 0 ? fs::path(xdg)
                          : home != nullptr           ? fs::path(home) / ".cache"
                                                      : fs::temp_directory_path();
    return (base / "clipwright" / "bench-targets").string();
}

// The source's file, made now when the cache has none; empty when it could
// not be made. Near-transparent H.264 (CRF 12) with AAC, so that both
// converters read the same pictures from an ordinary file.
std::string SourceFile(const Source& src) {
    const std::string seconds = std::to_string(src.Seconds);
    const std::vector<std::string> tail{"-f",   "lavfi",   "-i",       "sine=f=440:d=" + seconds,
                                        "-t",   seconds,   "-ac",      "2",
                                        "-c:v", "libx264", "-preset",  "veryfast",
                                        "-crf", "12",      "-pix_fmt", "yuv420p",
                                        "-c:a", "aac",     "-b:a",     "192k"};
    std::string recipe = src.Picture;
    for (const std::string& a : tail)
        recipe += " " + a;
    std::string name = src.Name;
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string dir = CacheDir();
    const std::string path = dir + "/" + name + "-" + RecipeHash(recipe) + ".mp4";
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    fs::create_directories(dir, ec);
    const std::string part = path + ".part.mp4";
    std::vector<std::string> args{FFMPEG_PATH, "-y", "-v", "error", "-f", "lavfi", "-i", src.Picture};
    args.insert(args.end(), tail.begin(), tail.end());
    args.push_back(part);
    std::printf("making the %s source (once): %s\n", src.Name, path.c_str());
    std::fflush(stdout);
    if (RunQuietly(args) != 0) {
        fs::remove(part, ec);
        return {};
    }
    fs::rename(part, path, ec);
    return ec ? std::string() : path;
}

// The program's conversion of `source` by the target; the output's path, or
// empty with `why` when the row did not end "Done".
std::string ConvertByProgram(const std::string& source, const std::string& target, const std::string& outDir,
                             double& seconds, std::string& why) {
    static const EncoderDialect dialect =
        ResolveDialect(FFMPEG_PATH, DialectSetting::Auto, ReadEncoderVersion);
    static const EncoderCapabilities caps = GetEncoderCapabilities(FFMPEG_PATH, "");
    RunRequest rq;
    rq.Rows.push_back(FileRow{MakeRow(source, Language::English), true});
    rq.Settings = FindDeviceTarget(target)->Settings;
    if (gQuality > 0)
        rq.Settings.VideoQuality = gQuality;
    rq.ResolutionItems = LoadResolutionItems("");
    rq.EncoderPath = FFMPEG_PATH;
    rq.Dialect = dialect;
    rq.Caps = caps;
    rq.OutDirIsInDir = false;
    // A fresh directory every round, so that the row ends "Done" each time.
    std::error_code ec;
    fs::remove_all(outDir, ec);
    rq.OutDir = outDir;
    TConversionState state;
    test::FakeRunListener view;
    int errors = 0;
    // The pauses a run makes by default are kept: they are part of what a
    // user waits for.
    BatchConverter driver(state, errors, view, view, view.Control());
    const auto start = Clock::now();
    const RunResult result = driver.Run(rq);
    seconds = Seconds(Clock::now() - start);
    if (!result.Completed || errors != 0 || view.rowStatus[0] != "Done" || result.Rows.empty()) {
        why = "the program's row ended \"" + view.rowStatus[0] + "\"" +
              (view.logEntries.empty() ? "" : ": " + view.logEntries[0].first.substr(0, 300));
        return {};
    }
    return result.Rows[0].OutputPath;
}

// The peer's conversion by its preset; the output's path, or empty.
std::string ConvertByPeer(const std::string& source, const std::string& preset, const std::string& out,
                          double& seconds) {
    std::error_code ec;
    fs::remove(out, ec);
    const auto start = Clock::now();
    const int rc = RunQuietly({gPeer, "-i", source, "-o", out, "--preset", preset});
    seconds = Seconds(Clock::now() - start);
    return rc == 0 && fs::file_size(out, ec) > 0 ? out : std::string();
}

// SSIM and PSNR of the output's picture, scaled to the source's size,
// against the source's, in one pass; and the output's video as the encoder
// describes it. False when either figure is missing.
bool Measure(const std::string& output, const std::string& source, const Source& src, Result& r) {
    const std::string size = std::to_string(src.Width) + ":" + std::to_string(src.Height);
    const std::string graph = "[0:v]scale=" + size +
                              ":flags=bicubic,format=yuv420p,split[o1][o2];"
                              "[1:v]format=yuv420p,split[r1][r2];[o1][r1]ssim;[o2][r2]psnr";
    const std::regex ssim(R"(SSIM .* All:([0-9.]+))");
    const std::regex psnr(R"(PSNR .* average:([0-9.]+|inf))");
    const std::regex video(R"(Stream #0:\d+.*Video: (\w+)( \([^)]*\))?.*?, (\d+x\d+))");
    bool gotSsim = false, gotPsnr = false;
    r.Video.clear();
    RunConsoleApp(
        FFMPEG_PATH,
        {"-hide_banner", "-nostdin", "-i", output, "-i", source, "-lavfi", graph, "-an", "-f", "null", "-"},
        nullptr, [&](int, const std::string& line) {
            std::smatch m;
            if (std::regex_search(line, m, ssim)) {
                r.Ssim = std::stod(m[1]);
                gotSsim = true;
            } else if (std::regex_search(line, m, psnr)) {
                r.Psnr = m[1] == "inf" ? 99 : std::stod(m[1]);
                gotPsnr = true;
            } else if (r.Video.empty() && std::regex_search(line, m, video)) {
                r.Video = m[1].str() + m[2].str() + " " + m[3].str();
            }
        });
    std::error_code ec;
    r.Megabytes = static_cast<double>(fs::file_size(output, ec)) / 1e6;
    // The video stream's size, as a copy of it to nowhere counts it
    // ("video:31234kB audio:0kB ...", kibibytes).
    const std::regex copied(R"(video:([0-9]+)(kB|KiB))");
    r.VideoMegabytes = -1;
    RunConsoleApp(
        FFMPEG_PATH,
        {"-hide_banner", "-nostdin", "-i", output, "-map", "0:v:0", "-c", "copy", "-f", "null", "-"}, nullptr,
        [&](int, const std::string& line) {
            std::smatch m;
            if (std::regex_search(line, m, copied))
                r.VideoMegabytes = std::stod(m[1]) * 1024 / 1e6;
        });
    return gotSsim && gotPsnr && r.VideoMegabytes >= 0;
}

void BM_TargetAgainstPeer(benchmark::State& state) {
    const Row& row = kRows[state.range(0)];
    const Source& src = kSources[row.Source];
    if (gPeer.empty()) {
        state.SkipWithError(
            "HandBrakeCLI is not installed (apt-get install handbrake-cli); nothing compared");
        return;
    }
    if (FindDeviceTarget(row.Target) == nullptr) {
        state.SkipWithError("the program has no such target");
        return;
    }
    const std::string source = SourceFile(src);
    if (source.empty()) {
        state.SkipWithError("the source could not be made");
        return;
    }
    const std::string tag = std::to_string(state.range(0));
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        std::string ourOut, theirOut, why;
        for (int round = 0; round < gRounds; ++round) {
            const auto runOurs = [&] {
                double s = 0;
                ourOut = ConvertByProgram(source, row.Target, gOutDir + "/program-" + tag, s, why);
                ours.push_back(s);
            };
            const auto runTheirs = [&] {
                double s = 0;
                theirOut = ConvertByPeer(source, row.PeerPreset, gOutDir + "/peer-" + tag + ".mp4", s);
                theirs.push_back(s);
            };
            // Whoever goes first alternates over the rows and the rounds.
            if ((state.range(0) + round) % 2 == 0) {
                runOurs();
                runTheirs();
            } else {
                runTheirs();
                runOurs();
            }
            if (ourOut.empty() || theirOut.empty())
                break;
        }
        if (ourOut.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (theirOut.empty()) {
            state.SkipWithError("the peer's conversion failed");
            return;
        }
        Line line{src.Name, row.Target, {}, {}, {}};
        if (!Measure(ourOut, source, src, line.Program) || !Measure(theirOut, source, src, line.Peer)) {
            state.SkipWithError("SSIM or PSNR could not be read");
            return;
        }
        line.Program.Seconds = Median(ours);
        line.Peer.Seconds = Median(theirs);
        const auto miss = [&line](bool short_, const char* what) {
            if (short_)
                line.Missed += (line.Missed.empty() ? "" : ", ") + std::string(what);
        };
        miss(line.Program.Ssim < line.Peer.Ssim - 0.005, "SSIM");
        miss(line.Program.Megabytes > line.Peer.Megabytes, "size");
        miss(line.Program.Seconds > line.Peer.Seconds, "time");
        state.SetIterationTime(line.Program.Seconds);
        state.counters["cw_MB"] = line.Program.Megabytes;
        state.counters["peer_MB"] = line.Peer.Megabytes;
        state.counters["cw_video_MB"] = line.Program.VideoMegabytes;
        state.counters["peer_video_MB"] = line.Peer.VideoMegabytes;
        state.counters["cw_s"] = line.Program.Seconds;
        state.counters["peer_s"] = line.Peer.Seconds;
        state.counters["cw_ssim"] = line.Program.Ssim;
        state.counters["peer_ssim"] = line.Peer.Ssim;
        state.counters["cw_psnr"] = line.Program.Psnr;
        state.counters["peer_psnr"] = line.Peer.Psnr;
        state.counters["met"] = line.Missed.empty() ? 1 : 0;
        state.SetLabel(line.Program.Video + " | " + line.Peer.Video);
        gTable.push_back(line);
        std::error_code ec;
        if (!gKeep) {
            fs::remove(ourOut, ec);
            fs::remove(theirOut, ec);
        }
    }
}

void PrintTable() {
    if (gTable.empty())
        return;
    std::printf(
        "\nprogram / peer, %d processor(s), %d round(s)%s; target: SSIM >= peer - 0.005, size <= peer, "
        "time <= peer\n\n",
        gCpus, gRounds,
        gQuality > 0 ? (", quality " + std::to_string(gQuality) + " for every target").c_str() : "");
    std::printf("| source | target | video | file MB | video MB | s | SSIM | PSNR dB | met |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (const Line& l : gTable)
        std::printf("| %s | `%s` | %s / %s | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.4f / %.4f | %.2f / "
                    "%.2f | %s |\n",
                    l.Source.c_str(), l.Target.c_str(), l.Program.Video.c_str(), l.Peer.Video.c_str(),
                    l.Program.Megabytes, l.Peer.Megabytes, l.Program.VideoMegabytes, l.Peer.VideoMegabytes,
                    l.Program.Seconds, l.Peer.Seconds, l.Program.Ssim, l.Peer.Ssim, l.Program.Psnr,
                    l.Peer.Psnr, l.Missed.empty() ? "yes" : ("no: " + l.Missed).c_str());
}

} // namespace

int main(int argc, char** argv) {
    gPeer = FindInPath("HandBrakeCLI");
    if (gPeer.empty())
        std::printf("HandBrakeCLI is not installed: the rows are skipped (Debian: apt-get install "
                    "handbrake-cli)\n");
    gRounds = EnvNumber("CW_BENCH_ROUNDS", 1);
    gQuality = EnvNumber("CW_BENCH_CRF", 0);
    gKeep = std::getenv("CW_BENCH_KEEP") != nullptr;
    gCpus = PinAndNice(EnvNumber("CW_BENCH_CPUS", 4));
    std::string pattern = (fs::temp_directory_path() / "cw-bench-targets-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    gOutDir = pattern;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        std::string name =
            std::string("BM_TargetAgainstPeer/") + kSources[kRows[i].Source].Name + "/" + kRows[i].Target;
        std::replace(name.begin(), name.end(), ' ', '_');
        benchmark::RegisterBenchmark(name.c_str(), BM_TargetAgainstPeer)
            ->Arg(static_cast<int64_t>(i))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    std::error_code ec;
    if (gKeep)
        std::printf("\nthe outputs: %s\n", gOutDir.c_str());
    else
        fs::remove_all(gOutDir, ec);
    return 0;
}
