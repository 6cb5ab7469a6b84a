/*
 * Sorts the arguments into switches, a platform name and files in one pass from left to right, and
 * judges from two environment variables whether that platform has a display to open on.
 */
#include "CommandLine.h"

namespace cw {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool filesOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // This test comes first, so after "--" even "-v" is a file. A lone "-" counts as a file
        // too, and empty arguments are dropped.
        if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
            if (!a.empty())
                line.Files.push_back(a);
        } else if (a == "--") {
            filesOnly = true;
        } else if (a == "-h" || a == "--help" || a == "-help") {
            line.Help = true;
        } else if (a == "-v" || a == "--version" || a == "-version") {
            line.Version = true;
        } else if ((a == "-platform" || a == "--platform") && i + 1 < arguments.size()) {
            // The value is skipped by the same increment. A "-platform" in last place has no value
            // and lands in UnknownOption.
            line.Platform = arguments[++i];
        } else if (line.UnknownOption.empty()) {
            line.UnknownOption = a;
        }
    }
    return line;
}

bool DisplayAvailable(const std::string& platform, const std::function<std::string(const char*)>& env) {
    const std::string name = platform.substr(0, platform.find(':'));
    const bool x11 = !env("DISPLAY").empty();
    const bool wayland = !env("WAYLAND_DISPLAY").empty();
    if (name.empty())
        return x11 || wayland;
    if (name == "xcb")
        return x11;
    // A prefix match, so that "wayland-egl" counts as well as "wayland".
    if (name.rfind("wayland", 0) == 0)
        return wayland;
    // offscreen, minimal, vnc, eglfs, linuxfb ... need no desktop session.
    return true;
}

} // namespace cw
