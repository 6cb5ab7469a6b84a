#include "CliOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "settings/TargetChoices.h"
#include "support/TL_Strings.h"
#include "text/LangCli.h"

namespace cw::cli {

namespace {

// Both bounds are inclusive. The value is written only on success, so a refused text leaves the
// caller's variable as it was.
bool ReadInt(const std::string& text, int lo, int hi, int& value) {
    int32_t v = 0;
    if (!IsInteger(text) || !TryStrToInt(text, v) || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// "[[H:]M:]S" in whole seconds, at most 100 hours; split into the spinners'
// hours, minutes and seconds.
bool ReadTime(const std::string& text, int16_t& h, int16_t& m, int16_t& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Empty parts are kept: "1::5" splits into "1", "" and "5", which still counts as three
        // parts.
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() > 3)
        return false;
    int64_t total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        int v = 0;
        // Only the first part may exceed 59.
        if (!ReadInt(parts[i], 0, i == 0 ? 100 * 3600 : 59, v))
            return false;
        // Each step moves the earlier parts up by a factor of 60: "1:02:03" runs through 1, 62 and
        // 3723. A single "90" stays 90 and comes out as 0 hours, 1 minute, 30 seconds.
        total = total * 60 + v;
    }
    // The check of each part is not enough: 101 passes as a first part, yet "101:00:00" is 363600
    // seconds, above the limit of 360000. The limit also keeps the hours within int16_t.
    if (total > 100 * 3600)
        return false;
    h = static_cast<int16_t>(total / 3600);
    m = static_cast<int16_t>(total / 60 % 60);
    s = static_cast<int16_t>(total % 60);
    return true;
}

// The first match wins. Its index is what the settings store, so the order of the lists matters.
int IndexOfItem(const std::vector<std::string>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
        if (SameText(Trim(items[i]), Trim(text)))
            return static_cast<int>(i);
    return -1;
}

// "mp4" ... "m4a-alac" or "0" ... "10"; -1 for anything else.
int FormatIndexFromText(const std::string& text) {
    static const std::array<std::string_view, kFormatLast + 1> names{
        "mp4", "m4v", "mp4-mpeg4", "mov", "mp3", "aac", "wav", "aiff", "mp4-hevc", "m4a", "m4a-alac"};
    const std::string t = LowerCase(Trim(text));
    for (size_t i = 0; i < names.size(); ++i)
        if (t == names[i] || t == std::to_string(i))
            return static_cast<int>(i);
    return -1;
}

// The size list of the window, "Auto" and "Custom" first.
using SizeItems = std::vector<std::string>;

// What an encoder option does with its value: checks it and, when the setting
// can take it, applies it. False leaves the settings as they were.
using ApplyValue = bool (*)(const std::string& value, EncoderSettings& s, const SizeItems& sizes);

template <bool EncoderSettings::*Field>
bool SetFlag(const std::string&, EncoderSettings& s, const SizeItems&) {
    s.*Field = true;
    return true;
}

template <int EncoderSettings::*Field, int Lo, int Hi>
bool SetNumber(const std::string& value, EncoderSettings& s, const SizeItems&) {
    return ReadInt(Trim(value), Lo, Hi, s.*Field);
}

// An item of one of the window's fixed lists, by its text ("Auto" included).
template <const std::vector<std::string>& (*Items)(), int EncoderSettings::*Field>
bool SetItem(const std::string& value, EncoderSettings& s, const SizeItems&) {
    const int index = IndexOfItem(Items(), value);
    if (index < 0)
        return false;
    s.*Field = index;
    return true;
}

// A "[[H:]M:]S" time, which ticks its box too.
template <bool EncoderSettings::*Ticked, int16_t EncoderSettings::*Hours, int16_t EncoderSettings::*Minutes,
          int16_t EncoderSettings::*Seconds>
bool SetTime(const std::string& value, EncoderSettings& s, const SizeItems&) {
    if (!ReadTime(Trim(value), s.*Hours, s.*Minutes, s.*Seconds))
        return false;
    s.*Ticked = true;
    return true;
}

bool SetFormat(const std::string& value, EncoderSettings& s, const SizeItems&) {
    const int index = FormatIndexFromText(value);
    if (index < 0)
        return false;
    s.OutputFormat = index;
    return true;
}

// The free-text fields are checked by the argument builder, which refuses
// them with the window's own warning. A typed bit rate chooses the bit-rate
// mode again (a target chose constant quality).
bool SetVideoBitrate(const std::string& value, EncoderSettings& s, const SizeItems&) {
    s.VideoBitrate = value;
    s.RateMode = VideoRateMode::Bitrate;
    return true;
}

// 0..51: constant quality at that value.
bool SetVideoQuality(const std::string& value, EncoderSettings& s, const SizeItems&) {
    if (!ReadInt(Trim(value), 0, 51, s.VideoQuality))
        return false;
    s.RateMode = VideoRateMode::ConstantQuality;
    return true;
}

// "auto" keeps the source's rate; a number is a fixed rate, checked by the builder.
bool SetFps(const std::string& value, EncoderSettings& s, const SizeItems&) {
    if (SameText(Trim(value), "auto")) {
        s.FpsMode = FrameRateMode::Source;
        return true;
    }
    s.VideoFPS = value;
    s.FpsMode = FrameRateMode::Fixed;
    return true;
}

bool SetFpsUpTo(const std::string& value, EncoderSettings& s, const SizeItems&) {
    if (Trim(value).empty())
        return false;
    s.VideoFPS = value;
    s.FpsMode = FrameRateMode::UpTo;
    return true;
}

bool SetVideoProfile(const std::string& value, EncoderSettings& s, const SizeItems&) {
    const std::optional<std::string> profile = ProfileFromText(value);
    if (!profile)
        return false;
    s.VideoProfile = *profile;
    return true;
}

bool SetVideoLevel(const std::string& value, EncoderSettings& s, const SizeItems&) {
    const std::optional<std::string> level = LevelFromText(value);
    if (!level)
        return false;
    s.VideoLevel = *level;
    return true;
}

template <bool EncoderSettings::*Field, bool On>
bool SetSwitch(const std::string&, EncoderSettings& s, const SizeItems&) {
    s.*Field = On;
    return true;
}

// "auto", a listed size by its text, or "WxH": the picture takes that size.
bool SetSize(const std::string& value, EncoderSettings& s, const SizeItems& sizes) {
    s.SizeUpTo = false;
    if (SameText(Trim(value), "auto")) {
        s.Resolution = 0;
        return true;
    }
    // A listed size by its text (item 2 on: "Auto" and "Custom" are not sizes).
    const int item = IndexOfItem(sizes, value);
    if (item >= 2) {
        s.Resolution = item;
        return true;
    }
    const std::string t = LowerCase(RemoveChar(value, ' '));
    const size_t x = t.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string::npos || !ReadInt(t.substr(0, x), 2, 5000, w) ||
        !ReadInt(t.substr(x + 1), 2, 5000, h))
        return false;
    s.Resolution = 1;
    s.ResWidth = static_cast<int16_t>(w);
    s.ResHeight = static_cast<int16_t>(h);
    return true;
}

// A listed size or "WxH" as a box the picture fits into, never enlarged.
bool SetSizeUpTo(const std::string& value, EncoderSettings& s, const SizeItems& sizes) {
    if (SameText(Trim(value), "auto"))
        return false;
    EncoderSettings sized = s;
    if (!SetSize(value, sized, sizes))
        return false;
    s = sized;
    s.SizeUpTo = true;
    return true;
}

// "T,B,L,R": four numbers, each of 0 to 5000.
bool SetCrop(const std::string& value, EncoderSettings& s, const SizeItems&) {
    std::array<int, 4> v{};
    size_t start = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t comma = value.find(',', start);
        if ((comma == std::string::npos) != (i == v.size() - 1))
            return false;
        const std::string part =
            Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!ReadInt(part, 0, 5000, v[i]))
            return false;
        start = comma + 1;
    }
    s.CropTop = static_cast<int16_t>(v[0]);
    s.CropBottom = static_cast<int16_t>(v[1]);
    s.CropLeft = static_cast<int16_t>(v[2]);
    s.CropRight = static_cast<int16_t>(v[3]);
    return true;
}

