/*
 * Plans an output's picture in two steps: PlanPictureSize returns a fresh plan holding the size,
 * and PlanFrameRate then fills in its rate fields. Sizes are worked out in square pixels, rates as
 * fractions so that halving stays exact. Nothing is kept between calls.
 */
#include "conversion/OutputPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace cw {

namespace {

struct Rational {
    int64_t Num = 0, Den = 1;
    double Value() const { return static_cast<double>(Num) / static_cast<double>(Den); }
};

// 29.97 times 1.001 is within 0.005 of 30 and gives 30000/1001; 12.5 becomes 12500/1000, which
// Text reduces to 25/2. The second test keeps low whole rates whole: 2 times 1.001 would pass the
// first.
Rational RateOf(double fps) {
    const double ntsc = fps * 1.001;
    if (std::abs(ntsc - std::round(ntsc)) < 0.005 && std::abs(fps - std::round(fps)) > 0.005)
        return {static_cast<int64_t>(std::llround(ntsc)) * 1000, 1001};
    if (std::abs(fps - std::round(fps)) < 0.005)
        return {std::llround(fps), 1};
    return {std::llround(fps * 1000), 1000};
}

std::string Text(Rational r) {
    const int64_t g = std::gcd(r.Num, r.Den);
    r.Num /= g;
    r.Den /= g;
    return r.Den == 1 ? std::to_string(r.Num) : std::to_string(r.Num) + "/" + std::to_string(r.Den);
}

int EvenDown(int value, bool even) {
    return even ? value - value % 2 : value;
}

} // namespace

std::string RateText(double fps) {
    return Text(RateOf(fps));
}

PlannedPicture PlanPictureSize(const SourceStream& picture, const EncoderSettings& s, const PictureBox& box,
                               bool evenSides) {
    PlannedPicture plan;
    const int width = picture.Width - s.CropLeft - s.CropRight;
    const int height = picture.Height - s.CropTop - s.CropBottom;
    // An unknown or fully cropped size leaves the plan at 0 x 0; the test also keeps zero out of
    // the divisors below.
    if (width <= 0 || height <= 0 || picture.SarNum <= 0 || picture.SarDen <= 0)
        return plan;
    // The display width: the pixels made square.
    const double shownWidth = static_cast<double>(width) * picture.SarNum / picture.SarDen;
    double w = std::round(shownWidth);
    double h = height;
    if (box.Width > 0 && box.Height > 0) {
        if (box.UpTo) {
            const double scale =
                std::min({1.0, box.Width / shownWidth, box.Height / static_cast<double>(height)});
            w = std::round(shownWidth * scale);
            h = std::round(height * scale);
        } else {
            // 1920 x 1080 in a 1280 x 1024 box: the width is min(1280, 1820) and the height
            // min(1024, 720), giving 1280 x 720.
            const double dar = shownWidth / height;
            w = std::round(std::min(static_cast<double>(box.Width), box.Height * dar));
            h = std::round(std::min(static_cast<double>(box.Height), box.Width / dar));
        }
    }
    plan.Width = EvenDown(static_cast<int>(w), evenSides);
    plan.Height = EvenDown(static_cast<int>(h), evenSides);
    return plan;
}

void PlanFrameRate(PlannedPicture& plan, FrameRateMode mode, double sourceFps, double typedFps) {
    plan.RateOption.clear();
    plan.KeepsTiming = false;
    if (mode == FrameRateMode::Fixed) {
        plan.Fps = typedFps;
        return;
    }
    plan.Fps = sourceFps;
    // The small margin keeps a source of 30000/1001 from being halved when 29.97 was typed.
    if (mode == FrameRateMode::UpTo && sourceFps > 0 && typedFps > 0 && sourceFps > typedFps * 1.0001) {
        // Halved, so that every other frame goes and motion stays even.
        Rational rate = RateOf(sourceFps);
        while (rate.Value() > typedFps * 1.0001) {
            // From 60000/1001 down to 25: 30000/1001 is still above, so 15000/1001 is taken. An
            // odd numerator doubles the denominator instead, so 25 becomes 25/2.
            if (rate.Num % 2 == 0)
                rate.Num /= 2;
            else
                rate.Den *= 2;
        }
        plan.Fps = rate.Value();
        plan.RateOption = Text(rate);
        return;
    }
    plan.KeepsTiming = true;
}

} // namespace cw
