// The levels of H.264 and HEVC: what each lets a stream hold (picture size,
// samples a second, bit rate and buffer), the lowest level a picture needs,
// and the cap a constant-quality encode keeps to so that it stays in its level.
#pragma once

#include <string>

namespace cw {

enum class VideoCodecKind { H264, Hevc };

// A level's number as the encoders write it: H.264 level 4.0 is 40, HEVC
// level 5.1 is 153 (thirty times the level). 0 for a text that is no level.
int LevelIdc(VideoCodecKind codec, const std::string& level);
// "4.0", "5.1" from the number; empty for one not in the tables.
std::string LevelName(VideoCodecKind codec, int idc);

// The lowest level holding a width x height picture at `fps` frames a
// second; 0 when none does.
int LowestLevelIdc(VideoCodecKind codec, int width, int height, double fps);
// Whether such a picture fits within the level.
bool FitsLevel(VideoCodecKind codec, int idc, int width, int height, double fps);

// The highest bit rate and buffer (kbit/s, kbit) of the level for the
// profile ("high" has 1.25 times the others in H.264); 0 for an unknown level.
struct RateCap {
    int MaxKbps = 0;
    int BufferKbit = 0;
};
RateCap LevelRateCap(VideoCodecKind codec, int idc, const std::string& profile);

// Profiles in the order each one's decoders take the ones before:
// "baseline" (and "constrained baseline") 0, "main" 1, "high" 2 for H.264;
// "main" 0, "main 10" 1 for HEVC. -1 for one not named here.
int ProfileRank(VideoCodecKind codec, const std::string& profile);

} // namespace cw
