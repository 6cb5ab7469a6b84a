// Folders in and a mirrored tree out, the record of finished conversions (a
// real SQLite file in a temporary directory: damaged, locked, unwritable),
// skipping what is up to date through the driver and the scripted encoder,
// and the choices that resume an interrupted run.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "conversion/BatchConverter.h"
#include "conversion/RunRecord.h"
#include "core/FakeRunListener.h"
#include "core/ScriptedEncoder.h"
#include "library/LibraryRecord.h"
#include "media/FolderScan.h"
#include "settings/Profiles.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"
#include "text/LangLibrary.h"

// Table rows name the fields they set; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace cw;
namespace fs = std::filesystem;

namespace {

// The parent folders are made first, so a test can name a deep path in one call. An existing file
// is truncated, which lets a second call stand for an edit; the default text is 5 bytes long,
// matching the "5 bytes" that AddRow puts in its rows.
void Touch(const fs::path& p, const std::string& data = "video") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// A file that can't be opened reads as an empty string, so a comparison with expected text fails
// in the test instead of throwing.
std::string Content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Moves a file's modification time on, as an edit would.
void Age(const fs::path& p, int seconds) {
    // The new time is counted from the file's own old time and not from the clock, so it differs
    // even when the file was written an instant ago.
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
}

// Each found file becomes one string, its path below the root and then its TreeDir, such as
// "a/in.avi @a" or "z.avi @" for a file directly in the root. One vector comparison then checks
// selection, order and place in the tree together.
std::vector<std::string> Relative(const FolderScan& scan, const fs::path& root) {
    std::vector<std::string> names;
    for (const FolderFile& f : scan.Files)
        names.push_back(fs::path(f.Path).lexically_relative(root).string() + " @" + f.TreeDir);
    return names;
}

} // namespace

TEST(FolderScanTest, AdmittedFilesBelowTheFolderInNameOrderWithTheirPlaceInTheTree) {
    test::TempDir dir;
    const fs::path root = fs::path(dir.Path()) / "Library";
    // The names cover one reason each: "notes.txt" and "cover.jpg" are of kinds that aren't
    // admitted, dot names are passed over as files and as folders, and "e01.MP4" shows that the
    // extension's case doesn't matter. The ".part-99999.mp4" name ends in an admitted extension,
    // so only its leading dot keeps it out.
    for (const char* name : {"b.avi", "A.mkv", "notes.txt", ".hidden.avi", "Season 2/e02.mp4",
                             "Season 2/e01.MP4", "Season 2/cover.jpg", "Season 2/Extras/making of.webm",
                             "a folder/x.mp3", ".cache/thumb.avi", "Season 2/.e03.mp4.part-99999.mp4"})
        Touch(root / name);
    // An empty folder must add neither a file nor an entry in Unreadable.
    fs::create_directories(root / "empty");
    // Outside the tree, reached only through links.
    Touch(fs::path(dir.Path()) / "elsewhere/far.avi");
    fs::create_symlink(fs::path(dir.Path()) / "elsewhere", root / "link out");
    fs::create_symlink(fs::path(dir.Path()) / "elsewhere/far.avi", root / "far link.avi");
    // Inside it: the file is listed once, the loop walked once.
    fs::create_symlink(root / "b.avi", root / "c link.avi");
    // This link leads back to the root, so a scan that followed it without noticing would go round
    // in "Season 2/loop/Season 2/loop" and list the same files again.
    fs::create_symlink(root, root / "Season 2/loop");

    const FolderScan scan = ScanFolder(root.string());
    // The order ignores case: by bytes "A.mkv" would come before "a folder". Files and folders are
    // sorted together by name, so "e02.mp4" stands before the contents of "Extras".
    EXPECT_EQ(Relative(scan, root),
              (std::vector<std::string>{"a folder/x.mp3 @a folder", "A.mkv @", "b.avi @",
                                        "Season 2/e01.MP4 @Season 2", "Season 2/e02.mp4 @Season 2",
                                        "Season 2/Extras/making of.webm @Season 2/Extras"}));
    EXPECT_TRUE(scan.Unreadable.empty());

    // A folder that doesn't exist is reported under the path it was asked for, with an empty file
    // list, so the caller can tell it from an empty folder.
    const FolderScan missing = ScanFolder((root / "nothing here").string());
    EXPECT_TRUE(missing.Files.empty());
    EXPECT_EQ(missing.Unreadable, std::vector<std::string>{(root / "nothing here").string()});
}

