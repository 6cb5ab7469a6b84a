/*
 * Runs batches of video conversions through BatchConverter with a fake encoder and checks what a
 * user and the disk would see afterwards. A fixture builds a request row by row, gives each input
 * a small script for the encoder, and hands the driver a fake listener that records row statuses,
 * warnings, captions and log entries. A test sets up files and options first, calls Run, and then
 * compares the recorded view, the returned result and the files left in the temporary directory.
 * The view, the state and the error count outlive one driver, so tests that run twice clear what
 * they check again. Later tests skip the scripted encoder and start the fake program through an
 * environment variable, which lets them also steer the probing of files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "conversion/BatchConverter.h"
#include "core/CountingEncoder.h"
#include "core/FakeRunListener.h"
#include "core/ScriptedEncoder.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"
#include "text/LangConversion.h"
#include "text/LangSettings.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

// Runs the driver against the scripted fake encoder. Each input gets its own
// script.
struct BatchRun : ::testing::Test {
    test::TempDir tempDir;
    // Members are built in the order they are declared, so dir must stay below tempDir, and the
    // references scripts and encoderRuns below the encoder they are bound to.
    fs::path dir{tempDir.Path()};
    TConversionState state;
    int errorCount = 0;
    test::FakeRunListener view;
    test::ScriptedEncoder encoder;
    std::map<std::string, std::string>& scripts = encoder.scripts; // by input path; items one per line
    int& encoderRuns = encoder.runs;
    RunRequest rq;

    void SetUp() override {
        rq.EncoderPath = FAKE_ENCODER_PATH;
        rq.Dialect = EncoderDialect::Modern;
        // Set to a value other than Nothing so that the tests can tell a run that carried the
        // choice through from one that dropped it after an error or an abort.
        rq.After = AfterConversionAction::CloseApplication;
    }
    // The environment belongs to the whole process, so a script left in it would reach the
    // encoders of the tests that follow.
    void TearDown() override { ::unsetenv("FAKE_ENCODER_SCRIPT"); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // A ticked row for dir/name whose conversion runs `script` (the
    // placeholder OUT stands for the file the encoder writes).
    void AddRow(const std::string& name, std::string script, bool checked = true) {
        std::ofstream(dir / name) << "video";
        // The row's position in rq.Rows is the key used later in view.rowStatus, so the order of
        // the AddRow calls matters. Rows stay in rq between runs unless a test replaces the
        // request.
        rq.Rows.push_back(FileRow{TLiRec{name, dir.string(), "5 bytes", "Ready"}, checked});
        scripts[P(name)] = std::move(script);
    }
    // Builds a script that prints one progress line, writes `size` bytes to `path` and exits with
    // `exitCode`. A newline separates the script's items, so a control character inside an item is
    // spelled as an escape, hence the doubled backslash before r.
    static std::string Writes(const std::string& path, int size, int exitCode = 0) {
        return "--out\nframe=1 fps=1 q=1 size=1kB time=00:00:01.00 bitrate=1\\r\n--file\n" + path + "\n" +
               std::to_string(size) + "\n--exit\n" + std::to_string(exitCode);
    }
    // Takes the name of the final output, not of the input. It must be the name the driver will
    // settle on, such as a_001.mp4 after a rename, or the script writes a file the driver does not
    // look for.
    std::string TempOf(const std::string& name) const { return TemporaryOutputPath(P(name)); }
    // Each call makes a new driver but passes the same state, error count and view, so values
    // recorded by an earlier run in the same test are still there. The pause is set to 0 to keep
    // the tests quick.
    RunResult Run() {
        BatchConverter driver(state, errorCount, view, view, view.Control());
        driver.SetPauseMs(0);
        return driver.Run(rq, encoder);
    }
    // Looks only at the entries directly in dir. A test that converts into a subdirectory has to
    // check that one itself.
    bool NoTemporaryFiles() const {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                return false;
        return true;
    }
};

// A file that cannot be opened reads as an empty string, so comparing with a size above zero also
// proves that the file exists, while an empty result proves nothing about it.
std::string Content(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(BatchRun, SecondOfThreeFailsTheBatchGoesOnAndTheLogHoldsOneEntry) {
    AddRow("a.avi", Writes(TempOf("a.mp4"), 100));
    // This encoder writes no file and exits with 1, and that code is the number expected in the
    // status, the caption and the log entry.
    AddRow("b.avi", "--out\nb.avi: Invalid data found when processing input\\n\n--exit\n1");
    AddRow("c.avi", Writes(TempOf("c.mp4"), 100));
    const RunResult result = Run();

    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(view.rowStatus[1], "Error (1)");
    EXPECT_EQ(view.rowStatus[2], "Done");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_EQ(view.logEntries[0].second, 1);
    // rfind with position 0 can match only at the start, so a result of 0 means that the entry
    // begins with this text.
    EXPECT_EQ(view.logEntries[0].first.rfind("ExitCode: 1\r\n", 0), 0u);
    EXPECT_NE(view.logEntries[0].first.find("Invalid data found when processing input\r\n"),
              std::string::npos);
    EXPECT_EQ(view.errorsWindowShown, 1);
    EXPECT_EQ(view.errorsCaption, "Errors (1)");
    EXPECT_EQ(errorCount, 1);
    // The request asked for CloseApplication. One failed row is enough to cancel that, so the
    // errors window stays open to be read.
    EXPECT_EQ(result.After, AfterConversionAction::Nothing);
    EXPECT_EQ(view.abortCaption, "Close");
    EXPECT_EQ(Content(dir / "a.mp4").size(), 100u);
    EXPECT_FALSE(fs::exists(dir / "b.mp4"));
    EXPECT_EQ(Content(dir / "c.mp4").size(), 100u);
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_FALSE(state.Converting);
    EXPECT_EQ(view.enabled, 1);
}

TEST_F(BatchRun, AbortInTheSecondFileStopsTheRunAndKeepsTheOlderOutput) {
    rq.IfExists = OutputExistsPolicy::Overwrite;
    AddRow("a.avi", Writes(TempOf("a.mp4"), 100));
    // Writes part of a file, then runs until terminated.
    AddRow("b.avi", "--file\n" + TempOf("b.mp4") +
                        "\n50\n--out\nframe=1 time=00:00:01.00 size=1kB\\r\n"
                        "--sleep\n20000");
    AddRow("c.avi", Writes(TempOf("c.mp4"), 100));
    std::ofstream(dir / "b.mp4") << "older output";
    // The run count reaches 2 when the second encoder is started, so waiting for it makes the
    // abort hit a running process and not the gap before it. By then the script may already have
    // written its 50 bytes, which must not reach b.mp4.
    view.onPump = [this](test::FakeRunListener& v) {
        if (v.inputFile == P("b.avi") && encoderRuns == 2)
            v.Control().Abort();
    };
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = Run();
    // The second encoder would run for 20 s if the abort did not end it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(view.rowStatus[1], "Aborted");
    // The third row was not reached and has no entry at all. count is used because operator[]
    // would add an empty one.
    EXPECT_EQ(view.rowStatus.count(2), 0u);
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(view.errorsCaption, "Errors (1)");
    // The aborted row is counted in the caption, yet the errors window does not open, unlike after
    // the failed row of the first test.
    EXPECT_EQ(view.errorsWindowShown, 0);
    EXPECT_EQ(result.After, AfterConversionAction::Nothing);
    EXPECT_EQ(Content(dir / "b.mp4"), "older output");
    EXPECT_FALSE(fs::exists(dir / "c.mp4"));
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(BatchRun, FailedOverwriteKeepsTheOldFileAndASuccessfulOneReplacesIt) {
    rq.IfExists = OutputExistsPolicy::Overwrite;
    // The encoder writes a complete file of 10 bytes but exits with 1. The exit code decides, so
    // these bytes are dropped and "old a" stays.
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10, 1));
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    std::ofstream(dir / "a.mp4") << "old a";
    std::ofstream(dir / "b.mp4") << "old b";
    Run();
    EXPECT_EQ(view.rowStatus[0], "Error (1)");
    EXPECT_EQ(Content(dir / "a.mp4"), "old a");
    EXPECT_EQ(view.rowStatus[1], "OK - Overwritten");
    EXPECT_EQ(Content(dir / "b.mp4").size(), 10u);
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(BatchRun, NoOutputReplacesAnotherInputOfTheList) {
    // clip.avi would become clip.mp4, which is a listed input (ticked or not):
    // neither "Overwrite it" nor a missing policy may destroy it.
    for (const OutputExistsPolicy policy : {OutputExistsPolicy::Overwrite, OutputExistsPolicy::None}) {
        SCOPED_TRACE(static_cast<int>(policy));
        // Starts from an empty request, since AddRow would otherwise append to the rows of the
        // first pass. This also drops what SetUp stored, so the encoder path has to be set again.
        rq = RunRequest{};
        rq.EncoderPath = FAKE_ENCODER_PATH;
        rq.IfExists = policy;
        // "@last" stands for whatever file the encoder was told to write, so the script need not
        // know which name the driver picked.
        AddRow("clip.avi", Writes("@last", 10));
        AddRow("clip.mp4", Writes("@last", 10), false);
        Run();
        EXPECT_EQ(Content(dir / "clip.mp4"), "video");
        EXPECT_EQ(view.rowStatus[0], "Done");
        EXPECT_EQ(Content(dir / "clip_NEW.mp4").size(), 10u);
        // Frees the name again, so that the second policy starts from the same files and ends with
        // the same name and status.
        fs::remove(dir / "clip_NEW.mp4");
    }
}

TEST_F(BatchRun, ALongNameStillConverts) {
    // 244 bytes: the output's name fits a directory entry, and so must the
    // encoder's temporary file beside it.
    std::string name;
    for (int i = 0; i < 120; ++i)
        name += "\u017c";
    // The usual temporary name adds 11 bytes and the process id: 244 + 11 is 255, and even a
    // one-digit id makes it 256, one more than a directory entry can hold. The script therefore
    // uses "@last" in place of TempOf.
    AddRow(name + ".avi", Writes("@last", 10));
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(Content(dir / (name + ".mp4")).size(), 10u);
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(BatchRun, ExistingOutputPolicies) {
    // a.mp4 exists and the policy is Rename, so the encoder is expected to write for a_001.mp4.
    AddRow("a.avi", Writes(TempOf("a_001.mp4"), 10));
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    std::ofstream(dir / "a.mp4") << "old";
    std::ofstream(dir / "b.mp4") << "old";
    rq.IfExists = OutputExistsPolicy::Rename;
    rq.Rows[1].Checked = false;
    Run();
    EXPECT_EQ(view.rowStatus[0], "OK - Renamed");
    EXPECT_EQ(view.outputFile, P("a_001.mp4"));
    EXPECT_EQ(Content(dir / "a_001.mp4").size(), 10u);
    // An unticked row gets no status, not even "Skipped", although its output exists too.
    EXPECT_EQ(view.rowStatus.count(1), 0u);

    // Skip with every output present: nothing runs, and the after-conversion choice applies.
    rq.IfExists = OutputExistsPolicy::Skip;
    rq.Rows[1].Checked = true;
    std::ofstream(dir / "a.mp4") << "old";
    encoderRuns = 0;
    const RunResult result = Run();
    EXPECT_EQ(view.rowStatus[0], "Skipped");
    EXPECT_EQ(view.rowStatus[1], "Skipped");
    EXPECT_EQ(encoderRuns, 0);
    // Skipped rows are not errors, so the choice made in SetUp survives, in contrast to the
    // failing batches above.
    EXPECT_EQ(result.After, AfterConversionAction::CloseApplication);
}

TEST_F(BatchRun, NoTickedRowDoesNothing) {
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10), false);
    const RunResult result = Run();
    // A run without work reports itself as not completed and stays silent: no window, no warning
    // and no row status. The front end is unlocked all the same.
    EXPECT_FALSE(result.Completed);
    EXPECT_EQ(view.progressWindowShown, 0);
    EXPECT_TRUE(view.rowStatus.empty());
    EXPECT_TRUE(view.warnings.empty());
    EXPECT_EQ(result.After, AfterConversionAction::Nothing);
    EXPECT_FALSE(state.Converting);
    EXPECT_EQ(view.enabled, 1);
}

TEST_F(BatchRun, EmptyResultIsDeleted) {
    // The encoder exits with 0 but leaves a file of 0 bytes. The row still counts as "Done", and
    // neither the empty file nor its temporary name stays on disk.
    AddRow("a.avi", Writes(TempOf("a.mp4"), 0));
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_FALSE(fs::exists(dir / "a.mp4"));
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(BatchRun, OutputDirectoryIsCreatedOrRefused) {
    const std::string out = P("new/deeper/");
    // AddRow needs a script, but the one that fits depends on the other output directory, so it is
    // replaced on the next line.
    AddRow("clip.avi", "");
    scripts[P("clip.avi")] = Writes(TemporaryOutputPath(P("new/deeper/clip.mov")), 10);
    rq.OutDirIsInDir = false;
    rq.OutDir = out;
    rq.Settings.OutputFormat = kFormatMovMpeg4;
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(Content(dir / "new/deeper/clip.mov").size(), 10u);

    // A regular file in the middle of the path means that no directory can be made below it,
    // whatever the user's permissions. The whole run is refused with one warning instead of an
    // error for each row.
    std::ofstream(dir / "plain") << "a file";
    rq.OutDir = P("plain/sub");
    // The first run left "Done" in the map, which would hide whether the refused run touched a
    // row.
    view.rowStatus.clear();
    const RunResult result = Run();
    EXPECT_FALSE(result.Completed);
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], "Couldn't create directory \"" + P("plain/sub") + "\" !");
    EXPECT_TRUE(view.rowStatus.empty());
    EXPECT_NE(view.abortCaption, "Close");
    EXPECT_FALSE(state.Converting);
}

TEST_F(BatchRun, AnOutputNeverReplacesItsInput) {
    // Same name, and the same file reached through a linked directory.
    AddRow("clip.mp4", Writes(TempOf("clip_NEW.mp4"), 10));
    rq.IfExists = OutputExistsPolicy::Overwrite;
    Run();
    EXPECT_EQ(view.outputFile, P("clip_NEW.mp4"));
    EXPECT_EQ(Content(dir / "clip.mp4"), "video");

    // The link points back at dir, so link/clip.mp4 and clip.mp4 are one file under two different
    // paths. Comparing the path strings would miss that and let the output overwrite the video.
    fs::create_directory_symlink(dir, dir / "link");
    scripts[P("clip.mp4")] = Writes(TemporaryOutputPath(P("link/clip_NEW.mp4")), 10);
    rq.OutDirIsInDir = false;
    rq.OutDir = P("link");
    // Removes the result of the first run, which would also be visible through the link, so that
    // clip_NEW.mp4 is free again.
    fs::remove(dir / "clip_NEW.mp4");
    Run();
    EXPECT_EQ(view.outputFile, P("link/clip_NEW.mp4"));
    EXPECT_EQ(Content(dir / "clip.mp4"), "video");
}

TEST_F(BatchRun, RefusalsBeforeTheRun) {
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10));
    rq.Settings.SizeLimit = true;
    // Removing the blanks gives "12,5x", and the letter left over makes it no number.
    rq.Settings.SizeLimitValue = "12 ,5 x";
    Run();
    EXPECT_EQ(view.warnings, std::vector<std::string>{"File size limit must be a number!"});
    EXPECT_EQ(view.disabled, 0); // nothing changed

    // With the blanks gone this is "12,5", read as 12.5. The missing encoder is then the only
    // warning, which shows that the limit was accepted.
    rq.Settings.SizeLimitValue = " 1 2,5 "; // blanks removed, either separator
    rq.EncoderPath = P("no-encoder");
    view.warnings.clear();
    Run();
    EXPECT_EQ(view.warnings, std::vector<std::string>{EncoderMissingText(Language::English)});
    EXPECT_EQ(view.enabled, 1);
    EXPECT_EQ(view.progressWindowShown, 0);
}

// Numbers no output can be held to: nothing, less, or beyond any disk
// (1e12 KB is 0.98e9 MB, still a limit).
TEST_F(BatchRun, SizeLimitsNoOutputCanBeHeldToAreRefused) {
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10));
    rq.Settings.SizeLimit = true;
    struct Limit {
        const char* value;
        int unit; // 0 KB, 1 MB
        Language lang;
        const char* warning; // nullptr: taken
    };
    // The same "1e12" appears with both units: as MB it is refused, as KB it is 1e12 / 1024, about
    // 976,562,500 MB, and is taken. Only that last case goes on to start the encoder.
    for (const Limit& c : {Limit{"0", 1, Language::English, txt::SizeLimitOutOfRange.en},
                           Limit{"-1", 0, Language::English, txt::SizeLimitOutOfRange.en},
                           Limit{"1e12", 1, Language::Polish, txt::SizeLimitOutOfRange.pl},
                           Limit{"99999999999999999", 1, Language::English, txt::SizeLimitOutOfRange.en},
                           Limit{"1e12", 0, Language::English, nullptr}}) {
        SCOPED_TRACE(c.value);
        rq.Settings.SizeLimitValue = c.value;
        rq.Settings.SizeLimitUnit = c.unit;
        rq.Lang = c.lang;
        view.warnings.clear();
        Run();
        if (c.warning)
            EXPECT_EQ(view.warnings, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(view.warnings.empty()) << view.warnings[0];
    }
}

// An encoder that ran out of disk fails its row in those words; the files
// after it into the same directory start no encoder, one into another does.
TEST_F(BatchRun, AFullDiskStopsTheFilesIntoItsDirectoryOnly) {
    // The encoder leaves 50 bytes behind, prints the system's message on its error stream and
    // exits with 1. The row must show the full disk and not "Error (1)".
    AddRow("a.avi", "--file\n" + TempOf("a.mp4") +
                        "\n50\n--err\nav_interleaved_write_frame(): No space left on device\\n\n--exit\n1");
    // This script would succeed if it were run, so the failed status of the row can only come from
    // the driver not starting it.
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    const fs::path other = dir / "other";
    fs::create_directory(other);
    std::ofstream(other / "c.avi") << "video";
    rq.Rows.push_back(FileRow{TLiRec{"c.avi", other.string(), "5 bytes", "Ready"}, true});
    scripts[(other / "c.avi").string()] = Writes(TemporaryOutputPath((other / "c.mp4").string()), 10);
    for (const Language lang : {Language::English, Language::Polish}) {
        SCOPED_TRACE(lang == Language::Polish ? "pl" : "en");
        rq.Lang = lang;
        rq.IfExists = OutputExistsPolicy::Overwrite;
        encoderRuns = 0;
        view.logEntries.clear();
        Run();
        const std::string full = std::string(txt::DiskFull(lang)) + dir.string() + ")";
        EXPECT_EQ(view.rowStatus[0], full);
        EXPECT_EQ(view.rowStatus[1], full);
        // c.mp4 is new in the first pass and gives "Done". The second pass finds it there and
        // overwrites it, so the Polish status is the one for an overwritten file.
        EXPECT_EQ(view.rowStatus[2], lang == Language::Polish ? "OK - Nadpisano" : "Done");
        // The two starts are a.avi and c.avi.
        EXPECT_EQ(encoderRuns, 2);
        EXPECT_TRUE(NoTemporaryFiles());
        EXPECT_FALSE(fs::exists(dir / "a.mp4"));
        EXPECT_FALSE(fs::exists(dir / "b.mp4"));
        // The row that started no encoder is logged as well. Its entry has no encoder output to
        // show and carries the status text instead.
        ASSERT_EQ(view.logEntries.size(), 2u);
        EXPECT_NE(view.logEntries[0].first.find("No space left on device"), std::string::npos);
        EXPECT_NE(view.logEntries[1].first.find(full), std::string::npos);
    }
}

TEST_F(BatchRun, PolishStatuses) {
    rq.Lang = Language::Polish;
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10));
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10, 3));
    // Without scripts of their own both conversions run this one.
    scripts.clear();
    ::setenv("FAKE_ENCODER_SCRIPT", "--exit\n3", 1);
    Run();
    EXPECT_EQ(view.rowStatus[0], "Błąd (3)");
    // The caption counts both failed rows, while the status text checked next shows the last one,
    // with its exit code of 3.
    EXPECT_EQ(view.errorsCaption, "Błędy (2)");
    EXPECT_EQ(view.status, "Błąd (3)");
}

TEST_F(BatchRun, OutputsOfOneRunNeverOverwriteEachOther) {
    // Overwrite covers files that were there before the run. All three inputs map to two.mp4, so
    // the later rows must give way to the first and take the numbers 001 and 002. The sizes 10, 20
    // and 30 tell which conversion made which file.
    rq.IfExists = OutputExistsPolicy::Overwrite;
    AddRow("two.avi", Writes(TempOf("two.mp4"), 10));
    AddRow("two.mkv", Writes(TempOf("two_001.mp4"), 20));
    AddRow("two.mov", Writes(TempOf("two_002.mp4"), 30));
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(view.rowStatus[1], "OK - Renamed");
    EXPECT_EQ(view.rowStatus[2], "OK - Renamed");
    EXPECT_EQ(Content(dir / "two.mp4").size(), 10u);
    EXPECT_EQ(Content(dir / "two_001.mp4").size(), 20u);
    EXPECT_EQ(Content(dir / "two_002.mp4").size(), 30u);
}

TEST_F(BatchRun, TargetsThatCannotBeWrittenFailTheirRowBeforeTheEncodeAndTheBatchGoesOn) {
    // A 255-byte input name whose output name would be 256 bytes; a directory
    // where "Overwrite it" would put its file; and a row that converts.
    const std::string longName = std::string(252, 'n') + ".qt";
    AddRow(longName, Writes("/dev/null", 10));
    AddRow("c.avi", Writes(TempOf("c.mp4"), 10));
    fs::create_directory(dir / "c.mp4");
    AddRow("d.avi", Writes(TempOf("d.mp4"), 10));
    rq.IfExists = OutputExistsPolicy::Overwrite;
    const RunResult result = Run();
    EXPECT_EQ(view.rowStatus[0], "Error: the output name is too long");
    EXPECT_EQ(view.rowStatus[1], "Error: a directory has the output's name");
    EXPECT_EQ(view.rowStatus[2], "Done");
    EXPECT_EQ(encoderRuns, 1); // only the row that can be written
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Rows[0].Result.Outcome, FileOutcome::Failed);
    ASSERT_EQ(view.logEntries.size(), 2u);
    EXPECT_NE(view.logEntries[1].first.find("Output file: " + P("c.mp4")), std::string::npos);
    // Overwriting applies to files only, so the directory must still be there after the run.
    EXPECT_TRUE(fs::is_directory(dir / "c.mp4"));
    EXPECT_EQ(Content(dir / "d.mp4").size(), 10u);
    EXPECT_EQ(errorCount, 2);
}

TEST_F(BatchRun, AnOutputDirectoryThatTakesNoFileFailsEachRowInWords) {
    // /proc takes no new file, also for a privileged user (file permissions
    // would not stop one).
    rq.OutDirIsInDir = false;
    rq.OutDir = "/proc";
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10));
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    Run();
    EXPECT_EQ(view.rowStatus[0], "Error: cannot write to /proc");
    EXPECT_EQ(view.rowStatus[1], "Error: cannot write to /proc");
    EXPECT_EQ(encoderRuns, 0);
    ASSERT_EQ(view.logEntries.size(), 2u);
    // The log names the directory, not the hidden temporary file.
    EXPECT_NE(view.logEntries[0].first.find("Output directory: /proc"), std::string::npos);
    EXPECT_EQ(view.logEntries[0].first.find(".part-"), std::string::npos);

    // The rows and the directory stay the same, so this run fails in the same way and checks only
    // the translated text.
    rq.Lang = Language::Polish;
    Run();
    EXPECT_EQ(view.rowStatus[0], "Błąd: nie można zapisywać w /proc");
}

TEST_F(BatchRun, ADeepPathTakesAShortTemporaryName) {
    // An output path of about 4,085 bytes fits; the usual temporary name
    // beside it (11 bytes and the process id longer) would not.
    const size_t outBytes = 4090 - std::to_string(::getpid()).size();
    const size_t dirBytes = outBytes - std::string("/clip.mp4").size();
    fs::path deep = dir;
    // Adds steps of 251 bytes, a slash and 250 letters, and leaves a rest that one last name can
    // fill. With a five-digit id dirBytes is 4076; from a base of 40 bytes, 16 steps give 4056,
    // and the last name gets 4076 - 4056 - 1 = 19 letters.
    while (deep.string().size() < dirBytes - 251)
        deep /= std::string(250, 'd');
    deep /= std::string(dirBytes - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    ASSERT_EQ((deep / "clip.mp4").string().size(), outBytes);
    std::ofstream(deep / "clip.avi") << "video";
    rq.Rows.push_back(FileRow{TLiRec{"clip.avi", deep.string(), "5 bytes", "Ready"}, true});
    scripts[(deep / "clip.avi").string()] = "--file\n@last\n10";
    // Guards the test itself: if the usual temporary path still fitted, the run would pass without
    // ever needing the short name.
    ASSERT_GT(TemporaryOutputPath((deep / "clip.mp4").string()).size(), kMaxPathBytes);
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(Content(deep / "clip.mp4").size(), 10u);
    // The two entries are clip.avi and clip.mp4, so the short temporary file is gone.
    // NoTemporaryFiles would not look this deep.
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 2);
}

TEST_F(BatchRun, StaleTemporaryFilesOfADeadRunAreRemoved) {
    // Gets a process id that has surely belonged to a process which ended. The child leaves
    // through _exit, so it runs none of the test program's exit handlers, and the parent waits for
    // it because an ended child keeps its id until it is collected.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(dead, &status, 0);
    const std::string d = std::to_string(dead);
    // These names start with a dot, hold ".part-" and the dead id, and end in a video extension in
    // either case. One has the short form with a counter. None belongs to b.avi, so the clean-up
    // covers the directory and not just the current output.
    const std::vector<std::string> stale = {".a.mp4.part-" + d + ".mp4", ".part-" + d + "-7.mp4",
                                            ".other.mp4.part-" + d + ".MP4"};
    // Each name misses one condition: the process still runs, the extension is not a video's, the
    // leading dot is absent, or more text follows the extension.
    const std::vector<std::string> kept = {".a.mp4.part-1.mp4", // pid 1 runs
                                           ".notes.part-" + d + ".txt", "a.mp4.part-" + d + ".mp4",
                                           ".x.part-" + d + ".mp4.bak"};
    for (const std::string& name : stale)
        std::ofstream(dir / name) << "left by a killed run";
    for (const std::string& name : kept)
        std::ofstream(dir / name) << "not ours to remove";
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    Run();
    EXPECT_EQ(view.rowStatus[0], "Done");
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST_F(BatchRun, AProbeThatNeverEndsKeepsTheWindowAliveAndHonoursAnAbort) {
    // The encoder hangs when asked about a file; the conversion itself would work.
    ::setenv("FAKE_ENCODER_SCRIPT", "--probe-sleep\n60000\n--file\n@last\n10", 1);
    AddRow("a.avi", "");
    AddRow("b.avi", "");
    scripts.clear();
    int pumps = 0;
    view.onPump = [&](test::FakeRunListener&) {
        // Comparing for equality sends the abort once, however many pumps follow. Reaching 20 at
        // all shows that the window is served while the probe hangs.
        if (++pumps == 20)
            view.Control().Abort();
    };
    test::CountingEncoder program(FAKE_ENCODER_PATH, '.');
    BatchConverter driver(state, errorCount, view, view, view.Control());
    driver.SetPauseMs(0);
    const auto started = std::chrono::steady_clock::now();
    driver.Run(rq, program);
    // 20 s is below both the 60 s sleep and the 30 s limit of a normal probe, so only the abort
    // can have ended the wait this early.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_GE(pumps, 20);
    // The row whose probe the abort cut short starts no encoder.
    EXPECT_EQ(program.starts, 0);
    EXPECT_EQ(view.rowStatus[0], "Aborted");
    EXPECT_EQ(view.rowStatus.count(1), 0u);
    EXPECT_FALSE(fs::exists(dir / "a.mp4"));
}

TEST_F(BatchRun, AProbeWithoutAnswerFailsItsFileAfterTheTimeLimit) {
    ::setenv("FAKE_ENCODER_SCRIPT", "--probe-sleep\n60000\n--file\n@last\n10", 1);
    AddRow("a.avi", "");
    scripts.clear();
    // The program's encoder with a short limit: the one of a run is 30 s.
    ProgramEncoder program(FAKE_ENCODER_PATH, '.', 300);
    BatchConverter driver(state, errorCount, view, view, view.Control());
    driver.SetPauseMs(0);
    const auto started = std::chrono::steady_clock::now();
    driver.Run(rq, program);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // The encoder was stopped before it gave an exit code, so the status has no number in
    // brackets.
    EXPECT_EQ(view.rowStatus[0], "Error");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_NE(view.logEntries[0].first.find("The encoder did not answer"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "a.mp4"));
}

TEST_F(BatchRun, SizeLimitOutcomeAndTheOwnFilterGraphNote) {
    // 1 KB stops the encoder at 960 bytes; a file that got there was cut by it.
    rq.Settings.SizeLimit = true;
    rq.Settings.SizeLimitValue = "1";
    rq.Settings.SizeLimitUnit = 0;
    rq.Settings.AdditionalParams = {"-filter_complex \"[0:v]hflip[v]\" -map \"[v]\""};
    // The two sizes sit on either side of the boundary: 960 bytes count as cut by the limit and
    // 959 as a file that fitted. Both encoders exit with 0, so only the size tells them apart.
    AddRow("cut.avi", Writes(TempOf("cut.mp4"), 960));
    AddRow("fits.avi", Writes(TempOf("fits.mp4"), 959));
    AddRow("fails.avi", "--exit\n1");
    Run();
    EXPECT_EQ(view.rowStatus[0], "OK - size limit reached");
    EXPECT_EQ(view.rowStatus[1], "Done");
    EXPECT_EQ(view.rowStatus[2], "Error (1)");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_NE(view.logEntries[0].first.find("\r\nThe additional parameters hold -filter_complex"),
              std::string::npos)
        << view.logEntries[0].first;

    // The text's words know neither.
    view = test::FakeRunListener{};
    rq.Dialect = EncoderDialect::Legacy;
    rq.IfExists = OutputExistsPolicy::Overwrite;
    // 2000 bytes are well past the stopping point, yet with the Legacy dialect the row reads as a
    // plain overwrite, and the failing row's entry carries no note on the filter.
    scripts[P("cut.avi")] = Writes(TempOf("cut.mp4"), 2000);
    Run();
    EXPECT_EQ(view.rowStatus[0], "OK - Overwritten");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_EQ(view.logEntries[0].first.find("-filter_complex, so"), std::string::npos);
}

TEST_F(BatchRun, AnEncoderThatCannotStartEndsTheRunAndUnlocksTheFrontEnd) {
    // The second conversion cannot be started: the error ends the run.
    struct FailsSecond : test::ScriptedEncoder {
        std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                              LineAssembler::LineSink onLine) override {
            // runs is still 1 when the second start is asked for. Throwing before the base class
            // is called means that this attempt is not counted.
            if (runs == 1)
                throw std::system_error(ENOEXEC, std::generic_category(), "cannot start the encoder");
            return ScriptedEncoder::Start(args, lines, std::move(onLine));
        }
    } failing;
    AddRow("a.avi", Writes(TempOf("a.mp4"), 10));
    AddRow("b.avi", Writes(TempOf("b.mp4"), 10));
    AddRow("c.avi", Writes(TempOf("c.mp4"), 10));
    // The fixture's map belongs to its own encoder, so the scripts have to be copied, after the
    // AddRow calls have filled them.
    failing.scripts = scripts;
    BatchConverter driver(state, errorCount, view, view, view.Control());
    driver.SetPauseMs(0);
    // The error reaches the caller, but the checks below require that the driver has by then
    // unlocked the front end, reported the end of the run and removed its temporary files. The
    // summary still adds up to the three rows: 1 + 1 + 1.
    EXPECT_THROW(driver.Run(rq, failing), std::system_error);
    EXPECT_EQ(view.enabled, 1);
    EXPECT_EQ(view.runEnded, 1);
    EXPECT_EQ(view.summary.Done, 1);
    EXPECT_EQ(view.summary.Failed, 1); // not counted as done
    EXPECT_EQ(view.summary.NotReached, 1);
    EXPECT_EQ(view.rowStatus[0], "Done");
    EXPECT_EQ(view.rowStatus[1], "Converting"); // the row it stopped at keeps its status
    EXPECT_EQ(view.rowStatus.count(2), 0u);
    EXPECT_NE(view.abortCaption, "Close");
    EXPECT_FALSE(state.Converting);
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_FALSE(fs::exists(dir / "b.mp4"));
}

TEST_F(BatchRun, AnOutputCutShortIsAnErrorAndLeavesTheOlderFile) {
    // The source holds 4 s of sound; the encoder exits with 0 after writing
    // a file that holds 2 s (as read back).
    const std::string sound = "    Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 64 kb/s\\n";
    ::setenv("FAKE_ENCODER_SCRIPT",
             ("--unless-arg\n-y\n--unless-arg\n.part-\n--err\n  Duration: 00:00:04.00, start: 0.000000, "
              "bitrate: 64 kb/s\\n" +
              sound +
              "\n--unless-arg\n-y\n--if-arg\n.part-\n--err\n  Duration: 00:00:02.00, start: 0.000000, "
              "bitrate: 64 kb/s\\n" +
              sound +
              "\n--if-arg\n-y\n--out\nsize=1kB time=00:00:02.00 bitrate=1\\nthe encoder stopped early\\n"
              "\n--if-arg\n-y\n--file\n@last\n500\n--exit\n0")
                 .c_str(),
             1);
    AddRow("a.avi", "");
    scripts.clear();
    rq.Settings.OutputFormat = kFormatMp3;
    rq.IfExists = OutputExistsPolicy::Overwrite;
    std::ofstream(dir / "a.mp3") << "older output";
    ProgramEncoder program(FAKE_ENCODER_PATH, '.');
    BatchConverter driver(state, errorCount, view, view, view.Control());
    driver.SetPauseMs(0);
    driver.Run(rq, program);
    // Exit code 0 is not enough: the length read back from the temporary file is compared with the
    // source before the older output is replaced.
    EXPECT_EQ(view.rowStatus[0], "Error: the output is 2.0 s of 4.0 s");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_EQ(view.logEntries[0].first.rfind("Error: the output is 2.0 s of 4.0 s\r\n", 0), 0u);
    EXPECT_NE(view.logEntries[0].first.find("Encoder output:\r\n"), std::string::npos);
    EXPECT_NE(view.logEntries[0].first.find("the encoder stopped early"), std::string::npos);
    EXPECT_EQ(Content(dir / "a.mp3"), "older output");
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(view.summary.Failed, 1);

    // The same file whole: done, and it replaces the older one.
    ::setenv("FAKE_ENCODER_SCRIPT",
             ("--unless-arg\n-y\n--err\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 64 kb/s\\n" +
              sound + "\n--if-arg\n-y\n--file\n@last\n500\n--exit\n0")
                 .c_str(),
             1);
    // Drops the error entries of the first run. The older a.mp3 is still on disk, so the good
    // result counts as overwritten.
    view = test::FakeRunListener{};
    BatchConverter again(state, errorCount, view, view, view.Control());
    again.SetPauseMs(0);
    again.Run(rq, program);
    EXPECT_EQ(view.rowStatus[0], "OK - Overwritten");
    EXPECT_EQ(Content(dir / "a.mp3").size(), 500u);
}

TEST_F(BatchRun, TheLogEntryOfAnInterlacedFileSaysSo) {
    ::setenv(
        "FAKE_ENCODER_SCRIPT",
        "--unless-arg\n-y\n--err\n  Duration: 00:00:04.00, start: 0.000000, bitrate: 64 kb/s\\n"
        "    Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576 [SAR 16:15 DAR 4:3], "
        "25 fps, 25 tbr, 90k tbn\\n\n"
        "--if-arg\n-y\n--out\nsomething went wrong\\n\n--exit\n1",
        1);
    // The probe reports "top first" for the video stream, which marks it as interlaced. The
    // conversion fails on purpose, since a row that ends well leaves no log entry in which the
    // note could appear.
    AddRow("i.mpg", "");
    scripts.clear();
    ProgramEncoder program(FAKE_ENCODER_PATH, '.');
    BatchConverter driver(state, errorCount, view, view, view.Control());
    driver.SetPauseMs(0);
    driver.Run(rq, program);
    EXPECT_EQ(view.rowStatus[0], "Error (1)");
    ASSERT_EQ(view.logEntries.size(), 1u);
    EXPECT_NE(view.logEntries[0].first.find("\r\nThe picture is interlaced."), std::string::npos)
        << view.logEntries[0].first;
}
