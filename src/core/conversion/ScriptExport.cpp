#include "conversion/ScriptExport.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

namespace cw {

namespace {

// cmd reads "%%" in a script as one "%", so a doubled "%" names the file given
// (and keeps a "%" of the groups, as in "drawtext=text=50%").
std::string BatPath(const std::string& path) {
    return "\"" + ReplaceAll(path, "%", "%%") + "\"";
}

// One single-quoted sh word; an embedded quote closes, escapes and reopens.
std::string ShQuote(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

// `set "NAME=value"`: inside the quotes cmd takes "&", "|", "<" and ">" as
// text, so a value never runs a command at its set line. A double quote in the
// value ends the quoted part; what follows it up to the next one gets a caret
// before each character cmd would act on. cmd takes the value up to the
// line's last quote and drops those carets, so the variable holds the value
// exactly.
std::string BatSetLine(const std::string& name, const std::string& value) {
    std::string line = "set \"" + name + "=";
    bool quoted = true;
    for (const char c : ReplaceAll(value, "%", "%%")) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && std::string_view("&|<>^()").find(c) != std::string_view::npos)
            line += '^';
        line += c;
    }
    return line + "\"";
}

bool HasBlank(const std::string& token) {
    return token.find_first_of(" \t") != std::string::npos;
}

} // namespace

ScriptKind ScriptKindFor(const std::string& fileName) {
    const std::string ext = ExtractFileExt(ExtractFileName(fileName));
    return SameText(ext, ".sh") ? ScriptKind::Sh : ScriptKind::Bat;
}

bool ScriptCanHoldPath(const std::string& path) {
    return path.find_first_of("\r\n") == std::string::npos;
}

bool ScriptCanHoldPath(const std::string& path, ScriptKind kind) {
    return ScriptCanHoldPath(path) && (kind != ScriptKind::Bat || path.find('"') == std::string::npos);
}

ScriptBuilder::ScriptBuilder(ScriptKind kind) : kind_(kind) {}

void ScriptBuilder::SetHeader(const std::string& encoderPath, const ParamGroups& groups) {
    header_ = groups;
    const std::pair<const char*, std::string> vars[] = {
        {"VCodec", Trim(groups.VCodec)},       {"VParams", Trim(groups.VParams)},
        {"ACodec", Trim(groups.ACodec)},       {"AParams", Trim(groups.AParams)},
        {"AdvParams", Trim(groups.AdvParams)}, {"AddParams", Trim(groups.AddParams)},
    };
    head_.clear();
    if (kind_ == ScriptKind::Bat) {
        head_.push_back("@echo off");
        head_.push_back("set \"ffmpeg=" + BatPath(encoderPath) + "\"");
        for (const auto& [name, value] : vars)
            head_.push_back(BatSetLine(name, value));
        return;
    }
    // The encoder receives the same words as in a run: each group is split as the
    // run splits it, and the words are stored one after another in a variable that
    // the call line expands unquoted. Globbing is off so that no word turns into
    // file names; when a word holds a blank the words are kept on lines of their
    // own and split at line ends instead. Blanks (line ends included) never make
    // an empty word, so when there is one (a "" typed as an option's value) every
    // word is ended by a control character that no word holds, and that alone
    // splits them.
    std::vector<std::vector<std::string>> words;
    bool blanks = false;
    bool empties = false;
    std::string all;
    for (const auto& var : vars) {
        words.push_back(SplitParams(var.second));
        for (const std::string& w : words.back()) {
            blanks = blanks || HasBlank(w);
            empties = empties || w.empty() || w.find('\n') != std::string::npos;
            all += w;
        }
    }
    char ender = '\x1f';
    while (empties && ender > '\x01' && all.find(ender) != std::string::npos)
        --ender;
    head_.push_back("#!/bin/sh");
    head_.push_back("set -f");
    // The files that failed, the script's exit status at the end.
    head_.push_back("failed=0");
    if (empties)
        head_.push_back(std::string("IFS='") + ender + "'");
    else if (blanks)
        head_.push_back("IFS='\n'");
    head_.push_back("ffmpeg=" + ShQuote(encoderPath));
    for (size_t i = 0; i < std::size(vars); ++i) {
        std::string joined;
        for (const std::string& w : words[i]) {
            if (empties)
                joined += w + ender;
            else
                joined += (joined.empty() ? "" : blanks ? "\n" : " ") + w;
        }
        head_.push_back(std::string(vars[i].first) + "=" + ShQuote(joined));
    }
}

