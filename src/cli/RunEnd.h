// The last words of a run for every way the command line runs one (here, a
// watched folder, a cluster): the JSON end event or the summary line.
#pragma once

#include "TerminalListener.h"
#include "conversion/RunEvents.h"
#include "conversion/RunRequest.h"

namespace cw::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

void PrintEnd(const RunRequest& rq, const RunSummary& counts, double seconds, int exitCode, bool completed,
              OutputMode mode, TerminalListener& terminal);

} // namespace cw::cli
