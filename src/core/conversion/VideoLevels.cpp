/*
 * Answers questions about levels from two constant tables with one row a level. A level travels
 * through the program as its number: LevelIdc makes it from text, and the other level functions
 * look the row up again by that number, so an unlisted one ends as an empty name, no fit or a zero
 * cap. The search for the lowest level and the check of a given one share a single test of size
 * and rate, so the two agree. Profile ranks come from the names alone.
 */
#include "conversion/VideoLevels.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "support/TL_Strings.h"

namespace cw {

namespace {

// Each level's limits. H.264 counts 16 x 16 macroblocks (a frame, a
// second), HEVC luma samples; rates are those of the Baseline/Main and the
// Main tier, in kbit/s and kbit.
struct Level {
    int Idc;
    int64_t MaxFrame; // macroblocks (H.264) or luma samples (HEVC) in a frame
    int64_t MaxRate;  // the same a second
    int MaxKbps;
    int MaxBufferKbit;
};

// Rows must stay in rising order in both tables: LowestLevelIdc takes the first row that holds the
// picture, so a row out of place would give a level higher than needed.
constexpr Level kH264[] = {
    {10, 99, 1485, 64, 175},
    {11, 396, 3000, 192, 500},
    {12, 396, 6000, 384, 1000},
    {13, 396, 11880, 768, 2000},
    {20, 396, 11880, 2000, 2000},
    {21, 792, 19800, 4000, 4000},
    {22, 1620, 20250, 4000, 4000},
    {30, 1620, 40500, 10000, 10000},
    {31, 3600, 108000, 14000, 14000},
    {32, 5120, 216000, 20000, 20000},
    {40, 8192, 245760, 20000, 25000},
    {41, 8192, 245760, 50000, 62500},
    {42, 8704, 522240, 50000, 62500},
    {50, 22080, 589824, 135000, 135000},
    {51, 36864, 983040, 240000, 240000},
    {52, 36864, 2073600, 240000, 240000},
};

constexpr Level kHevc[] = {
    {30, 36864, 552960, 128, 350},
    {60, 122880, 3686400, 1500, 1500},
    {63, 245760, 7372800, 3000, 3000},
    {90, 552960, 16588800, 6000, 6000},
    {93, 983040, 33177600, 10000, 10000},
    {120, 2228224, 66846720, 12000, 12000},
    {123, 2228224, 133693440, 20000, 20000},
    {150, 8912896, 267386880, 25000, 25000},
    {153, 8912896, 534773760, 40000, 40000},
    {156, 8912896, 1069547520, 60000, 60000},
    {180, 35651584, 1069547520, 60000, 60000},
    {183, 35651584, 2139095040, 120000, 120000},
    {186, 35651584, 4278190080, 240000, 240000},
};

// The pointer is into a constant table, so it stays good for the whole run; nullptr means that no
// row passed the test.
template <typename F> const Level* FindLevel(VideoCodecKind codec, F&& pred) {
    if (codec == VideoCodecKind::H264) {
        for (const Level& l : kH264)
            if (pred(l))
                return &l;
    } else {
        for (const Level& l : kHevc)
            if (pred(l))
                return &l;
    }
    return nullptr;
}

const Level* ByIdc(VideoCodecKind codec, int idc) {
    return FindLevel(codec, [idc](const Level& l) { return l.Idc == idc; });
}

// A frame's size and a second's worth in the level's units. H.264 also
// bounds each side: at most the square root of eight frames' worth.
bool Holds(VideoCodecKind codec, const Level& l, int width, int height, double fps) {
    // Without this an empty picture would fit the first row and get the lowest level instead of 0.
    if (width <= 0 || height <= 0)
        return false;
    if (codec == VideoCodecKind::H264) {
        // Sides are rounded up to whole macroblocks: 1920 x 1080 is 120 x 68 = 8160, which level
        // 4.0 (8192) holds.
        const int64_t across = (width + 15) / 16;
        const int64_t down = (height + 15) / 16;
        // For level 4.0 this is the root of 65536, 256 macroblocks or 4096 pixels a side.
        const double side = std::sqrt(8.0 * static_cast<double>(l.MaxFrame));
        // The factor 1.0001 forgives a frame rate a hair too high from rounding: 1280 x 720 is
        // 3600 macroblocks, and 30.001 frames a second make 108003.6, still within level 3.1's
        // 108000. A rate of 0 leaves only the size to decide.
        return across * down <= l.MaxFrame && static_cast<double>(across) <= side &&
               static_cast<double>(down) <= side &&
               static_cast<double>(across * down) * fps <= static_cast<double>(l.MaxRate) * 1.0001;
    }
    // Widened before multiplying, as the product of two ints could overflow. HEVC counts the
    // samples as they are, with no rounding to blocks.
    const int64_t samples = int64_t{width} * height;
    const double side = std::sqrt(8.0 * static_cast<double>(l.MaxFrame));
    return samples <= l.MaxFrame && width <= side && height <= side &&
           static_cast<double>(samples) * fps <= static_cast<double>(l.MaxRate) * 1.0001;
}

} // namespace

int LevelIdc(VideoCodecKind codec, const std::string& level) {
    double value = 0;
    if (!TryStrToFloat(Trim(level), '.', value) || value <= 0)
        return 0;
    // Rounded, not cut off, because a product such as 4.1 * 10 may land just below the whole
    // number. The table then decides: "4.5" gives 45 for H.264, which has no row, so the result is
    // 0.
    const int idc = static_cast<int>(std::lround(value * (codec == VideoCodecKind::H264 ? 10 : 30)));
    return ByIdc(codec, idc) != nullptr ? idc : 0;
}

std::string LevelName(VideoCodecKind codec, int idc) {
    if (ByIdc(codec, idc) == nullptr)
        return {};
    char text[16];
    const double value = codec == VideoCodecKind::H264 ? idc / 10.0 : idc / 30.0;
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Only size and frame rate count here, not the bit rate: 1920 x 1080 in H.264 gives 40 at 30
// frames a second and 42 at 60.
int LowestLevelIdc(VideoCodecKind codec, int width, int height, double fps) {
    const Level* l =
        FindLevel(codec, [&](const Level& level) { return Holds(codec, level, width, height, fps); });
    return l != nullptr ? l->Idc : 0;
}

bool FitsLevel(VideoCodecKind codec, int idc, int width, int height, double fps) {
    const Level* l = ByIdc(codec, idc);
    return l != nullptr && Holds(codec, *l, width, height, fps);
}

RateCap LevelRateCap(VideoCodecKind codec, int idc, const std::string& profile) {
    const Level* l = ByIdc(codec, idc);
    if (l == nullptr)
        return {};
    // H.264 High's coded-picture buffer and rate are 5/4 of the others'.
    const bool high = codec == VideoCodecKind::H264 && LowerCase(profile) == "high";
    // Whole-number arithmetic, division first: 50000 becomes 62500, while 175 becomes 215, so a
    // rounded cap stays below the exact five quarters.
    const auto scaled = [high](int value) { return high ? value / 4 * 5 : value; };
    return {scaled(l->MaxKbps), scaled(l->MaxBufferKbit)};
}

// Ranks compare only within one codec, as "main" is 1 in H.264 and 0 in HEVC. Test for -1 first:
// it sorts below the known ranks, so a plain "not above" would let an unknown profile through.
int ProfileRank(VideoCodecKind codec, const std::string& profile) {
    const std::string p = LowerCase(Trim(profile));
    if (codec == VideoCodecKind::H264) {
        if (p == "baseline" || p == "constrained baseline" || p == "constrained_baseline")
            return 0;
        if (p == "main")
            return 1;
        if (p == "high")
            return 2;
        return -1;
    }
    if (p == "main" || p == "main still picture")
        return 0;
    if (p == "main 10" || p == "main10")
        return 1;
    return -1;
}

} // namespace cw
