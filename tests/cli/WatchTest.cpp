// clipwright-cli --watch as a process against real files: a file written
// slowly is converted once, after its last byte; a burst of files copied in
// at once is converted file by file, each once; folders made below a
// recursive watch are watched too; what was there before is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "cli/CliProcess.h"
#include "cli/TestJson.h"
#include "integration/support/MediaTools.h"

namespace cw::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct FileEndEvent {
    std::string Input;
    std::string Output;
    std::string Outcome;
};

std::string Field(const JsonValue& event, const std::string& key) {
    return event.Has(key) ? event[key].text : std::string();
}

std::vector<JsonValue> Events(const std::string& out) {
    std::vector<JsonValue> events;
    for (const std::string& line : Lines(out))
        if (const std::optional<JsonValue> v = JsonReader::Parse(line))
            events.push_back(*v);
    return events;
}

std::vector<FileEndEvent> FileEnds(const std::string& out) {
    std::vector<FileEndEvent> ends;
    for (const JsonValue& e : Events(out))
        if (Field(e, "event") == "file-end")
            ends.push_back({Field(e, "input"), Field(e, "output"), Field(e, "outcome")});
    return ends;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class WatchTest : public ::testing::Test {
protected:
    // Runs the watch; `feed` writes into the folder once the watch is
    // ready, and the watch is stopped with Ctrl+C once `done` holds.
    CliResult Watch(std::vector<std::string> args, const std::function<void()>& feed,
                    const std::function<bool(const std::string&)>& done) {
        std::atomic<bool> ready{false};
        std::atomic<bool> fed{false};
        std::thread writer([&] {
            while (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            feed();
            fed = true;
        });
        std::vector<std::string> all{"--json", "--encoder", FFMPEG_PATH, "--format", "mp4", "--settle", "2"};
        all.insert(all.end(), args.begin(), args.end());
        CliCall call{all, {}, {}, SIGINT};
        call.SignalWhen = [&](const std::string& out) {
            if (out.find("\"event\":\"watch\"") != std::string::npos)
                ready = true;
            return fed && done(out);
        };
        const CliResult r = cli.Run(call);
        ready = true; // should the watch have ended before it was ready
        writer.join();
        return r;
    }

    CliProgram cli;
    TempDir work;
};

// Ten chunks 0.4 s apart: each holds the file open and growing for less than
// the settle time, so any read before the last would see half a clip.
TEST_F(WatchTest, AFileWrittenSlowlyIsConvertedOnceAfterItsLastChunk) {
    const std::string source = work.File("source.avi");
    ClipOptions o;
    o.Seconds = 3;
    MakeClip(source, o);
    fs::create_directory(work.File("in"));
    const std::string before = work.File("in/before.avi");
    MakeClip(before); // there before the watch: not new, not converted
    const std::string target = work.File("in/slow.avi");
    Clock::time_point lastChunk{};
    Clock::time_point firstStart{};
    const CliResult r = Watch(
        {"--watch", work.File("in")},
        [&] {
            std::ifstream in(source, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream out(target, std::ios::binary);
            const size_t chunk = bytes.size() / 10 + 1;
            for (size_t at = 0; at < bytes.size(); at += chunk) {
                out.write(bytes.data() + at,
                          static_cast<std::streamsize>(std::min(chunk, bytes.size() - at)));
                out.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            out.close();
            lastChunk = Clock::now();
        },
        [&](const std::string& out) {
            if (firstStart == Clock::time_point{} && out.find("\"event\":\"start\"") != std::string::npos)
                firstStart = Clock::now();
            // Stopped a while after the file ended, so that a second conversion would show.
            return out.find("\"event\":\"file-end\"") != std::string::npos &&
                   Clock::now() - firstStart > std::chrono::seconds(4);
        });
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::vector<FileEndEvent> ends = FileEnds(r.Out);
    ASSERT_EQ(ends.size(), 1u) << r.Out;
    EXPECT_EQ(ends[0].Input, target);
    EXPECT_EQ(ends[0].Outcome, "done");
    EXPECT_EQ(ends[0].Output, work.File("in/slow.mp4"));
    EXPECT_GE(firstStart, lastChunk) << "converted before its last chunk was written";
    EXPECT_NEAR(Probe(work.File("in/slow.mp4")).Duration(), 3.0, 0.3);
    EXPECT_FALSE(FileThere(work.File("in/before.mp4")));
    EXPECT_TRUE(PartFiles(work.File("in")).empty());
    const std::vector<JsonValue> events = Events(r.Out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(Field(events.back(), "event"), "end");
    EXPECT_EQ(Field(events.back(), "summary").rfind("1 file: 1 done — ", 0), 0u) << r.Out;
}

// Fifty copies at once, two converted at a time, into an output folder: every
// file once, no output taken for a new file, none left half-written.
TEST_F(WatchTest, FiftyFilesCopiedInAtOnceAreEachConvertedOnce) {
    const std::string source = work.File("source.avi");
    ClipOptions o;
    o.Seconds = 0.5;
    o.Width = 64;
    o.Height = 48;
    MakeClip(source, o);
    fs::create_directory(work.File("in"));
    std::map<std::string, int> expected;
    const CliResult r = Watch(
        {"--jobs", "2", "--output-dir", work.File("in/out"), "--watch", work.File("in"), "--recursive"},
        [&] {
            for (int i = 0; i < 50; ++i) {
                const std::string name = "clip " + std::to_string(i) + ".avi";
                fs::copy_file(source, work.File("in/" + name));
                expected[work.File("in/" + name)] = 0;
            }
        },
        [&](const std::string& out) { return Count(out, "\"event\":\"file-end\"") >= 50; });
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::map<std::string, int> seen;
    for (const FileEndEvent& e : FileEnds(r.Out)) {
        ++seen[e.Input];
        EXPECT_EQ(e.Outcome, "done") << e.Input;
    }
    EXPECT_EQ(seen.size(), 50u) << r.Out;
    for (const auto& [input, times] : seen) {
        EXPECT_EQ(times, 1) << input;
        EXPECT_TRUE(expected.count(input)) << input << " is not one of the copies";
    }
    size_t outputs = 0;
    for (const auto& e : fs::directory_iterator(work.File("in/out")))
        outputs += e.path().extension() == ".mp4" ? 1 : 0;
    EXPECT_EQ(outputs, 50u);
    EXPECT_NEAR(Probe(work.File("in/out/clip 49.mp4")).Duration(), 0.5, 0.2);
    EXPECT_TRUE(PartFiles(work.File("in/out")).empty());
}

// A recursive watch takes a folder that appears with files in it (a copied
// tree), and a file that changes after it was converted is converted again.
TEST_F(WatchTest, NewFoldersBelowARecursiveWatchAndChangedFiles) {
    const std::string source = work.File("source.avi");
    ClipOptions o;
    o.Seconds = 0.5;
    MakeClip(source, o);
    fs::create_directory(work.File("in"));
    fs::create_directories(work.File("tree/deeper"));
    fs::copy_file(source, work.File("tree/a.avi"));
    fs::copy_file(source, work.File("tree/deeper/b.avi"));
    fs::copy_file(source, work.File("tree/notes.txt"));
    int stage = 0;
    const CliResult r = Watch(
        {"--format", "mp3", "--watch", work.File("in"), "--recursive"},
        [&] { fs::copy(work.File("tree"), work.File("in/tree"), fs::copy_options::recursive); },
        [&](const std::string& out) {
            if (stage == 0 && Count(out, "\"event\":\"file-end\"") == 2) {
                stage = 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
                std::ofstream(work.File("in/tree/a.avi"), std::ios::app) << "more";
            }
            return stage == 1 && Count(out, "\"event\":\"file-end\"") >= 3;
        });
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::map<std::string, int> seen;
    for (const FileEndEvent& e : FileEnds(r.Out))
        ++seen[e.Input];
    EXPECT_EQ(seen, (std::map<std::string, int>{{work.File("in/tree/a.avi"), 2},
                                                {work.File("in/tree/deeper/b.avi"), 1}}))
        << r.Out;
    EXPECT_TRUE(FileThere(work.File("in/tree/deeper/b.mp3")));
}

TEST_F(WatchTest, UsageErrors) {
    fs::create_directory(work.File("in"));
    MakeClip(work.File("a.avi"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c : {Case{{"--watch", work.File("missing")}, "not a folder: "},
                          Case{{"--watch", work.File("in"), work.File("a.avi")}, "--watch takes a folder"},
                          Case{{"--watch", work.File("in"), "--settle", "0"}, "--settle \"0\""},
                          Case{{"--watch", work.File("in"), "--slurm"}, "--watch takes a folder"}}) {
        std::vector<std::string> args{"--encoder", FFMPEG_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = cli.Run(args);
        EXPECT_EQ(r.ExitCode, 2) << c.message << r.Err;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    }
}

} // namespace
} // namespace cw::test
