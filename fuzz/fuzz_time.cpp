// Time strings: the probe's "H:M:S" and the progress line's "time=" value are
// never negative and never beyond the 32-bit count of seconds.
#include "FuzzInput.h"
#include "conversion/OutputMonitor.h"
#include "media/MediaProbe.h"

#include <cmath>
#include <limits>

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const char sep = (in.Byte() & 1) ? ',' : '.';
    const std::string_view text = in.Rest();
    const double seconds = TimeStrToSeconds(text, sep);
    fuzz::Check(std::isfinite(seconds) && seconds >= 0 &&
                seconds <= static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0);
    double progress = -1;
    if (ReadProgressTime(text, sep, progress))
        fuzz::Check(progress >= 0);
    return 0;
}
