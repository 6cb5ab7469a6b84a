/*
 * Sorts the raw start arguments into a plain record and tells from two environment variables
 * whether a window can open. Neither function calls the toolkit, so both can run before it starts.
 */
#include "StartArguments.h"

namespace cw {

StartArguments ParseStartArguments(const std::vector<std::string>& arguments) {
    StartArguments parsed;
    bool filesOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone "-" counts as a file, and an empty argument is dropped; after "--" even "-v" is a
        // file.
        if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
            if (!a.empty())
                parsed.Files.push_back(a);
        } else if (a == "--") {
            filesOnly = true;
        } else if (a == "-h" || a == "--help" || a == "-help") {
            parsed.Help = true;
        } else if (a == "-v" || a == "--version" || a == "-version") {
            parsed.Version = true;
        } else if ((a == "-platform" || a == "--platform") && i + 1 < arguments.size()) {
            // Consumes the name too; a trailing "-platform" without one ends up as the unknown
            // option.
            parsed.Platform = arguments[++i];
        } else if (parsed.UnknownOption.empty()) {
            parsed.UnknownOption = a;
        }
    }
    return parsed;
}

bool DisplayAvailable(const std::string& platform, const std::function<std::string(const char*)>& env) {
    // "xcb:opt" gives "xcb"; without a colon, find returns npos and the whole string stays.
    const std::string name = platform.substr(0, platform.find(':'));
    const bool x11 = !env("DISPLAY").empty();
    const bool wayland = !env("WAYLAND_DISPLAY").empty();
    if (name.empty())
        return x11 || wayland;
    if (name == "xcb")
        return x11;
    if (name.rfind("wayland", 0) == 0)
        return wayland;
    // offscreen, minimal, vnc, eglfs, linuxfb ... need no desktop session.
    return true;
}

} // namespace cw
