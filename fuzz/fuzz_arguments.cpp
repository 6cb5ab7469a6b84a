// The argument builder: whatever the user types in the settings' text fields
// (the additional parameters aside, which are options by intent), the
// encoder gets only the builder's own options, one input after "-i" and one
// output at the end.
#include "FuzzInput.h"
#include "conversion/ArgumentBuilder.h"
#include "settings/EncoderSettings.h"

#include <set>

using namespace cw;

namespace {

// Options that stand alone, and those followed by one value.
const std::set<std::string> kFlags = {"-y", "-vn", "-an"};
const std::set<std::string> kValued = {
    "-ab",         "-ac",       "-af",        "-ar",      "-b", "-b:a", "-b:v", "-c:s",      "-c:v",
    "-cropbottom", "-cropleft", "-cropright", "-croptop", "-f", "-fs",  "-map", "-movflags", "-pix_fmt",
    "-profile:v",  "-r",        "-s",         "-ss",      "-t", "-vf",  "-vol", "-acodec",   "-c:a"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    EncoderSettings s;
    s.OutputFormat = in.Byte() % 8;
    s.AudioBitrate = in.Byte() % 8;
    s.AudioSampling = in.Byte() % 6;
    s.Volume = in.Byte() * 2 % 301;
    s.Resolution = in.Byte() % 4;
    s.ResWidth = static_cast<int16_t>(2 + in.Byte() * 19);
    s.ResHeight = static_cast<int16_t>(2 + in.Byte() * 19);
    s.CropTop = in.Byte();
    s.CropLeft = in.Byte();
    s.SizeLimit = in.Byte() & 1;
    s.SizeLimitUnit = in.Byte() % 2;
    s.TimeLimitDuration = in.Byte() & 1;
    s.TimeLimitDS = static_cast<int16_t>(in.Byte() % 60);
    s.TimeLimitStart = in.Byte() & 1;
    s.TimeLimitSS = static_cast<int16_t>(in.Byte() % 60);
    const EncoderDialect dialect = (in.Byte() & 1) ? EncoderDialect::Legacy : EncoderDialect::Modern;
    const char sep = (in.Byte() & 1) ? ',' : '.';
    s.VideoBitrate = in.Text();
    s.VideoFPS = in.Text();
    s.SizeLimitValue = in.Text();
    std::vector<std::string> resolutions = {"Auto", "Custom", in.Text(), in.Text()};
    const std::string input = "/in/" + in.Text();
    const std::string output = "/out/" + in.Text();

    BuilderInput b;
    b.Settings = &s;
    b.ResolutionItems = resolutions;
    b.DecimalSep = sep;
    b.Dialect = dialect;
    const ParamGroups groups = BuildParamGroups(b);
    if (groups.HasError())
        return 0;
    const std::vector<std::string> args = BuildConversionArgs(groups, input, output);
    fuzz::Check(args.size() >= 4 && args.back() == output);
    int inputs = 0;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-i") {
            fuzz::Check(args[i + 1] == input);
            ++inputs;
            ++i;
        } else if (kValued.count(a) != 0) {
            ++i; // its value; the loop never reaches the output with it
            fuzz::Check(i + 1 < args.size());
        } else {
            // Anything else would be an option of the user's or a second output.
            fuzz::Check(kFlags.count(a) != 0);
        }
    }
    fuzz::Check(inputs == 1);
    return 0;
}
