// Every encoder setting that a profile stores, one field per profile key, in
// profile order. The settings panel reads into and fills this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/Lang.h"
#include "text/LangSystem.h"

namespace cw {

// Output format index: 0..3 video, 4..5 compressed audio, 6..7 uncompressed
// audio; 8..10 came later and are appended, so that stored indices keep their
// meaning: 8 video, 9..10 sound in an M4A.
enum OutputFormatIndex : int {
    kFormatMp4H264 = 0,
    kFormatM4vH264 = 1,
    kFormatMp4Mpeg4 = 2,
    kFormatMovMpeg4 = 3,
    kFormatMp3 = 4,
    kFormatAac = 5,
    kFormatWav = 6,
    kFormatAiff = 7,
    kFormatMp4Hevc = 8,
    kFormatM4aAac = 9,
    kFormatM4aAlac = 10,
};
inline constexpr int kFormatLast = kFormatM4aAlac;

// How the video bit rate is chosen: the bit rate typed, or a constant
// quality (the encoder's rate factor) capped by the level's maximum rate.
enum class VideoRateMode : int { Bitrate = 0, ConstantQuality = 1 };
// The frame rate: the one typed, the source's own (variable kept variable),
// or the source's halved until it is at most the one typed.
enum class FrameRateMode : int { Fixed = 0, Source = 1, UpTo = 2 };

struct EncoderSettings {
    int OutputFormat = 0;             // index into the output-format list, -1 = no selection
    std::string VideoBitrate = "500"; // free text, kbit/s
    std::string VideoFPS = "30";      // free text, "." or "," accepted
    int AudioBitrate = 0;             // index into the audio bit-rate list, 0 = "Auto", -1 = none
    int AudioSampling = 0;            // index into the sampling list, 0 = "Auto", -1 = none
    bool DoNotCopyAudio = false;
    int Volume = 100;        // percent, 0..300
    int Resolution = 0;      // 0 "Auto", 1 "Custom", 2.. a listed size, -1 = none
    int16_t ResWidth = 176;  // 2..5000
    int16_t ResHeight = 144; // 2..5000
    int16_t CropTop = 0;     // 0..5000
    int16_t CropBottom = 0;
    int16_t CropLeft = 0;
    int16_t CropRight = 0;
    bool SizeLimit = false;
    std::string SizeLimitValue; // free text
    int SizeLimitUnit = 1;      // 0 "KB", 1 "MB", -1 = none
    bool TimeLimitDuration = false;
    int16_t TimeLimitDH = 0; // 0..100
    int16_t TimeLimitDM = 0; // 0..60
    int16_t TimeLimitDS = 0; // 0..60
    bool TimeLimitStart = false;
    int16_t TimeLimitSH = 0;
    int16_t TimeLimitSM = 0;
    int16_t TimeLimitSS = 0;
    std::vector<std::string> AdditionalParams; // the memo's lines

    // What device targets need; the defaults convert as before.
    VideoRateMode RateMode = VideoRateMode::Bitrate;
    int VideoQuality = 22;   // the rate factor in constant quality, 0..51
    int VideoMaxBitrate = 0; // kbit/s cap in constant quality, 0 = the level's
    bool SizeUpTo = false;   // a chosen size is a box the picture fits into, never enlarged
    FrameRateMode FpsMode = FrameRateMode::Fixed;
    std::string VideoProfile;    // "baseline", "main", "high"; empty: the encoder's default
    std::string VideoLevel;      // the highest level ("4.0"); empty: none set
    bool SurroundTrack = false;  // a second sound track, AC-3 5.1, from a surround source
    bool KeepSourceRate = false; // a 44.1 or 48 kHz source keeps its rate (others get 48 kHz)
    // A picture or sound that already meets the format and settings is
    // copied, not encoded ("Keep streams that already play").
    bool CopyStreams = false;

    bool operator==(const EncoderSettings&) const = default;
};

// 0..3 and 8 are the video formats; anything below 4 (also "no selection") counts as video.
inline bool IsVideoFormat(int outputFormat) {
    return outputFormat < kFormatMp3 || outputFormat == kFormatMp4Hevc;
}
inline bool IsSoundFormat(int outputFormat) {
    return !IsVideoFormat(outputFormat);
}
inline bool IsH264Format(int outputFormat) {
    return outputFormat == kFormatMp4H264 || outputFormat == kFormatM4vH264;
}
inline bool IsMpeg4Format(int outputFormat) {
    return outputFormat == kFormatMp4Mpeg4 || outputFormat == kFormatMovMpeg4;
}
inline bool IsHevcFormat(int outputFormat) {
    return outputFormat == kFormatMp4Hevc;
}
inline bool IsM4aFormat(int outputFormat) {
    return outputFormat == kFormatM4aAac || outputFormat == kFormatM4aAlac;
}
// The formats the first encoders could not make: refused in the legacy dialect.
inline bool IsLaterFormat(int outputFormat) {
    return outputFormat > kFormatAiff;
}
// The encoder reports neither frames nor speed worth showing for MPEG-4 and
// the sound formats: their status is the percentage alone.
inline bool HasShortStatus(int outputFormat) {
    return outputFormat >= kFormatMp4Mpeg4 && !IsHevcFormat(outputFormat);
}

// The memo's lines as the additional parameter group joins them: each
// line after a blank (a blank line too), nothing trimmed.
std::string JoinMemoLines(const std::vector<std::string>& lines);

// Every field to its default: the state of a fresh start.
void SetDefaultParams(EncoderSettings& s);

// The choice lists, items in order. Items that are the same in both languages
// are plain texts; the language-dependent ones take the language.
const std::vector<std::string>& OutputFormatItems();
const std::vector<std::string>& VideoBitrateItems();  // suggestions: "50" .. "1500"
const std::vector<std::string>& VideoFpsItems();      // suggestions
const std::vector<std::string>& AudioBitrateItems();  // "Auto", then kbit/s
const std::vector<std::string>& AudioSamplingItems(); // "Auto", then Hz
const std::vector<std::string>& SizeLimitUnitItems(); // "KB", "MB"
std::vector<std::string> OutputExistsItems(Language lang);
std::vector<std::string> AfterConversionItems(Language lang, SystemWords words = kSystemWords);

// The default selections the lists get when they are built.
inline constexpr int kDefaultVideoBitrateItem = 9; // "500"
inline constexpr int kDefaultVideoFpsItem = 6;     // "30"

// The fifteen sizes used when there is no resolution list file.
const std::vector<std::string>& BuiltInResolutionSizes();
// The whole resolution list: "Auto", "Custom", then the lines of the file
// (trimmed; empty lines and lines beginning with "//" skipped), or the
// built-in sizes when the file is missing or cannot be read. Item 1 is the
// English text; the language routine replaces it with ResolutionCustomText.
std::vector<std::string> LoadResolutionItems(const std::string& resolutionsFile);
std::string ResolutionCustomText(Language lang);

// The text of item `index` of `items`, the empty text when nothing (or
// nothing valid) is selected, as a list without a selection shows.
std::string ItemText(const std::vector<std::string>& items, int index);

} // namespace cw
