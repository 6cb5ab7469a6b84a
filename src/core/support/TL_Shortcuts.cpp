// The shortcut helpers that are the same on every system: the paths, and the
// desktop entry's text (plain text whichever system writes it).
#include "support/TL_Shortcuts.h"

#include "support/TL_FileSystem.h"

namespace cw {

std::string QuoteExecArg(std::string_view arg) {
    std::string quoted = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // A "%" starts a field code in an Exec line, so a literal one is doubled: 100%.sh becomes
        // "100%%.sh".
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string EscapeDesktopString(std::string_view value) {
    std::string escaped;
    bool leading = true;
    for (const char c : value) {
        // Only leading blanks are escaped, as readers drop plain ones after the "="; two blanks
        // before "a b" give \s\sa b.
        if (leading && c == ' ') {
            escaped += "\\s";
            continue;
        }
        leading = false;
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string DesktopEntryText(std::string_view description, std::string_view target, std::string_view icon) {
    // The directory of "/app" comes out empty, though it is the root.
    std::string dir = ExtractFileDir(target);
    if (dir.empty())
        dir = "/";
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    text += "Name=" + EscapeDesktopString(description) + "\n";
    // Quoting comes first and string escaping second, as a reader undoes them in the reverse
    // order: /opt/a$b is quoted to "/opt/a\$b" and then written as "/opt/a\\$b".
    text += "Exec=" + EscapeDesktopString(QuoteExecArg(target)) + "\n";
    text += "Path=" + EscapeDesktopString(dir) + "\n";
    if (!icon.empty())
        text += "Icon=" + EscapeDesktopString(icon) + "\n";
    text += "Terminal=false\n"
            "Categories=AudioVideo;Video;\n";
    return text;
}

std::string ShortcutPath(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName) {
    const std::string& dir = folders.Folder(folder);
    // An empty name is turned away too, since joining it would give a path for the folder and not
    // for a file in it.
    if (dir.empty() || linkName.empty())
        return {};
    return JoinPath(dir, linkName);
}

} // namespace cw
