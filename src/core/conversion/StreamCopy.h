// Whether a file's streams can go into the output as they are: a picture or
// a sound that the chosen format and settings already describe is copied
// (no quality lost, a fraction of the time), everything else is encoded as
// before, in the same run. The decision is made per file from its probe,
// for the picture and the sound apart, with the first reason a stream is
// encoded.
#pragma once

#include <string>

#include "conversion/ArgumentBuilder.h"
#include "text/Lang.h"

namespace cw {

// Why a stream is encoded; None when it is copied.
enum class CopyBlock {
    None,
    Off,          // the settings do not allow copying
    Legacy,       // the old dialect
    NoProbe,      // no probe of the file (the run's groups, a preview)
    NoStream,     // nothing of this kind in the source or the output
    OwnGraph,     // the user's -filter_complex
    MemoCodec,    // the additional parameters choose a codec
    Codec,        // not the format's codec
    PixelFormat,  // not 8-bit 4:2:0 (or 10-bit for HEVC)
    Profile,      // above the target's
    LevelUnknown, // the sequence header could not be read
    Level,        // above the target's
    Hdr,          // an HDR picture the format would tone-map
    Interlaced,
    Crop,
    Size,         // larger than the target's box
    SizeChange,   // a chosen size (or even sides) changes the picture
    FrameRate,    // above the target's limit
    FixedRate,    // a typed rate the source does not have
    RateUnknown,  // no frame rate to compare
    VideoFilters, // -vf in the additional parameters
    StartOffset,  // a copy begins only at a key frame
    SizeLimit,    // the copy would not fit
    Bitrate,      // above the target's cap
    Volume,       // not 100 %
    AudioFilters, // -af in the additional parameters
    Channels,     // more than stereo
    SampleRate,   // not the rate the output gets
};

struct StreamVerdict {
    CopyBlock Block = CopyBlock::Off;
    // What the reason names: the source's value and the target's ("5.1", "4.2").
    std::string Value, Limit;
    bool Copied() const { return Block == CopyBlock::None; }
};

struct CopyDecision {
    StreamVerdict Video, Audio;
    bool Any() const { return Video.Copied() || Audio.Copied(); }
};

// The decision for the input's file (in.Source) under its settings.
CopyDecision DecideStreamCopy(const BuilderInput& in);

// What a file's output is made of, as its row tells it: which streams are
// copied and which encoded (a stream the output does not have is neither).
struct CopiedStreams {
    bool Video = false, Audio = false;
    bool VideoEncoded = false, AudioEncoded = false;
    bool operator==(const CopiedStreams&) const = default;
};
CopiedStreams StreamsCopied(const BuilderInput& in);

// The reason in words: "level 5.1 above the target's 4.2".
std::string CopyReasonText(const StreamVerdict& verdict, Language lang);

// The file info window's line: whether the file would be copied, and if not
// wholly, the first reason ("encoded: level 5.1 above the target's 4.2").
// A file with only a picture or only a sound is judged by that stream.
std::string CopyVerdictText(const CopyDecision& decision, Language lang);

} // namespace cw
