// What a finished run comes to: the outcomes counted, the summary line both
// front ends show, and the time-left estimate of a running file.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/BatchConverter.h"
#include "text/Lang.h"

namespace cw {

struct RunCounts {
    int Files = 0; // ticked rows
    int Done = 0;
    int Renamed = 0;
    int Overwritten = 0;
    int Skipped = 0;
    int Failed = 0;
    int Aborted = 0;
    int NotStarted = 0; // ticked rows an abort left alone
};

RunCounts CountOutcomes(const RunRequest& request, const RunResult& result);

// "1 file", "3 files"; Polish "1 plik", "3 pliki", "5 plików", "22 pliki".
std::string FileCountText(int files, Language lang);
// "13 s", "2 min 13 s", "1 h 0 min 5 s" (whole seconds).
std::string DurationText(int64_t seconds, Language lang);
// "7 files: 5 done, 1 renamed, 1 failed — 2 min 13 s": the counts that are not
// zero, in the order of the list above.
std::string RunSummaryText(const RunCounts& counts, int64_t seconds, Language lang);

// Seconds still to go for a file `percent` done after `elapsedSec`; -1 while
// nothing can be said (no progress yet, or none known).
int64_t EstimateSecondsLeft(double elapsedSec, int percent);

} // namespace cw
