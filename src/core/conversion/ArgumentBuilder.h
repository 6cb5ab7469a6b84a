// Turns the encoder settings into the parameter groups of a conversion's
// command line, in the option words of the encoder's dialect, and puts them
// together with the input and output paths as an argument vector and as the
// text the user is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/EncoderCapabilities.h"
#include "conversion/EncoderDialect.h"
#include "conversion/FormatSupport.h"
#include "conversion/OutputPicture.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"
#include "text/MessageSink.h"

namespace cw {

inline constexpr const char* kErrorGroup = "ERROR";

struct BuilderInput {
    const EncoderSettings* Settings = nullptr;
    std::vector<std::string> ResolutionItems; // the whole list, "Auto" and "Custom" first
    bool VolumeEnabled = true;                // the volume counts only while its control is enabled
    char DecimalSep = '.';                    // the locale's
    EncoderDialect Dialect = EncoderDialect::Modern;
    Language Lang = Language::English;
    MessageSink* Sink = nullptr; // receives the warnings; may be null
    // The probe of the file to convert. Without it the groups are those of the
    // whole run (the preview, a script's header); with it, today's dialect
    // also fits them to the file's streams and playing time.
    const TMediaInfo* Source = nullptr;
    // What the encoder can do. Null (or not Known): the groups are today's.
    // With it, the groups take the stand-ins of FormatDecisionFor; a format it
    // cannot make is built all the same, for the run to refuse before it starts.
    const EncoderCapabilities* Caps = nullptr;
};

// The decision the groups follow: DecideFormat for the input's format,
// settings, dialect, volume verdict, source and capabilities (without
// capabilities: possible, no stand-ins).
FormatDecision FormatDecisionFor(const BuilderInput& in);

// The groups. Every one but the two codec groups starts each option with a
// blank; callers trim them. The two validating ones give "ERROR" after
// showing their warning through the sink.
std::string GetInputParamsStr(const BuilderInput& in); // modern: " -ss N" (the start offset); legacy: empty
std::string GetVideoCodecStr(const BuilderInput& in);
std::string GetVideoParamsStr(const BuilderInput& in);
std::string GetAudioCodecStr(const BuilderInput& in);
std::string GetAudioParamsStr(const BuilderInput& in);
std::string GetAdvancedParamsStr(const BuilderInput& in);
std::string GetAdditionalParamsStr(const BuilderInput& in);

// "mp4", "m4v", "mov", "mp3", "aac", "wav", "aiff", "m4a" by format; "mp4" for an index outside 0..10.
std::string GetExt(int outputFormat, bool withDot);
// Seconds of the duration limit and the start offset, -1 when not checked.
int64_t GetTimeLimitD(const EncoderSettings& s);
int64_t GetTimeLimitS(const EncoderSettings& s);
// (width, height) from a size item such as "320 x 240 - QVGA"; a part that is
// not a number stays 2.
std::pair<int32_t, int32_t> ParseResolution(std::string_view text);

// What a size limit does to one file: the hard stop given to the encoder and,
// when the playing time is known, the video bit rate that lets the whole file
// fit under the limit.
struct SizeLimitPlan {
    int64_t StopBytes = -1; // the -fs value; -1 without a limit
    int64_t VideoKbps = -1; // the lowered video bit rate; -1 when the chosen one fits
};
SizeLimitPlan PlanSizeLimit(const BuilderInput& in);

// True when the additional parameters build their own filter graph
// (-filter_complex): the program's own filters are then left out.
bool HasOwnFilterGraph(const EncoderSettings& s);

// The picture the output of `in.Source` gets (size 0 without a source), the
// level it is tagged with (0: none set) and the profile the encoder is told
// ("high", "main10"; empty: the encoder's default).
PlannedPicture PlanOutputPicture(const BuilderInput& in);
// The box the settings choose ("Auto" is 0 x 0) and the frame rate typed as
// a number (0 when it is none), as the plan and the copy decision read them.
PictureBox ChosenBox(const BuilderInput& in);
double TypedFps(const EncoderSettings& s);
int ChosenLevelIdc(const BuilderInput& in);
std::string ChosenVideoProfile(const BuilderInput& in);

// True when the output gets a second sound track made of the source's
// surround sound (the settings ask for it, the source has 5.1 or more and the
// encoder can make or copy it).
bool SurroundTrackPlanned(const BuilderInput& in);

struct ParamGroups {
    std::string InputParams, VCodec, VParams, ACodec, AParams, AdvParams, AddParams;
    // True when a group was refused (its warning has been shown).
    bool HasError() const;
};

// Every group once, in command-line order; both validating groups are built
// even when the first fails, so two warnings may be shown.
ParamGroups BuildParamGroups(const BuilderInput& in);
// The groups with the blanks around each removed, as a run uses them.
ParamGroups TrimmedGroups(ParamGroups groups);

// A group split into arguments: blanks separate, double quotes group and are removed.
std::vector<std::string> SplitParams(std::string_view group);

// The encoder's arguments (without the program): -y [input params] -i INPUT,
// the six groups split, OUTPUT. The paths are single arguments whatever they hold.
std::vector<std::string> BuildConversionArgs(const ParamGroups& groups, const std::string& inputPath,
                                             const std::string& outputPath);

// The same command as text, for the error log and the preview:
// -y [-ss N] -i "INPUT" then each group trimmed and followed by one blank, then "OUTPUT".
std::string BuildConversionText(const ParamGroups& groups, const std::string& inputPath,
                                const std::string& outputPath);

} // namespace cw
