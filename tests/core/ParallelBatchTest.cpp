// Several files at once against the scripted fake encoder, which records when
// each of its runs starts and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/BatchConverter.h"
#include "core/FakeRunListener.h"
#include "core/ScriptedEncoder.h"
#include "support/EncoderLog.h"
#include "support/TempDir.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A progress line, a pause, then the output file of `size` bytes and the exit code.
std::string Encodes(int size, int exitCode = 0, int sleepMs = 150) {
    return "--out\nframe=1 fps=1 q=1 size=1kB time=00:00:01.00 bitrate=1\\r\n--sleep\n" +
           std::to_string(sleepMs) + "\n--file\n@last\n" + std::to_string(size) + "\n--exit\n" +
           std::to_string(exitCode);
}

using Record = test::EncoderRecord;

std::vector<Record> ReadRecords(const std::string& path) {
    return test::ReadEncoderRecords(path);
}

using test::MostAlive;

// One run with its own directory, log, listener and scripts, so that a test can hold two of them
// and compare the results. Inputs and outputs share the directory "in".
struct Batch {
    test::TempDir dir;
    // Declared after dir because its initialiser uses it. The log lies outside "in", or Outputs
    // would list it as a result.
    std::string log = dir.File("encoder.log");
    TConversionState state;
    int errorCount = 0;
    test::FakeRunListener view;
    test::ScriptedEncoder encoder;
    RunRequest rq;

    Batch() {
        rq.EncoderPath = FAKE_ENCODER_PATH;
        rq.Dialect = EncoderDialect::Legacy;
        // AddRow writes into this directory and Outputs iterates over it, which throws if it does
        // not exist.
        fs::create_directory(dir.File("in"));
    }
    // The environment belongs to the whole process, so variables left set would reach the encoders
    // of later tests.
    ~Batch() {
        ::unsetenv("FAKE_ENCODER_LOG");
        ::unsetenv("FAKE_ENCODER_SCRIPT");
    }
    // The script is stored under the full input path. Outputs uses the same keys to tell inputs
    // from results, so a row has to be added here even when a test runs another encoder.
    void AddRow(const std::string& name, std::string script) {
        dir.Write("in/" + name, "video");
        rq.Rows.push_back(FileRow{TLiRec{name, dir.File("in"), "5 bytes", "Ready"}, true});
        encoder.scripts[dir.File("in/" + name)] = std::move(script);
    }
    // The log variable is set for each run and not in the constructor: with two batches in one
    // test, the second would otherwise take the first one's log as well. The view is passed with
    // its own Control, which is the one the tests abort and pause through.
    RunResult Run(int atOnce) {
        rq.FilesAtOnce = atOnce;
        ::setenv("FAKE_ENCODER_LOG", log.c_str(), 1);
        BatchConverter driver(state, errorCount, view, view, view.Control());
        driver.SetPauseMs(0);
        return driver.Run(rq, encoder);
    }
    // Every file of the input directory but the inputs, with its size.
    std::map<std::string, uintmax_t> Outputs() const {
        // The map sorts by name, so two runs compare equal whatever order the directory lists its
        // files in. Partial files left by a failed or aborted encode show up here too.
        std::map<std::string, uintmax_t> files;
        for (const auto& e : fs::directory_iterator(dir.File("in"))) {
            const std::string name = e.path().filename().string();
            if (encoder.scripts.count(e.path().string()) == 0)
                files[name] = fs::file_size(e.path());
        }
        return files;
    }
};

// Twelve rows, two of them failing and one with an output in its way.
void FillTwelve(Batch& b) {
    for (int i = 0; i < 12; ++i) {
        const std::string name = "clip" + std::to_string(i) + ".avi";
        // The two failures have different codes, so the order of their log entries can be checked.
        const int exitCode = i == 3 ? 1 : i == 8 ? 2 : 0;
        // The size names the row: 105 bytes can only come from clip5, whatever the file is called
        // in the end.
        b.AddRow(name, Encodes(100 + i, exitCode));
    }
    b.dir.Write("in/clip5.mp4", "in the way");
}

