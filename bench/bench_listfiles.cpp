// Loading a list file of 100,000 existing files into the file list (target: at
// most 2 s), and saving it again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/ListFiles.h"
#include "support/TL_FileSystem.h"

namespace {

// A list file of `lines` files that exist (empty ones, in 97 directories), as
// a user's list names: the list checks every file it admits.
struct TempListFile {
    std::string dir;
    std::string path;
    explicit TempListFile(int lines) {
        char pattern[] = "/tmp/cw_bench_list_XXXXXX";
        dir = ::mkdtemp(pattern);
        path = dir + "/big.lst";
        std::string text;
        for (int i = 0; i < lines; ++i) {
            const std::string folder = dir + "/Videos/holiday " + std::to_string(i % 97);
            if (i < 97)
                std::filesystem::create_directories(folder);
            const std::string file = folder + "/clip_" + std::to_string(i) + ".avi";
            std::ofstream{file};
            text += file + "\r\n";
        }
        cw::WriteFileAtomically(path, text);
    }
    ~TempListFile() { std::filesystem::remove_all(dir); }
};

void BM_LoadListFile100k(benchmark::State& state) {
    const TempListFile file(100000);
    for (auto _ : state) {
        cw::FileList list;
        for (const std::string& p : cw::ReadListFile(file.path))
            list.AddToList(p, cw::Language::English);
        benchmark::DoNotOptimize(list.Count());
        if (list.Count() != 100000)
            state.SkipWithError("not every line became a row");
    }
}
BENCHMARK(BM_LoadListFile100k)->Unit(benchmark::kMillisecond);

void BM_SaveListFile100k(benchmark::State& state) {
    const TempListFile file(100000);
    cw::FileList list;
    for (const std::string& p : cw::ReadListFile(file.path))
        list.AddToList(p, cw::Language::English);
    for (auto _ : state)
        cw::WriteListFile(file.dir + "/saved.lst", list.Rows());
}
BENCHMARK(BM_SaveListFile100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
