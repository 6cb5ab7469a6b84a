// Which settings controls and main-window actions apply to the current state:
// one pure function, recomputed from scratch on every call.
#pragma once

#include <string>

#include "text/Lang.h"

namespace cw {

struct EnablingInputs {
    int OutputFormat = 0;         // F: selected output format, -1 = none (compares as below 4)
    bool DoNotCopyAudio = false;  // D
    int Resolution = 0;           // R: selected resolution item (1 = "Custom")
    bool ConstantQuality = false; // the video quality box on "Constant quality"
    int FpsMode = 0;              // the frame-rate mode item (FrameRateMode), -1 = none
    bool SizeLimit = false;
    bool TimeLimitDuration = false;
    bool TimeLimitStart = false;
    bool OwnOutputDir = false; // O: rbOutDir chosen
    int RowCount = 0;
    int SelectedCount = 0;
    int CheckedCount = 0;
    std::string FirstSelectedDir; // Directory of the first selected row in list order
    Language Lang = Language::English;
    bool MainVisible = true;
    bool Converting = false; // a conversion run is in progress
};

struct EnablingState {
    // Actions
    bool ExploreDirectory = false; // also the file-info action
    bool ShowHideFileInfo = false;
    bool Convert = false; // also "Save BAT file..." and "Remove checked files from list"
    bool SaveBAT = false;
    bool RemoveChecked = false;
    bool CheckAll = false; // also "Invert selection"
    bool InvertSelection = false;
    bool BrowseOutDir = false;
    bool ExploreOutDir = false;
    bool TrayEntries = false;  // "Minimize to tray" / "Show main window" and "Exit" of the tray menu
    bool OtherActions = false; // every action the rules do not name

    // Settings controls
    bool SizeLimitValue = false; // edSizeLimit, cbSizeLimitUnit
    bool TimeLimitD = false;     // edTimeLimitDH/DM/DS and their spinners
    bool TimeLimitS = false;     // edTimeLimitSH/SM/SS and their spinners
    bool VideoOptions = false;   // cbAviVideoBitrate, cbAviVideoFPS and their labels
    // Within the video options: the typed bit rate in bit-rate mode, the
    // quality and its cap in constant quality, the typed rate unless the
    // source's own is kept, the H.264 profile for H.264 only, the level for
    // H.264 and HEVC.
    bool VideoRateMode = false;
    bool VideoBitrateValue = false;
    bool VideoQuality = false; // the value and the maximum bit rate
    bool FpsValue = false;
    bool VideoProfile = false;
    bool VideoLevel = false;
    bool SizeUpTo = false;      // a size to fit into: any size but "Auto"
    bool SurroundTrack = false; // a second track beside a video's sound
    bool KeepSourceRate = false;
    bool AudioDontCopy = false;
    bool AudioBitrate = false;  // with its labels
    bool AudioSampling = false; // with its labels
    bool AudioVolume = false;   // track bar and both labels
    bool Cropping = false;
    bool Resolution = false; // cbResolution
    bool ResSize = false;    // width, height, "X"
    bool OutDirEdit = false;

    // Captions (each is also the action's hint)
    std::string ExploreDirectoryCaption;
    std::string ShowHideMainWindowCaption;
};

EnablingState ComputeEnabling(const EnablingInputs& in);

} // namespace cw