void ScriptBuilder::AddFile(const std::string& in, const std::string& out) {
    AddFile(in, out, header_);
}

void ScriptBuilder::AddFile(const std::string& in, const std::string& out, const ParamGroups& groups) {
    const std::string inputPath = EncoderPathArg(in);
    const std::string outputPath = EncoderPathArg(out);
    const bool bat = kind_ == ScriptKind::Bat;
    // The header's variable where the file's group is the same, else the group itself.
    const auto group = [&](const char* name, const std::string& header, const std::string& own) {
        const std::string value = Trim(own);
        if (value == Trim(header))
            return std::string(bat ? "%" : "$") + name + (bat ? "%" : "");
        if (bat)
            return ReplaceAll(value, "%", "%%");
        std::string words;
        for (const std::string& w : SplitParams(value))
            words += (words.empty() ? "" : " ") + ShQuote(w);
        return words;
    };
    const std::string middle = group("VCodec", header_.VCodec, groups.VCodec) + " " +
                               group("VParams", header_.VParams, groups.VParams) + " " +
                               group("ACodec", header_.ACodec, groups.ACodec) + " " +
                               group("AParams", header_.AParams, groups.AParams) + " " +
                               group("AdvParams", header_.AdvParams, groups.AdvParams) + " " +
                               group("AddParams", header_.AddParams, groups.AddParams);
    const std::string inputParams = Trim(groups.InputParams);
    if (bat) {
        const std::string pre =
            inputParams.empty() ? std::string() : " " + ReplaceAll(inputParams, "%", "%%");
        files_.push_back("%ffmpeg% -y" + pre + " -i " + BatPath(inputPath) + " " + middle + " " +
                         BatPath(outputPath));
        return;
    }
    std::string preWords;
    for (const std::string& w : SplitParams(inputParams))
        preWords += " " + ShQuote(w);
    files_.push_back("\"$ffmpeg\" -y" + preWords + " -i " + ShQuote(inputPath) + " " + middle + " " +
                     ShQuote(outputPath) + " || failed=$((failed + 1))");
}

std::string ScriptBuilder::Text() const {
    const char* eol = kind_ == ScriptKind::Bat ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : head_)
        text += line + eol;
    for (const std::string& line : files_)
        text += line + eol;
    if (kind_ == ScriptKind::Bat) {
        text += std::string("pause") + eol;
    } else {
        // Only a terminal has someone to press the key; a cron job or another
        // script learns from the status how many files failed (an exit
        // status holds at most 255).
        text += std::string("if [ -t 0 ]; then") + eol;
        text += std::string("    printf '%s' 'Press Enter to continue . . . '") + eol;
        text += std::string("    read -r reply") + eol;
        text += std::string("fi") + eol;
        text += std::string("exit $((failed > 255 ? 255 : failed))") + eol;
    }
    return text;
}

void SaveScript(const std::string& fileName, const ScriptBuilder& script) {
    WriteFileAtomically(fileName,
                        script.Kind() == ScriptKind::Bat ? BatchFileBytes(script.Text()) : script.Text());
    if (script.Kind() == ScriptKind::Sh && ::chmod(fileName.c_str(), 0755) != 0)
        throw std::system_error(errno, std::generic_category(), fileName);
}

} // namespace cw
