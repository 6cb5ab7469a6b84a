/*
 * Drives RunConsoleApp with a scripted program at FAKE_ENCODER_PATH, whose arguments tell it what
 * to print, how long to sleep and how to exit. Lines come back by two routes, the LineList and the
 * per-line callback, and the tests compare both with the exit code. Others check what a run leaves
 * behind: open descriptors, unreaped children, or a program outliving its starter. Those read
 * /proc, so they need Linux. Timed checks use wide bounds, so that a loaded machine does not fail
 * them.
 */
#include "process/ConRun.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// The two line records differ on purpose: entries is what the list holds at the end, reported is
// what the callback received. A progress line ended by a bare CR is reported but then replaced in
// the list by the next one.
struct FakeRun {
    uint32_t code = 0;
    Lines entries;
    Lines reported;
    int pid = 0;
};

FakeRun RunFake(const std::vector<std::string>& script) {
    FakeRun run;
    LineList list;
    // The callback runs inside this call, so capturing the local run by reference is fine. The pid
    // is stored again with every line and stays 0 if no line is reported.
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
    // Names starting with a dot are skipped, which drops "." and ".."; the other entries are one
    // per open descriptor.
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
    // "10%" and "20%" end in a bare CR, so the next line takes their place. "30%" stays because
    // the LF opening the next write completes its CR LF, which counts as one line end and adds no
    // empty line. The last "" is the empty rest after the final line end.
    EXPECT_EQ(run.entries, (Lines{"30%", "done", "a", "b", ""}));
    EXPECT_EQ(run.reported, (Lines{"10%", "20%", "30%", "done", "a", "b", ""}));
    EXPECT_GT(run.pid, 0);
}

// A line handler that runs another program (as a short look at a file does
// between two probes) must not cost the first program the lines that
// arrived in the same read.
TEST(ConRunTest, AProgramRunFromALineHandlerLeavesTheOtherLinesWhole) {
    Lines outer, inner;
    RunConsoleApp(FAKE_ENCODER_PATH, {"--out", "first\\nsecond\\nthird\\n", "--exit", "0"}, nullptr,
                  [&](int, const std::string& line) {
                      outer.push_back(line);
                      // The inner run finishes before "second" is delivered. Its text is longer
                      // than all the outer output, so a read buffer shared by both runs would show
                      // up as damaged outer lines.
                      if (line == "first")
                          RunConsoleApp(FAKE_ENCODER_PATH,
                                        {"--out", "a longer line of the other program\\n", "--exit", "0"},
                                        nullptr, [&](int, const std::string& l) { inner.push_back(l); });
                  });
    EXPECT_EQ(outer, (Lines{"first", "second", "third", ""}));
    EXPECT_EQ(inner, (Lines{"a longer line of the other program", ""}));
}

TEST(ConRunTest, LongLineAndStderrShareThePipe) {
    const FakeRun run = RunFake({"--chars", "25000", "y", "--out", "\\r\\n", "--err", "on stderr\\n"});
    ASSERT_EQ(run.entries.size(), 4u);
    // A line is cut at 10240 characters: 25000 gives 10240, 10240 and 4520. The callback gets all
    // three pieces, while the list ends up with one full piece and the 4520 rest.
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
    // Even a silent program yields one line, the empty rest at the end of output, so a caller's
    // handler runs at least once.
    EXPECT_EQ(run.entries, (Lines{""}));
    EXPECT_EQ(run.reported, (Lines{""}));
}

TEST(ConRunTest, ChildSeesOnlyDevNullAndThePipe) {
    const int before = OpenFdCount();
    const FakeRun run = RunFake({"--fds"});
    // Three descriptors plus the final empty line; a fourth descriptor inherited from the test
    // would raise this number.
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0], "0:/dev/null");
    EXPECT_EQ(run.entries[1].rfind("1:pipe:", 0), 0u) << run.entries[1];
    // Dropping the "1:" leaves the pipe's name with its inode number, so equality means stdout and
    // stderr are the same pipe and keep their order.
    EXPECT_EQ(run.entries[2], "2:" + run.entries[1].substr(2));
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(ConRunTest, KilledBySignalReports128PlusSignal) {
    LineList list;
    uint32_t code = RunConsoleApp(FAKE_ENCODER_PATH, {"--out", "go\\n", "--sleep", "10000"}, &list,
                                  [](int pid, const std::string& line) {
                                      // The handler also gets the final empty line, so the test on
                                      // "go" keeps the signal to one.
                                      if (line == "go")
                                          kill(pid, SIGKILL);
                                  });
    // SIGKILL is 9, so the code is 137, the convention shells use.
    EXPECT_EQ(code, 128u + SIGKILL);
}

