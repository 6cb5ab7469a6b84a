// The probe's description: any lines give a duration, rate and frame count
// in range, and at most the stream slots there are.
#include "FuzzInput.h"
#include "media/MediaProbe.h"
#include "support/TL_Strings.h"

#include <limits>

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const char sep = (in.Byte() & 1) ? ',' : '.';
    const std::vector<std::string> lines = SplitLines(in.Rest());
    TMediaInfo info;
    ParseMediaInfo(lines, info, sep);
    fuzz::Check(info.DurationSec >= 0);
    fuzz::Check(info.FrameCount >= 0);
    fuzz::Check(info.FPS >= 0 && info.FPS <= kMaxPlausibleFps);
    fuzz::Check(info.DurationText.size() <= kDurationTextMax);
    for (const MediaStream& s : info.Streams)
        fuzz::Check(s.Text.size() <= kStreamTextMax);
    for (const std::string& line : lines) {
        const double fps = ReadStreamFps(line, sep);
        fuzz::Check(fps >= 0 && fps <= kMaxPlausibleFps);
    }
    return 0;
}
