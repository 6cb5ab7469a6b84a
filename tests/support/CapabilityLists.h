// The capabilities of the real encoders the tests know, as their lists printed
// them (tests/core/data/capabilities/<name>.txt: one line per list, the names
// after "muxers:", "encoders:", "demuxers:", "filters:"), built by hand into
// the record the argument builder and the format list consult.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "conversion/EncoderCapabilities.h"

namespace cw::test {

// "ffmpeg-5.1" (Debian's), "ffmpeg-4.1" (the static build), "ffmpeg-7.1" (the minimal one).
inline EncoderCapabilities CapabilitiesOf(const std::string& name) {
    const std::string path =
        std::string(CLIPWRIGHT_SOURCE_DIR) + "/tests/core/data/capabilities/" + name + ".txt";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    EncoderCapabilities caps;
    caps.Known = true;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        std::set<std::string>* list = key == "muxers"     ? &caps.Muxers
                                      : key == "encoders" ? &caps.Encoders
                                      : key == "demuxers" ? &caps.Demuxers
                                      : key == "filters"  ? &caps.Filters
                                                          : nullptr;
        if (list == nullptr)
            throw std::runtime_error("unknown line in " + path + ": " + line);
        std::istringstream names(line.substr(colon + 1));
        for (std::string n; names >> n;)
            list->insert(n);
    }
    return caps;
}

} // namespace cw::test
