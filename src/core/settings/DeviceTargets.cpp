#include "settings/DeviceTargets.h"

#include <algorithm>
#include <cstring>

#include "text/LangTargets.h"

namespace cw {

namespace {

int AudioBitrateIndex(const char* kbps) {
    const auto& items = AudioBitrateItems();
    return static_cast<int>(std::find(items.begin(), items.end(), kbps) - items.begin());
}

// What every target shares: constant quality, a box never enlarged, the
// source's rate up to the limit, AAC at the source's 44.1 or 48 kHz, and the
// streams that already play copied.
EncoderSettings Video(int format, const char* profile, const char* level, int16_t width, int16_t height,
                      const char* fps, int quality, const char* audioKbps, bool surround) {
    EncoderSettings s;
    s.OutputFormat = format;
    s.RateMode = VideoRateMode::ConstantQuality;
    s.VideoQuality = quality;
    s.VideoProfile = profile;
    s.VideoLevel = level;
    s.Resolution = 1;
    s.ResWidth = width;
    s.ResHeight = height;
    s.SizeUpTo = true;
    s.FpsMode = FrameRateMode::UpTo;
    s.VideoFPS = fps;
    s.AudioBitrate = AudioBitrateIndex(audioKbps);
    s.KeepSourceRate = true;
    s.SurroundTrack = surround;
    s.CopyStreams = true;
    return s;
}

EncoderSettings Sound(int format, const char* audioKbps) {
    EncoderSettings s;
    s.OutputFormat = format;
    s.AudioBitrate = AudioBitrateIndex(audioKbps);
    s.KeepSourceRate = true;
    s.CopyStreams = true;
    return s;
}

EncoderSettings Ipod() {
    EncoderSettings s = Video(kFormatMp4H264, "baseline", "3.0", 640, 480, "30", 22, "128", false);
    s.VideoMaxBitrate = 1500;
    return s;
}

struct TargetText {
    const char* Name;
    LangText Text;
};
constexpr TargetText kTexts[] = {
    {"apple-2160p60-hevc", txt::TargetApple2160p60Hevc},
    {"apple-1080p60", txt::TargetApple1080p60},
    {"apple-1080p30", txt::TargetApple1080p30},
    {"apple-720p30", txt::TargetApple720p30},
    {"apple-540p30", txt::TargetApple540p30},
    {"ipod-480p", txt::TargetIpod480p},
    {"apple-music-aac", txt::TargetAppleMusicAac},
    {"apple-lossless", txt::TargetAppleLossless},
};

} // namespace

std::string DeviceTarget::Description(Language lang) const {
    for (const TargetText& t : kTexts)
        if (std::strcmp(t.Name, Name) == 0)
            return t.Text(lang);
    return {};
}

const std::vector<DeviceTarget>& DeviceTargets() {
    // Each level is the lowest that holds the box at the rate limit, so the
    // level set from the output's own size never has to exceed it. HEVC's
    // quality is x265's own default, 28: at 24 a detailed 1080p60 clip came
    // out twice the size for 0.007 more SSIM (bench/bench_targets).
    static const std::vector<DeviceTarget> targets{
        {"apple-2160p60-hevc", Video(kFormatMp4Hevc, "main", "5.1", 3840, 2160, "60", 28, "160", true)},
        {"apple-1080p60", Video(kFormatMp4H264, "high", "4.2", 1920, 1080, "60", 22, "160", true)},
        {"apple-1080p30", Video(kFormatMp4H264, "high", "4.0", 1920, 1080, "30", 22, "160", true)},
        {"apple-720p30", Video(kFormatMp4H264, "high", "3.1", 1280, 720, "30", 21, "160", false)},
        {"apple-540p30", Video(kFormatMp4H264, "main", "3.1", 960, 540, "30", 21, "128", false)},
        {"ipod-480p", Ipod()},
        {"apple-music-aac", Sound(kFormatM4aAac, "256")},
        {"apple-lossless", Sound(kFormatM4aAlac, "Auto")},
    };
    return targets;
}

const DeviceTarget* FindDeviceTarget(const std::string& name) {
    for (const DeviceTarget& t : DeviceTargets())
        if (name == t.Name)
            return &t;
    return nullptr;
}

std::vector<std::string> DeviceTargetItems(Language lang) {
    std::vector<std::string> items;
    for (const DeviceTarget& t : DeviceTargets())
        items.push_back(std::string(t.Name) + txt::TargetItemSeparator(lang) + t.Description(lang));
    return items;
}

} // namespace cw
