// The console services on POSIX.
#include "Console.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

#include "platform/ConsoleSystem.h"

namespace cw::cli {

bool StdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) != 0;
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on our output (| head) is no reason to leave an encode half done.
    std::signal(SIGPIPE, SIG_IGN);
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace cw::cli
