// clipwright-cli --slurm against the single-node Slurm that
// tests/slurm/slurm_test.sh starts (skipped elsewhere): eight files give the
// outputs, statuses and summary of a local run with four at once; a task
// killed half-way is run again; Ctrl+C cancels the job and leaves no
// partial file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/CliProcess.h"
#include "cli/TestJson.h"
#include "integration/support/MediaTools.h"

namespace cw::test {
namespace {

namespace fs = std::filesystem;

std::string Field(const JsonValue& event, const std::string& key) {
    return event.Has(key) ? event[key].text : std::string();
}

std::vector<JsonValue> Events(const std::string& out, const std::string& kind) {
    std::vector<JsonValue> events;
    for (const std::string& line : Lines(out))
        if (const std::optional<JsonValue> v = JsonReader::Parse(line); v && Field(*v, "event") == kind)
            events.push_back(*v);
    return events;
}

// The summary without its time.
std::string Counts(const std::string& summary) {
    return summary.substr(0, summary.find(" — "));
}

class SlurmTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("CLIPWRIGHT_SLURM_TEST") == nullptr)
            GTEST_SKIP() << "needs the Slurm that tests/slurm/slurm_test.sh starts";
        // The cluster's programs read its configuration from the environment.
        if (const char* conf = std::getenv("SLURM_CONF"))
            env_.emplace_back("SLURM_CONF", conf);
    }
    CliResult Run(std::vector<std::string> args, std::function<bool(const std::string&)> when = {}) {
        std::vector<std::string> all{"--json", "--encoder", FFMPEG_PATH};
        all.insert(all.end(), args.begin(), args.end());
        CliCall call{all, env_, std::move(when), SIGINT};
        return cli.Run(call);
    }
    std::vector<std::pair<std::string, std::string>> env_;
    CliProgram cli;
    TempDir work;
};

TEST_F(SlurmTest, EightFilesAsALocalRunWithFourAtOnce) {
    fs::create_directories(work.File("in"));
    std::vector<std::string> inputs;
    for (int i = 0; i < 8; ++i) {
        ClipOptions o;
        o.Seconds = 1 + i % 3;
        inputs.push_back(work.File("in/clip " + std::to_string(i) + ".avi"));
        MakeClip(inputs.back(), o);
    }
    // One output already there: both runs number theirs the same way.
    for (const char* dir : {"local", "cluster"}) {
        fs::create_directories(work.File(dir));
        fs::copy_file(inputs[0], work.File(std::string(dir) + "/clip 0.mp4"));
    }
    // And one input that cannot be read: both fail it in the same words.
    std::ofstream(work.File("in/broken.avi")) << "not a clip";
    inputs.push_back(work.File("in/broken.avi"));

    std::vector<std::string> local{"--format", "mp4", "--jobs", "4", "--output-dir", work.File("local")};
    std::vector<std::string> cluster{"--format",          "mp4", "--jobs", "4", "--slurm", "--output-dir",
                                     work.File("cluster")};
    local.insert(local.end(), inputs.begin(), inputs.end());
    cluster.insert(cluster.end(), inputs.begin(), inputs.end());
    const CliResult a = Run(local);
    const CliResult b = Run(cluster);
    ASSERT_EQ(a.ExitCode, 1) << a.Out << a.Err;
    ASSERT_EQ(b.ExitCode, a.ExitCode) << b.Out << b.Err;

    const auto byInput = [](const std::string& out, const std::string& dir) {
        std::map<std::string, std::pair<std::string, std::string>> rows;
        for (const JsonValue& e : Events(out, "file-end"))
            rows[Field(e, "input")] = {Field(e, "status"),
                                       fs::path(Field(e, "output")).lexically_relative(dir)};
        return rows;
    };
    const auto rowsA = byInput(a.Out, work.File("local"));
    EXPECT_EQ(rowsA.size(), 9u) << a.Out;
    EXPECT_EQ(byInput(b.Out, work.File("cluster")), rowsA) << b.Out;
    EXPECT_EQ(rowsA.at(inputs[0]).first, "OK - Renamed");
    const std::vector<JsonValue> endA = Events(a.Out, "end");
    const std::vector<JsonValue> endB = Events(b.Out, "end");
    ASSERT_EQ(endA.size(), 1u);
    ASSERT_EQ(endB.size(), 1u) << b.Out;
    EXPECT_EQ(Counts(Field(endB[0], "summary")), Counts(Field(endA[0], "summary")));
    for (const char* key : {"files", "done", "renamed", "failed", "exit_code"})
        EXPECT_EQ(endB[0][key].number, endA[0][key].number) << key;
    for (size_t i = 1; i < 8; ++i) {
        const std::string name = "clip " + std::to_string(i) + ".mp4";
        EXPECT_NEAR(Probe(work.File("cluster/" + name)).Duration(),
                    Probe(work.File("local/" + name)).Duration(), 0.05)
            << name;
    }
    EXPECT_TRUE(PartFiles(work.File("cluster")).empty());
    // The job's folder goes with the run.
    for (const auto& e : fs::directory_iterator(work.File("cluster")))
        EXPECT_EQ(e.path().filename().string().find(".clipwright-job-"), std::string::npos);
}

