#include "process/ConRun.h"
#include "support/TL_Processes.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cw {
namespace {

using Clock = std::chrono::steady_clock;

std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

TEST(ProcessesTest, ExePathAndParentThroughProc) {
    EXPECT_EQ(GetProcessExePath(getpid()), RealPath("/proc/self/exe"));
    EXPECT_EQ(GetParentProcessId(getpid()), getppid());
    EXPECT_EQ(GetProcessExePath(INT_MAX), "");
    EXPECT_EQ(GetProcessExePath(0), "");
    EXPECT_EQ(GetParentProcessId(INT_MAX), -1);
}

TEST(ProcessesTest, NothingToTerminate) {
    EXPECT_FALSE(TerminateApp(FAKE_ENCODER_PATH));
}

// The encoder leaves a grandchild holding the pipe; ending the encoder by a
// linked path ends both, so the run returns at once, and a child with another
// executable is left alone.
TEST(ProcessesTest, TerminatesTheRunningEncoderWithItsGroupAndNothingElse) {
    const test::TempDir dir;
    const std::string link = dir.File("encoder-link");
    ASSERT_EQ(symlink(FAKE_ENCODER_PATH, link.c_str()), 0);

    pid_t bystander = 0;
    char sleepArg0[] = "sleep";
    char sleepArg1[] = "30";
    char* sleepArgv[] = {sleepArg0, sleepArg1, nullptr};
    ASSERT_EQ(posix_spawnp(&bystander, "sleep", nullptr, nullptr, sleepArgv, environ), 0);

    LineList list;
    bool terminated = false;
    const auto start = Clock::now();
    uint32_t code =
        RunConsoleApp(FAKE_ENCODER_PATH, {"--fork", "30000", "--out", "running\\n", "--sleep", "30000"},
                      &list, [&](int, const std::string& line) {
                          if (line == "running")
                              terminated = TerminateApp(link);
                      });
    EXPECT_TRUE(terminated);
    EXPECT_EQ(code, 255u); // the encoder's own exit on SIGTERM
    // Far less than the 30 s the grandchild would hold the pipe if it were
    // left running; the margin is for a loaded machine.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));

    int status = 0;
    EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0) << "the other child was ended";
    kill(bystander, SIGKILL);
    waitpid(bystander, &status, 0);
}

TEST(ProcessesTest, KillsAfterTheGracePeriodWhenTermIsIgnored) {
    LineList list;
    const auto start = Clock::now();
    bool started = false;
    int calls = 0;
    uint32_t code = RunConsoleApp(
        FAKE_ENCODER_PATH, {"--ignore-term", "--out", "running\\n", "--sleep", "30000"}, &list,
        [&](int, const std::string& line) { started = started || line == "running"; },
        [&] {
            if (started) {
                ++calls;
                TerminateApp(FAKE_ENCODER_PATH);
            }
        });
    const auto took = Clock::now() - start;
    EXPECT_EQ(code, 128u + SIGKILL);
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(20)); // the encoder would sleep 30 s
    // The first call's SIGTERM was ignored: it took later calls, however few
    // a loaded machine manages in the grace period.
    EXPECT_GT(calls, 1);
}

} // namespace
} // namespace cw
