#include "conversion/EncoderDialect.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

#include "process/ConRun.h"
#include "support/FileMemo.h"
#include "support/IniFile.h"
#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

namespace cw {

namespace {

// -1 when the text does not start with a digit.
int LeadingNumber(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool LegacyVersionToken(std::string_view firstLine) {
    const std::string line = LowerCase(Trim(firstLine));
    constexpr std::string_view prefix = "ffmpeg version ";
    if (line.rfind(prefix, 0) != 0)
        return false;
    std::string_view token = std::string_view(line).substr(prefix.size());
    const size_t end = token.find_first_of(" ,\t");
    token = token.substr(0, end);
    if (token.rfind("svn", 0) == 0)
        return true;
    if (token.rfind("n", 0) == 0)
        token.remove_prefix(1); // release tags are written n4.4, n0.11
    return token.rfind("0.", 0) == 0;
}

// The major version on a "libavcodec     52. 72. 2 / 52. 72. 2" or
// "libavcodec version: 51.40.4" line; -1 when the line is not one of these.
int AvcodecMajor(std::string_view rawLine) {
    const std::string line = LowerCase(Trim(rawLine));
    constexpr std::string_view name = "libavcodec";
    if (line.rfind(name, 0) != 0)
        return -1;
    std::string_view rest = std::string_view(line).substr(name.size());
    auto skip = [&rest] {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ':'))
            rest.remove_prefix(1);
    };
    skip();
    if (rest.rfind("version", 0) == 0) {
        rest.remove_prefix(7);
        skip();
    }
    return LeadingNumber(rest);
}

FileMemo<EncoderDialect>& Memory() {
    static FileMemo<EncoderDialect> memory;
    return memory;
}

constexpr DialectTokens kLegacyTokens{"", "", "", " -b ", "-acodec libfaac", " -ab ", false};
// Apple players need 8-bit 4:2:0 Baseline; today's mp4 and mov muxers would
// pick H.264 for formats 2 and 3 unless told; a sound file decodes no video.
constexpr DialectTokens kModernTokens{"-c:v libx264 -profile:v baseline -pix_fmt yuv420p",
                                      "-c:v mpeg4 -pix_fmt yuv420p",
                                      "-vn",
                                      " -b:v ",
                                      "-c:a aac",
                                      " -b:a ",
                                      true};

} // namespace

EncoderDialect DetectDialect(std::string_view versionOutput) {
    const std::vector<std::string> lines = SplitLines(versionOutput);
    if (lines.empty())
        return EncoderDialect::Modern;
    if (LegacyVersionToken(lines.front()))
        return EncoderDialect::Legacy;
    for (const std::string& line : lines) {
        const int major = AvcodecMajor(line);
        if (major >= 0)
            return major <= 52 ? EncoderDialect::Legacy : EncoderDialect::Modern;
    }
    return EncoderDialect::Modern;
}

