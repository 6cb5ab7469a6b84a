// clipwright-cli: the window's conversions from a terminal. The same batch
// driver runs with a terminal view; settings, profiles and texts are the
// window's.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "CliOptions.h"
#include "Console.h"
#include "Json.h"
#include "TerminalView.h"
#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "conversion/CmdLinePreview.h"
#include "conversion/OutputPlan.h"
#include "conversion/RunSummaryText.h"
#include "media/FileList.h"
#include "media/ListFiles.h"
#include "settings/AppParams.h"
#include "settings/AppSettings.h"
#include "settings/EnablingRules.h"
#include "settings/Profiles.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangCli.h"

namespace cw::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& text, Language lang) {
    std::fprintf(stderr, "%s: %s\n%s\n", txt::kCliProgramName, text.c_str(), txt::CliTryHelp(lang));
    return kExitUsage;
}

std::string BadValue(const std::string& option, const std::string& value, Language lang) {
    return std::string(txt::CliBadValue(lang)) + "--" + option + " \"" + value + "\"";
}

// A profile by its file, its name in the window's list or its file name
// without ".ini"; empty when there is none.
std::string FindProfile(const std::string& wanted, const TAppParams& params) {
    if (FileExists(wanted))
        return wanted;
    const std::vector<TProfileEntry> profiles = GetProfiles(params.ProfilesDir, params.LastProfileFile);
    for (const TProfileEntry& p : profiles)
        if (p.DisplayName == wanted)
            return params.ProfilesDir + "/" + p.FileName;
    for (const TProfileEntry& p : profiles)
        if (SameText(p.DisplayName, wanted) || SameText(ChangeFileExt(p.FileName, ""), wanted))
            return params.ProfilesDir + "/" + p.FileName;
    return {};
}

