/*
 * Holds INI text as sections of lines, each keeping its raw text, beside lower-case indexes from
 * names to positions. The constructor loads the file and hands its text to SetText, which rebuilds
 * all of that; reads find their key through FindLine, writes change lines in memory, and nothing
 * reaches the disk until Save writes what GetText joins. The indexes hold positions, so they stay
 * right only while sections are appended at the end and new lines go in at endOfKeys.
 */
#include "support/IniFile.h"

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace cw {

namespace {

// The cast matters where char is signed: the bytes of a UTF-8 character from 0x80 up would be
// negative there and count as blanks.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The line end the file uses, from its first line end; LF for a file without one.
std::string DetectLineEnd(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            return "\n";
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

std::string SectionHeaderName(std::string_view trimmed) {
    if (trimmed.empty() || trimmed.front() != '[')
        return {};
    const size_t close = trimmed.find(']');
    if (close == std::string_view::npos)
        return {};
    return Trim(trimmed.substr(1, close - 1));
}

// Kept apart from the name because "[]" is a header too, and its empty name looks the same as the
// answer for a line that is no header.
bool IsSectionHeader(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos;
}

} // namespace

std::string EncodeIniValue(std::string_view value) {
    std::string text(value);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    // The text "a" with its quotes is written as ""a"", and DecodeIniValue takes one pair off
    // again; a lone quote needs none, since decoding strips only from two characters up.
    const bool quote = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) ||
                                         (text.size() >= 2 && text.front() == '"' && text.back() == '"'));
    return quote ? "\"" + text + "\"" : text;
}

std::string DecodeIniValue(std::string_view raw) {
    // Trimming comes before the quotes go, so blanks inside them survive; the cut comes after, so
    // the quotes do not count towards the limit.
    std::string text = Trim(raw);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return CutUtf8Chars(text, IniFile::kMaxValueChars);
}

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string text;
    try {
        text = ReadWholeFile(fileName_, kMaxFileBytes);
    } catch (const std::system_error& e) {
        // A missing file is an empty one; any other failure is remembered so
        // that Save() does not replace a file it never saw.
        unreadable_ = e.code().value() != ENOENT && e.code().value() != ENOTDIR;
    }
    SetText(text);
}

void IniFile::SetText(std::string_view text) {
    // Every byte order mark at the start goes (a file saved by editors that
    // add one each time), so that a save is the same text when read again.
    while (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    lineEnd_ = DetectLineEnd(text);
    // Lines before the first header go into this unnamed section. It is not in sectionIndex_, so a
    // save keeps its keys but no lookup finds them.
    sections_.assign(1, Section{});
    sectionIndex_.clear();
    for (std::string& raw : SplitLines(text)) {
        const std::string trimmed = Trim(raw);
        if (IsSectionHeader(trimmed)) {
            const std::string name = LowerCase(SectionHeaderName(trimmed));
            sectionIndex_.emplace(name, sections_.size()); // the first of a name wins
            Section section;
            section.header = std::move(raw);
            sections_.push_back(std::move(section));
            continue;
        }
        Section& section = sections_.back();
        Line line;
        // Only the first "=" splits, so "a=b=c" is key a with value b=c; a line such as "=5" has
        // no key and is kept as plain text.
        const size_t eq = trimmed.find('=');
        if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#' && eq != std::string::npos) {
            std::string key = LowerCase(Trim(std::string_view(trimmed).substr(0, eq)));
            if (!key.empty()) {
                line.isKey = true;
                line.value = Trim(std::string_view(trimmed).substr(eq + 1));
                section.keys.emplace(key, section.lines.size());
                line.key = std::move(key);
            }
        }
        line.raw = std::move(raw);
        section.lines.push_back(std::move(line));
        // With "a=1", a blank line and a comment, endOfKeys stays 1, so a new key lands right
        // under a=1, above the blank line.
        if (section.lines.back().isKey)
            section.endOfKeys = section.lines.size();
    }
}

// Every line gets the one detected line end, the last included, so a file with mixed ends comes
// out uniform.
std::string IniFile::GetText() const {
    std::string text;
    for (const Section& section : sections_) {
        if (!section.header.empty())
            text += section.header + lineEnd_;
        for (const Line& line : section.lines)
            text += line.raw + lineEnd_;
    }
    return text;
}

bool IniFile::SectionExists(std::string_view section) const {
    return sectionIndex_.count(LowerCase(section)) != 0;
}

const IniFile::Line* IniFile::FindLine(std::string_view section, std::string_view key) const {
    const auto s = sectionIndex_.find(LowerCase(section));
    if (s == sectionIndex_.end())
        return nullptr;
    const Section& sec = sections_[s->second];
    const auto k = sec.keys.find(LowerCase(key));
    return k == sec.keys.end() ? nullptr : &sec.lines[k->second];
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindLine(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const Line* line = FindLine(section, key);
    return line ? DecodeIniValue(line->value) : std::string(fallback);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const {
    const Line* line = FindLine(section, key);
    if (!line)
        return fallback;
    int32_t value;
    return TryStrToInt(DecodeIniValue(line->value), value) ? value : fallback;
}

// A text such as "true" is no integer and gives the fallback, which passes through as 1 or 0.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

IniFile::Section& IniFile::GetOrAddSection(std::string_view section) {
    const std::string name = LowerCase(section);
    const auto s = sectionIndex_.find(name);
    if (s != sectionIndex_.end())
        return sections_[s->second];
    Section added;
    added.header = "[" + std::string(section) + "]";
    sectionIndex_.emplace(name, sections_.size());
    sections_.push_back(std::move(added));
    return sections_.back();
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& sec = GetOrAddSection(section);
    const std::string encoded = EncodeIniValue(value);
    const std::string lowerKey = LowerCase(key);
    const auto k = sec.keys.find(lowerKey);
    // The whole line is replaced, so its spacing and the key's old spelling go: "Width = 640"
    // becomes "width=800" when written as width. GetText prints raw while reads decode value, so
    // both must change together.
    if (k != sec.keys.end()) {
        Line& line = sec.lines[k->second];
        line.raw = std::string(key) + "=" + encoded;
        line.value = encoded;
        return;
    }
    // Every key line sits before endOfKeys, so inserting there moves no indexed line.
    Line line;
    line.raw = std::string(key) + "=" + encoded;
    line.key = lowerKey;
    line.value = encoded;
    line.isKey = true;
    sec.lines.insert(sec.lines.begin() + static_cast<std::ptrdiff_t>(sec.endOfKeys), std::move(line));
    // With endOfKeys at 2 the line lands at position 2, is indexed there, and endOfKeys becomes 3;
    // raising it first would index the wrong line.
    sec.keys.emplace(lowerKey, sec.endOfKeys);
    ++sec.endOfKeys;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::Save() const {
    if (unreadable_)
        throw std::system_error(EACCES, std::generic_category(), "Cannot read " + fileName_);
    RewriteFile(fileName_, GetText());
}

} // namespace cw
