// What Console.cpp shares with the system's half of the console services
// (platform/posix/ConsolePosix.cpp, platform/win32/ConsoleWin32.cpp).
#pragma once

#include <ctime>

namespace cw::cli {

// The handler InstallStopSignals puts on Ctrl+C and SIGTERM: it only sets the
// flag that StopRequested reads.
extern "C" void OnStopSignal(int);

// Whether the signal is the system's hang-up signal.
bool IsHangUpSignal(int signal);

// `t` in local time, as localtime() gives it but safe on any thread.
std::tm LocalTime(std::time_t t);

} // namespace cw::cli
