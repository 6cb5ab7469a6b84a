// What a finished run comes to in words: the outcomes counted into a
// RunSummary and its line for both front ends.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/RunEvents.h"
#include "conversion/RunRequest.h"
#include "text/Lang.h"

namespace cw {

// The counts of the ticked rows, the elapsed time and the text.
RunSummary SummarizeRun(const RunRequest& request, const RunResult& result, int64_t elapsedMs, Language lang);

// "1 file", "3 files"; Polish "1 plik", "3 pliki", "5 plików", "22 pliki".
std::string FileCountText(int files, Language lang);
// "13 s", "2 min 13 s", "1 min 04 s", "1 h 00 min 05 s" (whole seconds).
std::string DurationText(int64_t seconds, Language lang);
// "7 files: 5 done, 1 renamed, 1 failed — 2 min 13 s": the counts that are not
// zero, in the order of RunSummary's fields.
std::string RunSummaryText(const RunSummary& summary, Language lang);

// "Files: 7 done, 3 running, 10 waiting"
std::string FileCountsText(int done, int running, int waiting, Language lang);

} // namespace cw
