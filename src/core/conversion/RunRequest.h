// Everything one run needs, built once by the same function for every front
// end, and what the run gives back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "conversion/OutputPlan.h"
#include "conversion/RowOutcome.h"
#include "media/FileList.h"
#include "media/MediaProbe.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

// What the program does once a run has gone through without errors.
enum class AfterConversionAction { Nothing, CloseApplication, PowerOffAndClose };

struct RunRequest {
    std::vector<FileRow> Rows;
    EncoderSettings Settings;
    std::vector<std::string> ResolutionItems;
    // The enabling rules' verdict on the volume (a format without sound
    // settings ignores it).
    bool VolumeEnabled = true;
    OutputExistsPolicy IfExists = OutputExistsPolicy::Rename;
    AfterConversionAction After = AfterConversionAction::Nothing;
    bool OutDirIsInDir = true;
    std::string OutDir;
    // Not empty: the run writes this script (.bat or .sh) instead of converting.
    std::string ScriptFile;
    std::string EncoderPath;
    EncoderDialect Dialect = EncoderDialect::Modern;
    // What the encoder can do; not Known: nothing is refused or replaced for want of a part.
    EncoderCapabilities Caps;
    Language Lang = Language::English;
    char DecimalSep = '.';
    Rgb ProgressColor{0, 0, 0};
    Rgb SuccessColor{0, 0, 255};
    Rgb FailureColor{255, 0, 0};
    // Files converted at once; 1 converts them one after the other with the
    // pauses between them.
    int FilesAtOnce = 1;
    // Not empty: the one row's output path, planned by the run this row is a
    // part of (a cluster task converts one planned file).
    std::string OutputFile;
    // At Auto: the memory, in MB, the run's encodes may hold together (each
    // as EncodeMemoryOf reckons it); below 0 no limit.
    int64_t EncodeMemoryBudgetMB = -1;
    // With an output directory, rows added with a folder keep their place
    // in its tree below it.
    bool KeepTree = true;
    // Rows whose output the record shows up to date are skipped.
    bool SkipDone = false;
    // The database of the program's record ("": none is kept), and which
    // front end's run it records.
    std::string RecordFile;
    std::string FrontEnd;
    // A resumed run: each row's output as the interrupted run planned it, and
    // that run's id in the record (replaced by this one).
    std::vector<std::string> FixedNames;
    int64_t ResumedRun = 0;

    bool ScriptMode() const { return !ScriptFile.empty(); }
};

// What a front end chose for one run; the rest comes from the program's settings.
struct RunChoices {
    std::vector<FileRow> Rows;
    EncoderSettings Settings;
    std::vector<std::string> ResolutionItems;
    OutputExistsPolicy IfExists = OutputExistsPolicy::Rename;
    AfterConversionAction After = AfterConversionAction::Nothing;
    // None: every output beside its input.
    std::optional<std::string> OutDir;
    std::string ScriptFile;
    // A number, or kFilesAtOnceAuto; none: the settings file's FilesAtOnce.
    std::optional<int> FilesAtOnce;
    Language Lang = Language::English;
    char DecimalSep = '.';
    bool KeepTree = true;
    bool SkipDone = false;
    // "window" or "cli": whose interrupted run the record offers to resume.
    std::string FrontEnd;
    std::vector<std::string> FixedNames;
    int64_t ResumedRun = 0;
};

// What the program knows of the encoder file `params` name: its dialect and
// what it can do, each asked once per encoder file and remembered in the
// settings folder as well. At "auto" the dialect comes from the version line
// of what it can do; only an encoder that cannot say that is asked "-version".
EncoderDialect EncoderDialectOf(const TAppParams& params);
EncoderCapabilities EncoderCapabilitiesOf(const TAppParams& params);

// The request of a run: the encoder file and its dialect, the colours and the
// files at once from `params`, the volume's verdict from the enabling rules.
RunRequest BuildRunRequest(RunChoices choices, const TAppParams& params);

// The memory one encode of this run holds, in MB: for the output's picture
// size, the source's (from its probe) where the settings fix none.
int64_t EncodeMemoryOf(const RunRequest& rq, const TMediaInfo& probe);

struct RunResult {
    // False when the run ended early (a refused setting, no ticked row, ...).
    bool Completed = false;
    bool Aborted = false;
    AfterConversionAction After = AfterConversionAction::Nothing;
    // One entry per row; unticked rows and rows never reached are not Touched.
    struct Row {
        bool Touched = false;
        FileResult Result;
        std::string OutputPath;
        // An error ended the run in this row (its encoder could not be
        // started, say): it has no outcome of its own.
        bool CutShort = false;
    };
    std::vector<Row> Rows;
};

// The output plan of every ticked row, as a run makes it before its first
// encode; `checkTargets` also checks the directories and names the encoder
// will meet (a run does, a script does not).
std::vector<PlannedOutput> PlanRequest(const RunRequest& request, bool checkTargets);
OutputPolicy OutputPolicyOf(const RunRequest& request, bool checkTargets);

} // namespace cw