TEST(FolderScanTest, AnUnreadableSubfolderIsNamedAndTheRestStillComes) {
    // Permission bits don't stop root, so "closed" would be read and the expectations below would
    // fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    test::TempDir dir;
    const fs::path root = fs::path(dir.Path());
    Touch(root / "a/in.avi");
    Touch(root / "closed/hidden.avi");
    Touch(root / "z.avi");
    fs::permissions(root / "closed", fs::perms::none);
    const FolderScan scan = ScanFolder(root.string());
    // Access is given back before the checks, since the file inside "closed" couldn't be deleted
    // afterwards without it.
    fs::permissions(root / "closed", fs::perms::owner_all);
    EXPECT_EQ(Relative(scan, root), (std::vector<std::string>{"a/in.avi @a", "z.avi @"}));
    EXPECT_EQ(scan.Unreadable, std::vector<std::string>{(root / "closed").string()});
}

// The empty string is accepted because it stands for a file directly in the added folder. "a//b",
// "./a" and "a/" would stay inside the output directory, yet they are refused: only a plain
// spelling passes, not everything that happens to resolve to a harmless place.
TEST(FolderScanTest, OnlyAPlainRelativeTreeFolderIsJoinedUnderTheOutputDirectory) {
    struct Case {
        const char* tree;
        bool safe;
    };
    for (const Case& c :
         {Case{"", true}, Case{"a", true}, Case{"a/b c/d", true}, Case{"..", false}, Case{"a/../..", false},
          Case{"/etc", false}, Case{"a//b", false}, Case{"./a", false}, Case{"a/", false}}) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(IsSafeTreeDir(c.tree), c.safe);
    }
}

