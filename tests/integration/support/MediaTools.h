// Test-side helpers around the real encoder: tiny clips generated on the
// spot, and what ffprobe and a few ffmpeg filters say about a file. Programs
// are started with an argument vector, never through a shell.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/RunRequest.h"

namespace cw::test {

struct ProgramResult {
    int ExitCode = -1;  // the exit status, 128 + N for signal N, -1 when it could not start
    std::string Output; // stdout and stderr merged
};

// The real encoders the integration tests run against: Debian's FFmpeg 5.1
// and the static FFmpeg 4.1 that scripts/setup.sh fetches.
struct TestEncoder {
    std::string Name; // "ffmpeg51", "ffmpeg41", "ffmpeg71": usable in test names
    std::string Path;
};
std::vector<TestEncoder> TestEncoders();
// Those and the minimal FFmpeg 7.1 (scripts/setup.sh fetches it too), which
// lacks parts the conversions use: for suites that handle its missing parts.
std::vector<TestEncoder> AllTestEncoders();
inline void PrintTo(const TestEncoder& encoder, std::ostream* out) {
    *out << encoder.Name;
}
// Empty when the encoder can be run, else why not (for GTEST_SKIP).
std::string EncoderMissing(const TestEncoder& encoder);

// Runs `exe` with `args` (stdin from /dev/null) and waits for it.
ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args);

struct ClipOptions {
    double Seconds = 2;
    int Width = 160;
    int Height = 120;
    int Rate = 30;
    bool Video = true;
    bool Audio = true;
    int SampleRate = 44100;
    int Channels = 2;
};

// Runs Debian's encoder with `args` (after "-y -v error") to make a source
// file; throws std::runtime_error with its output when it fails.
void MakeSource(const std::vector<std::string>& args);

// The order of the top-level boxes of an MP4/MOV file ("ftyp", "moov", "mdat", ...).
std::vector<std::string> TopLevelBoxes(const std::string& path);

// Writes a test-pattern clip with a sine tone to `path`; the container and
// codecs follow the extension (".avi" gives MPEG-4 video and PCM sound).
// Throws std::runtime_error with the encoder's output when it fails.
void MakeClip(const std::string& path, const ClipOptions& options = {});

struct StreamInfo {
    std::map<std::string, std::string> Fields; // ffprobe's key=value pairs of the stream
    std::string Get(const std::string& key) const;
};

struct ProbeResult {
    std::vector<StreamInfo> Streams;
    std::map<std::string, std::string> Format; // format_name, duration, ...
    const StreamInfo* FirstOfType(const std::string& codecType) const;
    int CountOfType(const std::string& codecType) const;
    double Duration() const; // the container's duration in seconds, -1 when unknown
};

// ffprobe's view of a file; throws std::runtime_error when ffprobe fails.
ProbeResult Probe(const std::string& path);

// The mean level of the sound in dB, as the volumedetect filter reports it.
std::optional<double> MeanVolumeDb(const std::string& path);

// The first video frame at or after `atSeconds` as 8-bit grey pixels scaled to
// `width` x `height`; empty when it cannot be decoded.
std::vector<unsigned char> GreyFrame(const std::string& path, double atSeconds, int width, int height);

// Mean absolute difference of two frames of equal size (0 = identical, 255 = opposite).
double MeanAbsDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// A run of dir/name alone to `format` into outDir by the encoder at
// `encoderPath` (today's dialect, the size list "Auto" and "Custom").
RunRequest OneFileRequest(const std::string& dir, const std::string& name, int format,
                          const std::string& encoderPath, const std::string& outDir);

} // namespace cw::test
