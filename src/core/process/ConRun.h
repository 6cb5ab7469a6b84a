// The console runner: starts a program with stdout and stderr on one pipe and
// stdin from /dev/null, in a process group of its own (on Windows: NUL, and a
// job object for the group), cuts its output into lines (LineAssembler), and
// returns its exit code once the output has ended. platform/posix and
// platform/win32 implement ConsoleProcess and PollOutputs; RunConsoleApp.cpp
// is the same on both.
#pragma once

#include "process/Escalation.h"
#include "process/LineAssembler.h"
#include "process/LineList.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cw {

// Exit code of a program that was still running 5000 ms after its output
// closed; the runner has then ended it with its group, as an abort does.
inline constexpr uint32_t kStillRunning = 259;
// A program killed by signal N reports kSignalExitBase + N.
inline constexpr uint32_t kSignalExitBase = 128;
// How long the runner waits for the program once its output has ended.
inline constexpr int kExitWaitMs = 5000;
// The idle callback runs when nothing has been reported for this long.
inline constexpr int kIdleIntervalMs = 50;
// Bytes taken from the pipe per read.
inline constexpr size_t kReadBufferSize = 10241;

// pid: the running program's process id; line: the completed line.
using TConsoleLineEvent = std::function<void(int pid, const std::string& line)>;
using IdleEvent = std::function<void()>;

// One running console program, read without blocking: the runner below uses
// one, the batch driver several at once, all watched by PollOutputs on the
// thread that handles the lines.
class ConsoleProcess {
public:
    // Starts exePath with args as argv[1..]. Completed lines go to `lines`
    // (may be null) and then to onLine. A program that cannot be started
    // raises std::system_error. The program dies with the thread that started
    // it, also when this process is killed.
    ConsoleProcess(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                   LineAssembler::LineSink onLine);
    // A program still running is ended under kAbortEnd and reaped.
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    int Pid() const { return pid_; }
    // The reading end of the output pipe, -1 once the output has ended (on
    // Windows only that test holds: 0 while the output is open).
    int OutputFd() const { return readFd_; }
    // One read of what the pipe holds (on POSIX after poll() has found it
    // readable; on Windows it never waits); the output counts as ended on end
    // of file or a read error. True when it read something or the output ended.
    bool ReadAvailable();
    // After the output has ended: reaps the program without blocking and
    // makes the final line completion. True once the exit code is known; a
    // program that outlives kExitWaitMs is ended under kAbortEnd and its exit
    // code is kStillRunning.
    bool TryFinish();
    bool Finished() const { return finished_; }
    uint32_t ExitCode() const { return exitCode_; }

    // While the program has not been reaped, each of these acts on it and all
    // it started (its process group; on Windows its job):
    // Pause() stops it where it is and Resume() lets it go on;
    void Pause();
    void Resume();
    // Terminate() asks it to end, so that the encoder may close its output
    // (Windows has no such request for a program without a console: there it
    // ends at once, with exit code 1), and Kill() ends it at once.
    void Terminate();
    void Kill();
    // Takes one step of an Escalation.
    void Apply(EscalationStep step) {
        if (step == EscalationStep::Terminate)
            Terminate();
        else if (step == EscalationStep::Kill)
            Kill();
    }
    // Ends the group under `policy` and waits until the program is reaped.
    void EndAndReap(EscalationPolicy policy);
    // Stops reading: the output counts as ended.
    void EndOutput();

private:
    // What the system keeps beyond the process id and the pipe's descriptor
    // (on Windows the process, pipe and job handles); platform/*/ConRun*.cpp.
    struct SystemHandles;
    // Reaps the program without blocking (the system's half of TryFinish):
    // true once its exit code is known; one that outlives its exit wait is
    // ended, its exit code "still running".
    bool TryReap();

    int pid_ = -1;
    int readFd_ = -1;
    bool reaped_ = false;
    bool finished_ = false;
    uint32_t exitCode_ = kStillRunning;
    std::chrono::steady_clock::time_point exitDeadline_{};
    bool outlived_ = false; // still running after the exit wait
    Escalation outlivedEnd_{kAbortEnd};
    LineAssembler assembler_;
    std::unique_ptr<SystemHandles> system_;
};

// Waits at most timeoutMs for output from any of the processes, reads what has
// arrived and finishes those whose output has ended. Finished processes are
// left alone; with none open it waits a short moment for their exits.
void PollOutputs(const std::vector<ConsoleProcess*>& processes, int timeoutMs);

// Runs exePath (a path, not looked up on PATH) with args as argv[1..]; argv[0]
// is exePath. Appends and replaces entries of `lines` (may be null) and calls
// onLine once per completed line and onIdle whenever 50 ms have passed without
// a callback, also while waiting for the exit. Returns the exit status, 128 + N
// for a program killed by signal N, or kStillRunning.
// A program that cannot be started raises std::system_error before any line is
// reported. When a callback throws, the program's process group is terminated
// and reaped, and the exception propagates.
uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle = {});

// What a short-lived program printed (stdout and stderr, each line ended by
// "\n"): at most maxBytes, cut there, and no longer waited for than
// timeLimit; the program is ended when either is reached.
struct CapturedOutput {
    std::string Text;
    bool Started = false; // false: it could not be started
    bool Whole = false;   // it ended of itself, within both limits
};
CapturedOutput CaptureOutput(const std::string& exePath, const std::vector<std::string>& args,
                             size_t maxBytes, std::chrono::milliseconds timeLimit);

} // namespace cw
