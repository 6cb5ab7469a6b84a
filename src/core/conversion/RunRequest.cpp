#include "conversion/RunRequest.h"

#include <utility>

#include "conversion/ArgumentBuilder.h"
#include "settings/AppParams.h" // ProcessorCount
#include "settings/EnablingRules.h"
#include "support/TL_FileSystem.h"

namespace cw {

std::string EncoderRecordFile(const TAppParams& params, const std::string& name) {
    return params.IniFile.empty() ? std::string() : ExtractFileDir(params.IniFile) + "/" + name;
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
    rq.Dialect = ResolveDialect(rq.EncoderPath, params.EncoderDialect, ReadEncoderVersion,
                                EncoderRecordFile(params, "dialects.ini"));
    rq.Lang = choices.Lang;
    rq.DecimalSep = choices.DecimalSep;
    rq.ProgressColor = params.ProgressColor;
    rq.SuccessColor = params.SuccessColor;
    rq.FailureColor = params.FailureColor;
    rq.FilesAtOnce = ResolveFilesAtOnce(choices.FilesAtOnce.value_or(params.FilesAtOnce),
                                        rq.Settings.OutputFormat, ProcessorCount());
    return rq;
}

std::vector<PlannedOutput> PlanRequest(const RunRequest& rq, bool checkTargets) {
    const OutputPolicy policy{rq.OutDirIsInDir, rq.OutDir, GetExt(rq.Settings.OutputFormat, true),
                              rq.IfExists, checkTargets};
    return PlanRun(rq.Rows, policy);
}

} // namespace cw
