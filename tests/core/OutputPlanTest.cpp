// The run's output names and the outcome rule, without starting a process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/BatchConverter.h"
#include "conversion/OutputPlan.h"
#include "support/TL_FileSystem.h"
#include "support/TempDir.h"

// Table rows name the fields they set; the others keep their defaults (GCC 12
// warns about those even with designated initialisers).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace cw;

namespace {

// The entries of paths and outcomes run parallel to rows: entry i is what row i has to get, so the
// three lists of a case need the same length. A case that leaves out policy runs under Rename, and
// one that leaves out existing starts with nothing but its inputs in the directory.
struct PlanCase {
    const char* name;
    std::vector<std::string> rows;     // input names, all ticked
    std::vector<std::string> existing; // files already in the directory
    OutputExistsPolicy policy = OutputExistsPolicy::Rename;
    std::vector<std::string> paths; // expected output names, "" for none
    std::vector<FileOutcome> outcomes;
};

using O = FileOutcome;

// What a name collides with decides the result. Against a listed input the stem gets _NEW, under
// Overwrite too, and that alone still counts as Converted. Against an earlier row's output a
// number is added, and only against another file on disk does the policy choose. With a.avi and
// a.mp4 both listed, row 0 gets a_NEW.mp4, and row 1, which wants the same name, gets
// a_NEW_001.mp4 and is Renamed.
const PlanCase kPlanCases[] = {
    {.name = "free name", .rows = {"a.avi"}, .paths = {"a.mp4"}, .outcomes = {O::Converted}},
    {.name = "rename numbers past taken names",
     .rows = {"a.avi"},
     .existing = {"a.mp4", "a_001.mp4"},
     .paths = {"a_002.mp4"},
     .outcomes = {O::Renamed}},
    {.name = "overwrite",
     .rows = {"a.avi"},
     .existing = {"a.mp4"},
     .policy = OutputExistsPolicy::Overwrite,
     .paths = {"a.mp4"},
     .outcomes = {O::Overwritten}},
    {.name = "skip",
     .rows = {"a.avi"},
     .existing = {"a.mp4"},
     .policy = OutputExistsPolicy::Skip,
     .paths = {"a.mp4"},
     .outcomes = {O::Skipped}},
    {.name = "no policy selected writes over",
     .rows = {"a.avi"},
     .existing = {"a.mp4"},
     .policy = OutputExistsPolicy::None,
     .paths = {"a.mp4"},
     .outcomes = {O::Converted}},
    {.name = "an input keeps its name",
     .rows = {"a.mp4"},
     .policy = OutputExistsPolicy::Overwrite,
     .paths = {"a_NEW.mp4"},
     .outcomes = {O::Converted}},
    {.name = "another listed input keeps its name",
     .rows = {"a.avi", "a.mp4"},
     .paths = {"a_NEW.mp4", "a_NEW_001.mp4"},
     .outcomes = {O::Converted, O::Renamed}},
    {.name = "an earlier row's name counts as taken",
     .rows = {"a.avi", "a.mkv", "a.mov"},
     .paths = {"a.mp4", "a_001.mp4", "a_002.mp4"},
     .outcomes = {O::Converted, O::Renamed, O::Renamed}},
    // Two rows of one run never share a name, whatever the policy: the later
    // one would replace the earlier one's result.
    {.name = "overwrite never replaces an earlier row's output",
     .rows = {"a.avi", "a.mkv"},
     .policy = OutputExistsPolicy::Overwrite,
     .paths = {"a.mp4", "a_001.mp4"},
     .outcomes = {O::Converted, O::Renamed}},
    {.name = "overwrite still replaces a file from before the run",
     .rows = {"a.avi", "a.mkv"},
     .existing = {"a.mp4"},
     .policy = OutputExistsPolicy::Overwrite,
     .paths = {"a.mp4", "a_001.mp4"},
     .outcomes = {O::Overwritten, O::Renamed}},
    {.name = "without a policy",
     .rows = {"a.avi", "a.mkv"},
     .policy = OutputExistsPolicy::None,
     .paths = {"a.mp4", "a_001.mp4"},
     .outcomes = {O::Converted, O::Renamed}},
    {.name = "skip does not skip a name an earlier row takes",
     .rows = {"a.avi", "a.mkv", "a.mov"},
     .existing = {"a_002.mp4"},
     .policy = OutputExistsPolicy::Skip,
     .paths = {"a.mp4", "a_001.mp4", "a_003.mp4"},
     .outcomes = {O::Converted, O::Renamed, O::Renamed}},
    {.name = "letter case does not make another name",
     .rows = {"a.avi", "A.mkv"},
     .paths = {"a.mp4", "A_001.mp4"},
     .outcomes = {O::Converted, O::Renamed}},
};

TEST(OutputPlanTest, PlanTable) {
    for (const PlanCase& c : kPlanCases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, or the files of one case would be taken names in the
        // next.
        test::TempDir dir;
        std::vector<FileRow> rows;
        for (const std::string& name : c.rows) {
            dir.Write(name, "input");
            rows.push_back(FileRow{TLiRec{name, dir.Path(), "5 bytes", "Ready"}, true});
        }
        for (const std::string& name : c.existing)
            dir.Write(name, "old");
        // Outputs go beside their inputs, which is what lets an output name meet an input name.
        const OutputPolicy policy{.OutDirIsInDir = true, .Ext = ".mp4", .IfExists = c.policy};
        const std::vector<PlannedOutput> plans = PlanRun(rows, policy);
        // The loop indexes paths and outcomes by the plan's length, so a wrong length has to end
        // the test first.
        ASSERT_EQ(plans.size(), c.paths.size());
        for (size_t i = 0; i < plans.size(); ++i) {
            EXPECT_EQ(plans[i].Path, c.paths[i].empty() ? "" : dir.File(c.paths[i])) << i;
            EXPECT_EQ(plans[i].Outcome, c.outcomes[i]) << i;
            // A skipped row still carries the path that was in its way, so the flag marks it and
            // not an empty path.
            EXPECT_EQ(plans[i].Skip, c.outcomes[i] == O::Skipped) << i;
        }
    }
}

TEST(OutputPlanTest, OutputDirectoryAndUntickedRows) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("out"));
    dir.Write("out/b.wav", "old");
    const std::vector<FileRow> rows{{TLiRec{"a.avi", dir.Path(), "", ""}, false},
                                    {TLiRec{"b.avi", dir.Path(), "", ""}, true}};
    // IfExists is left at its default, and the expected b_001.wav shows that this renames. OutDir
    // ends in a slash, which must not be doubled in the planned path.
    const OutputPolicy policy{.OutDirIsInDir = false, .OutDir = dir.File("out/"), .Ext = ".wav"};
    const std::vector<PlannedOutput> plans = PlanRun(rows, policy);
    // An unticked row keeps its place in the plan, so plans[i] still belongs to rows[i].
    EXPECT_TRUE(plans[0].Skip); // never used
    EXPECT_EQ(plans[1].Path, dir.File("out/b_001.wav"));
    EXPECT_EQ(plans[1].Outcome, FileOutcome::Renamed);
}

