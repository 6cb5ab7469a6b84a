// The console services on Windows.
#include "Console.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <io.h>

#include "platform/ConsoleSystem.h"

namespace cw::cli {

bool StdoutIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

void InstallStopSignals() {
    // The C runtime turns Ctrl+C into SIGINT.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool IsHangUpSignal(int) {
    return false; // a closed console ends the program
}

bool StdoutHungUp() {
    return false;
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

} // namespace cw::cli
