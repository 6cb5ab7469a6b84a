/*
 * Reads a command line in two stages. ParseCommandLine looks up each option name in one table,
 * pairs it with its value and stores the result in CliOptions without judging the value; encoder
 * options stay name and value pairs in the order given. ApplySettingOption then turns one such
 * pair into fields of EncoderSettings, so spellings and ranges are checked there and a later pair
 * writes over an earlier one, except for "extra", which accumulates. The FromText functions map
 * the fixed words of other options and return -1 or nullopt for an unknown word. LanguageFromArgs
 * scans the same arguments on its own and needs no successful parse.
 */
#include "CliOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "support/TL_Strings.h"
#include "text/LangCli.h"

namespace cw::cli {

namespace {

// One row of the option table. TakesValue decides whether the parser may consume the next
// argument, so a wrong flag would swallow a file name or leave a value to be read as one.
struct OptionSpec {
    std::string_view Name;
    bool TakesValue;
    bool IsSetting; // an encoder setting, applied in order after the profile
};

// Names stand without their dashes. A row with IsSetting true needs a branch of the same name in
// ApplySettingOption, or its value is refused there; a row with it false needs one in the chain at
// the end of ParseCommandLine, or the option is accepted without effect.
constexpr std::array kOptions{
    OptionSpec{"profile", true, false},      OptionSpec{"format", true, true},
    OptionSpec{"video-bitrate", true, true}, OptionSpec{"fps", true, true},
    OptionSpec{"size", true, true},          OptionSpec{"crop", true, true},
    OptionSpec{"audio-bitrate", true, true}, OptionSpec{"sample-rate", true, true},
    OptionSpec{"volume", true, true},        OptionSpec{"no-audio", false, true},
    OptionSpec{"start", true, true},         OptionSpec{"duration", true, true},
    OptionSpec{"size-limit", true, true},    OptionSpec{"extra", true, true},
    OptionSpec{"list", true, false},         OptionSpec{"output-dir", true, false},
    OptionSpec{"if-exists", true, false},    OptionSpec{"encoder", true, false},
    OptionSpec{"dialect", true, false},      OptionSpec{"lang", true, false},
    OptionSpec{"dry-run", false, false},     OptionSpec{"script", true, false},
    OptionSpec{"json", false, false},        OptionSpec{"quiet", false, false},
    OptionSpec{"help", false, false},        OptionSpec{"version", false, false},
};

// The match is exact, with no abbreviations. The pointer leads into the constant table, so it
// stays valid as long as the program runs.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.Name == name)
            return &spec;
    return nullptr;
}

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

// On failure `out` keeps what was read before the faulty argument, so it must not be used as a
// complete result. `error` is then a whole message in `lang`.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& out, std::string& error,
                      Language lang) {
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are shorter than two characters and so end up among the
        // files.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            out.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name;
        // Optional, because "--extra=" gives an empty value while "--extra" gives none and takes
        // the next argument.
        std::optional<std::string> value;
        if (arg == "-h") {
            name = "help";
        } else if (arg == "-q") {
            name = "quiet";
        } else if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            // For "--fps=25" the "=" is at 5, so the name is the 3 characters from position 2,
            // "fps", and the value is "25". Only the first "=" splits; later ones stay in the
            // value.
            name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (eq != std::string::npos)
                value = arg.substr(eq + 1);
        } else {
            error = std::string(txt::CliUnknownOption(lang)) + arg;
            return false;
        }
        const OptionSpec* spec = FindOption(name);
        if (spec == nullptr) {
            error = std::string(txt::CliUnknownOption(lang)) + "--" + name;
            return false;
        }
        // A flag with a value, such as "--quiet=no", is an error, since ignoring the value would
        // switch on what the user meant to leave off.
        if (!spec->TakesValue && value) {
            error = std::string(txt::CliNoValueTaken(lang)) + "--" + name;
            return false;
        }
        if (spec->TakesValue && !value) {
            if (i + 1 >= args.size()) {
                error = std::string(txt::CliMissingValue(lang)) + "--" + name;
                return false;
            }
            // The next argument is taken whatever it looks like, so "--extra -an" passes "-an" on
            // as the value. Advancing i keeps the loop from reading it again as an option.
            value = args[++i];
        }
        const std::string v = value.value_or(std::string());
        // Settings and lists keep every repetition in order; of a repeated --profile or
        // --output-dir only the last remains.
        if (spec->IsSetting)
            out.Settings.emplace_back(name, v);
        else if (name == "profile")
            out.Profile = v;
        else if (name == "list")
            out.Lists.push_back(v);
        else if (name == "output-dir")
            out.OutputDir = v;
        else if (name == "if-exists")
            out.IfExists = v;
        else if (name == "encoder")
            out.Encoder = v;
        else if (name == "dialect")
            out.Dialect = v;
        else if (name == "lang")
            out.Lang = v;
        else if (name == "script")
            out.Script = v;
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
    return true;
}

