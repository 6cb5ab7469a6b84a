// The command line of clipwright-cli: GNU-style options read into plain
// values, and the encoder options applied to the settings one by one.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/EncoderDialect.h"
#include "conversion/OutputPlan.h"
#include "settings/AppParams.h" // FilesAtOnceSetting
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw::cli {

struct CliOptions {
    std::vector<std::string> Files;
    std::vector<std::string> Lists;
    std::optional<std::string> Profile;
    std::optional<std::string> Target; // a device target's name: its settings before the options
    bool ListTargets = false;
    // The encoder options in the order given: name without "--", value.
    std::vector<std::pair<std::string, std::string>> Settings;
    std::optional<std::string> OutputDir;
    std::optional<std::string> IfExists;
    std::optional<std::string> Jobs; // a value JobsFromText takes
    std::optional<std::string> Encoder;
    std::optional<std::string> Dialect;
    std::optional<std::string> Lang;
    std::optional<std::string> Script;
    std::optional<std::string> Watch;  // a folder watched until Ctrl+C
    bool Recursive = false;            // the folders below it too
    std::optional<std::string> Settle; // seconds a watched file must hold still
    bool Slurm = false;                // the run goes to a cluster as one array job
    std::optional<std::string> Partition;
    std::optional<std::string> OutputFile; // the one file's output, planned by the run it is a part of
    std::optional<std::string> SlurmTask;  // a cluster task's number: its arguments are in its job folder
    bool SkipDone = false;
    bool Resume = false;
    bool DryRun = false;
    bool Json = false;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
};

// The value of --lang when one is given and valid, read ahead of everything
// else so that every other message can be in that language.
std::optional<Language> LanguageFromArgs(const std::vector<std::string>& args);
std::optional<Language> LanguageFromText(const std::string& text);

// Reads the arguments after the program name. "--" ends the options; "-"
// alone is a file name. False with `error` set on a usage error, a --jobs
// value that JobsFromText refuses included.
bool ParseCliArguments(const std::vector<std::string>& args, CliOptions& out, std::string& error,
                       Language lang);

// "rename", "overwrite", "skip"; nothing for anything else.
std::optional<OutputExistsPolicy> IfExistsFromText(const std::string& text);
std::optional<DialectSetting> DialectFromText(const std::string& text);
// "auto" or a whole number of at least 1, as the settings file's FilesAtOnce
// reads them; nothing for anything else.
std::optional<FilesAtOnceSetting> JobsFromText(const std::string& text);

// Applies one encoder option to `s`; false for a value the setting cannot
// take (the value is then left out). `resolutionItems` is the size list of
// the window, "Auto" and "Custom" first.
bool ApplySettingOption(const std::string& name, const std::string& value, EncoderSettings& s,
                        const std::vector<std::string>& resolutionItems);

} // namespace cw::cli
