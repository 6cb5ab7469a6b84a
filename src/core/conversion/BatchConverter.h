// The Convert action's work: validate, build the parameter groups once, plan
// every ticked row's output, then convert the rows in list order, one or
// several at once (or, in script mode, write the same conversion as a
// script), reporting through ConversionView.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/ConversionView.h"
#include "conversion/EncoderAccess.h"
#include "conversion/EncoderDialect.h"
#include "conversion/OutputPlan.h"
#include "media/FileList.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"
#include "text/MessageSink.h"

namespace cw {

// Items of the middle strip's after-conversion list; -1 means nothing selected.
enum AfterConversionChoice : int { kAfterNothing = 0, kAfterCloseApp = 1, kAfterPowerOff = 2 };

// What the main window does once the run has returned.
enum class AfterConversionAction { Nothing, CloseApplication, PowerOffAndClose };

struct FileResult {
    FileResult(FileOutcome outcome = FileOutcome::Converted, uint32_t exitCode = 0)
        : Outcome(outcome), ExitCode(exitCode) {}
    FileOutcome Outcome = FileOutcome::Converted;
    uint32_t ExitCode = 0;
    // Failed without an encoder's exit code: why, and the directory it concerns.
    FileProblem Problem = FileProblem::None;
    std::string Dir;
};

// The result of a row that failed before (or instead of) its encode.
FileResult ProblemResult(FileProblem problem, const std::string& dir);
// The error log's entry for such a row.
std::string ProblemLogText(const FileResult& result, const std::string& inputPath,
                           const std::string& outputPath, Language lang);

// The one rule for a converted file's outcome: the planned outcome when the
// encoder exited with 0, Failed with its exit code otherwise, and Aborted
// (keeping the exit code) whenever the run was aborted.
FileResult Decide(uint32_t exitCode, bool aborted, FileOutcome planned);

// The row status of an outcome: "Done", "OK - Renamed", "Error (1)", "Aborted", ...
std::string FileStatusText(const FileResult& result, Language lang);

// Everything a run needs, read from the main window when it starts.
struct RunRequest {
    std::vector<FileRow> Rows;
    EncoderSettings Settings;
    std::vector<std::string> ResolutionItems;
    bool VolumeEnabled = true;
    int OutputExistsIndex = kExistsRename;
    int AfterConversionIndex = kAfterNothing;
    bool OutDirIsInDir = true;
    std::string OutDir;
    std::string EncoderPath;
    EncoderDialect Dialect = EncoderDialect::Modern;
    Language Lang = Language::English;
    char DecimalSep = '.';
    Rgb ProgressColor{0, 0, 0};
    Rgb SuccessColor{0, 0, 255};
    Rgb FailureColor{255, 0, 0};
    // Files converted at once; 1 converts them one after the other with the
    // pauses between them.
    int FilesAtOnce = 1;
};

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
    };
    std::vector<Row> Rows;
};

class BatchConverter {
public:
    // `errorCount` is the program's error counter; `state` its conversion record.
    BatchConverter(TConversionState& state, int& errorCount, ConversionView& view, MessageSink& sink);

    // One run, or one script run when state.ScriptMode is set. Errors from the
    // operating system (starting a process, writing the script) propagate as
    // std::system_error after the clean-up. The first form uses the encoder
    // file at request.EncoderPath.
    RunResult Run(const RunRequest& request);
    RunResult Run(const RunRequest& request, Encoder& encoder);

    // The pause before each file and after each probe, in milliseconds (150).
    void SetPauseMs(int ms) { pauseMs_ = ms; }

private:
    class Session;
    TConversionState& state_;
    int& errorCount_;
    ConversionView& view_;
    MessageSink& sink_;
    int pauseMs_ = 150;
};

} // namespace cw