// The run with one file at a time is the reference. Whatever the four encoders finish first,
// statuses, files, log entries and the summary must come out as they do in list order.
TEST(ParallelBatchTest, TwelveRowsAtFourEndAsAtOneWithNeverMoreThanFourAlive) {
    Batch one, four;
    FillTwelve(one);
    FillTwelve(four);
    const RunResult r1 = one.Run(1);
    const RunResult r4 = four.Run(4);

    EXPECT_EQ(four.view.rowStatus, one.view.rowStatus);
    EXPECT_EQ(four.view.rowStatus[3], "Error (1)");
    EXPECT_EQ(four.view.rowStatus[5], "OK - Renamed");
    EXPECT_EQ(four.Outputs(), one.Outputs());
    EXPECT_EQ(four.Outputs().at("clip5_001.mp4"), 105u);
    // The script writes its file before it exits with 1, so a missing clip3.mp4 means that the
    // failed output was removed.
    EXPECT_EQ(four.Outputs().count("clip3.mp4"), 0u);
    ASSERT_EQ(four.view.logEntries.size(), 2u);
    // Entries name the exit code first; the order and numbers follow the list.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(four.view.logEntries[i].second, one.view.logEntries[i].second);
        // Twelve characters cover "ExitCode: 1" and its carriage return. The rest of the text is
        // not compared, as the two batches work in different directories.
        EXPECT_EQ(four.view.logEntries[i].first.substr(0, 12), one.view.logEntries[i].first.substr(0, 12));
    }
    EXPECT_EQ(four.view.logEntries[0].first.rfind("ExitCode: 1\r\n", 0), 0u);
    EXPECT_EQ(four.view.logEntries[1].first.rfind("ExitCode: 2\r\n", 0), 0u);
    EXPECT_EQ(four.errorCount, 2);
    EXPECT_EQ(r4.Aborted, r1.Aborted);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(r4.Rows[i].Result.Outcome, r1.Rows[i].Result.Outcome) << i;
        // Only the file names can match, since each batch has its own temporary directory.
        EXPECT_EQ(fs::path(r4.Rows[i].OutputPath).filename(), fs::path(r1.Rows[i].OutputPath).filename())
            << i;
    }
    // The counts add up to the list: 9 done, 1 renamed and 2 failed make 12. Searching from
    // position 0 makes this a test of how the text begins.
    EXPECT_EQ(four.view.summary.Text.rfind("12 files: 9 done, 1 renamed, 2 failed", 0), 0u)
        << four.view.summary.Text;

    EXPECT_EQ(MostAlive(ReadRecords(one.log)), 1);
    const int most = MostAlive(ReadRecords(four.log));
    EXPECT_LE(most, 4);
    EXPECT_GE(most, 2); // each sleeps 150 ms: four at a time overlap
    // Each of the 12 runs leaves two records, one for its start and one for its end.
    EXPECT_EQ(ReadRecords(four.log).size(), 24u);
}