// With no free name left the result is an empty string and not the last name tried, so it cannot
// be mistaken for a usable path.
TEST(OutputPlanTest, EveryNumberedNameTakenSkips) {
    // The numbering gives up after 100000 names; a taken-name rule that
    // refuses everything stands in for a full directory.
    EXPECT_EQ(GetUniqueFileName("/x/a.mp4", "_", 3, [](const std::string&) { return true; }), "");
}

TEST(OutputPlanTest, DecideTable) {
    struct DecideCase {
        uint32_t exitCode;
        bool aborted;
        FileOutcome planned;
        FileOutcome outcome;
    };
    const DecideCase cases[] = {
        {.exitCode = 0, .aborted = false, .planned = O::Converted, .outcome = O::Converted},
        {.exitCode = 0, .aborted = false, .planned = O::Renamed, .outcome = O::Renamed},
        {.exitCode = 0, .aborted = false, .planned = O::Overwritten, .outcome = O::Overwritten},
        {.exitCode = 1, .aborted = false, .planned = O::Renamed, .outcome = O::Failed},
        {.exitCode = 255, .aborted = true, .planned = O::Converted, .outcome = O::Aborted},
        {.exitCode = 0, .aborted = true, .planned = O::Overwritten, .outcome = O::Aborted},
    };
    for (const DecideCase& c : cases) {
        // An abort outranks the exit code: code 0 with an abort is Aborted, not the planned
        // Overwritten. Without an abort, code 0 confirms the planned outcome and code 1 gives
        // Failed.
        const FileResult r = Decide(c.exitCode, c.aborted, c.planned);
        EXPECT_EQ(r.Outcome, c.outcome) << c.exitCode << " " << c.aborted;
        // The code is kept whatever the outcome, since the status text of a failure quotes it.
        EXPECT_EQ(r.ExitCode, c.exitCode);
    }
    EXPECT_EQ(FileStatusText(Decide(3, false, O::Converted), Language::English), "Error (3)");
    EXPECT_EQ(FileStatusText(Decide(255, true, O::Converted), Language::Polish), "Przerwano");
}

} // namespace
