/*
 * Turns the rows of a run into counts, and the counts with a duration into one line in the given
 * language. CountOutcomes pairs request and result rows by index; RunSummaryText then joins the
 * texts of FileCountText and DurationText around the counts. The functions share no state, and
 * EstimateSecondsLeft stands apart, working from elapsed time and percent alone.
 */
#include "conversion/RunSummary.h"

#include <cmath>

#include "text/LangSummary.h"

namespace cw {

RunCounts CountOutcomes(const RunRequest& request, const RunResult& result) {
    RunCounts c;
    for (size_t i = 0; i < request.Rows.size(); ++i) {
        if (!request.Rows[i].Checked)
            continue;
        ++c.Files;
        // The index is tested first, since the result may hold fewer rows than the request; a
        // ticked row past its end counts as not started.
        if (i >= result.Rows.size() || !result.Rows[i].Touched) {
            ++c.NotStarted;
            continue;
        }
        switch (result.Rows[i].Result.Outcome) {
        case FileOutcome::Converted:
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
    return c;
}

std::string FileCountText(int files, Language lang) {
    const std::string n = std::to_string(files);
    if (lang != Language::Polish)
        return n + (files == 1 ? " file" : " files");
    if (files == 1)
        return n + " plik";
    const int tens = files % 100;
    const int ones = files % 10;
    // The last digit decides, except for 12 to 14: 22 has ones 2 and tens 22, so "pliki"; 112 has
    // tens 12, so "plików".
    const bool few = ones >= 2 && ones <= 4 && (tens < 12 || tens > 14);
    return n + (few ? " pliki" : " plików");
}

std::string DurationText(int64_t seconds, Language lang) {
    if (seconds < 0)
        seconds = 0;
    const int64_t h = seconds / 3600;
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    std::string text;
    if (h > 0)
        text += std::to_string(h) + " " + txt::UnitHours(lang) + " ";
    if (h > 0 || m > 0)
        text += std::to_string(m) + " " + txt::kUnitMinutes + " ";
    return text + std::to_string(s) + " " + txt::kUnitSeconds;
}

std::string RunSummaryText(const RunCounts& c, int64_t seconds, Language lang) {
    std::string text = FileCountText(c.Files, lang) + ":";
    bool first = true;
    // A zero count leaves `first` alone, so the first count shown follows the colon without a
    // comma.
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
    add(c.NotStarted, txt::SummaryNotStarted);
    return text + txt::kSummaryDash + DurationText(seconds, lang);
}

int64_t EstimateSecondsLeft(double elapsedSec, int percent) {
    if (percent <= 0 || elapsedSec <= 0)
        return -1;
    if (percent >= 100)
        return 0;
    // The guards above leave percent at 1 to 99, so the divisor is never zero. 30 s at 25 percent
    // give 30 * 75 / 25 = 90 s left.
    return static_cast<int64_t>(std::llround(elapsedSec * (100 - percent) / percent));
}

} // namespace cw