// "N", "N KB" or "N MB" (letter case aside), MB when no unit is given.
bool SetSizeLimit(const std::string& value, EncoderSettings& s, const SizeItems&) {
    std::string number = Trim(value);
    int unit = 1;
    for (int u = 0; u < 2; ++u) {
        const std::string& word = SizeLimitUnitItems()[static_cast<size_t>(u)];
        if (number.size() > word.size() && SameText(number.substr(number.size() - word.size()), word)) {
            unit = u;
            number = Trim(number.substr(0, number.size() - word.size()));
            break;
        }
    }
    // The number itself is checked when the run starts, with the window's warning.
    s.SizeLimit = true;
    s.SizeLimitValue = number;
    s.SizeLimitUnit = unit;
    return true;
}

// "auto": streams that already play are copied; "never": everything is encoded.
bool SetCopy(const std::string& value, EncoderSettings& s, const SizeItems&) {
    const std::string v = LowerCase(Trim(value));
    if (v != "auto" && v != "never")
        return false;
    s.CopyStreams = v == "auto";
    return true;
}

bool AddExtraLine(const std::string& value, EncoderSettings& s, const SizeItems&) {
    s.AdditionalParams.push_back(value);
    return true;
}

struct OptionSpec {
    std::string_view Name;
    bool TakesValue;
    // Set for an encoder setting, applied in order after the profile.
    ApplyValue Apply;
};

