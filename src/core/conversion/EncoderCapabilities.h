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

    bool operator==(const EncoderCapabilities&) const = default;
};

// The names in the output of `-muxers`, `-demuxers`, `-encoders` and
// `-filters`, as FFmpeg 4 to 7 print them (headings, legends and banner lines
// are passed over; "-formats" output gives its muxers and its demuxers);
// garbage gives none. A name is printable ASCII without blanks, commas,
// quotes or "=", at most 128 characters; anything else is not taken.
std::set<std::string> ParseMuxerList(std::string_view text);
std::set<std::string> ParseDemuxerList(std::string_view text);
std::set<std::string> ParseEncoderList(std::string_view text);
std::set<std::string> ParseFilterList(std::string_view text);
// The banner's version line in an answer ("ffmpeg version n7.1 Copyright ..."),
// at most 1024 bytes; the empty text when there is none.
std::string ParseVersionLine(std::string_view text);

// Runs the encoder with `args` (at most 5 seconds, at most 1 MiB of output)
// and returns what it printed (stdout and stderr); the empty text when it
// cannot be started, says more or takes longer: a list cut short would read
// as parts it lacks.
using EncoderQuestion =
    std::function<std::string(const std::string& exePath, const std::vector<std::string>& args)>;
std::string AskEncoder(const std::string& exePath, const std::vector<std::string>& args);

// The capabilities of the encoder at `encoderPath`: from memory, else from
// `cacheFile` (a settings-folder file; "" keeps them in memory only) when it
// holds this file's path, size and modification time, else asked through
// `ask` and then remembered in both. A missing encoder is not Known.
//
// Asking is four runs at once, on threads of their own (`ask` is called from
// each): `-muxers` (with its banner, for Version), then `-hide_banner` with
// `-encoders`, `-demuxers` and `-filters`. Answers that give no name at all
// make an encoder that is not Known; that is remembered in memory only, as is
// any result one of whose four lists came back empty, so that the next
// program start asks again. Memory holds the result by path, size, modification and
// change time (a chmod after a failed start asks again); calls from several
// threads ask one encoder file once.
//
// The cache file is this function's own: an INI file with one section per
// encoder path (at most 8, the latest first), its lists split over numbered
// keys under the INI value limit and guarded by a check sum. A file larger
// than 1 MiB, lines that mean nothing, or a section that fails its checks are
// never trusted; the next write leaves only intact sections. Failing to write
// it is not an error.
EncoderCapabilities GetEncoderCapabilities(const std::string& encoderPath, const std::string& cacheFile,
                                           const EncoderQuestion& ask = AskEncoder);

// Forgets what memory holds (the cache file stays): a later call reads the
// cache file as a new program start would. For tests.
void ForgetEncoderCapabilities();

} // namespace cw
