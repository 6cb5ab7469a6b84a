// The settings' system-dependent values on Windows.
#include "settings/AppParams.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

namespace cw {

const char* const kDefaultEncoderFile = "ffmpeg.exe";

int ProcessorCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int64_t SystemAvailableMemoryMB() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status))
        return -1;
    return static_cast<int64_t>(status.ullAvailPhys / (1024 * 1024));
}

std::string UserConfigDir() {
    return JoinPath(UserConfigBaseDir(), "Clipwright");
}

} // namespace cw