namespace {

// The file's stamp as the cache file keeps it: "size mtime.nsec ctime.nsec".
std::string StampText(const FileStamp& st) {
    return std::to_string(st.Size) + " " + std::to_string(st.ModifiedSec) + "." +
           std::to_string(st.ModifiedNsec) + " " + std::to_string(st.ChangedSec) + "." +
           std::to_string(st.ChangedNsec);
}

// A section name for any path (a path may hold "]" or "="): its FNV-1a hash;
// the section keeps the path itself to be sure.
std::string SectionFor(const std::string& path) {
    uint64_t h = 14695981039346656037ULL;
    for (const unsigned char c : path)
        h = (h ^ c) * 1099511628211ULL;
    char text[32];
    std::snprintf(text, sizeof text, "encoder-%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The dialect the cache file remembers for this encoder file, when its stamp still matches.
std::optional<EncoderDialect> RememberedDialect(const std::string& cacheFile, const std::string& encoderPath,
                                                const FileStamp& st) {
    if (cacheFile.empty() || !FileExists(cacheFile))
        return std::nullopt;
    const IniFile ini(cacheFile);
    const std::string section = SectionFor(encoderPath);
    if (ini.ReadString(section, "path", "") != encoderPath ||
        ini.ReadString(section, "stamp", "") != StampText(st))
        return std::nullopt;
    const std::string dialect = ini.ReadString(section, "dialect", "");
    if (dialect == "legacy")
        return EncoderDialect::Legacy;
    if (dialect == "modern")
        return EncoderDialect::Modern;
    return std::nullopt;
}

void RememberDialect(const std::string& cacheFile, const std::string& encoderPath, const FileStamp& st,
                     EncoderDialect dialect) {
    if (cacheFile.empty())
        return;
    try {
        IniFile ini(cacheFile);
        const std::string section = SectionFor(encoderPath);
        ini.WriteString(section, "path", encoderPath);
        ini.WriteString(section, "stamp", StampText(st));
        ini.WriteString(section, "dialect", dialect == EncoderDialect::Legacy ? "legacy" : "modern");
        ini.Save();
    } catch (const std::system_error&) {
        // A settings folder that takes no file costs a question next time, nothing more.
    }
}

} // namespace

EncoderDialect ResolveDialect(const std::string& encoderPath, DialectSetting setting,
                              const std::function<std::string(const std::string& exePath)>& readVersion,
                              const std::string& cacheFile) {
    if (setting == DialectSetting::Legacy)
        return EncoderDialect::Legacy;
    if (setting == DialectSetting::Modern)
        return EncoderDialect::Modern;
    FileStamp st;
    if (!GetFileStamp(encoderPath, st))
        return EncoderDialect::Modern;
    if (const std::optional<EncoderDialect> known = Memory().Find(encoderPath, st))
        return *known;
    EncoderDialect dialect = EncoderDialect::Modern;
    if (const std::optional<EncoderDialect> remembered = RememberedDialect(cacheFile, encoderPath, st)) {
        dialect = *remembered;
    } else {
        dialect = DetectDialect(readVersion ? readVersion(encoderPath) : std::string());
        RememberDialect(cacheFile, encoderPath, st, dialect);
    }
    // An empty answer is remembered as well: an encoder that never answers
    // -version would otherwise cost the whole time limit at every call.
    Memory().Keep(encoderPath, st, dialect);
    return dialect;
}

void ForgetEncoderDialects() {
    Memory().Clear();
}

std::string ReadEncoderVersion(const std::string& exePath) {
    // What it said before either limit is kept: the first lines decide.
    return CaptureOutput(exePath, {"-version"}, 64 * 1024, std::chrono::seconds(5)).Text;
}

const DialectTokens& TokensFor(EncoderDialect dialect) {
    return dialect == EncoderDialect::Legacy ? kLegacyTokens : kModernTokens;
}

std::string VolumeOption(EncoderDialect dialect, int position) {
    if (dialect == EncoderDialect::Legacy)
        return " -vol " + std::to_string(RoundHalfEven(position * 256.0 / 100.0));
    return " -af " + VolumeFilter(position);
}

std::string VolumeFilter(int position) {
    // position / 100 with a full stop whatever the locale: 150 -> 1.5, 33 -> 0.33, 200 -> 2.
    const int magnitude = position < 0 ? -position : position;
    std::string value = (position < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const int hundredths = magnitude % 100;
    if (hundredths != 0) {
        value += '.';
        value += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            value += static_cast<char>('0' + hundredths % 10);
    }
    return "volume=" + value;
}

std::string CropOptions(EncoderDialect dialect, int top, int bottom, int left, int right) {
    if (dialect == EncoderDialect::Legacy) {
        std::string result;
        if (top != 0)
            result += " -croptop " + std::to_string(top);
        if (bottom != 0)
            result += " -cropbottom " + std::to_string(bottom);
        if (left != 0)
            result += " -cropleft " + std::to_string(left);
        if (right != 0)
            result += " -cropright " + std::to_string(right);
        return result;
    }
    if (top == 0 && bottom == 0 && left == 0 && right == 0)
        return {};
    // One filter; the encoder scales for -s after the -vf chain, so cropping
    // still comes before scaling.
    const auto n = [](int v) { return std::to_string(v); };
    return " -vf crop=iw-" + n(left) + "-" + n(right) + ":ih-" + n(top) + "-" + n(bottom) + ":" + n(left) +
           ":" + n(top);
}

} // namespace cw