// The first task's process is killed while it converts: Slurm runs it again,
// and the file comes out whole, once.
TEST_F(SlurmTest, AKilledTaskIsRunAgain) {
    ClipOptions o;
    o.Seconds = 30;
    o.Width = 640;
    o.Height = 480;
    const std::string input = work.File("long.avi");
    MakeClip(input, o);
    std::string job;
    bool killed = false;
    const CliResult r = Run({"--format", "mp4", "--slurm", input}, [&](const std::string& out) {
        if (job.empty())
            for (const JsonValue& e : Events(out, "submitted"))
                job = Field(e, "job");
        if (!killed && !job.empty() && !Events(out, "progress").empty()) {
            killed = true;
            RunProgram("/usr/bin/scancel", {"--batch", "--signal=KILL", job + "_0"});
        }
        return false;
    });
    ASSERT_TRUE(killed) << r.Out << r.Err;
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::vector<JsonValue> ends = Events(r.Out, "file-end");
    ASSERT_EQ(ends.size(), 1u) << r.Out;
    EXPECT_EQ(Field(ends[0], "outcome"), "done");
    EXPECT_NEAR(Probe(work.File("long.mp4")).Duration(), 30.0, 0.3);
    EXPECT_TRUE(PartFiles(work.Path()).empty());
}

// Ctrl+C while the tasks convert: the job is cancelled, the program ends with
// 130, and no partial file is left.
TEST_F(SlurmTest, CtrlCCancelsTheJob) {
    std::vector<std::string> args{"--format", "mp4", "--jobs", "2", "--slurm"};
    for (int i = 0; i < 4; ++i) {
        ClipOptions o;
        o.Seconds = 30;
        o.Width = 640;
        o.Height = 480;
        args.push_back(work.File("c" + std::to_string(i) + ".avi"));
        MakeClip(args.back(), o);
    }
    const CliResult r = Run(args, [](const std::string& out) { return !Events(out, "progress").empty(); });
    ASSERT_TRUE(r.Signalled) << r.Out << r.Err;
    EXPECT_EQ(r.ExitCode, 130) << r.Out << r.Err;
    const std::vector<JsonValue> end = Events(r.Out, "end");
    ASSERT_EQ(end.size(), 1u) << r.Out;
    EXPECT_LT(end[0]["done"].number, 4);
    EXPECT_TRUE(PartFiles(work.Path()).empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(FileThere(work.File("c" + std::to_string(i) + ".mp4")) &&
                     Probe(work.File("c" + std::to_string(i) + ".mp4")).Duration() < 29)
            << "a partial output of c" << i;
}

} // namespace
} // namespace cw::test
