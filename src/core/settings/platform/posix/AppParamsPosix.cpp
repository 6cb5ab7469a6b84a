// The settings' system-dependent values on POSIX.
#include "settings/AppParams.h"

#include <algorithm>
#include <sched.h>
#include <unistd.h>

#include "support/TL_System.h"

namespace cw {

const char* const kDefaultEncoderFile = "ffmpeg";

int ProcessorCount() {
    // The processors this process may run on, which a container or taskset
    // may make fewer than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::string UserConfigDir() {
    return UserConfigBaseDir() + "/clipwright";
}

} // namespace cw
