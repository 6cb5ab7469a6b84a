// The few services of the operating system the command line needs, behind
// small functions so that each system has one place to implement them.
#pragma once

#include <string>

namespace cw::cli {

// Whether standard output / standard error is a terminal.
bool StdoutIsTerminal();

// Ctrl+C, SIGTERM and SIGHUP (the terminal closed) set a flag instead of
// ending the program, so that the running encode is stopped and cleaned up as
// the Abort button does.
void InstallStopSignals();
bool StopRequested();
// How many of those signals came.
int StopSignalCount();
// The exit status of a run ended that way: 130 for Ctrl+C and SIGTERM, 129
// for a hang-up (SIGHUP, or the terminal of the live line gone).
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitHangUp = 129;
int StopExitCode();
// The terminal went away without a signal (its other end closed): a hang-up.
void StopForHangUp();
// Whether the terminal on standard output has been hung up (its other end
// closed); false for anything else.
bool StdoutHungUp();

// The locale's decimal separator (the window reads the same) and whether the
// messages locale is Polish. Number formatting stays in the "C" locale.
char LocaleDecimalSeparator();
bool LocaleIsPolish();

// The date and time as the error log shows them.
void CurrentDateAndTime(std::string& date, std::string& time);

} // namespace cw::cli