// The position in the table is the number stored as OutputFormat, so the order must not change. "
// MOV " and "3" both give 3, but "03" gives -1, because numbers are compared as text.
int FormatIndexFromText(const std::string& text) {
    static const std::array<std::string_view, 8> names{"mp4", "m4v", "mp4-mpeg4", "mov",
                                                       "mp3", "aac", "wav",       "aiff"};
    const std::string t = LowerCase(Trim(text));
    for (size_t i = 0; i < names.size(); ++i)
        if (t == names[i] || t == std::to_string(i))
            return static_cast<int>(i);
    return -1;
}

// The words must match exactly, unlike the format names, which are trimmed and lower-cased first.
int IfExistsIndexFromText(const std::string& text) {
    if (text == "rename")
        return 0;
    if (text == "overwrite")
        return 1;
    if (text == "skip")
        return 2;
    return -1;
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

// Each branch reads its whole value before it writes to `s`, so a refused value leaves the
// settings unchanged.
bool ApplySettingOption(const std::string& name, const std::string& value, EncoderSettings& s,
                        const std::vector<std::string>& resolutionItems) {
    if (name == "format") {
        const int index = FormatIndexFromText(value);
        if (index < 0)
            return false;
        s.OutputFormat = index;
        return true;
    }
    // The free-text fields are checked by the argument builder, which refuses
    // them with the window's own warning.
    if (name == "video-bitrate") {
        s.VideoBitrate = value;
        return true;
    }
    if (name == "fps") {
        s.VideoFPS = value;
        return true;
    }
    if (name == "size") {
        // Resolution is an index into the size list: 0 for automatic, 1 for a custom size held in
        // ResWidth and ResHeight, 2 and up for a listed size.
        if (SameText(Trim(value), "auto")) {
            s.Resolution = 0;
            return true;
        }
        // A listed size by its text (item 2 on: "Auto" and "Custom" are not sizes).
        const int item = IndexOfItem(resolutionItems, value);
        if (item >= 2) {
            s.Resolution = item;
            return true;
        }
        // "1280 X 720" becomes "1280x720" and gives 1280 and 720. A missing "x" has to be ruled
        // out before the second number is read, as npos + 1 wraps to 0 and would select the whole
        // text. The upper bound of 5000 fits int16_t.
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
    if (name == "crop") {
        std::array<int, 4> v{};
        size_t start = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const size_t comma = value.find(',', start);
            // A comma must follow each of the first three numbers and none may follow the fourth:
            // "1,2,3" fails at i = 2, "1,2,3,4,5" at i = 3.
            if ((comma == std::string::npos) != (i == v.size() - 1))
                return false;
            const std::string part =
                Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!ReadInt(part, 0, 5000, v[i]))
                return false;
            start = comma + 1;
        }
        // The order is top, bottom, left, right: "10,20,0,0" sets CropTop to 10 and CropBottom to
        // 20.
        s.CropTop = static_cast<int16_t>(v[0]);
        s.CropBottom = static_cast<int16_t>(v[1]);
        s.CropLeft = static_cast<int16_t>(v[2]);
        s.CropRight = static_cast<int16_t>(v[3]);
        return true;
    }
    if (name == "audio-bitrate" || name == "sample-rate") {
        // The value has to be the text of a list item; its index is what gets stored, and an index
        // given as the value is not understood as one.
        const auto& items = name == "audio-bitrate" ? AudioBitrateItems() : AudioSamplingItems();
        const int index = IndexOfItem(items, value);
        if (index < 0)
            return false;
        (name == "audio-bitrate" ? s.AudioBitrate : s.AudioSampling) = index;
        return true;
    }
    if (name == "volume")
        return ReadInt(Trim(value), 0, 300, s.Volume);
    if (name == "no-audio") {
        s.DoNotCopyAudio = true;
        return true;
    }
    if (name == "start") {
        // The three fields are written only when the whole time is valid, so the flag below is
        // never set for a half-read time.
        if (!ReadTime(Trim(value), s.TimeLimitSH, s.TimeLimitSM, s.TimeLimitSS))
            return false;
        s.TimeLimitStart = true;
        return true;
    }
    if (name == "duration") {
        if (!ReadTime(Trim(value), s.TimeLimitDH, s.TimeLimitDM, s.TimeLimitDS))
            return false;
        s.TimeLimitDuration = true;
        return true;
    }
    if (name == "size-limit") {
        std::string number = Trim(value);
        // A number without a unit word counts in the unit at index 1.
        int unit = 1;
        for (int u = 0; u < 2; ++u) {
            const std::string& word = SizeLimitUnitItems()[static_cast<size_t>(u)];
            // The text must be longer than the unit word, so a unit word alone is not split into a
            // unit and an empty number.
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
    if (name == "extra") {
        // Appends, so parameters already in `s` stay in front of this one.
        s.AdditionalParams.push_back(value);
        return true;
    }
    return false;
}

} // namespace cw::cli
