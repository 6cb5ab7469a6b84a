// The settings' system-dependent values on Windows.
#include "settings/AppParams.h"

#include <algorithm>
#include <thread>

#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

namespace cw {

const char* const kDefaultEncoderFile = "ffmpeg.exe";

int ProcessorCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::string UserConfigDir() {
    return JoinPath(UserConfigBaseDir(), "Clipwright");
}

} // namespace cw