TEST(ConRunTest, StartFailureRaisesBeforeAnyLine) {
    const test::TempDir dir;
    const std::string notExecutable = dir.File("plain.txt");
    std::ofstream(notExecutable) << "not a program\n";
    // Set explicitly, so that the missing execute bit does not depend on the umask.
    chmod(notExecutable.c_str(), 0644);

    for (const std::string& path : {dir.File("missing"), notExecutable}) {
        SCOPED_TRACE(path);
        const int before = OpenFdCount();
        LineList list;
        int calls = 0;
        try {
            RunConsoleApp(path, {}, &list, [&](int, const std::string&) { ++calls; });
            // Reached only when the call returns normally; the checks after the catch still run.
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
    // With WNOHANG, 0 would mean a child still running and the pid itself a zombie left to
    // collect; -1 means it is no longer a child of this process.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1); // already reaped
    EXPECT_EQ(OpenFdCount(), before);
}

TEST(ConRunTest, IdleCallbackWhileTheEncoderIsSilent) {
    LineList list;
    int idle = 0;
    int lines = 0;
    const auto start = Clock::now();
    RunConsoleApp(
        FAKE_ENCODER_PATH, {"--out", "a\\n", "--sleep", "400", "--out", "b\\n"}, &list,
        [&](int, const std::string&) { ++lines; }, [&] { ++idle; });
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // "a", "b" and the final empty line.
    EXPECT_EQ(lines, 3);
    // About one call per 50 ms of silence: never more than the run's whole
    // length allows (a loaded machine may start the program late, which adds
    // silence before its first line), and a late wake-up may make it fewer.
    EXPECT_GE(idle, 2);
    // For a run of 400 ms this allows 400 / 50 + 2 = 10 calls.
    EXPECT_LE(idle, ran.count() / 50 + 2);
}

TEST(ConRunTest, ProgramThatClosesItsOutputButKeepsRunningIsEndedAfterTheWait) {
    LineList list;
    int idle = 0;
    int pid = 0;
    const auto start = Clock::now();
    uint32_t code = RunConsoleApp(
        FAKE_ENCODER_PATH, {"--out", "bye\\n", "--close", "--ignore-term", "--sleep", "30000"}, &list,
        [&](int p, const std::string&) { pid = p; }, [&] { ++idle; });
    const auto waited = Clock::now() - start;
    // The end of output does not end the run: the runner waits kExitWaitMs for an exit, then
    // returns this value in place of an exit code.
    EXPECT_EQ(code, kStillRunning);
    EXPECT_GE(waited, std::chrono::milliseconds(kExitWaitMs));
    // Well before the program's own end, 30 s away.
    EXPECT_LT(waited, std::chrono::milliseconds(kExitWaitMs + 10000));
    EXPECT_EQ(list.Lines(), (Lines{"bye", ""}));
    EXPECT_GE(idle, 50); // the screen stays alive during the wait
    ASSERT_GT(pid, 0);
    // Ended (it ignores SIGTERM) and reaped before the runner returned.
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(kill(pid, 0), -1);
    // Cleanup for a failed run: 0 means the child is still alive, and it would otherwise sleep on
    // past the test.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// True while the process exists and is not a zombie.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The stat line reads "pid (name) state parent ...". The name may itself hold spaces or
    // brackets, so the search is for the last ')'; the state letter is two places after it. A
    // vanished process gives empty text and counts as not running.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

// Scans /proc for a process whose parent is the given one and returns 0 if there is none. With
// several children the last one read wins, so it suits a parent with a single child.
pid_t ChildOf(pid_t parent) {
    DIR* dir = opendir("/proc");
    pid_t found = 0;
    while (dirent* e = readdir(dir)) {
        const pid_t pid = std::atoi(e->d_name);
        // Entries such as "self" or "meminfo" turn into 0 here and are skipped.
        if (pid <= 0)
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        // In "17 (enc) S 12", the parent number 12 starts four places after the bracket, past the
        // state letter and two blanks.
        if (close != std::string::npos && std::atoi(text.c_str() + close + 4) == parent)
            found = pid;
    }
    closedir(dir);
    return found;
}

TEST(ConRunTest, EncoderDiesWithTheProgramThatStartedIt) {
    // Killed while the encoder is silent before its first line, and after it.
    for (const bool afterFirstLine : {false, true}) {
        SCOPED_TRACE(afterFirstLine ? "after the first line" : "before the first line");
        int seen[2];
        ASSERT_EQ(pipe(seen), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        // The forked copy plays the program that starts the encoder; the test process has to stay
        // outside to watch what happens once that program is killed.
        if (program == 0) {
            const std::vector<std::string> script =
                afterFirstLine ? std::vector<std::string>{"--out", "first\\n", "--sleep", "30000"}
                               : std::vector<std::string>{"--sleep", "30000"};
            LineList list;
            RunConsoleApp(FAKE_ENCODER_PATH, script, &list, [&](int, const std::string&) {
                [[maybe_unused]] const ssize_t n = write(seen[1], "l", 1);
            });
            // Leaves without exit handlers or stream flushing, which would otherwise run a second
            // time in this copy of the test program.
            _exit(0);
        }
        // Without this the test's own write end would keep the pipe open, and the read below could
        // block if the program ended without reporting a line.
        close(seen[1]);
        pid_t encoder = 0;
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (encoder == 0 && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            encoder = ChildOf(program);
        }
        ASSERT_GT(encoder, 0);
        if (afterFirstLine) {
            char c = 0;
            // The byte is written from the line callback, so its arrival proves that the first
            // line was handled before the kill.
            ASSERT_EQ(read(seen[0], &c, 1), 1);
        }
        close(seen[0]);
        kill(program, SIGKILL);
        int status = 0;
        waitpid(program, &status, 0);
        // Gone long before its 30 s are over.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // The encoder is a grandchild, so waitpid cannot be used on it. Once orphaned it may
        // linger as a zombie until its new parent collects it, which Running counts as ended.
        while (Running(encoder) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(Running(encoder));
        kill(encoder, SIGKILL);
    }
}

} // namespace
} // namespace cw
