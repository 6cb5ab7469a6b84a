// The Convert action's work: validate, build the parameter groups once, then
// convert every ticked row in list order (or, in script mode, write the same
// conversion as a script), reporting through ConversionView.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/ConversionView.h"
#include "conversion/EncoderInterface.h"
#include "media/FileList.h"
#include "settings/AppParams.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"
#include "text/MessageSink.h"

namespace cw {

// Items of the two middle-strip choice lists; -1 means nothing selected.
enum OutputExistsPolicy : int { kExistsRename = 0, kExistsOverwrite = 1, kExistsSkip = 2 };
enum AfterConversionChoice : int { kAfterNothing = 0, kAfterCloseApp = 1, kAfterPowerOff = 2 };

// What the main window does once the run has returned.
enum class AfterConversionAction { Nothing, CloseApplication, PowerOffAndClose };

// The end state of one file.
// SizeLimitReached: converted, and the size limit decided how much or how well.
enum class FileOutcome { Converted, Renamed, Overwritten, Skipped, Failed, Aborted, SizeLimitReached };

struct FileResult {
    FileOutcome Outcome = FileOutcome::Converted;
    uint32_t ExitCode = 0;
};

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

// The input path of a row: its directory and name ("" directory: the bare name).
std::string RunInputPath(const TLiRec& rec);
// The hidden file the encoder writes before it is renamed over `outputPath`.
std::string TemporaryOutputPath(const std::string& outputPath);

class BatchConverter {
public:
    // `errorCount` is the program's error counter; `state` its conversion record.
    BatchConverter(TConversionState& state, int& errorCount, ConversionView& view, MessageSink& sink);

    // One run, or one script run when state.ScriptMode is set. Errors from the
    // operating system (starting a process, writing the script) propagate as
    // std::system_error after the clean-up.
    RunResult Run(const RunRequest& request);

    // The pause before each file and after each probe, in milliseconds (150).
    void SetPauseMs(int ms) { pauseMs_ = ms; }

private:
    TConversionState& state_;
    int& errorCount_;
    ConversionView& view_;
    MessageSink& sink_;
    int pauseMs_ = 150;
};

} // namespace cw
