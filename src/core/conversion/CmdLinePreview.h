// The encoder parameters of the current settings, with placeholders for the
// files, as the preview window shows them.
#pragma once

#include <string>

#include "conversion/ArgumentBuilder.h"

namespace cw {

// "-y -i <input_file> " and the six groups with one blank between each two,
// then " <output_file>"; a refused group ("ERROR") is left out and every run of
// three blanks becomes one. The modern dialect's seek stands before "-i".
std::string BuildCmdLinePreview(const ParamGroups& groups);

} // namespace cw