// Every option, one row each. An encoder setting's row names what checks and
// applies its value, so a new setting is one row here (and its lines in
// --help, the man page, the completion and README).
using S = EncoderSettings; // short, for the rows' member pointers
constexpr std::array kOptions{
    OptionSpec{"profile", true, nullptr},
    OptionSpec{"target", true, nullptr},
    OptionSpec{"list-targets", false, nullptr},
    OptionSpec{"format", true, SetFormat},
    OptionSpec{"video-bitrate", true, SetVideoBitrate},
    OptionSpec{"video-quality", true, SetVideoQuality},
    OptionSpec{"max-video-bitrate", true, SetNumber<&S::VideoMaxBitrate, 0, 999999>},
    OptionSpec{"fps", true, SetFps},
    OptionSpec{"fps-up-to", true, SetFpsUpTo},
    OptionSpec{"video-profile", true, SetVideoProfile},
    OptionSpec{"video-level", true, SetVideoLevel},
    OptionSpec{"size", true, SetSize},
    OptionSpec{"size-up-to", true, SetSizeUpTo},
    OptionSpec{"crop", true, SetCrop},
    OptionSpec{"audio-bitrate", true, SetItem<AudioBitrateItems, &S::AudioBitrate>},
    OptionSpec{"sample-rate", true, SetItem<AudioSamplingItems, &S::AudioSampling>},
    OptionSpec{"volume", true, SetNumber<&S::Volume, 0, 300>},
    OptionSpec{"no-audio", false, SetFlag<&S::DoNotCopyAudio>},
    OptionSpec{"surround", false, SetSwitch<&S::SurroundTrack, true>},
    OptionSpec{"no-surround", false, SetSwitch<&S::SurroundTrack, false>},
    OptionSpec{"keep-sample-rate", false, SetSwitch<&S::KeepSourceRate, true>},
    OptionSpec{"no-keep-sample-rate", false, SetSwitch<&S::KeepSourceRate, false>},
    OptionSpec{"start", true, SetTime<&S::TimeLimitStart, &S::TimeLimitSH, &S::TimeLimitSM, &S::TimeLimitSS>},
    OptionSpec{"duration", true,
               SetTime<&S::TimeLimitDuration, &S::TimeLimitDH, &S::TimeLimitDM, &S::TimeLimitDS>},
    OptionSpec{"size-limit", true, SetSizeLimit},
    OptionSpec{"extra", true, AddExtraLine},
    OptionSpec{"copy", true, SetCopy},
    OptionSpec{"list", true, nullptr},
    OptionSpec{"output-dir", true, nullptr},
    OptionSpec{"if-exists", true, nullptr},
    OptionSpec{"jobs", true, nullptr},
    OptionSpec{"encoder", true, nullptr},
    OptionSpec{"dialect", true, nullptr},
    OptionSpec{"lang", true, nullptr},
    OptionSpec{"recursive", false, nullptr},
    OptionSpec{"skip-done", false, nullptr},
    OptionSpec{"resume", false, nullptr},
    OptionSpec{"dry-run", false, nullptr},
    OptionSpec{"script", true, nullptr},
    OptionSpec{"watch", true, nullptr},
    OptionSpec{"recursive", false, nullptr},
    OptionSpec{"settle", true, nullptr},
    OptionSpec{"slurm", false, nullptr},
    OptionSpec{"partition", true, nullptr},
    OptionSpec{"output-file", true, nullptr},
    OptionSpec{"slurm-task", true, nullptr},
    OptionSpec{"json", false, nullptr},
    OptionSpec{"quiet", false, nullptr},
    OptionSpec{"help", false, nullptr},
    OptionSpec{"version", false, nullptr},
};

// The match is exact, with no abbreviations. The pointer leads into the constant table, so it
// stays valid as long as the program runs.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.Name == name)
            return &spec;
    return nullptr;
}

// The name of an option argument ("-h", "--name", "--name=value") and the
// value given with it; false for an unknown short option.
bool SplitOptionArg(const std::string& arg, std::string& name, std::optional<std::string>& value) {
    if (arg == "-h") {
        name = "help";
    } else if (arg == "-q") {
        name = "quiet";
    } else if (arg.rfind("--", 0) == 0) {
        const size_t eq = arg.find('=');
        name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        if (eq != std::string::npos)
            value = arg.substr(eq + 1);
    } else {
        return false;
    }
    return true;
}

