// The filter chains of today's encoders: one chain per stream type, ours
// first (cropping, the picture size, tone mapping, the volume), then the
// filters the user typed into the additional parameters. The encoder keeps
// only the last -vf (or -af) it is given, so two would silently lose one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/MediaProbe.h"

namespace cw {

// The user's filter options taken out of the additional parameters.
struct MemoFilters {
    std::vector<std::string> Video; // values of -vf / -filter:v, in order
    std::vector<std::string> Audio; // values of -af / -filter:a, in order
    std::string WithoutVideo;       // the parameters without the -vf options
    std::string WithoutAudio;       // ... without the -af options
    std::string WithoutBoth;        // ... without either
    // -filter_complex (or -lavfi): the user builds the graph, and ours is left out.
    bool Complex = false;
};

// `params` is the additional-parameters group as the builder makes it
// (" " before each memo line); the Without texts keep everything else as typed.
MemoFilters ExtractMemoFilters(std::string_view params);

// Filters joined with commas; empty parts are left out.
std::string JoinFilters(const std::vector<std::string>& filters);

// " -vf CHAIN" / " -af CHAIN" as a group option, the chain in double quotes
// when it holds a blank (the group is split at blanks) or one of cmd's
// operators; empty for an empty chain.
std::string FilterOption(const char* option, const std::string& chain);

// crop=iw-L-R:ih-T-B:L:T, empty when nothing is cut.
std::string CropFilter(int top, int bottom, int left, int right);

// The picture size with square pixels: "Auto" (width 0) keeps the source's
// display size, a chosen size is a box the picture fits into keeping its shape.
// `evenSides` rounds both sides down to even numbers (H.264 needs them).
// `tagSquare` ends the chain with setsar=1; without it the scaler's own tag
// stays, which keeps the display shape exactly (pixels within a rounding of square).
// `upTo` never enlarges: a picture smaller than the box keeps its size.
std::string SizeFilters(int boxWidth, int boxHeight, bool evenSides, bool tagSquare = true,
                        bool upTo = false);

// An interlaced picture made whole, one frame per frame (25i gives 25p), by
// bwdif or, on a build without it, yadif. The field order the probe read is
// kept where it is plain; the coded-first orders are left to the frames' flags.
enum class Deinterlacer { Bwdif, Yadif };
std::string DeinterlaceFilter(FieldOrder order, Deinterlacer filter = Deinterlacer::Bwdif);
// The scaler converting the colour matrix alone, at the picture's own size,
// with the scaler's names for the matrices ("bt601", "bt470", "bt709").
std::string MatrixFilter(const std::string& from, const std::string& to);

// An SDR output's colour tags; an empty one is left out.
struct ColourTags {
    std::string Space, Primaries, Transfer;
};
// What players assume of an untagged picture of this height: BT.709 from 720
// lines up, BT.601 below, its 625-line variant at 25 and 50 frames a second
// and the 525-line one at other rates.
ColourTags DefaultColourTags(int height, double fps);
// The source's tag where the encoders know its name, else the default's.
ColourTags KeptColourTags(const ColourTags& source, const ColourTags& fallback);
// " -color_primaries P -color_trc T -colorspace S".
std::string ColourTagOptions(const ColourTags& tags);
// The scaler's name for a colorspace tag's matrix ("bt470bg" is "bt470");
// empty for a matrix it does not know.
std::string ScalerMatrix(const std::string& colorspace);

// Surround sound to stereo with the usual weights (centre and surrounds at
// -3 dB, the LFE left out), each side's weights scaled to sum to 1 so that
// no sample can clip; empty for a layout it has no matrix for.
std::string DownmixFilter(const std::string& channelLayout);

// PQ or HLG BT.2020 to 8-bit BT.709 SDR.
std::string ToneMapFilters();
// The output's colour tags after tone mapping.
inline constexpr const char* kBt709Tags = " -color_primaries bt709 -color_trc bt709 -colorspace bt709";

} // namespace cw