// Every ticked row is named "Waiting" by the first report, before any file
// starts; an abort names the rows it kept from starting, and only those.
TEST(ParallelBatchTest, QueuedRowsAreNamedAtTheStartAndUnstartedOnesAtTheEnd) {
    Batch b;
    for (int i = 0; i < 7; ++i)
        b.AddRow("c" + std::to_string(i) + ".avi",
                 "--file\n@last\n50\n--out\nframe=1 time=00:00:01.00 size=1kB\\r\n--sleep\n20000");
    // An unticked row belongs neither to the queued rows nor to those reported as not started.
    b.rq.Rows[5].Checked = false;
    b.view.onPump = [&b](test::FakeRunListener& v) {
        // With three at once, rows 0 to 2 are running when the third start is counted. Their
        // scripts sleep 20 s, so no place comes free and rows 3, 4 and 6 cannot start before the
        // abort.
        if (b.encoder.runs == 3)
            v.Control().Abort();
    };
    b.Run(3);
    EXPECT_EQ(b.view.queuedRows, (std::vector<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(b.view.queuedStatus, "Waiting");
    // No file had started when the rows were queued (by the first report, which shows the progress window).
    const auto& events = b.view.events;
    // If "show progress" never came, find returns the end, which lies before no other position,
    // and the comparison below fails as it should.
    const auto firstReport = std::find(events.begin(), events.end(), "show progress");
    const auto firstRow = std::find_if(events.begin(), events.end(),
                                       [](const std::string& e) { return e.rfind("row ", 0) == 0; });
    EXPECT_LT(firstReport, firstRow);
    EXPECT_EQ(b.view.notStartedRows, (std::vector<int>{3, 4, 6}));
    EXPECT_EQ(b.view.notStartedStatus, "Not started");
    EXPECT_EQ(b.view.summary.NotReached, 3);

    // A run that gets through names none, in Polish too.
    Batch whole;
    for (int i = 0; i < 3; ++i)
        whole.AddRow("c" + std::to_string(i) + ".avi", Encodes(10));
    whole.rq.Lang = Language::Polish;
    whole.Run(2);
    EXPECT_EQ(whole.view.queuedStatus, "Oczekuje");
    EXPECT_EQ(whole.view.queuedRows.size(), 3u);
    EXPECT_TRUE(whole.view.notStartedRows.empty());
    EXPECT_TRUE(whole.view.notStartedStatus.empty());
}

TEST(ParallelBatchTest, AbortEndsEveryEncoderAndLeavesNoPartialFile) {
    Batch b;
    for (int i = 0; i < 6; ++i)
        b.AddRow("c" + std::to_string(i) + ".avi",
                 "--file\n@last\n50\n--out\nframe=1 time=00:00:01.00 size=1kB\\r\n--sleep\n20000");
    // The abort waits for the third start, so it has three encoders to end and three rows that
    // never ran.
    b.view.onPump = [&b](test::FakeRunListener&) {
        if (b.encoder.runs == 3)
            b.view.Control().Abort();
    };
    const auto started = Clock::now();
    const RunResult result = b.Run(3);
    // The encoders would run for 20 s if the abort did not end them.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(b.encoder.runs, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.view.rowStatus[i], "Aborted") << i;
    // Rows that never started get no status of their own. count is used because reading with []
    // would add the missing entry.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(b.view.rowStatus.count(i), 0u) << i;
    // The message is only evaluated when the check fails, so begin() is not dereferenced on an
    // empty map.
    EXPECT_TRUE(b.Outputs().empty()) << b.Outputs().begin()->first;
    // Signal 0 sends nothing and only asks whether the process exists. An ended child that was not
    // waited for still exists, so a failing kill shows that it was reaped as well.
    for (const Record& r : ReadRecords(b.log))
        EXPECT_NE(::kill(r.pid, 0), 0) << r.pid; // gone and reaped
    EXPECT_EQ(b.view.summary.Aborted, 3);
    EXPECT_EQ(b.view.summary.NotReached, 3);
}

TEST(ParallelBatchTest, RowsThatWouldShareAnOutputGetDifferentNames) {
    Batch b;
    // Overwrite is the policy most likely to let rows replace each other: all three would go to
    // a.mp4. The sizes 11, 12 and 13 show which row wrote which file, and the names must follow
    // the list and not the order of finishing.
    b.rq.IfExists = OutputExistsPolicy::Overwrite;
    b.AddRow("a.avi", Encodes(11));
    b.AddRow("a.mkv", Encodes(12));
    b.AddRow("a.mov", Encodes(13));
    b.Run(3);
    const std::map<std::string, uintmax_t> expected{{"a.mp4", 11}, {"a_001.mp4", 12}, {"a_002.mp4", 13}};
    EXPECT_EQ(b.Outputs(), expected);
    EXPECT_EQ(b.view.rowStatus[0], "Done");
    EXPECT_EQ(b.view.rowStatus[1], "OK - Renamed");
}

// Reads the state letter from the process's stat line, or gives '?' when the line cannot be read.
// The program name stands in parentheses and may itself hold spaces or parentheses, so the last
// ')' is searched for. In "7 (sh) S 1" it is at index 5 and the state at index 7.
char ProcessState(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

TEST(ParallelBatchTest, PauseStopsEveryEncoderAndResumeLetsThemFinish) {
    Batch b;
    b.AddRow("a.avi", Encodes(21, 0, 600));
    b.AddRow("b.avi", Encodes(22, 0, 600));
    Clock::time_point pausedAt{};
    std::vector<char> statesWhilePaused;
    std::string statusWhilePaused;
    b.view.onPump = [&](test::FakeRunListener& v) {
        const auto now = Clock::now();
        // An empty pausedAt means not paused yet, so the pause is requested only once. The two log
        // records are waited for as well as the two starts, because they show that both encoders
        // are really running and have their process ids in the log.
        if (b.encoder.runs == 2 && pausedAt == Clock::time_point{} && ReadRecords(b.log).size() == 2) {
            b.view.Control().SetPaused(true);
            pausedAt = now;
        } else if (b.view.Control().PauseRequested() && now - pausedAt > std::chrono::milliseconds(800)) {
            // The states are read after more than 800 ms of pause. An encoder only sleeps 600 ms,
            // so one that was not stopped would have ended by now and would not show 'T', the
            // state of a stopped process.
            for (const Record& r : ReadRecords(b.log))
                statesWhilePaused.push_back(ProcessState(r.pid));
            statusWhilePaused = v.status;
            b.view.Control().SetPaused(false);
        }
    };
    const auto started = Clock::now();
    b.Run(2);
    // Stopped, not sleeping: neither reached its end while paused.
    EXPECT_EQ(statesWhilePaused, (std::vector<char>{'T', 'T'}));
    EXPECT_EQ(statusWhilePaused, "Paused");
    EXPECT_EQ(ReadRecords(b.log).size(), 4u); // both ended after the resume
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(800));
    EXPECT_EQ(b.view.rowStatus[0], "Done");
    EXPECT_EQ(b.view.rowStatus[1], "Done");
    EXPECT_TRUE(std::any_of(b.view.runProgress.begin(), b.view.runProgress.end(),
                            [](const RunProgress& p) { return p.Paused; }));
    // The last report has to take the pause back, or the display would stay on paused after the
    // run.
    EXPECT_FALSE(b.view.runProgress.back().Paused);
}

TEST(ParallelBatchTest, RowsShowTheirPercentageAndTheRunItsCounts) {
    Batch b;
    // The probe gives each file 2 s; the encoder reports 1 s of it.
    struct TwoSeconds : test::ScriptedEncoder {
        // The scripts report time=00:00:01.00, so a duration of 2 s makes 1 / 2, the 50 % looked
        // for below. The base probe still runs first and the duration is set over its result.
        ProbeEnd Probe(const std::string& in, TMediaInfo& info, const ProbeKeepGoing& keepGoing) override {
            ScriptedEncoder::Probe(in, info, keepGoing);
            info.DurationSec = 2;
            return ProbeEnd::Answered;
        }
    } encoder;
    b.AddRow("a.avi", Encodes(10, 0, 400));
    b.AddRow("b.avi", Encodes(10, 0, 400));
    b.AddRow("c.avi", Encodes(10, 0, 400));
    // AddRow filled the batch's own encoder, but this test passes its local one to the driver, so
    // the scripts have to be copied over.
    encoder.scripts = b.encoder.scripts;
    std::vector<std::string> rowTexts, statuses;
    b.view.onPump = [&](test::FakeRunListener& v) {
        // Texts are collected at each pump because the percentage is soon replaced by the final
        // status.
        rowTexts.push_back(v.rowStatus[0]);
        statuses.push_back(v.status);
    };
    b.rq.FilesAtOnce = 2;
    ::setenv("FAKE_ENCODER_LOG", b.log.c_str(), 1);
    BatchConverter driver(b.state, b.errorCount, b.view, b.view, b.view.Control());
    driver.Run(b.rq, encoder);
    EXPECT_NE(std::find(rowTexts.begin(), rowTexts.end(), "Converting... 50 %"), rowTexts.end());
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const std::string& s) {
        return s.rfind("Files: 0 done, 2 running, 1 waiting", 0) == 0;
    }));
    EXPECT_EQ(b.view.rowStatus[2], "Done");
    EXPECT_EQ(b.view.progress, 100);
    EXPECT_EQ(b.view.runStarted, 1);
    EXPECT_EQ(b.view.runEnded, 1);
    EXPECT_EQ(b.view.summary.Done, 3);
}

} // namespace

