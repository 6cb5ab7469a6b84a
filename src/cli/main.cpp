// clipwright-cli: the window's conversions from a terminal. The same request
// and the same batch driver run with a terminal listener; settings, profiles
// and texts are the window's.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "CliOptions.h"
#include "Console.h"
#include "Json.h"
#include "RunEnd.h"
#include "SlurmRun.h"
#include "TerminalListener.h"
#include "WatchFolder.h"
#include "conversion/ArgumentBuilder.h"
#include "conversion/BatchConverter.h"
#include "conversion/CmdLinePreview.h"
#include "conversion/ConvertFiles.h"
#include "conversion/RunRecord.h"
#include "conversion/RunSummaryText.h"
#include "media/FileList.h"
#include "media/FolderScan.h"
#include "media/ListFiles.h"
#include "settings/AppParams.h"
#include "settings/AppSettings.h"
#include "settings/DeviceTargets.h"
#include "settings/Profiles.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"
#include "text/LangCli.h"
#include "text/LangLibrary.h"
#include "text/LangTargetSettings.h"
#include "text/LangTargets.h"
#include "text/LangWatch.h"

namespace cw::cli {

namespace {

// Whose interrupted runs --resume finishes.
constexpr const char* kFrontEnd = "cli";

int UsageError(const std::string& text, Language lang) {
    std::fprintf(stderr, "%s: %s\n%s\n", txt::kCliProgramName, TerminalLines(text).c_str(),
                 txt::CliTryHelp(lang));
    return kExitUsage;
}

std::string BadValue(const std::string& option, const std::string& value, Language lang) {
    return std::string(txt::CliBadValue(lang)) + "--" + option + " \"" + value + "\"";
}

// A profile by its file, its name in the window's list or its file name
// without ".ini"; empty when there is none.
std::string FindProfile(const std::string& wanted, const TAppParams& params) {
    // An existing file wins over a profile name, so a file in the current directory hides a
    // profile that is called the same.
    if (FileExists(wanted))
        return wanted;
    const std::vector<TProfileEntry> profiles = GetProfiles(params.ProfilesDir, params.LastProfileFile);
    // Two passes over the list: an exact name further down must win over a looser SameText match
    // higher up, which a single pass would return first.
    for (const TProfileEntry& p : profiles)
        if (p.DisplayName == wanted)
            return params.ProfilesDir + "/" + p.FileName;
    for (const TProfileEntry& p : profiles)
        if (SameText(p.DisplayName, wanted) || SameText(ChangeFileExt(p.FileName, ""), wanted))
            return params.ProfilesDir + "/" + p.FileName;
    return {};
}

// The window's own files: where they are, the encoder and its dialect, with
// the command line's overrides. `error` names a bad value.
bool ReadProgramSettings(const CliOptions& opt, TAppParams& params, std::string& error, Language lang) {
    InitProgramAppParams(params, GetAppDir(GetProgramPath()));
    if (std::string tooLarge = SettingsFileTooLarge(params.IniFile, lang); !tooLarge.empty()) {
        error = std::move(tooLarge);
        return false;
    }
    AppSettings appSettings;
    LoadSettingsFromIni(params.IniFile, appSettings, params, ScreenSize{});
    if (opt.Encoder)
        params.EncoderFile = *opt.Encoder;
    if (opt.Dialect) {
        const auto dialect = DialectFromText(*opt.Dialect);
        if (!dialect) {
            error = BadValue("dialect", *opt.Dialect, lang);
            return false;
        }
        params.EncoderDialect = *dialect;
    }
    return true;
}

// One line per target: its name, then the devices it serves.
void PrintTargets(std::FILE* out, const char* indent, Language lang) {
    for (const DeviceTarget& t : DeviceTargets())
        std::fprintf(out, "%s%-20s %s\n", indent, t.Name, t.Description(lang).c_str());
}

// An unknown target's name, the names there are, and the usual hint.
int UnknownTargetError(const std::string& name, Language lang) {
    std::fprintf(stderr, "%s: %s%s\n%s\n", txt::kCliProgramName, txt::UnknownTarget(lang), name.c_str(),
                 txt::CliKnownTargets(lang));
    PrintTargets(stderr, "  ", lang);
    std::fprintf(stderr, "%s\n", txt::CliTryHelp(lang));
    return kExitUsage;
}

// The settings: the defaults, the profile or the target, then the options in their order.
bool ReadEncoderSettings(const CliOptions& opt, const TAppParams& params, EncoderSettings& settings,
                         std::vector<std::string>& resolutionItems, std::string& error, Language lang) {
    SetDefaultParams(settings);
    resolutionItems = LoadResolutionItems(params.ResolutionsFile);
    if (resolutionItems.size() > 1)
        resolutionItems[1] = ResolutionCustomText(lang);
    // Checked before: the name is known.
    if (opt.Target)
        settings = FindDeviceTarget(*opt.Target)->Settings;
    if (opt.Profile) {
        const std::string file = FindProfile(*opt.Profile, params);
        if (std::string tooLarge = SettingsFileTooLarge(file, lang); !tooLarge.empty()) {
            error = std::move(tooLarge);
            return false;
        }
        ProfileListSizes sizes;
        sizes.Resolution = static_cast<int>(resolutionItems.size());
        if (file.empty() || !LoadProfile(file, settings, sizes)) {
            error = std::string(txt::CliProfileNotFound(lang)) + *opt.Profile;
            return false;
        }
    }
    bool extraGiven = false;
    for (const auto& [name, value] : opt.Settings) {
        // The first --extra replaces the profile's parameters; more add lines.
        if (name == "extra" && !std::exchange(extraGiven, true))
            settings.AdditionalParams.clear();
        if (!ApplySettingOption(name, value, settings, resolutionItems)) {
            error = BadValue(name, value, lang);
            return false;
        }
    }
    return true;
}

// Why a path named on the command line is no file to read: missing, a
// directory or something else (a FIFO would never end); empty for a file.
std::string NotAFile(const std::string& path, Language lang) {
    if (DirExists(path))
        return path + txt::CliIsDirectory(lang);
    if (ExistsButNotRegular(path))
        return path + txt::CliNotRegularFile(lang);
    if (!FileExists(path))
        return std::string(txt::CliFileNotFound(lang)) + path;
    return {};
}

// Every admitted file below a folder argument, each once in the whole list;
// a subfolder that cannot be read is said and passed over.
void AddFolder(const std::string& folder, FileList& files, std::set<std::string>& listed, Language lang) {
    const FolderScan scan = ScanFolder(folder);
    for (const FolderFile& file : scan.Files)
        if (listed.insert(ExpandFileName(file.Path)).second)
            files.AddTreeFile(file.Path, file.TreeDir, lang);
    if (!scan.Unreadable.empty()) {
        std::string names;
        for (const std::string& dir : scan.Unreadable)
            names += (names.empty() ? "" : ", ") + dir;
        std::fprintf(stderr, "%s: %s%s\n", txt::kCliProgramName, txt::FoldersUnreadable(lang), names.c_str());
    }
}

// The files, as the window's list would hold them.
bool CollectFiles(const CliOptions& opt, FileList& files, std::string& error, Language lang) {
    std::set<std::string> listed;
    for (const std::string& file : opt.Files) {
        if (DirExists(file) && (opt.Recursive || !IsSupportedFile(file))) {
            if (!opt.Recursive) {
                error = std::string(txt::CliFolderNeedsRecursive(lang)) + file;
                return false;
            }
            AddFolder(file, files, listed, lang);
            continue;
        }
        if (error = NotAFile(file, lang); !error.empty())
            return false;
        if (!files.AddToList(file, lang)) {
            error = std::string(txt::CliNotSupported(lang)) + file;
            return false;
        }
        listed.insert(ExpandFileName(file));
    }
    for (const std::string& list : opt.Lists) {
        if (DirExists(list) || ExistsButNotRegular(list)) {
            error = NotAFile(list, lang);
            return false;
        }
        if (error = ListFileTooLarge(list, lang); !error.empty())
            return false;
        std::vector<std::string> paths;
        try {
            paths = ReadListFile(list);
        } catch (const std::system_error& e) {
            error = std::string(txt::CliListUnreadable(lang)) + "\"" + list + "\": " + e.what();
            return false;
        }
        for (const std::string& path : paths)
            files.AddToList(path, lang);
    }
    return true;
}

// What the command line chose for the run, as the window's choices would be.
bool ReadRunChoices(const CliOptions& opt, RunChoices& choices, std::string& error, Language lang) {
    if (opt.IfExists) {
        const std::optional<OutputExistsPolicy> policy = IfExistsFromText(*opt.IfExists);
        if (!policy) {
            error = BadValue("if-exists", *opt.IfExists, lang);
            return false;
        }
        choices.IfExists = *policy;
    }
    if (opt.Jobs) {
        choices.FilesAtOnce = JobsFromText(*opt.Jobs);
        if (!choices.FilesAtOnce) {
            error = BadValue("jobs", *opt.Jobs, lang);
            return false;
        }
    }
    choices.OutDir = opt.OutputDir;
    choices.SkipDone = opt.SkipDone;
    choices.FrontEnd = kFrontEnd;
    choices.ScriptFile = opt.Script.value_or(std::string());
    choices.Lang = lang;
    choices.DecimalSep = LocaleDecimalSeparator();
    return true;
}

// The window's preview text for these settings, then where each file would
// go, planned with the checks of a run; converts nothing.
int DryRun(const RunRequest& rq, MessageSink& sink) {
    BuilderInput input{&rq.Settings, rq.ResolutionItems, rq.VolumeEnabled, rq.DecimalSep, rq.Dialect, rq.Lang,
                       &sink};
    input.Caps = &rq.Caps; // the stand-ins the run would take
    const ParamGroups groups = BuildParamGroups(input);
    if (groups.HasError())
        return kExitUsage;
    std::printf("%s\n", BuildCmdLinePreview(groups).c_str());
    // A run makes a missing output directory first; until then its rows
    // cannot be checked against it.
    const bool checkTargets = rq.OutDirIsInDir || DirExists(rq.OutDir);
    const std::vector<PlannedOutput> plans = PlanRequest(rq, checkTargets);
    for (size_t i = 0; i < plans.size(); ++i) {
        const std::string in = RunInputPath(rq.Rows[i].Rec);
        RowEnd end;
        end.Plan = &plans[i];
        const FileResult result = Decide(end);
        if (plans[i].Skip || plans[i].Problem != FileProblem::None)
            std::printf("%s: %s\n", TerminalText(in).c_str(),
                        TerminalText(FileStatusText(result, rq.Lang)).c_str());
        else
            std::printf("%s -> %s\n", TerminalText(in).c_str(), TerminalText(plans[i].Path).c_str());
    }
    return kExitOk;
}

// Converts (or writes the script) and reports; the program's exit status.
int Convert(const RunRequest& rq, OutputMode mode, TerminalListener& terminal) {
    InstallStopSignals();
    RunControl control;
    const auto started = std::chrono::steady_clock::now();
    RunResult result;
    try {
        result = ConvertRequest(rq, terminal, terminal, control);
    } catch (const std::system_error& e) {
        terminal.ShowWarning(e.what());
        return kExitFailed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The driver sums up a conversion it ran; a script run or one refused early is summed up here.
    const RunSummary counts =
        terminal.Summary().value_or(SummarizeRun(rq, result, std::llround(seconds * 1000), rq.Lang));
    int exitCode = kExitOk;
    if (result.Aborted || StopRequested())
        exitCode = StopExitCode();
    else if (!result.Completed)
        exitCode = kExitUsage;
    else if (counts.Failed > 0)
        exitCode = kExitFailed;
    PrintEnd(rq, counts, seconds, exitCode, result.Completed, mode, terminal);
    return exitCode;
}

int Run(const std::vector<std::string>& args) {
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
    if (opt.ListTargets) {
        PrintTargets(stdout, "", lang);
        return kExitOk;
    }
    if (opt.Target && FindDeviceTarget(*opt.Target) == nullptr)
        return UnknownTargetError(*opt.Target, lang);
    if (opt.Target && opt.Profile)
        return UsageError(txt::CliTargetAndProfile(lang), lang);
    if (opt.SlurmTask) {
        // One file of a run on a cluster: the arguments its submitter planned.
        std::vector<std::string> taskArgs;
        if (!ReadSlurmTask(*opt.SlurmTask, taskArgs, error, lang))
            return UsageError(error, lang);
        return Run(taskArgs);
    }

    TAppParams params;
    RunChoices choices;
    FileList files;
    if (opt.Resume) {
        if (!opt.Files.empty() || !opt.Lists.empty() || !opt.Settings.empty() || opt.Profile ||
            opt.OutputDir || opt.IfExists || opt.Script || opt.SkipDone || opt.Recursive)
            return UsageError(txt::CliResumeAlone(lang), lang);
        if (!ReadProgramSettings(opt, params, error, lang) || !ReadRunChoices(opt, choices, error, lang))
            return UsageError(error, lang);
        std::string note;
        const std::optional<RecordedRun> run =
            FindInterruptedRun(JoinPath(params.DataDir, kLibraryRecordFile), kFrontEnd, note, lang);
        if (!note.empty())
            std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, note.c_str());
        if (!run) {
            std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, txt::CliNothingToResume(lang));
            return kExitOk;
        }
        const std::optional<FilesAtOnceSetting> jobs = choices.FilesAtOnce;
        if (!ChoicesToResume(*run, params.DataDir, choices))
            return UsageError(txt::CliResumeUnreadable(lang), lang);
        if (jobs)
            choices.FilesAtOnce = jobs; // --jobs may change how many at once
    } else {
        if (!ReadProgramSettings(opt, params, error, lang) || !ReadRunChoices(opt, choices, error, lang) ||
            !ReadEncoderSettings(opt, params, choices.Settings, choices.ResolutionItems, error, lang) ||
            !CollectFiles(opt, files, error, lang))
            return UsageError(error, lang);
        choices.Rows = files.Rows();
    }
    RunRequest rq = BuildRunRequest(std::move(choices), params);
    if (opt.OutputFile) {
        if (rq.Rows.size() != 1)
            return UsageError(BadValue("output-file", *opt.OutputFile, lang), lang);
        rq.OutputFile = *opt.OutputFile;
    }

