// Every encoder setting that a profile stores, one field per profile key, in
// profile order. The settings panel reads into and fills this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cw {

// Output format index: 0..3 video, 4..5 compressed audio, 6..7 uncompressed audio.
enum OutputFormatIndex : int {
    kFormatMp4H264 = 0,
    kFormatM4vH264 = 1,
    kFormatMp4Mpeg4 = 2,
    kFormatMovMpeg4 = 3,
    kFormatMp3 = 4,
    kFormatAac = 5,
    kFormatWav = 6,
    kFormatAiff = 7,
};

struct EncoderSettings {
    int OutputFormat = 0;               // index into the output-format list, -1 = no selection
    std::string VideoBitrate = "500";   // free text, kbit/s
    std::string VideoFPS = "30";        // free text, "." or "," accepted
    int AudioBitrate = 0;               // index into the audio bit-rate list, 0 = "Auto", -1 = none
    int AudioSampling = 0;              // index into the sampling list, 0 = "Auto", -1 = none
    bool DoNotCopyAudio = false;
    int Volume = 100;                   // percent, 0..300
    int Resolution = 0;                 // 0 "Auto", 1 "Custom", 2.. a listed size, -1 = none
    int16_t ResWidth = 176;             // 2..5000
    int16_t ResHeight = 144;            // 2..5000
    int16_t CropTop = 0;                // 0..5000
    int16_t CropBottom = 0;
    int16_t CropLeft = 0;
    int16_t CropRight = 0;
    bool SizeLimit = false;
    std::string SizeLimitValue;         // free text
    int SizeLimitUnit = 1;              // 0 "KB", 1 "MB", -1 = none
    bool TimeLimitDuration = false;
    int16_t TimeLimitDH = 0;            // 0..100
    int16_t TimeLimitDM = 0;            // 0..60
    int16_t TimeLimitDS = 0;            // 0..60
    bool TimeLimitStart = false;
    int16_t TimeLimitSH = 0;
    int16_t TimeLimitSM = 0;
    int16_t TimeLimitSS = 0;
    std::vector<std::string> AdditionalParams; // the memo's lines

    bool operator==(const EncoderSettings&) const = default;
};

} // namespace cw