// An encoder whose probe shows a picture of the given size (none: 0 x 0).
class SizedEncoder : public test::ScriptedEncoder {
public:
    int width = 0, height = 0;
    ProbeEnd Probe(const std::string& inputPath, TMediaInfo& info, const ProbeKeepGoing& keepGoing) override {
        const ProbeEnd end = ScriptedEncoder::Probe(inputPath, info, keepGoing);
        // Without a width no stream is added, so the driver sees a file whose picture size is
        // unknown.
        if (width > 0) {
            SourceStream video;
            video.Kind = StreamKind::Video;
            video.Width = width;
            video.Height = height;
            info.Layout.push_back(video);
        }
        return end;
    }
};

TEST(ParallelBatchTest, AutoStartsNoMoreEncodesThanMemoryHolds) {
    struct Case {
        const char* name;
        int format;
        int width, height; // the probe's picture; 0: none shown, taken as 1080 lines
        // The same budget holds more of the smaller pictures: 1000 MB lets one 1080-line encode
        // run but two of 720 lines, and 2000 MB lets two of 1080 lines run. FilesAtOnce stays at 4
        // and remains the upper bound where memory is no obstacle.
        int64_t budgetMB;  // below 0: no limit
        int most;
    };
    const Case cases[] = {
        {.name = "no limit", .format = kFormatMp4H264, .width = 0, .height = 0, .budgetMB = -1, .most = 4},
        {.name = "two 1080p encodes",
         .format = kFormatMp4H264,
         .width = 0,
         .height = 0,
         .budgetMB = 2000,
         .most = 2},
        {.name = "one 1080p encode",
         .format = kFormatMp4H264,
         .width = 1920,
         .height = 1080,
         .budgetMB = 1000,
         .most = 1},
        {.name = "two 720p encodes",
         .format = kFormatMp4H264,
         .width = 1280,
         .height = 720,
         .budgetMB = 1000,
         .most = 2},
        {.name = "sound is small",
         .format = kFormatMp3,
         .width = 0,
         .height = 0,
         .budgetMB = 1000,
         .most = 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        SizedEncoder encoder;
        encoder.width = c.width;
        encoder.height = c.height;
        // Eight clips are twice the highest limit, so places have to be given out again as encodes
        // end.
        for (int i = 0; i < 8; ++i) {
            b.AddRow("clip" + std::to_string(i) + ".avi", Encodes(100, 0, 200));
            encoder.scripts = b.encoder.scripts;
        }
        b.rq.Settings.OutputFormat = c.format;
        b.rq.Dialect = EncoderDialect::Modern;
        b.rq.FilesAtOnce = 4;
        b.rq.EncodeMemoryBudgetMB = c.budgetMB;
        ::setenv("FAKE_ENCODER_LOG", b.log.c_str(), 1);
        BatchConverter driver(b.state, b.errorCount, b.view, b.view, b.view.Control());
        driver.SetPauseMs(0);
        ASSERT_TRUE(driver.Run(b.rq, encoder).Completed);
        EXPECT_EQ(b.errorCount, 0);
        // The budget may only delay a row: all eight files have to be there at the end.
        EXPECT_EQ(b.Outputs().size(), 8u);
        // The count must be equal and not merely below the limit, so holding back more encodes
        // than the budget demands fails too.
        EXPECT_EQ(MostAlive(ReadRecords(b.log)), c.most); // each sleeps 200 ms: those let start overlap
    }
}
