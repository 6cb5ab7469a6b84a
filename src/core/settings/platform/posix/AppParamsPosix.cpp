// The settings' system-dependent values on POSIX.
#include "settings/AppParams.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <unistd.h>

#include "support/TL_Strings.h"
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

namespace {

// A small file of /proc or /sys in whole; "" when it cannot be read.
std::string SmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in)
        text.assign(std::istreambuf_iterator<char>(in), {});
    return text.substr(0, 64 * 1024);
}

// The memory.max and memory.current of this process's control group (the
// unified hierarchy) and of every group above it, nearest first.
std::vector<CgroupMemory> CgroupLevels() {
    std::vector<CgroupMemory> levels;
    for (const std::string& line : SplitLines(SmallFile("/proc/self/cgroup"))) {
        if (line.rfind("0::", 0) != 0)
            continue;
        std::string group = line.substr(3);
        for (;;) {
            const std::string dir = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
            levels.push_back({SmallFile(dir + "/memory.max"), SmallFile(dir + "/memory.current")});
            const size_t slash = group.find_last_of('/');
            if (group.empty() || group == "/" || slash == std::string::npos)
                break;
            group = slash == 0 ? "/" : group.substr(0, slash);
        }
    }
    return levels;
}

} // namespace

int64_t SystemAvailableMemoryMB() {
    return AvailableMemoryFrom(SmallFile("/proc/meminfo"), CgroupLevels());
}

std::string UserConfigDir() {
    return UserConfigBaseDir() + "/clipwright";
}

} // namespace cw
