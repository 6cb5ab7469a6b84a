#include "conversion/EncoderCapabilities.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>

#include "process/ConRun.h"
#include "support/FileMemo.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

namespace cw {

namespace {

constexpr size_t kMaxNameChars = 128;
constexpr size_t kMaxVersionBytes = 1024;

bool IsNameChar(char c) {
    return c > ' ' && c < 0x7f && c != ',' && c != '"' && c != '=';
}

// "mov,mp4,m4a" gives three names; a field with anything else in it gives none.
void AddNames(std::string_view field, std::set<std::string>& names) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= field.size()) {
        const size_t comma = std::min(field.find(',', start), field.size());
        const std::string_view name = field.substr(start, comma - start);
        if (name.empty() || name.size() > kMaxNameChars)
            return;
        for (char c : name)
            if (!IsNameChar(c))
                return;
        parts.emplace_back(name);
        start = comma + 1;
    }
    names.insert(parts.begin(), parts.end());
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool AllOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// " DE mov,mp4,...   QuickTime / MOV" (FFmpeg 4 and 5: two flag columns) or
// " D d video4linux2,v4l2" (from 6 on a third, "is a device"): the flags fill
// columns 1 to 3 and the name starts after them. `flag` is 'E' for muxing, 'D'
// for demuxing. Legend lines (" D. = Demuxing supported") name "=".
std::set<std::string> ParseFormatList(std::string_view text, char flag) {
    std::set<std::string> names;
    for (const std::string& raw : SplitLines(text)) {
        const std::string_view line = raw;
        if (line.size() < 5 || line[0] != ' ')
            continue;
        const std::string_view flags = line.substr(1, 3);
        if (!AllOf(flags, " DEd.") || flags.find(flag) == std::string_view::npos)
            continue;
        const std::vector<std::string_view> words = Words(line.substr(4));
        if (!words.empty())
            AddNames(words[0], names);
    }
    return names;
}

// A flags word of capitals and dots, such as "V....D", "A..X.D", "T.C", "...".
bool IsFlagsWord(std::string_view word, size_t minSize, size_t maxSize) {
    return word.size() >= minSize && word.size() <= maxSize && AllOf(word, ".ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

} // namespace

std::set<std::string> ParseMuxerList(std::string_view text) {
    return ParseFormatList(text, 'E');
}

std::set<std::string> ParseDemuxerList(std::string_view text) {
    return ParseFormatList(text, 'D');
}

std::set<std::string> ParseEncoderList(std::string_view text) {
    // " V....D libx264    (codec h264)": six flags, the first the media type
    // (video, audio, subtitle, data, attachment); the legend's flags start with
    // a dot or are followed by "=".
    std::set<std::string> names;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] != ' ')
            continue;
        const std::vector<std::string_view> words = Words(line);
        if (words.size() < 2 || !IsFlagsWord(words[0], 6, 6) ||
            std::string_view("VASDT").find(words[0][0]) == std::string_view::npos)
            continue;
        AddNames(words[1], names);
    }
    return names;
}

std::set<std::string> ParseFilterList(std::string_view text) {
    // " T.C volume   A->A   Change input volume.": flags, the name, and the
    // inputs and outputs; legend lines have no "->".
    std::set<std::string> names;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] != ' ')
            continue;
        const std::vector<std::string_view> words = Words(line);
        if (words.size() < 3 || !IsFlagsWord(words[0], 2, 4) || words[2].find("->") == std::string_view::npos)
            continue;
        AddNames(words[1], names);
    }
    return names;
}

std::string ParseVersionLine(std::string_view text) {
    for (const std::string& line : SplitLines(text)) {
        std::string clean = line;
        for (char& c : clean)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f)
                c = ' ';
        clean = Trim(clean);
        if (LowerCase(clean).find(" version ") != std::string::npos)
            return Trim(CutUtf8(clean, kMaxVersionBytes));
    }
    return {};
}

std::string AskEncoder(const std::string& exePath, const std::vector<std::string>& args) {
    // A list cut short would read as parts the encoder lacks: only a whole answer counts.
    const CapturedOutput out = CaptureOutput(exePath, args, 1024 * 1024, std::chrono::seconds(5));
    return out.Whole ? out.Text : std::string();
}

