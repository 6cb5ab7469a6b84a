// What the argument builder's per-file tests share: the default settings, a
// probe as the encoder would describe a file, the groups for it, and the
// command line they make.
#pragma once

#include <string>
#include <vector>

#include "conversion/ArgumentBuilder.h"
#include "conversion/ScriptExport.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"

namespace cw::test {

inline EncoderSettings Defaults() {
    EncoderSettings s;
    SetDefaultParams(s);
    return s;
}

// A file of durationSec seconds (below 60) with these stream lines.
inline TMediaInfo Probed(int durationSec, const std::vector<std::string>& streamLines) {
    TMediaInfo info;
    std::vector<std::string> lines{"  Duration: 00:00:" + std::to_string(durationSec) +
                                   ".00, start: 0.000000, bitrate: 900 kb/s"};
    lines.insert(lines.end(), streamLines.begin(), streamLines.end());
    ParseMediaInfo(lines, info, '.');
    return info;
}

inline ParamGroups Build(const EncoderSettings& s, const TMediaInfo* source,
                         EncoderDialect dialect = EncoderDialect::Modern) {
    BuilderInput in{&s, LoadResolutionItems(""), true, '.', dialect, Language::English, nullptr};
    in.Source = source;
    return BuildParamGroups(in);
}

inline std::string Line(const ParamGroups& g) {
    return BuildConversionText(g, "in", "out");
}

} // namespace cw::test
