// The few services of the operating system the command line needs, behind
// small functions so that each system has one place to implement them.
#pragma once

#include <string>

namespace cw::cli {

// Whether standard output / standard error is a terminal.
bool StdoutIsTerminal();

// Ctrl+C and SIGTERM set a flag instead of ending the program, so that the
// running encode is stopped and cleaned up as the Abort button does.
void InstallStopSignals();
bool StopRequested();
// How many of those signals came.
int StopSignalCount();
// The exit status of a run ended that way (130).
inline constexpr int kExitInterrupted = 130;

// The locale's decimal separator (the window reads the same) and whether the
// messages locale is Polish. Number formatting stays in the "C" locale.
char LocaleDecimalSeparator();
bool LocaleIsPolish();

// The date and time as the error log shows them.
void CurrentDateAndTime(std::string& date, std::string& time);

} // namespace cw::cli
