#include "conversion/RunRequest.h"

#include <utility>

#include "conversion/ArgumentBuilder.h"
#include "library/LibraryRecord.h"
#include "settings/AppParams.h" // ProcessorCount
#include "settings/EnablingRules.h"
#include "support/TL_FileSystem.h"

namespace cw {

namespace {

// A file of the settings folder for what the program learnt of its encoder files.
std::string EncoderRecordFile(const TAppParams& params, const std::string& name) {
    return params.DataDir.empty() ? std::string() : params.DataDir + "/" + name;
}

} // namespace

EncoderDialect EncoderDialectOf(const TAppParams& params) {
    return ResolveDialect(GetEncoderPath(params), params.EncoderDialect, ReadEncoderVersion,
                          EncoderRecordFile(params, "dialects.ini"));
}

EncoderCapabilities EncoderCapabilitiesOf(const TAppParams& params) {
    return GetEncoderCapabilities(GetEncoderPath(params), EncoderRecordFile(params, "encoders.ini"));
}

RunRequest BuildRunRequest(RunChoices choices, const TAppParams& params) {
    RunRequest rq;
    rq.Rows = std::move(choices.Rows);
    rq.Settings = std::move(choices.Settings);
    rq.ResolutionItems = std::move(choices.ResolutionItems);
    EnablingInputs enabling;
    enabling.OutputFormat = rq.Settings.OutputFormat;
    enabling.DoNotCopyAudio = rq.Settings.DoNotCopyAudio;
    enabling.Resolution = rq.Settings.Resolution;
    enabling.Lang = choices.Lang;
    rq.VolumeEnabled = ComputeEnabling(enabling).AudioVolume;
    rq.IfExists = choices.IfExists;
    rq.After = choices.After;
    rq.OutDirIsInDir = !choices.OutDir;
    rq.OutDir = choices.OutDir.value_or(std::string());
    rq.ScriptFile = std::move(choices.ScriptFile);
    rq.EncoderPath = GetEncoderPath(params);
    rq.Dialect = EncoderDialectOf(params);
    // The early builds' dialect has its own lists, if any: nothing is checked there.
    if (rq.Dialect == EncoderDialect::Modern)
        rq.Caps = EncoderCapabilitiesOf(params);
    rq.Lang = choices.Lang;
    rq.DecimalSep = choices.DecimalSep;
    rq.ProgressColor = params.ProgressColor;
    rq.SuccessColor = params.SuccessColor;
    rq.FailureColor = params.FailureColor;
    rq.FilesAtOnce = ResolveFilesAtOnce(choices.FilesAtOnce.value_or(params.FilesAtOnce),
                                        rq.Settings.OutputFormat, ProcessorCount());
    rq.KeepTree = choices.KeepTree;
    rq.SkipDone = choices.SkipDone;
    rq.RecordFile = EncoderRecordFile(params, kLibraryRecordFile);
    rq.FrontEnd = std::move(choices.FrontEnd);
    rq.FixedNames = std::move(choices.FixedNames);
    rq.ResumedRun = choices.ResumedRun;
    return rq;
}

OutputPolicy OutputPolicyOf(const RunRequest& rq, bool checkTargets) {
    OutputPolicy policy{rq.OutDirIsInDir, rq.OutDir, GetExt(rq.Settings.OutputFormat, true), rq.IfExists,
                        checkTargets};
    policy.KeepTree = rq.KeepTree;
    return policy;
}

std::vector<PlannedOutput> PlanRequest(const RunRequest& rq, bool checkTargets) {
    return PlanRun(rq.Rows, OutputPolicyOf(rq, checkTargets), rq.FixedNames);
}

} // namespace cw
