// Texts of the end-of-run summary and of the time figures shown while a run
// goes on, English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// "7 files: 5 done, 1 renamed, 1 failed — 2 min 13 s". English puts the
// number first, Polish after the word, so that no count has to agree with it.
inline constexpr LangText SummaryDone{"done", "zrobiono"};
inline constexpr LangText SummaryRenamed{"renamed", "zmieniono nazwę"};
inline constexpr LangText SummaryOverwritten{"overwritten", "nadpisano"};
inline constexpr LangText SummarySkipped{"skipped", "pominięto"};
inline constexpr LangText SummaryFailed{"failed", "błąd"};
inline constexpr LangText SummaryAborted{"aborted", "przerwano"};
inline constexpr LangText SummaryNotStarted{"not started", "nie rozpoczęto"};
inline constexpr const char* kSummaryDash = " — ";

// Hours, minutes, seconds: "1 h 2 min 13 s".
inline constexpr LangText UnitHours{"h", "godz."};
inline constexpr const char* kUnitMinutes = "min";
inline constexpr const char* kUnitSeconds = "s";

} // namespace cw::txt
