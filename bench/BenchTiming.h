// Timing helpers shared by the benchmarks, the windows' and the command
// line's alike: no Qt here.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cw::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The middle one of several timings (the upper middle of an even count).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU seconds (user + system) of this process and of its waited-for children.
struct CpuTimes {
    double Self = 0, Children = 0;
    static CpuTimes Now() {
        auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        rusage self{}, children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        return {sec(self.ru_utime) + sec(self.ru_stime), sec(children.ru_utime) + sec(children.ru_stime)};
    }
};

// Runs a program with its output thrown away and waits for it; the exit status.
inline int RunQuietly(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One generated clip: a test picture with a tone, `seconds` long and
// `width` x `height`; `extra` goes before the output name.
inline int MakeClip(const std::string& ffmpeg, const std::string& clip, int seconds, int width, int height,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{ffmpeg,
                                  "-y",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc=duration=" + std::to_string(seconds) + ":size=" +
                                      std::to_string(width) + "x" + std::to_string(height) + ":rate=25",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=duration=" + std::to_string(seconds),
                                  "-shortest"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(clip);
    return RunQuietly(args);
}

// An exported shell script's encoder calls, each written to `dir` as a
// script of its own behind the script's header (everything before the first
// call), so that xargs can run them side by side.
inline std::vector<std::string> SplitScript(const std::string& script, const std::string& dir) {
    std::ifstream in(script);
    std::string header, line;
    std::vector<std::string> parts;
    while (std::getline(in, line)) {
        if (line.rfind("\"$ffmpeg\"", 0) == 0) {
            const std::string path = dir + "/call" + std::to_string(parts.size()) + ".sh";
            std::ofstream(path) << header << line << "\n";
            parts.push_back(path);
        } else if (parts.empty()) {
            header += line + "\n";
        }
    }
    return parts;
}

// The calls from SplitScript run `jobs` at a time by xargs -P; seconds.
inline double RunXargs(const std::vector<std::string>& parts, int jobs, const std::string& dir) {
    const std::string list = dir + "/calls.txt";
    {
        std::ofstream out(list);
        for (const std::string& p : parts)
            out << p << "\n";
    }
    const auto start = Clock::now();
    RunQuietly({"/bin/sh", "-c", "xargs -P " + std::to_string(jobs) + " -n 1 sh < '" + list + "'"});
    return Seconds(Clock::now() - start);
}

// The -P values tried: 2, 4, 8 and the processor count, none above it.
inline std::vector<int> XargsJobCounts(int cores) {
    std::vector<int> jobs;
    for (int n : {2, 4, 8, cores})
        if (n <= cores && (jobs.empty() || jobs.back() != n))
            jobs.push_back(n);
    return jobs;
}

// The index of the series with the smallest median.
inline size_t FastestByMedian(const std::vector<std::vector<double>>& series) {
    size_t best = 0;
    for (size_t j = 0; j < series.size(); ++j)
        if (Median(series[j]) < Median(series[best]))
            best = j;
    return best;
}

// The median of a[i] / b[i]: the ratio within each round, where both ran
// under the same load.
inline double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}

} // namespace cw::bench
