#include "conversion/RunRequest.h"

#include <algorithm>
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

// The picture size the settings give every output, in pixels; 0 where it follows the source.
int64_t FixedOutputPixels(const RunRequest& rq) {
    const EncoderSettings& s = rq.Settings;
    if (s.Resolution == 1)
        return static_cast<int64_t>(s.ResWidth) * s.ResHeight;
    if (s.Resolution >= 2 && static_cast<size_t>(s.Resolution) < rq.ResolutionItems.size()) {
        const auto [width, height] = ParseResolution(rq.ResolutionItems[static_cast<size_t>(s.Resolution)]);
        return static_cast<int64_t>(std::max(0, width)) * std::max(0, height);
    }
    return 0;
}

} // namespace

EncoderDialect EncoderDialectOf(const TAppParams& params) {
    // An encoder that lists its parts is past the early builds (they had no
    // such lists): the version line that came with the lists, asked or
    // remembered anyway, settles the dialect, and no start of the encoder
    // goes to "-version" but for an encoder that cannot list them.
    const auto versionOf = [&params](const std::string& exePath) {
        const EncoderCapabilities caps = EncoderCapabilitiesOf(params);
        return caps.Known && !caps.Version.empty() ? caps.Version : ReadEncoderVersion(exePath);
    };
    return ResolveDialect(GetEncoderPath(params), params.EncoderDialect, versionOf,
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
    const FilesAtOnceSetting atOnce = choices.FilesAtOnce.value_or(params.FilesAtOnce);
    rq.FilesAtOnce = ResolveFilesAtOnce(atOnce, ProcessorCount());
    // Auto: as many as memory holds; a number chosen is the user's to keep.
    if (atOnce == kFilesAtOnceAuto) {
        rq.EncodeMemoryBudgetMB = EncoderMemoryBudgetMB();
        // Where every encode's size is known now (sound, a fixed picture size), the count says so too.
        if (const int64_t pixels = FixedOutputPixels(rq);
            pixels > 0 || IsSoundFormat(rq.Settings.OutputFormat))
            rq.FilesAtOnce = EncodesMemoryHolds(rq.FilesAtOnce, rq.EncodeMemoryBudgetMB,
                                                EncodeMemoryMB(rq.Settings.OutputFormat, pixels));
    }
    rq.KeepTree = choices.KeepTree;
    rq.SkipDone = choices.SkipDone;
    rq.RecordFile = EncoderRecordFile(params, kLibraryRecordFile);
    rq.FrontEnd = std::move(choices.FrontEnd);
    rq.FixedNames = std::move(choices.FixedNames);
    rq.ResumedRun = choices.ResumedRun;
    return rq;
}

int64_t EncodeMemoryOf(const RunRequest& rq, const TMediaInfo& probe) {
    int64_t pixels = FixedOutputPixels(rq);
    if (pixels == 0)
        for (const SourceStream& st : probe.Layout)
            if (st.Kind == StreamKind::Video && !st.AttachedPic && st.Width > 0 && st.Height > 0) {
                pixels = static_cast<int64_t>(st.Width) * st.Height;
                break;
            }
    return EncodeMemoryMB(rq.Settings.OutputFormat, pixels);
}

OutputPolicy OutputPolicyOf(const RunRequest& rq, bool checkTargets) {
    OutputPolicy policy;
    policy.OutDirIsInDir = rq.OutDirIsInDir;
    policy.OutDir = rq.OutDir;
    policy.Ext = GetExt(rq.Settings.OutputFormat, true);
    policy.IfExists = rq.IfExists;
    policy.CheckTargets = checkTargets;
    policy.FixedPath = rq.OutputFile;
    policy.KeepTree = rq.KeepTree;
    return policy;
}

std::vector<PlannedOutput> PlanRequest(const RunRequest& rq, bool checkTargets) {
    return PlanRun(rq.Rows, OutputPolicyOf(rq, checkTargets), rq.FixedNames);
}

} // namespace cw
