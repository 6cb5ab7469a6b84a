// The output names of a run, planned for every ticked row before the first
// encode: the row's name in the output directory with the format's
// extension, "_NEW" while that would replace a listed input, and the policy
// for a name already taken, where a name planned by an earlier row of the run
// counts as taken. Two rows of one run therefore never write the same file,
// whatever order their encoders end in.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/FileList.h"
#include "settings/AppParams.h"

namespace cw {

// Items of the middle strip's choice list; -1 means nothing selected.
enum OutputExistsPolicy : int { kExistsRename = 0, kExistsOverwrite = 1, kExistsSkip = 2 };

// The end state of one file. SizeLimitReached: converted, and the size limit
// decided how much of it (the encoder stopped at it) or how well (the video
// bit rate was lowered to fit).
enum class FileOutcome { Converted, Renamed, Overwritten, Skipped, Failed, Aborted, SizeLimitReached };

struct OutputPolicy {
    bool OutDirIsInDir = true;
    std::string OutDir;
    std::string Ext; // with the dot
    int ExistsIndex = kExistsRename;
    // Several files are converted at once: a name planned by an earlier row is
    // numbered under "Overwrite it" or no policy too, as the two would race.
    bool DistinctNames = false;
};

// What the run has fixed so far: the list's inputs (an output may replace none
// of them, not even under "Overwrite it") and the outputs of earlier rows.
class RunSoFar {
public:
    explicit RunSoFar(const std::vector<FileRow>& rows);
    // By name (letter case aside) or as the same file on disk.
    bool IsInput(const std::string& path) const;
    bool IsPlanned(const std::string& path) const;
    void AddPlanned(const std::string& path);

private:
    std::set<std::string> inputNames_;
    std::set<std::pair<unsigned long, unsigned long>> inputFiles_; // device, inode
    std::set<std::string> planned_;
};

struct PlannedOutput {
    // Nothing is written: "Skip it", or every numbered name taken (Path "").
    bool Skip = false;
    std::string Path;
    // Converted, Renamed or Overwritten when written; Skipped otherwise.
    FileOutcome Outcome = FileOutcome::Converted;
};

// The input path of a row: its directory and name ("" directory: the bare name).
std::string RunInputPath(const TLiRec& rec);

// The plan of one row, given what earlier rows planned; a written plan is
// added to `soFar`. Reads the file system, starts nothing.
PlannedOutput PlanOutput(const FileRow& row, const OutputPolicy& policy, RunSoFar& soFar);

// The plan of every ticked row, in list order (unticked rows get a Skip plan
// that is never used).
std::vector<PlannedOutput> PlanRun(const std::vector<FileRow>& rows, const OutputPolicy& policy);

} // namespace cw
