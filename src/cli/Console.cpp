/*
 * Implements the terminal, signal, locale and clock calls for Windows and POSIX systems. A stop
 * signal only sets g_stop, which nothing here clears again, so a run ends where its own loop asks
 * StopRequested.
 */
#include "Console.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cw::cli {

namespace {

// The type that a signal handler may write while the interrupted code reads it.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int) {
    g_stop = 1;
}

} // namespace

bool StdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

void InstallStopSignals() {
#ifdef _WIN32
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be resumed carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on our output (| head) is no reason to leave an encode half done.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StopRequested() {
    return g_stop != 0;
}

char LocaleDecimalSeparator() {
    char sep = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const std::lconv* conv = std::localeconv();
        // The result is one char, so a separator of several bytes falls back to '.'.
        if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
            sep = conv->decimal_point[0];
    }
    // Without this a locale with a decimal comma would make JsonLine::Num print "1,500", which is
    // not a JSON number.
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

bool LocaleIsPolish() {
    // The first of these that is set decides, as for the messages of every program.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. "pl_PL.UTF-8" matches; "plx" does not.
        if (value != nullptr && value[0] != '\0')
            return value[0] == 'p' && value[1] == 'l' &&
                   (value[2] == '\0' || value[2] == '_' || value[2] == '.');
    }
    return false;
}

void CurrentDateAndTime(std::string& date, std::string& time) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    date = buf;
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    time = buf;
}

} // namespace cw::cli
