// The console services that are the same on every system; the system's own
// are in platform/*/Console*.cpp.
#include "Console.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/ConsoleSystem.h"

namespace cw::cli {

namespace {

// The exit status the stop asks for; 0 while none was asked for. The first stop decides.
volatile std::sig_atomic_t g_stop = 0;    // the exit status the first stop signal chose
volatile std::sig_atomic_t g_signals = 0; // how many came

} // namespace

extern "C" void OnStopSignal(int signal) {
    // Counted: a watch stops at the first and gives up its file at the second.
    if (g_signals < 100)
        g_signals = g_signals + 1;
    if (g_stop == 0)
        g_stop = IsHangUpSignal(signal) ? kExitHangUp : kExitInterrupted;
}

bool StopRequested() {
    return g_stop != 0;
}

int StopSignalCount() {
    return g_signals;
}

int StopExitCode() {
    return g_stop != 0 ? static_cast<int>(g_stop) : kExitInterrupted;
}

void StopForHangUp() {
    if (g_stop == 0)
        g_stop = kExitHangUp;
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
    const std::tm local = LocalTime(std::time(nullptr));
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    date = buf;
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    time = buf;
}

} // namespace cw::cli