TEST(OutputPlanTest, FolderRowsKeepTheirPlaceBelowTheOutputDirectory) {
    struct Case {
        const char* name;
        bool inDir;
        bool keepTree;
        std::string tree;
        std::string expected; // relative to the test's directory
    };
    // A tree folder counts only when KeepTree is set, the output isn't placed beside the input and
    // the tree is a plain relative one. Otherwise the row still gets a name, directly in the
    // output folder: "../.." gives "out/e.mp4" and no failure.
    const Case cases[] = {
        {.name = "tree kept",
         .keepTree = true,
         .tree = "Season 2/Extras",
         .expected = "out/Season 2/Extras/e.mp4"},
        {.name = "file added alone", .keepTree = true, .tree = "", .expected = "out/e.mp4"},
        {.name = "structure not kept", .keepTree = false, .tree = "Season 2", .expected = "out/e.mp4"},
        {.name = "a tree that climbs out", .keepTree = true, .tree = "../..", .expected = "out/e.mp4"},
        {.name = "beside the input",
         .inDir = true,
         .keepTree = true,
         .tree = "Season 2",
         .expected = "in/e.mp4"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither "in" nor "out" is created on disk, so the Rename policy finds no name taken and
        // the expected paths carry no number.
        FileRow row{TLiRec{"e.avi", dir.File("in"), "", "Ready"}, true, c.tree};
        OutputPolicy policy{c.inDir, dir.File("out"), ".mp4", OutputExistsPolicy::Rename, false};
        policy.KeepTree = c.keepTree;
        const std::vector<PlannedOutput> plans = PlanRun({row}, policy);
        EXPECT_EQ(plans[0].Path, dir.File(c.expected));
    }
}

TEST(OutputPlanTest, AResumedRowKeepsTheNameItsRunPlanned) {
    test::TempDir dir;
    Touch(dir.File("a.mp4"), "an earlier row's output");
    // Both inputs want the name "a.mp4". The first row is unticked, as a row finished before the
    // interruption would be, so it no longer claims that name when the plan is made anew.
    const std::vector<FileRow> rows{{TLiRec{"a.avi", dir.Path(), "", "Ready"}, false},
                                    {TLiRec{"a.mkv", dir.Path(), "", "Ready"}, true}};
    const OutputPolicy policy{true, "", ".mp4", OutputExistsPolicy::Overwrite, true};
    // Planned again from scratch the second row would write over the first one's output.
    EXPECT_EQ(PlanRun(rows, policy)[1].Path, dir.File("a.mp4"));
    // The third argument holds one recorded path per row. With it the second row gets "a_001.mp4",
    // the name it had while both rows were being converted, and the first row's finished output
    // stays untouched.
    const std::vector<PlannedOutput> plans =
        PlanRun(rows, policy, {dir.File("a.mp4"), dir.File("a_001.mp4")});
    EXPECT_EQ(plans[1].Path, dir.File("a_001.mp4"));
    // Nothing exists yet at "a_001.mp4", so the outcome is a plain conversion even under the
    // Overwrite policy.
    EXPECT_EQ(plans[1].Outcome, FileOutcome::Converted);
    // A recorded name that would replace an input is not taken.
    EXPECT_EQ(PlanRun(rows, policy, {"", dir.File("a.mkv")})[1].Path, dir.File("a.mp4"));
}

namespace {

// The key is also given as the path written to, as for an output that needed no other name. Sizes,
// times and hash are fixed values that a test can recognise when read back, such as the input time
// 100.
ConvertedFile Converted(const std::string& key, const std::string& input) {
    return {key, input, 5, 100, "hash", key, 9, 200};
}

// All rows are ticked and waiting, and row i plans "/out/f<i>.mp3". Odd rows lie in the tree
// folder "sub", even ones in the root, so of four rows, 1 and 3 have a TreeDir. Tests then change
// the states they need.
RecordedRun RunOf(int rows) {
    RecordedRun run;
    run.FrontEnd = "cli";
    run.Settings = "[VIDEO]\nOutputFormat=4\n";
    run.Resolutions = {"Auto", "Custom", "320 x 240"};
    run.IfExists = static_cast<int>(OutputExistsPolicy::Overwrite);
    run.OutDirIsInDir = false;
    run.OutDir = "/out";
    run.FilesAtOnce = 2;
    for (int i = 0; i < rows; ++i)
        run.Rows.push_back({"f" + std::to_string(i) + ".avi", "/in", "5 bytes", "Ready", i % 2 ? "sub" : "",
                            true, "/out/f" + std::to_string(i) + ".mp3", RowState::Waiting});
    return run;
}

// A run written by a process of its own that then ends, as a killed program leaves it.
void RecordRunInAnotherProcess(const std::string& path,
                               const std::function<void(LibraryRecord&, int64_t)>& more, int rows) {
    // A separate process is needed because a run begun by the asking process is not offered for
    // resuming.
    const pid_t child = ::fork();
    // The child opens a connection of its own, as an SQLite connection must not be carried across
    // a fork. It leaves through _exit on each path, so it never returns into the test framework or
    // flushes output buffers copied from the parent.
    if (child == 0) {
        RecordOpenNote note;
        auto record = LibraryRecord::Open(path, note);
        if (!record)
            ::_exit(1);
        // The run is begun and EndRun is not called for it here, which is what leaves it
        // interrupted once the process is gone.
        const int64_t run = record->BeginRun(RunOf(rows));
        more(*record, run);
        // _exit runs no destructors, so the record has to be closed by hand before it.
        record.reset();
        ::_exit(0);
    }
    // Waiting here means that the child's rows are written and its process has ended before the
    // caller looks for interrupted runs.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed assertion leaves only this helper; the calling test carries on and fails at its own
    // checks.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

TEST(LibraryRecordTest, ConvertedFilesAndRunsReadBackAsWritten) {
    test::TempDir dir;
    const std::string path = dir.File(kLibraryRecordFile);
    RecordOpenNote note;
    auto record = LibraryRecord::Open(path, note);
    ASSERT_TRUE(record) << note.Detail;
    EXPECT_EQ(note.Problem, RecordProblem::None);
    EXPECT_FALSE(record->FindConverted("/out/a.mp4"));
    record->SaveConverted(Converted("/out/a.mp4", "/in/a.avi"));
    ConvertedFile again = Converted("/out/a.mp4", "/in/a.avi");
    again.Written = "/out/a_001.mp4"; // the same key written again replaces its record
    record->SaveConverted(again);
    const std::optional<ConvertedFile> found = record->FindConverted("/out/a.mp4");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Written, "/out/a_001.mp4");
    EXPECT_EQ(found->InputTime, 100);

    // A run of this very process is its own, never offered.
    record->BeginRun(RunOf(2));
    EXPECT_FALSE(record->InterruptedRun("cli"));

    RecordRunInAnotherProcess(
        path,
        [](LibraryRecord& r, int64_t run) {
            // Row 0 is finished, row 1 is caught in the middle of converting, and rows 2 and 3
            // keep the Waiting state from RunOf.
            r.SetRowState(run, 0, RowState::Ended, "Done");
            r.SetRowState(run, 1, RowState::Running, "Converting");
        },
        4);
    // A run is offered only to the front end that recorded it, here "cli".
    EXPECT_FALSE(record->InterruptedRun("window"));
    const std::optional<RecordedRun> run = record->InterruptedRun("cli");
    ASSERT_TRUE(run);
    // The row that was running counts as left along with the two waiting ones: 4 rows less 1 ended
    // gives 3.
    EXPECT_EQ(run->RowsLeft(), 3);
    EXPECT_EQ(run->Resolutions, RunOf(4).Resolutions);
    EXPECT_EQ(run->Settings, RunOf(4).Settings);
    EXPECT_EQ(run->OutDir, "/out");
    ASSERT_EQ(run->Rows.size(), 4u);
    EXPECT_EQ(run->Rows[0].Status, "Done");
    EXPECT_EQ(run->Rows[1].State, RowState::Running);
    EXPECT_EQ(run->Rows[3].TreeDir, "sub");
    EXPECT_EQ(run->Rows[3].Output, "/out/f3.mp3");

    // A run that had ended every row is nothing to resume and goes.
    RecordRunInAnotherProcess(
        path,
        [](LibraryRecord& r, int64_t run) {
            for (int i = 0; i < 2; ++i)
                r.SetRowState(run, i, RowState::Ended, "Done");
        },
        2);
    // The newer run has no row left, so the question skips it and still answers with the older
    // one.
    EXPECT_EQ(record->InterruptedRun("cli")->Id, run->Id);
    // Once the older run is ended nothing is offered, although the run this process began above is
    // still open: it stays hidden from its own process.
    record->EndRun(run->Id);
    EXPECT_FALSE(record->InterruptedRun("cli"));
}

TEST(LibraryRecordTest, ADamagedFileIsSetAsideAndANewRecordBegun) {
    test::TempDir dir;
    const std::string path = dir.File(kLibraryRecordFile);
    // Not a database at all, then one whose pages were overwritten.
    for (const bool header : {false, true}) {
        // The first pass spoils the file from byte 0 and with it the signature SQLite looks for.
        // The second starts at byte 100, just behind the database header, so the file still passes
        // for a database and the damage shows only in its pages.
        SCOPED_TRACE(header);
        {
            // The inner scope closes the record before its file is altered behind SQLite's back.
            RecordOpenNote note;
            auto record = LibraryRecord::Open(path, note);
            ASSERT_TRUE(record);
            for (int i = 0; i < 200; ++i)
                record->SaveConverted(Converted("/out/" + std::to_string(i) + ".mp4", "/in/a.avi"));
        }
        // Leftover log files could give SQLite intact copies of pages and so hide the damage.
        // Removing a file that isn't there is no error.
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        std::string bytes = Content(path);
        // Every seventh byte is changed, and an exclusive or with a value other than zero is sure
        // to change it.
        for (size_t i = header ? 100 : 0; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        RecordOpenNote note;
        auto record = LibraryRecord::Open(path, note);
        ASSERT_TRUE(record) << note.Detail;
        EXPECT_EQ(note.Problem, RecordProblem::Damaged);
        ASSERT_FALSE(note.SetAside.empty());
        EXPECT_EQ(Content(note.SetAside), bytes) << "the damaged file is kept as it was";
        // This key was among the 200 saved before the damage, so not finding it shows that the new
        // record starts empty.
        EXPECT_FALSE(record->FindConverted("/out/1.mp4"));
        record->SaveConverted(Converted("/out/new.mp4", "/in/a.avi"));
        EXPECT_TRUE(record->FindConverted("/out/new.mp4"));
        const std::string said = RecordNoteText(note, path, Language::Polish);
        EXPECT_NE(said.find(note.SetAside), std::string::npos) << said;
        EXPECT_NE(said.find("uszkodzony"), std::string::npos) << said;
        // The record is closed and both files are deleted, so the second pass begins without a
        // trace of the first.
        record.reset();
        fs::remove(note.SetAside);
        fs::remove(path);
    }
}

TEST(LibraryRecordTest, ARecordThatCannotBeOpenedGivesItsReason) {
    test::TempDir dir;
    RecordOpenNote note;
    // Open doesn't create missing parent folders; it returns nothing and gives the reason in the
    // note.
    EXPECT_FALSE(LibraryRecord::Open(dir.File("no such folder/") + kLibraryRecordFile, note));
    EXPECT_EQ(note.Problem, RecordProblem::Unavailable);
    EXPECT_FALSE(note.Detail.empty());
    fs::create_directories(dir.File("a folder in the way"));
    EXPECT_FALSE(LibraryRecord::Open(dir.File("a folder in the way"), note));
    EXPECT_NE(note.Problem, RecordProblem::None);
}

namespace {

// The driver over the scripted encoder, each input's conversion writing its
// output, with the record in the test's own directory.
struct RecordedRunTest : ::testing::Test {
    // It must stay above `dir`: members are initialised in the order they are declared, and `dir`
    // takes its path from it.
    test::TempDir tempDir;
    fs::path dir{tempDir.Path()};
    TConversionState state;
    // Each driver gets this and `state` by reference, and Run doesn't reset them, so they carry
    // over between the runs of one test.
    int errorCount = 0;
    test::FakeRunListener view;
    test::ScriptedEncoder encoder;
    // The request outlives a run, so a test can change one field or add a row and run again
    // against the same record and outputs.
    RunRequest rq;

    void SetUp() override {
        rq.EncoderPath = FAKE_ENCODER_PATH;
        rq.Dialect = EncoderDialect::Modern;
        rq.OutDirIsInDir = false;
        rq.OutDir = (dir / "out").string();
        rq.RecordFile = (dir / kLibraryRecordFile).string();
        rq.SkipDone = true;
        rq.FrontEnd = "cli";
    }
    // The environment belongs to the whole process, so a script left behind would reach later
    // tests.
    void TearDown() override { ::unsetenv("FAKE_ENCODER_SCRIPT"); }
    // A file of the folder "in" at `tree`, as a folder add lists it.
    void AddRow(const std::string& tree, const std::string& name) {
        // Joining with an empty tree leaves a separator at the end, so a file of the root gets the
        // folder ".../in/" in its row.
        const fs::path in = dir / "in" / tree;
        Touch(in / name);
        rq.Rows.push_back(FileRow{TLiRec{name, in.string(), "5 bytes", "Ready"}, true, tree});
    }
    RunResult Run() {
        // Every conversion writes "converted" into the file the encoder is handed.
        ::setenv("FAKE_ENCODER_SCRIPT", "--if-arg\n-y\n--file\n@last\n9\n", 1);
        // What the last run left is cleared, so `runs`, the row statuses and the notes speak for
        // the latest run alone.
        encoder.runs = 0;
        view.rowStatus.clear();
        view.notes.clear();
        // Each run gets a new driver, so what it knows of earlier conversions has to come from the
        // record file and the outputs on disk.
        BatchConverter driver(state, errorCount, view, view, view.Control());
        driver.SetPauseMs(0);
        return driver.Run(rq, encoder);
    }
    // Drops the row numbers and keeps the texts, for tests that expect the same status in all
    // rows.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> s;
        for (const auto& [row, text] : view.rowStatus)
            s.push_back(text);
        return s;
    }
};

} // namespace

TEST_F(RecordedRunTest, ASecondRunConvertsOnlyWhatIsNewOrChanged) {
    AddRow("", "top.avi");
    AddRow("Season 1", "e1.avi");
    AddRow("Season 1/Extras", "x.mkv");
    Run();
    EXPECT_EQ(encoder.runs, 3);
    for (const char* out : {"out/top.mp4", "out/Season 1/e1.mp4", "out/Season 1/Extras/x.mp4"})
        EXPECT_TRUE(fs::exists(dir / out)) << out;

    // Nothing changed: nothing starts, and the rows say why.
    Run();
    EXPECT_EQ(encoder.runs, 0);
    EXPECT_EQ(Statuses(), std::vector<std::string>(3, txt::UpToDate(Language::English)));
    EXPECT_EQ(view.summary.Skipped, 3);

    // One input edited, one new: the edited one replaces its own output.
    Age(dir / "in/Season 1/e1.avi", 5);
    AddRow("Season 1", "e2.avi");
    Run();
    // Only "e1.avi", whose time moved, and the new "e2.avi" are converted; the other two rows are
    // still up to date.
    EXPECT_EQ(encoder.runs, 2);
    EXPECT_EQ(view.rowStatus[1], "OK - Overwritten");
    EXPECT_EQ(view.rowStatus[3], "Done");
    // The record knows "e1.mp4" as this input's own output, so it is replaced in place and no
    // numbered copy appears beside it.
    EXPECT_FALSE(fs::exists(dir / "out/Season 1/e1_001.mp4"));

    // Other settings are another output.
    rq.Settings.AdditionalParams = {"-metadata title=x"};
    Run();
    // No input changed, yet all four rows convert, because being up to date depends on the
    // settings too.
    EXPECT_EQ(encoder.runs, 4);

    // Without the option the policy for a name taken decides, as ever.
    rq.SkipDone = false;
    Run();
    // With SkipDone off even rows converted a moment ago, from the same inputs and settings, are
    // converted again.
    EXPECT_EQ(encoder.runs, 4);
    EXPECT_TRUE(fs::exists(dir / "out/top_001.mp4"));
}

TEST_F(RecordedRunTest, AnOutputChangedByAnotherProgramIsNotTakenForOurs) {
    AddRow("", "a.avi");
    AddRow("", "b.avi");
    Run();
    // The new text is 14 bytes long where the encoder wrote 9 ("converted"), so the file no longer
    // matches what was recorded.
    Touch(dir / "out/a.mp4", "edited by hand");
    // An output that is gone is made again under its plain name, as nothing stands in the way.
    fs::remove(dir / "out/b.mp4");
    Run();
    EXPECT_EQ(encoder.runs, 2);
    EXPECT_EQ(Content(dir / "out/a.mp4"), "edited by hand") << "not ours: renamed around";
    EXPECT_TRUE(fs::exists(dir / "out/a_001.mp4"));
    EXPECT_TRUE(fs::exists(dir / "out/b.mp4"));
}

TEST_F(RecordedRunTest, ARecordThatCannotBeUsedIsSaidAndTheRunGoesOn) {
    AddRow("", "a.avi");
    // Another program holds the database in a write transaction throughout.
    Run();
    // The run before this has created the database, so there is a file to lock, and has recorded
    // "a.avi" as done.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(rq.RecordFile.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const RunResult locked = Run();
    // The lock is released before the checks, since a failing ASSERT would leave the test with the
    // connection still open.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(locked.Completed);
    // The input is up to date, but without the record that can't be known, so it is converted
    // again and not skipped.
    EXPECT_EQ(encoder.runs, 1) << "nothing skipped without the record";
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_NE(view.notes[0].find(txt::RecordLocked(Language::English)), std::string::npos) << view.notes[0];

    // The second way to fail is a folder that doesn't exist. The run completes all the same, and
    // its one note names the path that couldn't be used.
    rq.RecordFile = (dir / "no such folder" / kLibraryRecordFile).string();
    EXPECT_TRUE(Run().Completed);
    EXPECT_EQ(encoder.runs, 1);
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_NE(view.notes[0].find(rq.RecordFile), std::string::npos) << view.notes[0];
}

TEST(ResumeTest, TheChoicesPutBackTheListTheSettingsAndThePlan) {
    test::TempDir dir;
    EncoderSettings settings;
    SetDefaultParams(settings);
    settings.OutputFormat = 4;
    settings.VideoBitrate = "1234";
    settings.AdditionalParams = {"-ac 1", " leading blank"};
    // The three rows stand for the three cases: 0 has ended, 1 was running and 2 was never ticked.
    // Only row 1 may come back ticked.
    RecordedRun run = RunOf(3);
    run.Settings = SettingsText(settings, dir.Path());
    run.Id = 42;
    run.Rows[0].State = RowState::Ended;
    run.Rows[0].Status = "Done";
    run.Rows[1].State = RowState::Running;
    run.Rows[2].Checked = false;
    RunChoices choices;
    ASSERT_TRUE(ChoicesToResume(run, dir.Path(), choices));
    // The additional parameters come back as the window's one line holds them.
    EncoderSettings expected = settings;
    expected.AdditionalParams = {JoinAdditionalParams(settings.AdditionalParams)};
    EXPECT_EQ(choices.Settings, expected);
    EXPECT_EQ(choices.ResolutionItems, run.Resolutions);
    EXPECT_EQ(choices.IfExists, OutputExistsPolicy::Overwrite);
    EXPECT_EQ(choices.OutDir, std::optional<std::string>("/out"));
    EXPECT_EQ(choices.FilesAtOnce, std::optional<int>(2));
    EXPECT_EQ(choices.ResumedRun, 42);
    ASSERT_EQ(choices.Rows.size(), 3u);
    // Exactly the ticked rows that had not ended convert again.
    EXPECT_FALSE(choices.Rows[0].Checked);
    EXPECT_EQ(choices.Rows[0].Rec.Status, "Done");
    EXPECT_TRUE(choices.Rows[1].Checked);
    EXPECT_FALSE(choices.Rows[2].Checked);
    EXPECT_EQ(choices.Rows[1].TreeDir, "sub");
    // The recorded output returns as the row's fixed name, so a resumed row needn't be given a new
    // one.
    EXPECT_EQ(choices.FixedNames[1], "/out/f1.mp3");
    // No scratch file is left in the settings folder.
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    run.Settings = "";
    RunChoices unreadable;
    // The result speaks for the settings only: it is false here, and the rows are filled in all
    // the same, so a caller may still show the list.
    EXPECT_FALSE(ChoicesToResume(run, dir.Path(), unreadable)) << "an empty profile is no settings";
    EXPECT_EQ(unreadable.Rows.size(), 3u) << "the list is never lost";
}

TEST(ResumeTest, TheQuestionCountsInBothLanguages) {
    EXPECT_EQ(ResumeQuestion(7, Language::English), "Resume the interrupted conversion (7 files left)?");
    EXPECT_EQ(ResumeQuestion(1, Language::English), "Resume the interrupted conversion (1 file left)?");
    // Polish has three forms: one for 1, one for numbers ending in 2 to 4, and one for the rest.
    // 12 to 14 belong to the rest despite their last digit, so 12 takes the form of 7 while 22
    // takes that of 3.
    for (const auto& [n, tail] : std::vector<std::pair<int, std::string>>{{1, "1 pozostały plik)?"},
                                                                          {3, "3 pozostałe pliki)?"},
                                                                          {7, "7 pozostałych plików)?"},
                                                                          {12, "12 pozostałych plików)?"},
                                                                          {22, "22 pozostałe pliki)?"}})
        EXPECT_EQ(ResumeQuestion(n, Language::Polish), "Wznowić przerwaną konwersję (" + tail);
}