namespace {

// --- memory -----------------------------------------------------------------

FileMemo<EncoderCapabilities>& Memory() {
    static FileMemo<EncoderCapabilities> memory;
    return memory;
}

// Held while an encoder is looked for in the cache file and asked, so that
// two threads never ask one file twice or write the cache file at once.
std::mutex& AskMutex() {
    static std::mutex m;
    return m;
}

// --- the cache file -----------------------------------------------------------

constexpr uint64_t kMaxCacheFileBytes = 1024 * 1024;
constexpr size_t kMaxEntries = 8;
// A part of a list stays far below IniFile::kMaxValueChars, a name included.
constexpr size_t kPartChars = 1000;
constexpr int kMaxParts = 64;
constexpr size_t kMaxPathChars = 1024;

// One encoder as the cache file holds it; Size and Mtime as written.
struct Entry {
    std::string Path;
    std::string Size;
    std::string Mtime;
    EncoderCapabilities Caps;
};

struct ListKey {
    const char* Key;
    std::set<std::string> EncoderCapabilities::*Names;
};
constexpr std::array<ListKey, 4> kLists{{{"muxers", &EncoderCapabilities::Muxers},
                                         {"encoders", &EncoderCapabilities::Encoders},
                                         {"demuxers", &EncoderCapabilities::Demuxers},
                                         {"filters", &EncoderCapabilities::Filters}}};

std::string StampSize(const FileStamp& st) {
    return std::to_string(st.Size);
}

std::string StampMtime(const FileStamp& st) {
    std::string nsec = std::to_string(st.ModifiedNsec);
    return std::to_string(st.ModifiedSec) + "." + std::string(nsec.size() < 9 ? 9 - nsec.size() : 0, '0') +
           nsec;
}

// A section header cannot hold every path: one with "]", control characters
// or blanks at its ends, or a very long one, stays in memory only.
bool PathFitsSection(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathChars || path != Trim(path))
        return false;
    for (char c : path)
        if (c == ']' || static_cast<unsigned char>(c) < ' ')
            return false;
    return true;
}

std::string Join(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ',';
        text += name;
    }
    return text;
}

// The joined names in parts of at most about kPartChars, cut at commas.
std::vector<std::string> SplitIntoParts(const std::set<std::string>& names) {
    std::vector<std::string> parts;
    std::string part;
    for (const std::string& name : names) {
        if (!part.empty() && part.size() + 1 + name.size() > kPartChars) {
            parts.push_back(std::move(part));
            part.clear();
        }
        if (!part.empty())
            part += ',';
        part += name;
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// FNV-1a over everything an entry says, so that an edited or half-written
// section is not taken for this encoder's answer.
std::string CheckSum(const Entry& e) {
    std::string text = e.Path + '\n' + e.Size + '\n' + e.Mtime + '\n' + e.Caps.Version + '\n';
    for (const ListKey& list : kLists)
        text += Join(e.Caps.*list.Names) + '\n';
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<size_t>(i)] = kHex[hash & 0xf];
    return hex;
}

std::optional<Entry> ReadEntry(const IniFile& ini, const std::string& section) {
    static constexpr const char* kMissing = "\x01";
    auto read = [&](const std::string& key) { return ini.ReadString(section, key, kMissing); };
    Entry e;
    e.Path = read("path");
    e.Size = read("size");
    e.Mtime = read("mtime");
    e.Caps.Version = read("version");
    const std::string check = read("check");
    if (e.Path == kMissing || e.Size == kMissing || e.Mtime == kMissing || e.Caps.Version == kMissing ||
        check == kMissing || !PathFitsSection(e.Path) || !SameText(e.Path, section))
        return std::nullopt;
    for (const ListKey& list : kLists) {
        const int32_t parts = ini.ReadInteger(section, std::string(list.Key) + ".parts", -1);
        if (parts < 0 || parts > kMaxParts)
            return std::nullopt;
        std::set<std::string>& names = e.Caps.*list.Names;
        for (int32_t i = 1; i <= parts; ++i) {
            const std::string part = read(std::string(list.Key) + "." + std::to_string(i));
            const size_t before = names.size();
            AddNames(part, names);
            if (part == kMissing || names.size() == before)
                return std::nullopt;
        }
    }
    e.Caps.Known = true;
    if (check != CheckSum(e))
        return std::nullopt;
    return e;
}

void WriteEntry(IniFile& ini, const Entry& e) {
    const std::string& s = e.Path;
    ini.WriteString(s, "path", e.Path);
    ini.WriteString(s, "size", e.Size);
    ini.WriteString(s, "mtime", e.Mtime);
    ini.WriteString(s, "version", e.Caps.Version);
    for (const ListKey& list : kLists) {
        const std::vector<std::string> parts = SplitIntoParts(e.Caps.*list.Names);
        ini.WriteInteger(s, std::string(list.Key) + ".parts", static_cast<int32_t>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i)
            ini.WriteString(s, std::string(list.Key) + "." + std::to_string(i + 1), parts[i]);
    }
    ini.WriteString(s, "check", CheckSum(e));
}

// The names of the sections in the order they stand, as IniFile finds them
// (a trimmed line that starts with "[" and holds a "]"), each once.
std::vector<std::string> SectionNames(std::string_view text) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& raw : SplitLines(text)) {
        const std::string line = Trim(raw);
        const size_t close = line.find(']');
        if (line.empty() || line.front() != '[' || close == std::string::npos)
            continue;
        std::string name = Trim(std::string_view(line).substr(1, close - 1));
        if (seen.insert(LowerCase(name)).second)
            names.push_back(std::move(name));
    }
    return names;
}