    const OutputMode mode = opt.Json    ? OutputMode::Json
                            : opt.Quiet ? OutputMode::Quiet
                                        : (StdoutIsTerminal() ? OutputMode::Live : OutputMode::Plain);
    TerminalListener terminal(mode, lang);
    if (opt.DryRun)
        return DryRun(rq, terminal);
    if (opt.Watch) {
        WatchOptions watch{*opt.Watch, opt.Recursive};
        int32_t settle = 0;
        if (opt.Settle && (!TryStrToInt(*opt.Settle, settle) || settle < 1 || settle > 3600))
            return UsageError(BadValue("settle", *opt.Settle, lang), lang);
        if (opt.Settle)
            watch.SettleMs = settle * 1000;
        if (!rq.Rows.empty() || opt.Slurm || rq.ScriptMode())
            return UsageError(txt::WatchNeedsFolder(lang), lang);
        if (!DirExists(watch.Dir))
            return UsageError(txt::WatchNotAFolder(lang) + watch.Dir, lang);
        return RunWatch(rq, watch, mode);
    }
    if (opt.Slurm) {
        if (rq.ScriptMode())
            return UsageError(txt::SlurmNoScript(lang), lang);
        if (rq.Rows.empty())
            return UsageError(txt::CliNoFiles(lang), lang);
        SlurmOptions slurm;
        slurm.Partition = opt.Partition;
        // --jobs: how many of the run's tasks run at once; auto leaves it to the cluster.
        if (opt.Jobs && *opt.Jobs != "auto")
            slurm.AtOnce = rq.FilesAtOnce;
        return RunSlurm(rq, slurm, mode, terminal);
    }
    if (rq.Rows.empty())
        return UsageError(txt::CliNoFiles(lang), lang);
    return Convert(rq, mode, terminal);
}

} // namespace

} // namespace cw::cli

int main(int argc, char* argv[]) {
    try {
        // Reading the arguments is inside the try too, so a failure there is reported like one in
        // Run.
        return cw::cli::Run(cw::ProgramArguments(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", cw::txt::kCliProgramName, e.what());
        return 1;
    }
}
