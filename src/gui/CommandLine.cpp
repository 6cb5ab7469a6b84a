#include "CommandLine.h"

namespace cw {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool filesOnly = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (filesOnly || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            if (!a.isEmpty())
                line.Files.append(a);
        } else if (a == QLatin1String("--")) {
            filesOnly = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-help")) {
            line.Help = true;
        } else if (a == QLatin1String("-v") || a == QLatin1String("--version") || a == QLatin1String("-version")) {
            line.Version = true;
        } else if ((a == QLatin1String("-platform") || a == QLatin1String("--platform")) && i + 1 < arguments.size()) {
            line.Platform = arguments[++i];
        } else if (line.UnknownOption.isEmpty()) {
            line.UnknownOption = a;
        }
    }
    return line;
}

bool DisplayAvailable(const QString& platform, const std::function<QString(const char*)>& env) {
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    const bool x11 = !env("DISPLAY").isEmpty();
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty();
    if (name.isEmpty())
        return x11 || wayland;
    if (name == QLatin1String("xcb"))
        return x11;
    if (name.startsWith(QLatin1String("wayland")))
        return wayland;
    // offscreen, minimal, vnc, eglfs, linuxfb ... need no desktop session.
    return true;
}

} // namespace cw
