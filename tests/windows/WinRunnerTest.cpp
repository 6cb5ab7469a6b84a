// The runner and process control on Windows, against the Windows build of
// the fake encoder.
#include "process/ConRun.h"
#include "support/TL_Processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <system_error>

#include <windows.h>

#include <tlhelp32.h>

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// The result of one run. entries is the list as the runner left it, reported is what the callback
// got line by line; the two differ where a lone carriage return rewrites a line. pid is set only
// by the callback, so it stays 0 if no line was reported.
struct FakeRun {
    uint32_t code = 0;
    Lines entries;
    Lines reported;
    int pid = 0;
    double seconds = 0;
};

// Runs the fake encoder and records each line before passing it to extra, which may therefore
// throw or end the program. If it throws out of here, no FakeRun comes back, so such a test has to
// keep the pid itself.
FakeRun RunFake(const std::vector<std::string>& script, const TConsoleLineEvent& extra = {}) {
    FakeRun run;
    LineList list;
    const auto start = Clock::now();
    run.code = RunConsoleApp(FAKE_ENCODER_PATH, script, &list, [&](int pid, const std::string& line) {
        run.pid = pid;
        run.reported.push_back(line);
        if (extra)
            extra(pid, line);
    });
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.entries = list.Lines();
    return run;
}

// Wine's ntdll exports this function and the one in Windows does not. ntdll is loaded in every
// process, so its handle needs no LoadLibrary.
bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The run's program and its children that are still alive, as "pid<-parent"
// items; a terminated job may take a moment to be gone.
std::string StillAlive(int runPid) {
    std::string alive;
    // With 100 ms between attempts, leftovers get about ten seconds to go before they are
    // returned; only the last snapshot counts.
    for (int attempt = 0; attempt < 100; ++attempt) {
        alive.clear();
        HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W e{};
        // Process32FirstW fails unless the size is set beforehand.
        e.dwSize = sizeof e;
        // A process keeps its parent's id after that parent has ended, so an orphaned child is
        // still found by runPid. Grandchildren are not looked for.
        for (BOOL more = ::Process32FirstW(snap, &e); more; more = ::Process32NextW(snap, &e))
            if (e.th32ProcessID == static_cast<DWORD>(runPid) ||
                e.th32ParentProcessID == static_cast<DWORD>(runPid))
                alive += std::to_string(e.th32ProcessID) + "<-" + std::to_string(e.th32ParentProcessID) + " ";
        ::CloseHandle(snap);
        if (alive.empty())
            break;
        ::Sleep(100);
    }
    return alive;
}

TEST(WinRunner, LineEndsArriveInPiecesAndCrLfStaysOneLineEnd) {
    // The doubled backslashes hand the fake encoder its own escapes. Each sleep falls between a \r
    // and what follows, so the \n of a pair can arrive in a later read.
    const FakeRun run =
        RunFake({"--out", "10%\\r", "--sleep", "20", "--out", "20%\\r30%\\r", "--sleep", "20", "--out",
                 "\\ndone\\r", "--sleep", "20", "--out", "\\na\\r\\nb\\r\\n", "--exit", "7"});
    EXPECT_EQ(run.code, 7u);
    // A lone \r lets the next text replace the line: 10% and 20% give way to 30%, whose \r is then
    // completed by the late \n. The last "" is the empty line after the final line end.
    EXPECT_EQ(run.entries, (Lines{"30%", "done", "a", "b", ""}));
    EXPECT_EQ(run.reported, (Lines{"10%", "20%", "30%", "done", "a", "b", ""}));
    EXPECT_GT(run.pid, 0);
}

TEST(WinRunner, ExitCodesComeBackWhole) {
    // 259 is also STILL_ACTIVE, which a finished program may return as its own code; 3221225477 is
    // 0xC0000005, the access violation status.
    for (uint32_t code : {0u, 1u, 3u, 255u, 259u, 3221225477u}) {
        SCOPED_TRACE(code);
        // The fake encoder parses a 32-bit long on Windows, so the code is passed as signed:
        // 3221225477 goes in as -1073741819 and comes back as the same bits.
        EXPECT_EQ(RunFake({"--exit", std::to_string(static_cast<int32_t>(code))}).code, code);
    }
}

TEST(WinRunner, LongLineAndStderrShareThePipe) {
    const FakeRun run = RunFake({"--chars", "25000", "y", "--out", "\\r\\n", "--err", "on stderr\\r\\n"});
    // Fatal on a mismatch, because the lines below index up to entry 3. The 25000 characters make
    // two pieces of 10240 and a rest of 4520, of which the list is to hold one full piece and the
    // rest.
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0], std::string(10240, 'y'));
    EXPECT_EQ(run.entries[1], std::string(25000 - 20480, 'y'));
    EXPECT_EQ(run.entries[2], "on stderr");
    EXPECT_EQ(run.entries[3], "");
}

