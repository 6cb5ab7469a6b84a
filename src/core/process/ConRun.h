// The console runner: starts a program with stdout and stderr on one pipe and
// stdin from /dev/null, in a process group of its own, cuts its output into
// lines (LineAssembler), and returns its exit code once the output has ended.
#pragma once

#include "process/LineList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cw {

// Exit code of a program that was still running 5000 ms after its output
// closed; the runner has then ended it with its process group.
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

// Runs exePath (a path, not looked up on PATH) with args as argv[1..]; argv[0]
// is exePath. Appends and replaces entries of `lines` (may be null) and calls
// onLine once per completed line and onIdle whenever 50 ms have passed without
// a callback, also while waiting for the exit. Returns the exit status, 128 + N
// for a program killed by signal N, or kStillRunning.
// The program dies with the thread that started it (also when this process is
// killed). A program that cannot be started raises std::system_error before any line is
// reported. When a callback throws, the program's process group is terminated
// and reaped, and the exception propagates.
uint32_t RunConsoleApp(const std::string& exePath, const std::vector<std::string>& args, LineList* lines,
                       const TConsoleLineEvent& onLine, const IdleEvent& onIdle = {});

} // namespace cw
