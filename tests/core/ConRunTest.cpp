#include "process/ConRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include "support/TempDir.h"

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

struct FakeRun {
    uint32_t code = 0;
    Lines entries;
    Lines reported;
    int pid = 0;
};

FakeRun RunFake(const std::vector<std::string>& script) {
    FakeRun run;
    LineList list;
    run.code = RunConsoleApp(FAKE_ENCODER_PATH, script, &list, [&](int pid, const std::string& line) {
        run.pid = pid;
        run.reported.push_back(line);
    });
    run.entries = list.Lines();
    return run;
}

int OpenFdCount() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = readdir(dir))
        count += e->d_name[0] != '.';
    closedir(dir);
    return count - 1; // the directory's own descriptor
}

TEST(ConRunTest, LineEndsArriveInPiecesWithDelays) {
    // The bytes cross the pipe in separate writes, CR and LF split apart.
    const FakeRun run =
        RunFake({"--out", "10%\\r", "--sleep", "20", "--out", "20%\\r30%\\r", "--sleep", "20", "--out",
                 "\\ndone\\r", "--sleep", "20", "--out", "\\na\\nb\\r\\n", "--exit", "7"});
    EXPECT_EQ(run.code, 7u);
    EXPECT_EQ(run.entries, (Lines{"30%", "done", "a", "b", ""}));
    EXPECT_EQ(run.reported, (Lines{"10%", "20%", "30%", "done", "a", "b", ""}));
    EXPECT_GT(run.pid, 0);
}

TEST(ConRunTest, LongLineAndStderrShareThePipe) {
    const FakeRun run = RunFake({"--chars", "25000", "y", "--out", "\\r\\n", "--err", "on stderr\\n"});
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0], std::string(10240, 'y'));
    EXPECT_EQ(run.entries[1], std::string(25000 - 20480, 'y'));
    EXPECT_EQ(run.entries[2], "on stderr");
    EXPECT_EQ(run.entries[3], "");
    EXPECT_EQ(run.reported.size(), 5u); // three pieces, stderr line, final empty line
    EXPECT_EQ(run.code, 0u);
}

TEST(ConRunTest, NoOutputGivesOneEmptyLineAndTheExitCode) {
    const FakeRun run = RunFake({"--exit", "3"});
    EXPECT_EQ(run.code, 3u);
    EXPECT_EQ(run.entries, (Lines{""}));
    EXPECT_EQ(run.reported, (Lines{""}));
}

TEST(ConRunTest, ChildSeesOnlyDevNullAndThePipe) {
    const int before = OpenFdCount();
    const FakeRun run = RunFake({"--fds"});
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0], "0:/dev/null");
    EXPECT_EQ(run.entries[1].rfind("1:pipe:", 0), 0u) << run.entries[1];
    EXPECT_EQ(run.entries[2], "2:" + run.entries[1].substr(2));
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(ConRunTest, KilledBySignalReports128PlusSignal) {
    LineList list;
    uint32_t code = RunConsoleApp(FAKE_ENCODER_PATH, {"--out", "go\\n", "--sleep", "10000"}, &list,
                                  [](int pid, const std::string& line) {
                                      if (line == "go")
                                          kill(pid, SIGKILL);
                                  });
    EXPECT_EQ(code, 128u + SIGKILL);
}

TEST(ConRunTest, StartFailureRaisesBeforeAnyLine) {
    const test::TempDir dir;
    const std::string notExecutable = dir.File("plain.txt");
    std::ofstream(notExecutable) << "not a program\n";
    chmod(notExecutable.c_str(), 0644);

    for (const std::string& path : {dir.File("missing"), notExecutable}) {
        SCOPED_TRACE(path);
        const int before = OpenFdCount();
        LineList list;
        int calls = 0;
        try {
            RunConsoleApp(path, {}, &list, [&](int, const std::string&) { ++calls; });
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& e) {
            EXPECT_NE(e.code().value(), 0);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(OpenFdCount(), before);
    }
}

TEST(ConRunTest, ThrowingCallbackEndsAndReapsTheChild) {
    const int before = OpenFdCount();
    LineList list;
    int pid = 0;
    const auto start = Clock::now();
    EXPECT_THROW(RunConsoleApp(FAKE_ENCODER_PATH, {"--out", "line\\n", "--sleep", "30000"}, &list,
                               [&](int p, const std::string&) {
                                   pid = p;
                                   throw std::runtime_error("window closed");
                               }),
                 std::runtime_error);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20)); // the program would sleep 30 s
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1); // already reaped
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(ConRunTest, IdleCallbackWhileTheEncoderIsSilent) {
    LineList list;
    int idle = 0;
    int lines = 0;
    RunConsoleApp(
        FAKE_ENCODER_PATH, {"--out", "a\\n", "--sleep", "400", "--out", "b\\n"}, &list,
        [&](int, const std::string&) { ++lines; }, [&] { ++idle; });
    EXPECT_EQ(lines, 3);
    // About one call per 50 ms of silence: never more, and a loaded machine
    // may wake the runner late and make it fewer.
    EXPECT_GE(idle, 2);
    EXPECT_LE(idle, 10);
}

TEST(ConRunTest, ProgramThatClosesItsOutputButKeepsRunningGives259) {
    LineList list;
    int idle = 0;
    int pid = 0;
    const auto start = Clock::now();
    uint32_t code = RunConsoleApp(
        FAKE_ENCODER_PATH, {"--out", "bye\\n", "--close", "--sleep", "30000"}, &list,
        [&](int p, const std::string&) { pid = p; }, [&] { ++idle; });
    const auto waited = Clock::now() - start;
    EXPECT_EQ(code, kStillRunning);
    EXPECT_GE(waited, std::chrono::milliseconds(kExitWaitMs));
    // Well before the program's own end, 30 s away.
    EXPECT_LT(waited, std::chrono::milliseconds(kExitWaitMs + 10000));
    EXPECT_EQ(list.Lines(), (Lines{"bye", ""}));
    EXPECT_GE(idle, 50); // the screen stays alive during the wait
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace
} // namespace cw
