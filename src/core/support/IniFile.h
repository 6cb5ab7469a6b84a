// A small INI reader and writer for the settings file and the profiles.
//
// Sections and keys are matched without regard to (ASCII) case. Lines may end
// in CR LF, LF or CR; a UTF-8 byte order mark is skipped. Values are trimmed
// and lose one pair of surrounding double quotes on reading, and are cut to
// 2047 characters. A value that would not survive that (leading or trailing
// blanks, or double quotes at both ends) is written quoted, so every value
// written reads back unchanged.
//
// Duplicates: the first section of a name and, inside it, the first key of a
// name are the ones read and rewritten; later duplicates are kept in the file
// untouched and never read.
//
// A rewrite keeps every other line (sections, keys, comments, blank lines and
// lines that mean nothing) where it was; a new key goes after the last key of
// its section, a new section at the end of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {

class IniFile {
public:
    static constexpr size_t kMaxValueChars = 2047;
    // Settings and profiles are a few kilobytes, and the front ends refuse
    // those beyond kMaxSettingsBytes in words. Whatever the caller, a file
    // beyond kMaxFileBytes is not read (and, like any file that could not be
    // read, never saved over): a huge file costs no memory.
    static constexpr uint64_t kMaxSettingsBytes = 1024 * 1024;
    static constexpr uint64_t kMaxFileBytes = 16 * 1024 * 1024;

    // Loads the file when it exists and can be read; a missing file gives an
    // empty one that the first Save() creates. Never throws for a bad file.
    explicit IniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Decimal (or "$"/"0x" hexadecimal) 32-bit integers; anything else counts as missing.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    // Any integer other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Line breaks inside a value become blanks: a value lives on one line.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Writes the whole file through a temporary file and a rename (UTF-8, no
    // byte order mark). Throws std::system_error. Refuses (EACCES) to replace
    // a file that is read-only or that existed but could not be read, so
    // that a save never throws away what it could not see; refuses (EINVAL)
    // anything but a regular file (a FIFO is neither read nor written). A
    // symbolic link is replaced by the file, never written through.
    void Save() const;

    // The file's text as Save() would write it; and the reverse, for callers
    // that hold the text already.
    std::string GetText() const;
    void SetText(std::string_view text);

private:
    struct Line {
        std::string raw;
        std::string key;   // lower-case key of a "key=value" line, else empty
        std::string value; // the raw value of a key line, trimmed, still quoted
        bool isKey = false;
    };
    struct Section {
        std::string header; // the "[name]" line as it stood; empty for the lines before any section
        std::vector<Line> lines;
        std::unordered_map<std::string, size_t> keys; // lower-case key -> first line holding it
        size_t endOfKeys = 0;                         // where a new key goes
    };

    const Line* FindLine(std::string_view section, std::string_view key) const;
    Section& GetOrAddSection(std::string_view section);

    std::string fileName_;
    std::string lineEnd_ = "\n";
    bool unreadable_ = false;
    std::vector<Section> sections_; // sections_[0] holds the lines before the first header
    std::unordered_map<std::string, size_t> sectionIndex_;
};

// One value as it is written after "key=": quoted when reading would change it.
std::string EncodeIniValue(std::string_view value);
// One value as read from the text after "=".
std::string DecodeIniValue(std::string_view raw);

} // namespace cw
