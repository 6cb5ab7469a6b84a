// What one encoder file can do, as it says itself: its version line and the
// names in its lists of muxers, encoders, demuxers and filters. Asked once per
// encoder file (path, size, modification time) and remembered in memory and in
// the settings folder; the argument builder and the format list consult it,
// never the version string alone.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

struct EncoderCapabilities {
    // False when the encoder could not be asked (missing, or its answers
    // unreadable): then nothing is refused or replaced for want of a part.
    bool Known = false;
    // The first line of its banner: "ffmpeg version 5.1.6-0+deb12u1 Copyright ...".
    std::string Version;
    // Names as the lists print them, one per name ("mov,mp4,m4a,..." gives six).
    std::set<std::string> Muxers;
    std::set<std::string> Encoders;
    std::set<std::string> Demuxers;
    std::set<std::string> Filters;

    // An unknown encoder has everything.
    bool HasMuxer(std::string_view name) const { return !Known || Muxers.count(std::string(name)) > 0; }
    bool HasEncoder(std::string_view name) const { return !Known || Encoders.count(std::string(name)) > 0; }
    bool HasDemuxer(std::string_view name) const { return !Known || Demuxers.count(std::string(name)) > 0; }
    bool HasFilter(std::string_view name) const { return !Known || Filters.count(std::string(name)) > 0; }
};

// The names in the output of `-muxers`, `-demuxers`, `-encoders` and
// `-filters`, as FFmpeg 4 to 7 print them; garbage gives none.
std::set<std::string> ParseMuxerList(std::string_view text);
std::set<std::string> ParseDemuxerList(std::string_view text);
std::set<std::string> ParseEncoderList(std::string_view text);
std::set<std::string> ParseFilterList(std::string_view text);

// Runs the encoder with `args` and returns what it printed (stdout and
// stderr), the empty text when it cannot be started.
using EncoderQuestion =
    std::function<std::string(const std::string& exePath, const std::vector<std::string>& args)>;
std::string AskEncoder(const std::string& exePath, const std::vector<std::string>& args);

// The capabilities of the encoder at `encoderPath`: from memory, else from
// `cacheFile` (a settings-folder file; "" keeps them in memory only) when it
// holds this file's path, size and modification time, else asked through
// `ask` and then remembered in both. A missing encoder is not Known.
EncoderCapabilities GetEncoderCapabilities(const std::string& encoderPath, const std::string& cacheFile,
                                           const EncoderQuestion& ask = AskEncoder);

} // namespace cw
