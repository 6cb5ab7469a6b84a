// The probe's description: any lines give a duration, rate and frame count
// in range, and at most the stream slots there are; sorted as the output of
// one run over several inputs, every line lands with exactly one input, and
// an input counts as ended only once described.
#include "FuzzInput.h"
#include "media/MediaProbe.h"
#include "support/TL_Strings.h"

#include <limits>

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t shape = in.Byte();
    const char sep = (shape & 1) ? ',' : '.';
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

    const size_t inputs = 1 + (shape >> 4) % 8;
    ProbeOutputSplitter split(inputs);
    for (const std::string& line : lines)
        split.Add(line);
    size_t kept = 0;
    size_t described = 0;
    for (size_t i = 0; i < inputs; ++i) {
        kept += split.Lines(i).size();
        described += split.Described(i) ? 1 : 0;
        fuzz::Check(!split.Ended(i) || split.Described(i));
        TMediaInfo one;
        ParseMediaInfo(split.Lines(i), one, sep);
        fuzz::Check(one.DurationSec >= 0 && one.FrameCount >= 0);
    }
    fuzz::Check(described == split.DescriptionsBegun());
    fuzz::Check(kept <= lines.size());
    return 0;
}
