// The checks of one file around its encode: before it, what the probe shows
// the program will not convert (a sound format for a file without sound, a
// file this encoder cannot read); after it, whether the output came out whole
// (the stream kinds that were mapped, the playing time that was to be
// converted), read back from one probe of the output.
#pragma once

#include <string>

#include "conversion/ArgumentBuilder.h"
#include "conversion/EncoderCapabilities.h"
#include "conversion/OutputPlan.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

// Why a file is not converted although its encoder could be started.
struct SourceRefusal {
    FileProblem Problem = FileProblem::None;
    std::string Detail; // the file's extension (".vob") for UnreadableKind
};

// From the file's probe and what the encoder can read. Only what the probe
// shows for certain refuses a file: a probe that says nothing refuses nothing.
SourceRefusal CheckSource(const TMediaInfo& probe, const std::string& inputPath, int outputFormat,
                          const EncoderCapabilities& caps);

// What a device target's output keeps to, read back like its streams.
struct OutputLimits {
    bool Checked = false;
    std::string VideoCodec;          // "h264", "hevc"; empty: no picture checked
    int HighestProfile = -1;         // ProfileRank; -1 not checked
    std::string ProfileName;         // the highest profile, for the message
    int HighestLevel = 0;            // level number (40, 153); 0 not checked
    int MaxWidth = 0, MaxHeight = 0; // 0 not checked
    double MaxFps = 0;               // 0 not checked
    bool TenBit = false;             // yuv420p10le (HDR kept on HEVC) instead of yuv420p
    bool AnyDepth = false;           // 8 or 10 bits (a copied HEVC picture)
    std::string CodecTag;            // "hvc1"; empty not checked
    std::string AudioCodec;          // "aac", "alac"; empty not checked
    int MaxChannels = 0;             // of the first sound track; 0 not checked
    bool SourceRates = false;        // the first sound track at 44.1 or 48 kHz
    bool Surround = false;           // a second track, AC-3 or E-AC-3, and only then
};

// What a whole output holds.
struct OutputExpectation {
    bool Video = false;
    bool Audio = false;
    double Seconds = 0; // 0: not known, not checked
    OutputLimits Limits;

    bool Any() const { return Video || Audio || Seconds > 0 || Limits.Checked; }
};

// The limits of the settings' target, for the file `in.Source`: checked when
// the settings name a profile or a level, a surround track, or a format of
// the later ones; what the builder planned for the file is what is checked.
OutputLimits OutputLimitsFor(const BuilderInput& in);

// From the source's probe and the settings: the kinds the conversion maps and
// the playing time it converts (the start offset and the duration limit
// applied). Additional parameters that choose streams or cut the time leave
// those out of the check.
OutputExpectation ExpectedOutput(const TMediaInfo& source, const EncoderSettings& settings);

// What the output lacks, in words ("the output has no video", "the output is
// 2.5 s of 4.0 s"); "" when it is whole. Its playing time may fall short by
// 2 % or 0.5 s, whichever is more; `limitReached` (the size limit decided the
// output) leaves the time unchecked.
std::string OutputShortfall(const OutputExpectation& expected, const TMediaInfo& output, bool limitReached,
                            Language lang);
// The first way the output is outside its limits, in words ("level 4.1
// above 4.0"); "" when it keeps to them. The level is read from the file's
// boxes (`output.FilePath`).
std::string LimitsShortfall(const OutputLimits& limits, const TMediaInfo& output, Language lang);

} // namespace cw