int Run(const std::vector<std::string>& args) {
    const char decimalSep = LocaleDecimalSeparator();
    Language lang = LanguageFromArgs(args).value_or(LocaleIsPolish() ? Language::Polish : Language::English);

    CliOptions opt;
    std::string error;
    if (!ParseCliArguments(args, opt, error, lang))
        return UsageError(error, lang);
    if (opt.Lang && !LanguageFromText(*opt.Lang))
        return UsageError(BadValue("lang", *opt.Lang, lang), lang);
    if (opt.Help) {
        std::fputs(txt::CliUsage(lang), stdout);
        return kExitOk;
    }
    if (opt.Version) {
        std::printf("%s %s\n", txt::kCliProgramName, kProductVersion);
        return kExitOk;
    }

    // The window's own files: where they are, the encoder and its dialect.
    TAppParams params;
    InitProgramAppParams(params, GetAppDir(GetProgramPath()));
    AppSettings appSettings;
    LoadSettingsFromIni(params.IniFile, appSettings, params, ScreenSize{});
    if (opt.Encoder)
        params.EncoderFile = *opt.Encoder;
    if (opt.Dialect) {
        const auto dialect = DialectFromText(*opt.Dialect);
        if (!dialect)
            return UsageError(BadValue("dialect", *opt.Dialect, lang), lang);
        params.EncoderDialect = *dialect;
    }
    int existsIndex = kExistsRename;
    if (opt.IfExists && (existsIndex = IfExistsIndexFromText(*opt.IfExists)) < 0)
        return UsageError(BadValue("if-exists", *opt.IfExists, lang), lang);

    // The settings: the defaults, the profile, then the options in their order.
    EncoderSettings settings;
    SetDefaultParams(settings);
    std::vector<std::string> resolutionItems = LoadResolutionItems(params.ResolutionsFile);
    if (resolutionItems.size() > 1)
        resolutionItems[1] = ResolutionCustomText(lang);
    if (opt.Profile) {
        const std::string file = FindProfile(*opt.Profile, params);
        ProfileListSizes sizes;
        sizes.Resolution = static_cast<int>(resolutionItems.size());
        if (file.empty() || !LoadProfile(file, settings, sizes))
            return UsageError(std::string(txt::CliProfileNotFound(lang)) + *opt.Profile, lang);
    }
    bool extraGiven = false;
    for (const auto& [name, value] : opt.Settings) {
        // The first --extra replaces the profile's parameters; more add lines.
        if (name == "extra" && !std::exchange(extraGiven, true))
            settings.AdditionalParams.clear();
        if (!ApplySettingOption(name, value, settings, resolutionItems))
            return UsageError(BadValue(name, value, lang), lang);
    }
    EnablingInputs enabling;
    enabling.OutputFormat = settings.OutputFormat;
    enabling.DoNotCopyAudio = settings.DoNotCopyAudio;
    enabling.Resolution = settings.Resolution;
    enabling.Lang = lang;
    const bool volumeEnabled = ComputeEnabling(enabling).AudioVolume;
    const std::string encoderPath = GetEncoderPath(params);
    const EncoderDialect dialect = ResolveDialect(encoderPath, params.EncoderDialect, ReadEncoderVersion);

    TConversionState state;
    OutputMode mode = opt.Json    ? OutputMode::Json
                      : opt.Quiet ? OutputMode::Quiet
                                  : (StdoutIsTerminal() ? OutputMode::Live : OutputMode::Plain);
    TerminalView view(state, mode, lang);

    // The files, as the window's list would hold them.
    FileList files;
    for (const std::string& file : opt.Files) {
        if (!FileExists(file))
            return UsageError(std::string(txt::CliFileNotFound(lang)) + file, lang);
        if (!files.AddToList(file, lang))
            return UsageError(std::string(txt::CliNotSupported(lang)) + file, lang);
    }
    for (const std::string& list : opt.Lists) {
        std::vector<std::string> paths;
        try {
            paths = ReadListFile(list);
        } catch (const std::system_error& e) {
            return UsageError(std::string(txt::CliListUnreadable(lang)) + "\"" + list + "\": " + e.what(),
                              lang);
        }
        for (const std::string& path : paths)
            files.AddToList(path, lang);
    }

    if (opt.DryRun) {
        const BuilderInput input{&settings, resolutionItems, volumeEnabled, decimalSep, dialect, lang, &view};
        const ParamGroups groups = BuildParamGroups(input);
        if (groups.HasError())
            return kExitUsage;
        std::printf("%s\n", BuildCmdLinePreview(groups).c_str());
        // And where each file would go, planned as the run would plan it.
        const OutputPolicy policy{!opt.OutputDir, opt.OutputDir.value_or(std::string()),
                                  GetExt(settings.OutputFormat, true), existsIndex, false};
        const std::vector<PlannedOutput> plans = PlanRun(files.Rows(), policy);
        for (size_t i = 0; i < plans.size(); ++i) {
            const std::string in = RunInputPath(files.Row(static_cast<int>(i)).Rec);
            if (plans[i].Skip)
                std::printf("%s: %s\n", in.c_str(), FileStatusText({FileOutcome::Skipped, 0}, lang).c_str());
            else
                std::printf("%s -> %s\n", in.c_str(), plans[i].Path.c_str());
        }
        return kExitOk;
    }
    if (files.Count() == 0)
        return UsageError(txt::CliNoFiles(lang), lang);

    RunRequest rq;
    rq.Rows = files.Rows();
    rq.Settings = settings;
    rq.ResolutionItems = resolutionItems;
    rq.VolumeEnabled = volumeEnabled;
    rq.OutputExistsIndex = existsIndex;
    rq.AfterConversionIndex = kAfterNothing;
    rq.OutDirIsInDir = !opt.OutputDir;
    rq.OutDir = opt.OutputDir.value_or(std::string());
    rq.EncoderPath = encoderPath;
    rq.Dialect = dialect;
    rq.Lang = lang;
    rq.DecimalSep = decimalSep;
    if (opt.Script) {
        state.ScriptMode = true;
        state.ScriptFileName = *opt.Script;
        view.SetScriptMode(true);
    }

    InstallStopSignals();
    int errorCount = 0;
    BatchConverter driver(state, errorCount, view, view);
    // The window's pauses let it repaint between files; a terminal needs none.
    driver.SetPauseMs(0);
    const auto started = std::chrono::steady_clock::now();
    RunResult result;
    try {
        result = driver.Run(rq);
    } catch (const std::system_error& e) {
        view.ShowWarning(e.what());
        return kExitFailed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The driver sums up a conversion it ran; a script run or one refused early is summed up here.
    const RunSummary counts =
        view.Summary().value_or(SummarizeRun(rq, result, std::llround(seconds * 1000), lang));
    int exitCode = kExitOk;
    if (result.Aborted || StopRequested())
        exitCode = kExitInterrupted;
    else if (!result.Completed)
        exitCode = kExitUsage;
    else if (counts.Failed > 0)
        exitCode = kExitFailed;

    const std::string& summary = counts.Text;
    if (mode == OutputMode::Json) {
        JsonLine end;
        end.Str("event", "end");
        if (state.ScriptMode)
            end.Str("script", state.ScriptFileName);
        std::printf("%s\n", end.Int("files", counts.Files)
                                .Int("done", counts.Done)
                                .Int("renamed", counts.Renamed)
                                .Int("overwritten", counts.Overwritten)
                                .Int("skipped", counts.Skipped)
                                .Int("failed", counts.Failed)
                                .Int("aborted", counts.Aborted)
                                .Int("not_started", counts.NotReached)
                                .Num("seconds", seconds)
                                .Int("exit_code", exitCode)
                                .Str("summary", summary)
                                .Text()
                                .c_str());
    } else if (exitCode != kExitUsage) {
        if (state.ScriptMode && result.Completed)
            view.PrintLine(std::string(txt::CliScriptWritten(lang)) + state.ScriptFileName);
        else
            view.PrintLine(summary);
    }
    if (exitCode == kExitInterrupted)
        std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, txt::CliInterrupted(lang));
    return exitCode;
}

} // namespace

} // namespace cw::cli

int main(int argc, char* argv[]) {
    try {
        return cw::cli::Run(cw::ProgramArguments(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", cw::txt::kCliProgramName, e.what());
        return 1;
    }
}
