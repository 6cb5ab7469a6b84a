// Numbered names for a file that must not replace another, the same on
// every system (SomethingExists is the system's part).
#include "support/TL_FileSystem.h"

#include <functional>
#include <string>
#include <string_view>

namespace cw {

std::string GetUniqueFileName(const std::string& path, std::string_view separator, int digits) {
    return GetUniqueFileName(path, separator, digits, SomethingExists);
}

std::string GetUniqueFileName(const std::string& path, std::string_view separator, int digits,
                              const std::function<bool(const std::string&)>& taken) {
    if (!taken(path))
        return path;
    const std::string ext = ExtractFileExt(path);
    const std::string stem = path.substr(0, path.size() - ext.size());
    for (int n = 1; n <= 100000; ++n) {
        std::string number = std::to_string(n);
        if (static_cast<int>(number.size()) < digits)
            number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
        std::string candidate = stem;
        candidate.append(separator).append(number).append(ext);
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

} // namespace cw
