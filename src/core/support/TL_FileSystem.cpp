// The file helpers that are the same on every system; the system's own are
// in platform/*/FileSystem*.cpp.
#include "support/TL_FileSystem.h"

#include <cstdio>

namespace cw {

// Units are powers of 1024: 1023 gives "1023 bytes" and 1536 gives "1.50 KB". Rounding happens
// after the unit is chosen, so 1048575 gives "1024.00 KB".
std::string GetFileSizeStr(uint64_t size) {
    char buffer[64];
    if (size < 1024)
        std::snprintf(buffer, sizeof buffer, "%2llu bytes", static_cast<unsigned long long>(size));
    else if (size < 1048576)
        std::snprintf(buffer, sizeof buffer, "%.2f KB", static_cast<double>(size) / 1024.0);
    else if (size < 1073741824)
        std::snprintf(buffer, sizeof buffer, "%.2f MB", static_cast<double>(size) / 1048576.0);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f GB", static_cast<double>(size) / 1073741824.0);
    // snprintf follows LC_NUMERIC; the size text always uses a full stop.
    std::string text(buffer);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

// The new extension must bring its own dot; a path without an extension simply gets it appended.
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const std::string current = ExtractFileExt(path);
    std::string result(path.substr(0, path.size() - current.size()));
    result.append(ext);
    return result;
}

} // namespace cw
