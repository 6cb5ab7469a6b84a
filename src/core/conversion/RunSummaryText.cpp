/*
 * Boils a run down to counts and one line of text, and words a second line for files done, running
 * and waiting. SummarizeRun sorts the ticked rows into counts, then hands the filled struct to
 * RunSummaryText, which builds on FileCountText and DurationText. Nothing is kept between calls.
 */
#include "conversion/RunSummaryText.h"

#include <cstdio>

#include "text/LangSummary.h"

namespace cw {

RunSummary SummarizeRun(const RunRequest& request, const RunResult& result, int64_t elapsedMs,
                        Language lang) {
    RunSummary c;
    for (size_t i = 0; i < request.Rows.size(); ++i) {
        if (!request.Rows[i].Checked)
            continue;
        ++c.Files;
        // Rows are matched by index, so both lists must keep the same order. The index test comes
        // first: rows past the end of a shorter result count as not reached.
        if (i >= result.Rows.size() || !result.Rows[i].Touched) {
            ++c.NotReached;
            continue;
        }
        // Tested before the outcome, so a file cut short counts as failed whatever its Outcome
        // holds.
        if (result.Rows[i].CutShort) {
            ++c.Failed;
            continue;
        }
        switch (result.Rows[i].Result.Outcome) {
        case FileOutcome::Converted:
        case FileOutcome::SizeLimitReached: // converted all the same
            ++c.Done;
            break;
        case FileOutcome::Renamed:
            ++c.Renamed;
            break;
        case FileOutcome::Overwritten:
            ++c.Overwritten;
            break;
        case FileOutcome::Skipped:
            ++c.Skipped;
            break;
        case FileOutcome::Failed:
            ++c.Failed;
            break;
        case FileOutcome::Aborted:
            ++c.Aborted;
            break;
        }
    }
    c.AbortedRun = result.Aborted;
    c.ElapsedMs = elapsedMs;
    // Must come last: the text is built from the counts and ElapsedMs set above.
    c.Text = RunSummaryText(c, lang);
    return c;
}

std::string FileCountText(int files, Language lang) {
    const std::string n = std::to_string(files);
    if (lang != Language::Polish)
        return n + (files == 1 ? " file" : " files");
    if (files == 1)
        return n + " plik";
    // The last two digits, since 12 to 14 break the last digit's rule: 22 gives "pliki", but 112
    // (ones 2, tens 12) gives "plików".
    const int tens = files % 100;
    const int ones = files % 10;
    const bool few = ones >= 2 && ones <= 4 && (tens < 12 || tens > 14);
    return n + (few ? " pliki" : " plików");
}

std::string DurationText(int64_t seconds, Language lang) {
    if (seconds < 0)
        seconds = 0;
    // 3605 seconds give h 1, m 60 % 60 = 0 and s 5: "1 h 00 min 05 s".
    const long long h = seconds / 3600;
    const long long m = seconds / 60 % 60;
    const long long s = seconds % 60;
    char buf[64];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld %s %02lld %s %02lld %s", h, txt::UnitHours(lang), m,
                      txt::kUnitMinutes, s, txt::kUnitSeconds);
    else if (m > 0)
        std::snprintf(buf, sizeof buf, "%lld %s %02lld %s", m, txt::kUnitMinutes, s, txt::kUnitSeconds);
    else
        std::snprintf(buf, sizeof buf, "%lld %s", s, txt::kUnitSeconds);
    return buf;
}

std::string RunSummaryText(const RunSummary& c, Language lang) {
    std::string text = FileCountText(c.Files, lang) + ":";
    bool first = true;
    // A zero count returns before `first` changes, so the first word printed follows the colon
    // without a comma.
    const auto add = [&](int count, const LangText& word) {
        if (count == 0)
            return;
        text += first ? " " : ", ";
        first = false;
        if (lang == Language::Polish)
            text += std::string(word(lang)) + " " + std::to_string(count);
        else
            text += std::to_string(count) + " " + word(lang);
    };
    add(c.Done, txt::SummaryDone);
    add(c.Renamed, txt::SummaryRenamed);
    add(c.Overwritten, txt::SummaryOverwritten);
    add(c.Skipped, txt::SummarySkipped);
    add(c.Failed, txt::SummaryFailed);
    add(c.Aborted, txt::SummaryAborted);
    add(c.NotReached, txt::SummaryNotStarted);
    // Rounds to the nearest second: 1499 ms shows as 1 s, 1500 ms as 2 s.
    return text + txt::kSummaryDash + DurationText((c.ElapsedMs + 500) / 1000, lang);
}

std::string FileCountsText(int done, int running, int waiting, Language lang) {
    if (lang == Language::Polish)
        return "Pliki: gotowe " + std::to_string(done) + ", w toku " + std::to_string(running) +
               ", oczekujące " + std::to_string(waiting);
    return "Files: " + std::to_string(done) + " done, " + std::to_string(running) + " running, " +
           std::to_string(waiting) + " waiting";
}

} // namespace cw
