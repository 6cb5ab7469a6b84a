/*
 * Turns the numbers of a run into short texts. The summary builds on the duration text and picks
 * the noun form for its file count, while the line of file counts avoids declension by putting
 * Polish words before the numbers. The functions keep no state.
 */
#include "text/RunTexts.h"

#include <cstdio>

namespace cw {

namespace {

std::string TwoDigits(int64_t n) {
    // Room for the longest int64_t, 20 characters with its sign, and the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
    return buf;
}

// Polish nouns after a number: 1 plik, 2-4 pliki (but 12-14 plików), 5 plików.
const char* PolishPlural(int n, const char* one, const char* few, const char* many) {
    if (n == 1)
        return one;
    // The last two digits decide the teens: 22 gives few, but 12 and 112 give many, as do 0 and
    // 21.
    const int tens = n % 100;
    const int units = n % 10;
    return units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? few : many;
}

} // namespace

std::string DurationText(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    const int64_t h = seconds / 3600;
    // Minutes left over after full hours: 7509 s is 125 min, so 5 remain and the text is "2 h 05
    // min 09 s".
    const int64_t m = seconds / 60 % 60;
    const int64_t s = seconds % 60;
    if (h > 0)
        return std::to_string(h) + " h " + TwoDigits(m) + " min " + TwoDigits(s) + " s";
    if (m > 0)
        return std::to_string(m) + " min " + TwoDigits(s) + " s";
    return std::to_string(s) + " s";
}

std::string FileCountsText(int done, int running, int waiting, Language lang) {
    if (lang == Language::Polish)
        return "Pliki: gotowe " + std::to_string(done) + ", w toku " + std::to_string(running) +
               ", oczekujące " + std::to_string(waiting);
    return "Files: " + std::to_string(done) + " done, " + std::to_string(running) + " running, " +
           std::to_string(waiting) + " waiting";
}

std::string RunSummaryText(const OutcomeCounts& c, int64_t elapsedMs, Language lang) {
    const bool pl = lang == Language::Polish;
    std::string text = std::to_string(c.Files) + " ";
    text += pl ? PolishPlural(c.Files, "plik", "pliki", "plików") : (c.Files == 1 ? "file" : "files");
    text += ": ";
    const auto part = [&](int n, const char* en, const char* plText, bool always = false) {
        if (n == 0 && !always)
            return;
        // Only the text right after ": " ends in a space, so the first part gets no comma and
        // later ones do.
        if (text.back() != ' ')
            text += ", ";
        text += pl ? std::string(plText) + " " + std::to_string(n) : std::to_string(n) + " " + en;
    };
    part(c.Done, "done", "gotowe", true);
    part(c.Renamed, "renamed", "ze zmienioną nazwą");
    part(c.Overwritten, "overwritten", "nadpisane");
    part(c.Skipped, "skipped", "pominięte");
    part(c.Failed, "failed", "z błędem");
    part(c.Aborted, "aborted", "przerwane");
    part(c.NotReached, "not started", "nierozpoczęte");
    // Rounds to the nearest second: 63500 ms becomes 64 s, shown as "1 min 04 s".
    text += " \u2014 " + DurationText((elapsedMs + 500) / 1000);
    return text;
}

} // namespace cw
