// What the program knows about the encoder's command line: the two dialects
// (the option words of early builds and those of today's), how the dialect of
// an encoder file is found, and the option tokens that differ between them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/AppParams.h" // DialectSetting

namespace cw {

enum class EncoderDialect { Legacy, Modern };

// The dialect of an encoder from the output of `<encoder> -version`: legacy
// for an SVN build, a 0.x release, or a libavcodec major version of 52 or
// lower; modern for everything else, garbage and empty output included.
EncoderDialect DetectDialect(std::string_view versionOutput);

// The dialect to use for the encoder at `encoderPath`. A forced setting wins;
// otherwise the version output is read (through `readVersion`) once per
// encoder file, cached by path, size, modification and change time (an empty
// answer too), in memory and, when `cacheFile` is given (a file of the
// settings folder), there too, so that a later start of the program asks
// nothing. A missing encoder (or an empty path) gives Modern without calling
// `readVersion`.
EncoderDialect ResolveDialect(const std::string& encoderPath, DialectSetting setting,
                              const std::function<std::string(const std::string& exePath)>& readVersion,
                              const std::string& cacheFile = {});
// Forgets what ResolveDialect keeps in memory, as a new start of the program would.
void ForgetEncoderDialects();

// Runs `<exePath> -version` and returns what it printed (stdout and stderr,
// at most 64 KiB, waiting at most a few seconds); the empty text when it
// cannot be started.
std::string ReadEncoderVersion(const std::string& exePath);

// The option words of one dialect. Every option but the codec groups starts
// with a blank, as the builder's groups do.
struct DialectTokens {
    const char* VideoCodecH264;      // formats 0 and 1
    const char* VideoCodecMpeg4;     // formats 2 and 3
    const char* VideoCodecAudioOnly; // formats 4 to 7
    const char* VideoBitrate;        // followed by the kbit/s and "k"
    const char* AudioCodecAac;       // formats 0 and 1
    const char* AudioBitrate;        // followed by the kbit/s and "k"
    bool StartOffsetBeforeInput;     // " -ss N" before "-i" instead of in the advanced group
};
const DialectTokens& TokensFor(EncoderDialect dialect);

// " -vol 384" (legacy, position × 256 / 100) or " -af volume=1.5" (modern).
std::string VolumeOption(EncoderDialect dialect, int position);
// The modern volume filter alone: "volume=1.5".
std::string VolumeFilter(int position);
// The options that crop the picture, the empty text when all four are 0.
std::string CropOptions(EncoderDialect dialect, int top, int bottom, int left, int right);

} // namespace cw
