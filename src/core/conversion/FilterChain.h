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
// when it holds a blank (the group is split at blanks); empty for an empty chain.
std::string FilterOption(const char* option, const std::string& chain);

// crop=iw-L-R:ih-T-B:L:T, empty when nothing is cut.
std::string CropFilter(int top, int bottom, int left, int right);

// The picture size with square pixels: "Auto" (width 0) keeps the source's
// display size, a chosen size is a box the picture fits into keeping its shape.
// `evenSides` rounds both sides down to even numbers (H.264 needs them).
// `tagSquare` ends the chain with setsar=1; without it the scaler's own tag
// stays, which keeps the display shape exactly (pixels within a rounding of square).
std::string SizeFilters(int boxWidth, int boxHeight, bool evenSides, bool tagSquare = true);

// An interlaced picture made whole, one frame per frame (25i gives 25p), by
// bwdif or, on a build without it, yadif. The field order the probe read is
// kept where it is plain; the coded-first orders are left to the frames' flags.
enum class Deinterlacer { Bwdif, Yadif };
std::string DeinterlaceFilter(FieldOrder order, Deinterlacer filter = Deinterlacer::Bwdif);

// PQ or HLG BT.2020 to 8-bit BT.709 SDR.
std::string ToneMapFilters();
// The output's colour tags after tone mapping.
inline constexpr const char* kBt709Tags = " -color_primaries bt709 -color_trc bt709 -colorspace bt709";

} // namespace cw
