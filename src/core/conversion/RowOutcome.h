// How a row of a run ends: the one decision that turns what is known when a
// row ends (its plan, its probe, its encoder's exit, the rename of its file,
// an abort) into its outcome, and the words for that outcome in the row's
// status and the error log.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/FileChecks.h"
#include "conversion/OutputPlan.h"
#include "conversion/StreamCopy.h"
#include "text/Lang.h"

namespace cw {

struct FileResult {
    FileResult(FileOutcome outcome = FileOutcome::Converted, uint32_t exitCode = 0)
        : Outcome(outcome), ExitCode(exitCode) {}
    FileOutcome Outcome = FileOutcome::Converted;
    uint32_t ExitCode = 0;
    // Failed without an encoder's exit code: why, the directory it concerns,
    // and for some problems the words that say more.
    FileProblem Problem = FileProblem::None;
    std::string Dir;
    std::string Detail;
    // Skipped: the output was already up to date.
    bool UpToDate = false;
    // Which streams went into the output as they were (a copy, no encode).
    CopiedStreams Copied;
};

// Everything known about a row when it ends.
struct RowEnd {
    const PlannedOutput* Plan = nullptr;
    bool Aborted = false;
    // The probe got no answer within its time limit: no encoder was started.
    bool ProbeTimedOut = false;
    // What the probe shows the program will not convert: no encoder was started.
    SourceRefusal Refusal;
    // The row went into a script: nothing ran, and it counts as converted.
    bool Scripted = false;
    // The encoder ran and ended with ExitCode.
    bool Encoded = false;
    uint32_t ExitCode = 0;
    // After a successful encode: the finished file could not be renamed over
    // the output (its directory changed during the encode).
    bool RenameFailed = false;
    // After a successful encode: the size limit decided the output.
    bool LimitReached = false;
    // After a successful encode: what the output read back lacks ("" when whole).
    std::string Shortfall;
    // The encoder said its disk was full, or an earlier file of the run found
    // the output directory's disk full (then no encoder was started).
    bool DiskFull = false;
    // What the encode copied and what it encoded.
    CopiedStreams Copied;
};

// Whether the encoder's output says that it ran out of disk space.
bool SaysDiskFull(const std::string& encoderOutput);

// The one rule for a row's outcome. In order: a skipped plan, a problem found
// by the plan, a probe without answer, a refusal from the probe, a full disk, an output that
// did not come out whole, a failed rename; then the planned
// outcome when the encoder exited with 0 (SizeLimitReached when the limit
// decided it), Failed with its exit code otherwise, and Aborted (keeping the
// exit code) whenever the run was aborted.
FileResult Decide(const RowEnd& end);
// The same for an encoded row with nothing else to weigh.
FileResult Decide(uint32_t exitCode, bool aborted, FileOutcome planned);

// The row status of an outcome: "Done", "Done (copied)", "OK - Renamed", "Error (1)", "Aborted", ...
std::string FileStatusText(const FileResult& result, Language lang);

// The error log's entry for a row that failed without an exit code.
std::string ProblemLogText(const FileResult& result, const std::string& inputPath,
                           const std::string& outputPath, Language lang);

} // namespace cw
