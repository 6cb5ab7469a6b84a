// The output names of a run, planned for every ticked row before the first
// encode: the row's name in the output directory with the format's
// extension, "_NEW" while that would replace a listed input, and the policy
// for a name already taken, where a name planned by an earlier row of the run
// is numbered whatever the policy. Two rows of one run therefore never write
// the same file, whatever order their encoders end in.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/FileList.h"
#include "settings/AppParams.h"
#include "support/TL_System.h"

namespace cw {

// What happens to a file already at an output's name. None: no policy was
// chosen (a settings file may hold none); the encoder writes over the file.
enum class OutputExistsPolicy { None, Rename, Overwrite, Skip };

// The end state of one file. SizeLimitReached: converted, and the size limit
// decided how much of it (the encoder stopped at it) or how well (the video
// bit rate was lowered to fit).
enum class FileOutcome { Converted, Renamed, Overwritten, Skipped, Failed, Aborted, SizeLimitReached };

// Why a file was not converted although nothing went wrong in its encoder
// (or its encoder never answered); shown in the row instead of an exit code.
enum class FileProblem {
    None,
    NameTooLong,       // a name of the output's path would pass the file system's limits
    DirectoryInTheWay, // "Overwrite it" met a directory of the output's name
    CannotWrite,       // the output directory takes no new file
    DiskFull,          // the output's disk ran out of space (Dir: the output directory)
    EncoderSilent,     // the probe got no answer within its time limit
    // Found by the probe, before the encoder starts:
    NoSound,          // a sound format for a file without sound
    NothingToConvert, // neither picture nor sound
    Unreadable,       // the encoder cannot read the file
    UnreadableKind,   // the encoder has no reader for files of this kind (Detail: ".vob")
    FormatRefused,    // the encoder lacks a part this file needs (Detail: "this FFmpeg has no zscale filter")
    // Found after the encode, by reading the output back:
    OutputIncomplete, // Detail: what it lacks ("the output has no video")
};

struct OutputPolicy {
    bool OutDirIsInDir = true;
    std::string OutDir;
    std::string Ext; // with the dot
    OutputExistsPolicy IfExists = OutputExistsPolicy::Rename;
    // A run (not a script): the output's directory, names and path are checked
    // as the encoder and the final rename will meet them.
    bool CheckTargets = false;
    // Not empty: the output's path as another process planned it for the
    // whole run (a cluster task); the policy still applies to it.
    std::string FixedPath;
    // With an output directory: a row added with a folder goes to its
    // folder's place below it (made by the run when missing).
    bool KeepTree = false;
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
    // Whether a new file can be made in the directory (tried once per
    // directory, with a file of our own that is removed at once).
    bool CanWriteIn(const std::string& dir);

private:
    std::map<std::string, bool> writable_;
    std::set<std::string> inputNames_;
    std::set<FileId> inputFiles_;
    std::set<std::string> planned_;
};

struct PlannedOutput {
    // Nothing is written: "Skip it", or every numbered name taken (Path "").
    bool Skip = false;
    std::string Path;
    // Converted, Renamed or Overwritten when written; Skipped otherwise.
    FileOutcome Outcome = FileOutcome::Converted;
    // Found before the encoder starts: the row fails without one. Dir names
    // the output directory for CannotWrite.
    FileProblem Problem = FileProblem::None;
    std::string Dir;
    // The hidden file the encoder writes before it is renamed over Path.
    std::string Temp;
    // Skipped because the program already wrote this output from the same
    // input with the same settings.
    bool UpToDate = false;
};

// The longest path and the longest name in a directory the planner allows
// (Linux: PATH_MAX with its zero byte, NAME_MAX).
inline constexpr size_t kMaxPathBytes = 4095;
inline constexpr size_t kMaxNameBytes = 255;

// The hidden file the encoder writes before it is renamed over `outputPath`:
// "." + the output's name + ".part-" + this process's id + its extension.
std::string TemporaryOutputPath(const std::string& outputPath);
// The same in few bytes, for a path too deep for the one above:
// ".part-" + the process id + "-" + n + the extension.
std::string ShortTemporaryOutputPath(const std::string& outputPath, unsigned n);

// Removes the temporary files of ours left in `dirs` by a program that died
// (its process id no longer runs): their name has the pattern of the two
// functions above and one of `exts`.
void RemoveStaleTemporaries(const std::vector<std::string>& dirs, const std::vector<std::string>& exts);

// The directory a path's file is in, as a path that can be opened ("." for a
// bare name, "/" for a file in the root).
std::string OutputDirOf(const std::string& path);

// The input path of a row: its directory and name ("" directory: the bare name).
std::string RunInputPath(const TLiRec& rec);

// The directory a row's output goes to: beside its input, in the output
// directory, or with KeepTree at its folder's place below it.
std::string OutputDirFor(const FileRow& row, const OutputPolicy& policy);

// The row's output name before any policy for a name already taken: in its
// output directory with the format's extension, "_NEW" while it would replace
// a listed input.
std::string FirstOutputName(const FileRow& row, const OutputPolicy& policy, const RunSoFar& soFar);

// The plan of one row, given what earlier rows planned; a written plan is
// added to `soFar`. `fixedName`, when not empty, is the name an earlier run
// planned for the row (a resumed run keeps it). Reads the file system,
// starts nothing.
PlannedOutput PlanOutput(const FileRow& row, const OutputPolicy& policy, RunSoFar& soFar,
                         const std::string& fixedName = {});

// The plan of every ticked row, in list order (unticked rows get a Skip plan
// that is never used). `fixedNames`, when given, holds one entry per row
// (see PlanOutput).
std::vector<PlannedOutput> PlanRun(const std::vector<FileRow>& rows, const OutputPolicy& policy,
                                   const std::vector<std::string>& fixedNames = {});

} // namespace cw
