// The console services on POSIX.
#include "Console.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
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
    // Closing the terminal: the encode is stopped and cleaned up all the same.
    sigaction(SIGHUP, &action, nullptr);
    // A closed pipe on our output (| head) is no reason to leave an encode half done.
    std::signal(SIGPIPE, SIG_IGN);
}

bool IsHangUpSignal(int signal) {
    return signal == SIGHUP;
}

bool StdoutHungUp() {
    // A terminal whose other end has closed reports a hang-up; a pipe's
    // reader going away is not one (| head is no reason to stop).
    if (::isatty(STDOUT_FILENO) == 0 && errno != EIO)
        return false;
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace cw::cli
