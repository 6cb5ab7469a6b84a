#include "conversion/CmdLinePreview.h"

#include "support/TL_Strings.h"

namespace cw {

namespace {

std::string Usable(const std::string& group) {
    std::string trimmed = Trim(group);
    return trimmed == "ERROR" ? std::string() : trimmed;
}

} // namespace

std::string BuildCmdLinePreview(const ParamGroups& groups) {
    const std::string pre = Trim(groups.InputParams);
    std::string text = "-y" + (pre.empty() ? std::string() : " " + pre) + " -i <input_file> ";
    text += Trim(groups.VCodec) + " " + Usable(groups.VParams) + " " + Trim(groups.ACodec) + " " +
            Usable(groups.AParams) + " " + Usable(groups.AdvParams) + " " + Trim(groups.AddParams);
    text += " <output_file>";
    // One pass from left to right: four blanks become two, seven become three.
    return ReplaceAll(text, "   ", " ");
}

} // namespace cw
