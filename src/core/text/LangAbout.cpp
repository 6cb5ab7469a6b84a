/*
 * Cuts the encoder's version output down to two short lines, with a fallback for each way the
 * banner can be missing or unfamiliar.
 */
#include "text/LangAbout.h"

#include "support/TL_Strings.h"

namespace cw::lang_about {

namespace {

constexpr size_t kMaxLineBytes = 80;

} // namespace

EncoderVersionLines EncoderLines(bool found, const std::vector<std::string>& versionOutput) {
    if (!found)
        return {encoderBuildDefault, encoderDetailsDefault};
    size_t first = 0;
    while (first < versionOutput.size() && Trim(versionOutput[first]).empty())
        ++first;
    if (first == versionOutput.size())
        return {"FFmpeg", ""};

    EncoderVersionLines lines;
    const std::string head = Trim(versionOutput[first]);
    const std::string lower = LowerCase(head);
    // The offset found in the lowered copy is used on head, so both must keep the same byte
    // positions.
    const size_t at = lower.find("version ");
    if (at == std::string::npos) {
        lines.Build = CutUtf8(head, kMaxLineBytes);
        return lines;
    }
    std::string version = head.substr(at + 8);
    version = version.substr(0, version.find_first_of(" \t,"));
    lines.Build = CutUtf8("FFmpeg " + version, kMaxLineBytes);
    // The build line is part of the banner; old builds print it after the library versions.
    for (size_t i = first + 1; i < versionOutput.size() && i < first + 12; ++i) {
        const std::string line = Trim(versionOutput[i]);
        if (StartsWithNoCase(line, "built ")) {
            lines.Details = CutUtf8(line, kMaxLineBytes);
            break;
        }
    }
    return lines;
}

} // namespace cw::lang_about