// The cache file as it may be read: nothing when it is missing, too large
// or not a regular file.
std::optional<IniFile> LoadCacheFile(const std::string& cacheFile) {
    FileStamp st;
    if (!GetFileStamp(cacheFile, st) || st.Size > kMaxCacheFileBytes || ExistsButNotRegular(cacheFile))
        return std::nullopt;
    return IniFile(cacheFile);
}

std::optional<EncoderCapabilities> FromCacheFile(const std::string& cacheFile, const std::string& path,
                                                 const FileStamp& st) {
    if (!PathFitsSection(path))
        return std::nullopt;
    const std::optional<IniFile> ini = LoadCacheFile(cacheFile);
    if (!ini)
        return std::nullopt;
    const std::optional<Entry> e = ReadEntry(*ini, path);
    if (!e || e->Path != path || e->Size != StampSize(st) || e->Mtime != StampMtime(st))
        return std::nullopt;
    return e->Caps;
}

// Writes the file afresh: this encoder first, then the intact sections of
// other encoders, so that whatever could not be trusted goes.
void WriteCacheFile(const std::string& cacheFile, const Entry& entry) {
    if (!PathFitsSection(entry.Path))
        return;
    std::vector<Entry> others;
    if (const std::optional<IniFile> old = LoadCacheFile(cacheFile)) {
        for (const std::string& section : SectionNames(old->GetText())) {
            if (others.size() + 1 >= kMaxEntries)
                break;
            if (SameText(section, entry.Path))
                continue;
            if (std::optional<Entry> e = ReadEntry(*old, section))
                others.push_back(std::move(*e));
        }
    }
    try {
        FileStamp st;
        if (GetFileStamp(cacheFile, st) && st.Size > kMaxCacheFileBytes && !ExistsButNotRegular(cacheFile))
            ForceDeleteFile(cacheFile); // never read in whole, so IniFile must not load it either
        const std::string dir = ExtractFileDir(cacheFile);
        if (!dir.empty() && !DirExists(dir)) {
            std::error_code ec;
            std::filesystem::create_directories(FsPath(dir), ec);
        }
        IniFile ini(cacheFile);
        ini.SetText("");
        WriteEntry(ini, entry);
        for (const Entry& e : others)
            WriteEntry(ini, e);
        ini.Save();
    } catch (const std::system_error&) {
        // Not remembered across starts: the next start asks again.
    }
}

} // namespace

EncoderCapabilities GetEncoderCapabilities(const std::string& encoderPath, const std::string& cacheFile,
                                           const EncoderQuestion& ask) {
    FileStamp st;
    if (encoderPath.empty() || !GetFileStamp(encoderPath, st) || ExistsButNotRegular(encoderPath))
        return {};
    if (std::optional<EncoderCapabilities> known = Memory().Find(encoderPath, st))
        return *known;

    std::lock_guard askLock(AskMutex());
    if (std::optional<EncoderCapabilities> known = Memory().Find(encoderPath, st))
        return *known; // asked by another thread meanwhile

    auto remember = [&](const EncoderCapabilities& caps) {
        Memory().Keep(encoderPath, st, caps);
        return caps;
    };
    if (!cacheFile.empty())
        if (std::optional<EncoderCapabilities> cached = FromCacheFile(cacheFile, encoderPath, st))
            return remember(*cached);

    // FFmpeg prints one list per run, so the four go side by side.
    static const std::array<std::vector<std::string>, 4> kQuestions{{{"-muxers"},
                                                                     {"-hide_banner", "-encoders"},
                                                                     {"-hide_banner", "-demuxers"},
                                                                     {"-hide_banner", "-filters"}}};
    std::array<std::future<std::string>, 4> pending;
    for (size_t i = 0; i < kQuestions.size(); ++i)
        pending[i] = std::async(std::launch::async, [&ask, &encoderPath, i] {
            return ask ? ask(encoderPath, kQuestions[i]) : std::string();
        });
    std::array<std::string, 4> answers;
    for (size_t i = 0; i < pending.size(); ++i)
        answers[i] = pending[i].get();

    EncoderCapabilities caps;
    caps.Muxers = ParseMuxerList(answers[0]);
    caps.Encoders = ParseEncoderList(answers[1]);
    caps.Demuxers = ParseDemuxerList(answers[2]);
    caps.Filters = ParseFilterList(answers[3]);
    caps.Known =
        !caps.Muxers.empty() || !caps.Encoders.empty() || !caps.Demuxers.empty() || !caps.Filters.empty();
    if (!caps.Known)
        return remember(EncoderCapabilities{});
    caps.Version = ParseVersionLine(answers[0]);

    // A list without a name is most likely an answer lost (cut by the time
    // limit, a failed start): good for this run, not for the next start.
    const bool allAnswered =
        !caps.Muxers.empty() && !caps.Encoders.empty() && !caps.Demuxers.empty() && !caps.Filters.empty();
    if (allAnswered && !cacheFile.empty())
        WriteCacheFile(cacheFile, Entry{encoderPath, StampSize(st), StampMtime(st), caps});
    return remember(caps);
}

void ForgetEncoderCapabilities() {
    Memory().Clear();
}

} // namespace cw
