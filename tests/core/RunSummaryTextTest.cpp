/*
 * Checks the summary text of a run: the plural forms of file counts, the durations, and the counts
 * taken from the request and result rows. SummarizeRun does the counting and also fills Text;
 * RunSummaryText words a summary whose counts are set by hand.
 */
#include <gtest/gtest.h>

#include "conversion/RunSummaryText.h"

namespace cw {
namespace {

TEST(RunSummaryTextTest, FileCountsTakeTheirPluralForm) {
    // Polish has three forms: 1 plik, pliki when the last digit is 2 to 4, plików otherwise.
    // Endings 12 to 14 take plików, which is why 112 stands next to 124 here.
    const struct {
        int files;
        const char* en;
        const char* pl;
    } cases[] = {{0, "0 files", "0 plików"},       {1, "1 file", "1 plik"},
                 {2, "2 files", "2 pliki"},        {4, "4 files", "4 pliki"},
                 {5, "5 files", "5 plików"},       {12, "12 files", "12 plików"},
                 {14, "14 files", "14 plików"},    {22, "22 files", "22 pliki"},
                 {112, "112 files", "112 plików"}, {124, "124 files", "124 pliki"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileCountText(c.files, Language::English), c.en);
        EXPECT_EQ(FileCountText(c.files, Language::Polish), c.pl);
    }
}

TEST(RunSummaryTextTest, SummaryNamesTheCountsThatAreNotZero) {
    RunSummary c;
    c.Files = 7;
    c.Done = 5;
    c.Renamed = 1;
    c.Failed = 1;
    // 133'400 ms is 133 s with the rest dropped: 2 * 60 + 13.
    c.ElapsedMs = 133'400;
    EXPECT_EQ(RunSummaryText(c, Language::English), "7 files: 5 done, 1 renamed, 1 failed — 2 min 13 s");
    EXPECT_EQ(RunSummaryText(c, Language::Polish),
              "7 plików: zrobiono 5, zmieniono nazwę 1, błąd 1 — 2 min 13 s");
    RunSummary stopped;
    stopped.Files = 3;
    stopped.Overwritten = 1;
    stopped.Aborted = 1;
    stopped.NotReached = 1;
    stopped.ElapsedMs = 3'725'000;
    EXPECT_EQ(RunSummaryText(stopped, Language::English),
              "3 files: 1 overwritten, 1 aborted, 1 not started — 1 h 02 min 05 s");
    EXPECT_EQ(DurationText(64, Language::English), "1 min 04 s");
    EXPECT_EQ(DurationText(3600, Language::Polish), "1 godz. 00 min 00 s");
    EXPECT_EQ(DurationText(-4, Language::English), "0 s");
}

TEST(RunSummaryTextTest, CountsComeFromTheTickedRows) {
    RunRequest rq;
    rq.Rows.resize(5);
    rq.Rows[1].Checked = false;
    RunResult result;
    result.Aborted = true;
    // Rows match by index. Row 1 is unticked and not counted; row 4 is ticked but keeps its empty
    // result, which makes it not started: 5 - 1 = 4 files.
    result.Rows.resize(5);
    result.Rows[0] = {true, {FileOutcome::Converted, 0}, "a"};
    result.Rows[2] = {true, {FileOutcome::Failed, 1}, "c"};
    result.Rows[3] = {true, {FileOutcome::Aborted, 0}, "d"};
    const RunSummary c = SummarizeRun(rq, result, 2'000, Language::English);
    EXPECT_EQ(c.Files, 4);
    EXPECT_EQ(c.Done, 1);
    EXPECT_EQ(c.Failed, 1);
    EXPECT_EQ(c.Aborted, 1);
    EXPECT_EQ(c.NotReached, 1);
    EXPECT_TRUE(c.AbortedRun);
    EXPECT_EQ(c.Text, "4 files: 1 done, 1 failed, 1 aborted, 1 not started — 2 s");
}

} // namespace
} // namespace cw
