// The picture an output will have, worked out before the encoder runs: its
// size (the cropped source fitted into the chosen box) and its frame rate.
// The filters that make it, the level set for it and the check of the
// output read back all start from here.
#pragma once

#include <string>

#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"

namespace cw {

// The box the settings choose; 0 x 0 for "Auto" (the source's own size).
struct PictureBox {
    int Width = 0, Height = 0;
    bool UpTo = false; // never enlarged
};

struct PlannedPicture {
    int Width = 0, Height = 0; // 0 when the source's size is not known
    double Fps = 0;            // 0 when the output keeps a rate that is not known
    // The -r value ("30000/1001", "25"); empty when the source's own timing is
    // kept, a variable one included.
    std::string RateOption;
    bool KeepsTiming = false;
};

// The cropped picture fitted into the box with its display shape (square
// pixels); sides rounded down to even numbers when `evenSides`.
PlannedPicture PlanPictureSize(const SourceStream& picture, const EncoderSettings& s, const PictureBox& box,
                               bool evenSides);

// The output's frame rate: the one typed (Fixed), the source's (Source), or
// the source's halved until it is at most the one typed (UpTo). `typedFps`
// is the settings' rate as a number, 0 when it is none.
void PlanFrameRate(PlannedPicture& plan, FrameRateMode mode, double sourceFps, double typedFps);

// A rate as the encoder reads it: NTSC's 1000/1001 rates as fractions,
// whole numbers as they are, the rest to a thousandth.
std::string RateText(double fps);

} // namespace cw
