// The texts that describe a run as a whole: how far it is, how long it has
// left, and how it ended.
#pragma once

#include <cstdint>
#include <string>

#include "text/Lang.h"

namespace cw {

// "12 s", "1 min 04 s", "2 h 05 min 09 s" (the same units in Polish).
std::string DurationText(int64_t seconds);

// "Files: 7 done, 3 running, 10 waiting"
std::string FileCountsText(int done, int running, int waiting, Language lang);

// The outcomes of a run's ticked rows.
struct OutcomeCounts {
    int Files = 0;
    int Done = 0;
    int Renamed = 0;
    int Overwritten = 0;
    int Skipped = 0;
    int Failed = 0;
    int Aborted = 0;
    int NotReached = 0;
};

// "20 files: 18 done, 1 renamed, 1 failed — 1 min 04 s": "done" always, the
// other outcomes when they happened.
std::string RunSummaryText(const OutcomeCounts& counts, int64_t elapsedMs, Language lang);

} // namespace cw