// Keeps an option that is not an encoder setting.
void StoreOption(const std::string& name, const std::string& v, CliOptions& out) {
    if (name == "profile")
        out.Profile = v;
    else if (name == "target")
        out.Target = v;
    else if (name == "list-targets")
        out.ListTargets = true;
    else if (name == "list")
        out.Lists.push_back(v);
    else if (name == "output-dir")
        out.OutputDir = v;
    else if (name == "if-exists")
        out.IfExists = v;
    else if (name == "jobs")
        out.Jobs = v;
    else if (name == "encoder")
        out.Encoder = v;
    else if (name == "dialect")
        out.Dialect = v;
    else if (name == "lang")
        out.Lang = v;
    else if (name == "script")
        out.Script = v;
    else if (name == "watch")
        out.Watch = v;
    else if (name == "recursive")
        out.Recursive = true;
    else if (name == "settle")
        out.Settle = v;
    else if (name == "slurm")
        out.Slurm = true;
    else if (name == "partition")
        out.Partition = v;
    else if (name == "output-file")
        out.OutputFile = v;
    else if (name == "slurm-task")
        out.SlurmTask = v;
    else if (name == "skip-done")
        out.SkipDone = true;
    else if (name == "resume")
        out.Resume = true;
    else if (name == "dry-run")
        out.DryRun = true;
    else if (name == "json")
        out.Json = true;
    else if (name == "quiet")
        out.Quiet = true;
    else if (name == "help")
        out.Help = true;
    else if (name == "version")
        out.Version = true;
}

} // namespace

// Only the exact lower-case codes count; "EN" or "pl_PL" gives nullopt.
std::optional<Language> LanguageFromText(const std::string& text) {
    if (text == "en")
        return Language::English;
    if (text == "pl")
        return Language::Polish;
    return std::nullopt;
}

// The last --lang decides even when its value is unknown: "--lang=pl --lang=xx" gives nullopt, not
// Polish.
std::optional<Language> LanguageFromArgs(const std::vector<std::string>& args) {
    std::optional<Language> lang;
    for (size_t i = 0; i < args.size(); ++i) {
        // What follows "--" is a file name, as in ParseCommandLine, even if it reads "--lang=pl".
        if (args[i] == "--")
            break;
        if (args[i].rfind("--lang=", 0) == 0)
            lang = LanguageFromText(args[i].substr(7));
        else if (args[i] == "--lang" && i + 1 < args.size())
            lang = LanguageFromText(args[++i]);
    }
    return lang;
}

bool ParseCliArguments(const std::vector<std::string>& args, CliOptions& out, std::string& error,
                       Language lang) {
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            out.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name;
        std::optional<std::string> value;
        if (!SplitOptionArg(arg, name, value)) {
            error = std::string(txt::CliUnknownOption(lang)) + arg;
            return false;
        }
        const OptionSpec* spec = FindOption(name);
        if (spec == nullptr) {
            error = std::string(txt::CliUnknownOption(lang)) + "--" + name;
            return false;
        }
        if (!spec->TakesValue && value) {
            error = std::string(txt::CliNoValueTaken(lang)) + "--" + name;
            return false;
        }
        if (spec->TakesValue && !value) {
            if (i + 1 >= args.size()) {
                error = std::string(txt::CliMissingValue(lang)) + "--" + name;
                return false;
            }
            value = args[++i];
        }
        const std::string v = value.value_or(std::string());
        if (name == "jobs" && !JobsFromText(v)) {
            error = std::string(txt::CliBadValue(lang)) + "--" + name + " \"" + v + "\"";
            return false;
        }
        if (spec->Apply != nullptr)
            out.Settings.emplace_back(name, v);
        else
            StoreOption(name, v, out);
    }
    return true;
}

std::optional<OutputExistsPolicy> IfExistsFromText(const std::string& text) {
    if (text == "rename")
        return OutputExistsPolicy::Rename;
    if (text == "overwrite")
        return OutputExistsPolicy::Overwrite;
    if (text == "skip")
        return OutputExistsPolicy::Skip;
    return std::nullopt;
}

std::optional<DialectSetting> DialectFromText(const std::string& text) {
    if (text == "auto")
        return DialectSetting::Auto;
    if (text == "legacy")
        return DialectSetting::Legacy;
    if (text == "modern")
        return DialectSetting::Modern;
    return std::nullopt;
}

std::optional<FilesAtOnceSetting> JobsFromText(const std::string& text) {
    // The settings file's rule; what the file would fall back to 1 for is refused.
    return ReadFilesAtOnce(text);
}

bool ApplySettingOption(const std::string& name, const std::string& value, EncoderSettings& s,
                        const std::vector<std::string>& resolutionItems) {
    const OptionSpec* spec = FindOption(name);
    return spec != nullptr && spec->Apply != nullptr && spec->Apply(value, s, resolutionItems);
}

} // namespace cw::cli