TEST(WinRunner, ArgumentsReachTheProgramAsGiven) {
    // Each one survives the command line's quoting and comes back as UTF-8.
    // The script comes from the environment, so every argument is only data.
    ::SetEnvironmentVariableW(L"FAKE_ENCODER_SCRIPT", L"--args");
    // The first argument must not start with "--", or the fake encoder would take the arguments as
    // its script instead of reading the environment.
    const Lines args = {"plain",         "with blank",        "",
                        "quote\"inside", "trailing\\",        "back\\\\slashes\\\\\" and quote",
                        "100% & ^caret", "zażółć gęślą jaźń", "日本"};
    const FakeRun run = RunFake(args);
    ::SetEnvironmentVariableW(L"FAKE_ENCODER_SCRIPT", nullptr);
    Lines expected = args;
    // --args ends every argument with a newline, so an empty line follows the last one.
    expected.push_back("");
    EXPECT_EQ(run.entries, expected);
}

TEST(WinRunner, StdinIsEmpty) {
    // With NUL as standard input, a program reading it sees its end at once.
    const FakeRun run = RunFake({"--cat", "-", "--out", "after\\r\\n"});
    EXPECT_EQ(run.entries, (Lines{"after", ""}));
}

TEST(WinRunner, LingeringChildKeepsTheOutputOpenUntilItEnds) {
    // The program itself exits at once with 4, while the copy it started sleeps on with the
    // inherited output handles.
    const FakeRun run = RunFake({"--out", "first\\r\\n", "--fork", "1500", "--exit", "4"});
    EXPECT_EQ(run.code, 4u);
    EXPECT_EQ(run.entries, (Lines{"first", ""}));
    // Somewhat below the copy's 1.5 s, to allow for timer slack.
    EXPECT_GE(run.seconds, 1.2); // the child held the pipe
}

TEST(WinRunner, ProgramThatClosesItsOutputAndRunsOnIsReportedStillRunningAndEnded) {
    if (UnderWine())
        GTEST_SKIP() << "Wine keeps a child's pipe open after the child closes its standard handles";
    // The line "bye" comes first so that the callback learns the pid that StillAlive needs.
    const FakeRun run = RunFake({"--out", "bye\\r\\n", "--close", "--sleep", "60000"});
    EXPECT_EQ(run.code, kStillRunning);
    EXPECT_LT(run.seconds, 40.0);       // the 5 s wait, not the program's minute
    EXPECT_EQ(StillAlive(run.pid), ""); // the job went with it
}

TEST(WinRunner, TerminateAppEndsTheJobAndTheChildHoldingThePipe) {
    bool terminated = false;
    const FakeRun run = RunFake({"--out", "working\\r\\n", "--fork", "60000", "--sleep", "60000"},
                                [&](int, const std::string& line) {
                                    // The empty line at the end is reported too; without this
                                    // check a second call would overwrite the first result.
                                    if (line == "working")
                                        terminated = TerminateApp(FAKE_ENCODER_PATH);
                                });
    EXPECT_TRUE(terminated);
    // The script would have ended with 0, so 1 shows that the program was terminated.
    EXPECT_EQ(run.code, 1u);
    EXPECT_LT(run.seconds, 40.0);
    EXPECT_EQ(StillAlive(run.pid), "");
    EXPECT_FALSE(TerminateApp(FAKE_ENCODER_PATH)); // nothing left to end
}

TEST(WinRunner, ThrowingCallbackEndsTheProgram) {
    const auto start = Clock::now();
    int pid = 0;
    EXPECT_THROW(RunFake({"--out", "x\\r\\n", "--fork", "60000", "--sleep", "60000"},
                         [&](int runPid, const std::string&) {
                             // Kept outside RunFake, which returns nothing when the callback
                             // throws.
                             pid = runPid;
                             throw std::runtime_error("stop");
                         }),
                 std::runtime_error);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 40.0);
    EXPECT_EQ(StillAlive(pid), "");
}

TEST(WinRunner, MissingProgramRaisesBeforeAnyLine) {
    int lines = 0;
    EXPECT_THROW(
        RunConsoleApp("C:\\no\\such\\encoder.exe", {}, nullptr, [&](int, const std::string&) { ++lines; }),
        std::system_error);
    EXPECT_EQ(lines, 0);
}

TEST(WinRunner, IdleCallbackRunsWhileTheProgramIsQuiet) {
    int idles = 0;
    // The program writes nothing, so no line callback is needed; three calls within 600 ms require
    // an idle call at least every 200 ms or so.
    RunConsoleApp(FAKE_ENCODER_PATH, {"--sleep", "600"}, nullptr, {}, [&] { ++idles; });
    EXPECT_GE(idles, 3);
}

TEST(WinProcesses, ExePathAndParentOfARunningChild) {
    std::string exe;
    int parent = -1;
    RunFake({"--out", "x\\r\\n", "--sleep", "100"}, [&](int pid, const std::string&) {
        // Asked while the program is still in its sleep. The later empty line may come when it has
        // already ended, so the first answer is kept.
        if (exe.empty()) {
            exe = GetProcessExePath(pid);
            parent = GetParentProcessId(pid);
        }
    });
    EXPECT_NE(exe.find("fake_encoder.exe"), std::string::npos) << exe;
    EXPECT_EQ(parent, static_cast<int>(::GetCurrentProcessId()));
}

} // namespace
} // namespace cw
