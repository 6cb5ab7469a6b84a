// What Windows alone has of shortcuts, beside support/TL_Shortcuts.h.
#pragma once

#include <string>

namespace cw {

// What a shell link holds.
struct ShortcutInfo {
    std::string Target;
    std::string WorkingDir;
    std::string Description;
};
// Reads the shell link at `path`; false when it is missing or unreadable.
bool ReadShortcut(const std::string& path, ShortcutInfo& info);

} // namespace cw
