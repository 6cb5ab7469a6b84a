// Whether the encoder at hand can make an output format with the given
// settings: the parts a conversion asks of it (muxer, encoders, our filters),
// the first part it lacks, and the stand-ins taken where an equivalent part
// exists. Decided here, in one place, for the builder, the run and the format
// list alike; each stand-in comes with a note for the log.
#pragma once

#include <string>
#include <vector>

#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

// The names, as the encoder's lists print them, of what a conversion uses.
struct FormatNeeds {
    std::string Muxer;                // "ipod", "mp4", "mov", "mp3", "adts", "wav", "aiff"
    std::string VideoEncoder;         // "libx264", "libopenh264", "mpeg4"; empty for a sound file
    std::string AudioEncoder;         // "aac", "libmp3lame", "pcm_s16le", ...; empty without sound
    std::string SubtitleEncoder;      // "mov_text" while the source's text subtitles go along
    std::string SurroundEncoder;      // "ac3" while a surround track is encoded
    std::vector<std::string> Filters; // our own, in chain order (the user's typed ones are not checked)
};

// Dialect: a format of later encoders asked of one spoken to in the legacy dialect.
enum class MissingPart { None, Muxer, VideoEncoder, AudioEncoder, Filter, Dialect };

// A stand-in for a part the encoder lacks; the output stays what the format promises.
enum class FormatFallback {
    Mp4MuxerForIpod,      // -f mp4 -brand "M4V " for -f ipod
    ScaleWithoutSetsar,   // the scaler alone; it tags the pixel shape it leaves
    TextSubtitlesLeftOut, // no mov_text encoder
    OpenH264ForX264,      // libopenh264 with its own profile and rate-control options
    YadifForBwdif,        // an interlaced picture deinterlaced by yadif
    LeftInterlaced,       // neither deinterlacer: the picture stays interlaced
    SurroundLeftOut,      // no AC-3 encoder for the surround track (a Dolby source is still copied)
};

struct FormatDecision {
    int Format = kFormatMp4H264;
    bool Possible = true;
    FormatNeeds Needs; // with the stand-ins in place; empty in the legacy dialect
    // The first part missing, by its list name ("aiff", "mpeg4", "crop").
    MissingPart Missing = MissingPart::None;
    std::string MissingName;
    std::vector<FormatFallback> Fallbacks; // in the order taken
    bool Uses(FormatFallback fallback) const;
};

// What the decision depends on besides the settings and the encoder.
struct FormatContext {
    EncoderDialect Dialect = EncoderDialect::Modern;
    bool VolumeEnabled = true; // the volume counts only while its control is enabled
    // The probe of the file to convert; without it nothing is known of its
    // subtitles and HDR, so neither is asked for.
    const TMediaInfo* Source = nullptr;
};

// One format (0..10; -1, no selection, as the builder treats it) with these
// settings. The format in `s` is not read. An encoder that is not Known, and
// the legacy dialect, get everything as today: possible, no stand-ins.
FormatDecision DecideFormat(int format, const EncoderSettings& s, const EncoderCapabilities& caps,
                            const FormatContext& ctx = {});
// Every format in list order, for the format list.
std::vector<FormatDecision> DecideFormats(const EncoderSettings& s, const EncoderCapabilities& caps,
                                          const FormatContext& ctx = {});

// Why the format cannot be made, as a clause ("this FFmpeg has no MPEG-4
// encoder"); empty when it can.
std::string FormatRefusalText(const FormatDecision& decision, Language lang);
// One line for the log per stand-in taken.
std::string FallbackNote(FormatFallback fallback, Language lang);
std::vector<std::string> FallbackNotes(const FormatDecision& decision, Language lang);

// The filter that mixes the source's surround sound down to stereo: every
// sound stream of the source in one surround layout; empty otherwise (stereo,
// mono, an unknown layout, or streams of different layouts, which one chain
// for all of them could not serve).
std::string SurroundDownmix(const TMediaInfo* source);

// Subtitles MP4 can hold as text (mov_text); pictures (DVD, Blu-ray, DVB) it cannot.
bool IsTextSubtitle(const SourceStream& stream);

} // namespace cw
