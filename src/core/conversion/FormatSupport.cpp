#include "conversion/FormatSupport.h"

#include <algorithm>
#include <initializer_list>

#include "conversion/FilterChain.h"
#include "text/LangFormats.h"

namespace cw {

namespace {

// What the file is called in "cannot write ... files".
const char* FileKind(int format) {
    // Indexed by format number, so a new format needs its entry at the same position. Numbers
    // outside the list, such as -1 for no selection, read as MP4.
    static const char* const kKinds[] = {"MP4", "M4V",  "MP4", "MOV", "MP3", "AAC",
                                         "WAV", "AIFF", "MP4", "M4A", "M4A"};
    return format >= 0 && format <= kFormatLast ? kKinds[format] : "MP4";
}

// The muxer the encoder picks from the output's extension (formats 0 and 1 name theirs).
const char* MuxerByExtension(int format) {
    switch (format) {
    case kFormatMovMpeg4:
        return "mov";
    case kFormatMp3:
        return "mp3";
    case kFormatAac:
        return "adts";
    case kFormatWav:
        return "wav";
    case kFormatAiff:
        return "aiff";
    // DecideMuxer settles the H.264 and M4A formats before it asks here, so their choice between
    // ipod and mp4 is not made by this default.
    default:
        return "mp4";
    }
}

// The audio encoders that would serve, in the order the encoder itself
// prefers them. Formats 0 and 1 (and no selection) name "aac"; the others
// leave the choice to the muxer, which takes the first of its codec's encoders.
std::vector<const char*> AudioEncoderChoices(int format) {
    // No list may be empty: DecideEncoders takes the front one as the name to report when the
    // encoder has none of them.
    switch (format) {
    case kFormatMp4Mpeg4:
    case kFormatMovMpeg4:
    case kFormatAac:
        return {"aac", "libfdk_aac"};
    case kFormatMp3:
        return {"libmp3lame", "libshine"};
    case kFormatWav:
        return {"pcm_s16le"};
    case kFormatAiff:
        return {"pcm_s16be"};
    case kFormatM4aAac:
        return {"aac", "libfdk_aac"};
    case kFormatM4aAlac:
        return {"alac"};
    default:
        return {"aac"};
    }
}

// Skips attached pictures such as cover art, which are also listed as video streams. The pointer
// leads into source->Layout and holds only as long as that does; null means no source or no real
// picture.
const SourceStream* FirstPicture(const TMediaInfo* source) {
    if (source != nullptr)
        for (const SourceStream& st : source->Layout)
            if (st.Kind == StreamKind::Video && !st.AttachedPic)
                return &st;
    return nullptr;
}

// The codec of the main sound stream when it is surround (5.1 or more).
const std::string* SurroundSourceCodec(const TMediaInfo* source) {
    if (source == nullptr)
        return nullptr;
    const SourceStream* first = nullptr;
    // The first stream marked default wins, wherever it stands; without one, the first sound
    // stream does. A stereo default after a 5.1 track therefore gives null.
    for (const SourceStream& st : source->Layout)
        if (st.Kind == StreamKind::Audio && (first == nullptr || st.Default)) {
            first = &st;
            if (st.Default)
                break;
        }
    return first != nullptr && first->Channels >= 6 ? &first->Codec : nullptr;
}

// With a surround track each sound stream is mixed down from its own layout.
bool AnyStreamMixedDown(const TMediaInfo* source) {
    // One stream with a matrix is enough here, whereas SurroundDownmix needs one layout that
    // serves all of them.
    if (source != nullptr)
        for (const SourceStream& st : source->Layout)
            if (st.Kind == StreamKind::Audio && !DownmixFilter(st.ChannelLayout).empty())
                return true;
    return false;
}

bool HasTextSubtitles(const TMediaInfo* source) {
    if (source != nullptr)
        for (const SourceStream& st : source->Layout)
            if (st.Kind == StreamKind::Subtitle && IsTextSubtitle(st))
                return true;
    return false;
}

std::string CodecName(const std::string& encoder) {
    if (encoder == "libx264" || encoder == "libopenh264")
        return "H.264";
    if (encoder == "mpeg4")
        return "MPEG-4";
    if (encoder == "aac" || encoder == "libfdk_aac")
        return "AAC";
    if (encoder == "libx265")
        return "H.265";
    if (encoder == "alac")
        return "Apple Lossless";
    if (encoder == "libmp3lame" || encoder == "libshine")
        return "MP3";
    if (encoder == "pcm_s16le" || encoder == "pcm_s16be")
        return "16-bit PCM";
    // Encoders without an entry are shown under their list name.
    return encoder;
}

// Which file a codec of several serves: " for WAV".
std::string EncoderTail(const std::string& encoder, Language lang) {
    // Both PCM encoders read as "16-bit PCM", so the file kind is what tells the two refusals
    // apart.
    if (encoder == "pcm_s16le")
        return txt::ForFileKind(lang) + std::string("WAV");
    if (encoder == "pcm_s16be")
        return txt::ForFileKind(lang) + std::string("AIFF");
    return {};
}

const LangText& FilterPurpose(const std::string& filter) {
    if (filter == "crop")
        return txt::FilterForCropping;
    if (filter == "volume")
        return txt::FilterForVolume;
    if (filter == "scale" || filter == "setsar")
        return txt::FilterForSize;
    if (filter == "pan")
        return txt::FilterForDownmix;
    // Reached for zscale, format and tonemap. The deinterlacers do not get here, because they are
    // requested only after the encoder is known to have them.
    return txt::FilterForToneMapping;
}

// Collects one decision while the steps run. It keeps a reference to the capabilities, which must
// outlive it.
class Decider {
public:
    Decider(int format, const EncoderCapabilities& caps) : caps_(caps) { d_.Format = format; }

