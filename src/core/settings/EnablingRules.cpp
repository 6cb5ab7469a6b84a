#include "settings/EnablingRules.h"

#include "settings/EncoderSettings.h"
#include "text/LangMain.h"

namespace cw {

namespace {

// MP3, AAC and AAC in M4A: the sound formats with a bit rate.
bool IsCompressedSoundFormat(int outputFormat) {
    return outputFormat == kFormatMp3 || outputFormat == kFormatAac || outputFormat == kFormatM4aAac;
}
// Uncompressed or lossless: no bit rate to choose.
bool IsUncompressedSoundFormat(int outputFormat) {
    return outputFormat == kFormatWav || outputFormat == kFormatAiff || outputFormat == kFormatM4aAlac;
}

} // namespace

EnablingState ComputeEnabling(const EnablingInputs& in) {
    EnablingState s;
    const bool idle = !in.Converting;
    const int f = in.OutputFormat;
    const bool video = IsVideoFormat(f); // no selection (-1) counts as a video format
    const bool audioOnly = IsSoundFormat(f);

    // Actions: during a run every action stays disabled, the tray entries included.
    s.ExploreDirectory = idle && in.SelectedCount > 0;
    s.ShowHideFileInfo = idle && in.SelectedCount > 0;
    s.Convert = idle && in.CheckedCount > 0;
    s.SaveBAT = s.Convert;
    s.RemoveChecked = s.Convert;
    s.CheckAll = idle && in.RowCount > 0;
    s.InvertSelection = s.CheckAll;
    s.BrowseOutDir = idle && in.OwnOutputDir;
    s.ExploreOutDir = s.BrowseOutDir;
    s.TrayEntries = idle;
    s.OtherActions = idle;

    s.SizeLimitValue = in.SizeLimit;
    s.TimeLimitD = in.TimeLimitDuration;
    s.TimeLimitS = in.TimeLimitStart;
    s.VideoOptions = video;
    s.AudioDontCopy = video;

    // Audio group: the "do not copy" rule first, then the audio-only formats.
    const bool copied = !in.DoNotCopyAudio;
    s.AudioBitrate = copied;
    s.AudioSampling = copied;
    s.AudioVolume = copied;
    if (IsUncompressedSoundFormat(f))
        s.AudioBitrate = false;
    if (IsCompressedSoundFormat(f)) {
        s.AudioBitrate = true;
        s.AudioSampling = true;
    }
    if (audioOnly) {
        s.AudioSampling = true;
        s.AudioVolume = true;
    }

    s.VideoRateMode = video;
    s.VideoBitrateValue = video && !in.ConstantQuality;
    s.VideoQuality = video && in.ConstantQuality;
    s.FpsValue = video && in.FpsMode != static_cast<int>(FrameRateMode::Source);
    // No selection counts as H.264, the builder's choice for it.
    s.VideoProfile = video && (IsH264Format(f) || f < 0);
    s.VideoLevel = s.VideoProfile || (video && IsHevcFormat(f));
    s.SurroundTrack = video && copied;
    s.KeepSourceRate = s.AudioSampling;

    s.Cropping = video;
    s.Resolution = video;
    s.ResSize = video && in.Resolution == 1;
    s.SizeUpTo = video && in.Resolution != 0;
    s.OutDirEdit = in.OwnOutputDir;

    s.ExploreDirectoryCaption =
        std::string(lang_main::actExploreDirectoryPrefix(in.Lang)) + "\"" + in.FirstSelectedDir + "\"";
    s.ShowHideMainWindowCaption =
        in.MainVisible ? lang_main::trayMinimize(in.Lang) : lang_main::trayShow(in.Lang);
    return s;
}

} // namespace cw
