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

volatile std::sig_atomic_t g_stop = 0;

} // namespace

extern "C" void OnStopSignal(int) {
    // Counted: a watch stops at the first and gives up its file at the second.
    if (g_stop < 100)
        g_stop = g_stop + 1;
}

bool StopRequested() {
    return g_stop != 0;
}

int StopSignalCount() {
    return g_stop;
}

char LocaleDecimalSeparator() {
    char sep = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const std::lconv* conv = std::localeconv();
        if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
            sep = conv->decimal_point[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

bool LocaleIsPolish() {
    // The first of these that is set decides, as for the messages of every program.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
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