    // The first missing part is the reason; the later ones are not named.
    void Refuse(MissingPart part, const std::string& name) {
        if (!d_.Possible)
            return;
        d_.Possible = false;
        d_.Missing = part;
        d_.MissingName = name;
    }
    void Filter(const char* name) {
        // Recorded before the check, so Needs lists the filter even when its absence refuses the
        // format.
        d_.Needs.Filters.emplace_back(name);
        if (!caps_.HasFilter(name))
            Refuse(MissingPart::Filter, name);
    }
    void Take(FormatFallback fallback) { d_.Fallbacks.push_back(fallback); }

    // Hands out the member itself, so that the steps can fill in Needs directly; the reference
    // ends with the Decider.
    FormatDecision& D() { return d_; }

private:
    const EncoderCapabilities& caps_;
    FormatDecision d_;
};

} // namespace

bool FormatDecision::Uses(FormatFallback fallback) const {
    return std::find(Fallbacks.begin(), Fallbacks.end(), fallback) != Fallbacks.end();
}

// Compares exact codec names; one not listed counts as a picture subtitle and asks for no text
// encoder.
bool IsTextSubtitle(const SourceStream& st) {
    static const char* const kText[] = {
        "subrip", "srt",      "ass",       "ssa",        "mov_text", "webvtt", "text",    "sami", "microdvd",
        "mpl2",   "realtext", "subviewer", "subviewer1", "jacosub",  "pjs",    "vplayer", "stl"};
    for (const char* codec : kText)
        if (st.Codec == codec)
            return true;
    return false;
}

std::string SurroundDownmix(const TMediaInfo* source) {
    if (source == nullptr)
        return {};
    std::string layout;
    for (const SourceStream& st : source->Layout) {
        if (st.Kind != StreamKind::Audio)
            continue;
        // The names must match exactly: "5.1" beside "5.1(side)" gives no common filter, since
        // their surround channels are named differently.
        if (!layout.empty() && st.ChannelLayout != layout)
            return {};
        layout = st.ChannelLayout;
    }
    // A shared layout is not enough, as DownmixFilter also returns an empty string for layouts
    // outside its table, such as stereo.
    return layout.empty() ? std::string() : DownmixFilter(layout);
}

namespace {

void DecideMuxer(Decider& decider, int format, const EncoderCapabilities& caps) {
    FormatDecision& d = decider.D();
    if (IsH264Format(format) || IsM4aFormat(format)) {
        // ipod is preferred even where both exist, and mp4 is taken with a note. When both are
        // lacking, the refusal names ipod, the one wanted first.
        if (caps.HasMuxer("ipod")) {
            d.Needs.Muxer = "ipod";
        } else if (caps.HasMuxer("mp4")) {
            d.Needs.Muxer = "mp4";
            decider.Take(FormatFallback::Mp4MuxerForIpod);
        } else {
            d.Needs.Muxer = "ipod";
            decider.Refuse(MissingPart::Muxer, "ipod");
        }
        return;
    }
    d.Needs.Muxer = MuxerByExtension(format);
    if (!caps.HasMuxer(d.Needs.Muxer))
        decider.Refuse(MissingPart::Muxer, d.Needs.Muxer);
}

void DecideEncoders(Decider& decider, int format, bool audioKept, const EncoderCapabilities& caps) {
    FormatDecision& d = decider.D();
    if (IsMpeg4Format(format) || IsHevcFormat(format)) {
        d.Needs.VideoEncoder = IsMpeg4Format(format) ? "mpeg4" : "libx265";
        if (!caps.HasEncoder(d.Needs.VideoEncoder))
            decider.Refuse(MissingPart::VideoEncoder, d.Needs.VideoEncoder);
    } else if (IsVideoFormat(format)) {
        if (caps.HasEncoder("libx264")) {
            d.Needs.VideoEncoder = "libx264";
        } else if (caps.HasEncoder("libopenh264")) {
            d.Needs.VideoEncoder = "libopenh264";
            decider.Take(FormatFallback::OpenH264ForX264);
        } else {
            d.Needs.VideoEncoder = "libx264";
            decider.Refuse(MissingPart::VideoEncoder, "libx264");
        }
    }
    if (audioKept) {
        const std::vector<const char*> choices = AudioEncoderChoices(format);
        const auto found = std::find_if(choices.begin(), choices.end(),
                                        [&caps](const char* name) { return caps.HasEncoder(name); });
        // With no match the preferred name is still entered, so the need and the refusal name the
        // same encoder. Taking a later choice, such as libshine for MP3, records no fallback.
        d.Needs.AudioEncoder = found != choices.end() ? *found : choices.front();
        if (found == choices.end())
            decider.Refuse(MissingPart::AudioEncoder, choices.front());
    }
}

// A Dolby source's surround track is copied as it is; anything else needs the AC-3 encoder.
void DecideSurround(Decider& decider, const EncoderSettings& s, const EncoderCapabilities& caps,
                    const FormatContext& ctx) {
    // Null covers an unknown source, no sound and a main stream of fewer than six channels; in
    // each case there is no surround track to provide for.
    const std::string* codec = SurroundSourceCodec(ctx.Source);
    if (!s.SurroundTrack || codec == nullptr)
        return;
    // A copied stream cannot pass through a filter, so a changed volume or a typed audio filter
    // forces encoding. An eac3 track at volume 80 needs the ac3 encoder; at 100 without typed
    // filters it does not.
    const bool filtered = (ctx.VolumeEnabled && s.Volume != 100) ||
                          !ExtractMemoFilters(JoinMemoLines(s.AdditionalParams)).Audio.empty();
    if ((*codec == "ac3" || *codec == "eac3") && !filtered)
        return;
    if (caps.HasEncoder("ac3"))
        decider.D().Needs.SurroundEncoder = "ac3";
    else
        decider.Take(FormatFallback::SurroundLeftOut);
}

// The calls to Filter follow the order of the chain, which Needs.Filters keeps and which also
// decides the filter named in a refusal.
void DecidePictureFilters(Decider& decider, int format, const EncoderSettings& s,
                          const EncoderCapabilities& caps, const FormatContext& ctx) {
    // First in the chain: the other filters want whole frames. A
    // deinterlacer is worth having, never worth refusing a file for.
    const SourceStream* picture = FirstPicture(ctx.Source);
    if (picture != nullptr && IsInterlaced(picture->Fields)) {
        // Availability is tested before Filter is called, since Filter would refuse the format
        // over a missing one.
        if (caps.HasFilter("bwdif")) {
            decider.Filter("bwdif");
        } else if (caps.HasFilter("yadif")) {
            decider.Filter("yadif");
            decider.Take(FormatFallback::YadifForBwdif);
        } else {
            decider.Take(FormatFallback::LeftInterlaced);
        }
    }
    // The same condition under which CropFilter returns a filter, so the two have to change
    // together.
    if (s.CropTop != 0 || s.CropBottom != 0 || s.CropLeft != 0 || s.CropRight != 0)
        decider.Filter("crop");
    // Always: "Auto" too makes the pixels square (and the sides even for H.264).
    decider.Filter("scale");
    if (caps.HasFilter("setsar"))
        decider.Filter("setsar");
    else
        decider.Take(FormatFallback::ScaleWithoutSetsar);
    // HEVC keeps HDR as it is; the others turn it into SDR.
    if (picture != nullptr && picture->HdrTransfer && !IsHevcFormat(format))
        for (const char* filter : {"zscale", "format", "tonemap"})
            decider.Filter(filter);
}

} // namespace

FormatDecision DecideFormat(int format, const EncoderSettings& s, const EncoderCapabilities& caps,
                            const FormatContext& ctx) {
    Decider decider(format, caps);
    // A reference to the decision inside the Decider, so it shows what the steps below write.
    // Returning it copies the decision out before the Decider is gone.
    FormatDecision& d = decider.D();
    // The legacy dialect's words name parts of their own time; nothing is
    // checked, but the formats of later encoders are not among them.
    if (ctx.Dialect == EncoderDialect::Legacy) {
        if (IsLaterFormat(format))
            decider.Refuse(MissingPart::Dialect, FileKind(format));
        return d;
    }
    const bool video = IsVideoFormat(format);
    // The setting to leave out the sound counts only for video formats; a sound file would have
    // nothing left.
    const bool audioKept = !(s.DoNotCopyAudio && video);
    // With the user's own graph the builder adds no filter and no stream choice.
    const bool ownGraph = ExtractMemoFilters(JoinMemoLines(s.AdditionalParams)).Complex;

    // Muxer, encoders, then filters: where both libx265 and crop are lacking, the refusal names
    // libx265. Later steps still run after a refusal and go on filling Needs.
    DecideMuxer(decider, format, caps);
    DecideEncoders(decider, format, audioKept, caps);
    if (video && audioKept)
        DecideSurround(decider, s, caps, ctx);
    // Lacking mov_text costs the subtitles and not the file, so this step never refuses.
    if (video && !ownGraph && HasTextSubtitles(ctx.Source)) {
        if (caps.HasEncoder("mov_text"))
            d.Needs.SubtitleEncoder = "mov_text";
        else
            decider.Take(FormatFallback::TextSubtitlesLeftOut);
    }
    if (video && !ownGraph)
        DecidePictureFilters(decider, format, s, caps, ctx);
    // Two cases need pan: one layout shared by all sound streams, or a surround track, where each
    // stream is mixed from its own. Streams in 5.1 and 7.1 have no common filter but still need
    // pan in the second case. Apple Lossless is excluded and needs no downmix.
    if (audioKept && !ownGraph && format != kFormatM4aAlac &&
        (!SurroundDownmix(ctx.Source).empty() ||
         (video && s.SurroundTrack && AnyStreamMixedDown(ctx.Source))))
        decider.Filter("pan");
    // At 100 the volume is unchanged and asks for no filter. Coming last, it is named only when
    // nothing before it was missing.
    if (audioKept && !ownGraph && ctx.VolumeEnabled && s.Volume != 100)
        decider.Filter("volume");
    return d;
}

std::vector<FormatDecision> DecideFormats(const EncoderSettings& s, const EncoderCapabilities& caps,
                                          const FormatContext& ctx) {
    std::vector<FormatDecision> all;
    // Formats that cannot be made get an entry too, so positions in the result follow the format
    // numbers.
    for (int format = kFormatMp4H264; format <= kFormatLast; ++format)
        all.push_back(DecideFormat(format, s, caps, ctx));
    return all;
}

std::string FormatRefusalText(const FormatDecision& d, Language lang) {
    switch (d.Missing) {
    case MissingPart::None:
        return {};
    case MissingPart::Muxer:
        return txt::CannotWriteFiles(lang) + std::string(FileKind(d.Format)) + txt::CannotWriteFilesEnd(lang);
    case MissingPart::VideoEncoder:
    case MissingPart::AudioEncoder:
        // The tail is empty except for the two PCM encoders.
        return txt::HasNoEncoder(lang) + CodecName(d.MissingName) + txt::HasNoEncoderEnd(lang) +
               EncoderTail(d.MissingName, lang);
    case MissingPart::Filter:
        return txt::HasNoFilter(lang) + d.MissingName + txt::HasNoFilterEnd(lang) +
               FilterPurpose(d.MissingName)(lang);
    case MissingPart::Dialect:
        return txt::TooOldFor(lang) + std::string(OutputFormatItems()[static_cast<size_t>(d.Format)]) +
               txt::TooOldForEnd(lang);
    }
    // The switch has no default, so compilers can warn when a new MissingPart has no case; this
    // line serves values outside the enum.
    return {};
}

std::string FallbackNote(FormatFallback fallback, Language lang) {
    switch (fallback) {
    case FormatFallback::Mp4MuxerForIpod:
        return txt::Mp4MuxerForIpodNote(lang);
    case FormatFallback::ScaleWithoutSetsar:
        return txt::ScaleWithoutSetsarNote(lang);
    case FormatFallback::TextSubtitlesLeftOut:
        return txt::TextSubtitlesLeftOutNote(lang);
    case FormatFallback::OpenH264ForX264:
        return txt::OpenH264ForX264Note(lang);
    case FormatFallback::YadifForBwdif:
        return txt::YadifForBwdifNote(lang);
    case FormatFallback::LeftInterlaced:
        return txt::LeftInterlacedNote(lang);
    case FormatFallback::SurroundLeftOut:
        return txt::SurroundLeftOutNote(lang);
    }
    return {};
}

std::vector<std::string> FallbackNotes(const FormatDecision& d, Language lang) {
    std::vector<std::string> notes;
    for (FormatFallback fallback : d.Fallbacks)
        notes.push_back(fallback == FormatFallback::Mp4MuxerForIpod && IsM4aFormat(d.Format)
                            ? txt::Mp4MuxerForM4aNote(lang)
                            : FallbackNote(fallback, lang));
    return notes;
}

} // namespace cw
