// Shortcuts to the program: one in the user's desktop folder, one among the
// user's applications (the menu). freedesktop desktop entries on Linux,
// shell links (.lnk) on Windows.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cw {

// The shortcut's file name: "Tolvane Clipwright.desktop", or ".lnk" on Windows.
extern const char* const kShortcutFileName;

enum class ShortcutFolder { Desktop, StartMenu };

using Environment = std::map<std::string, std::string>;

// The process's own environment variables.
Environment ProcessEnvironment();

struct ShortcutFolders {
    std::string Desktop;   // empty when unknown (no home directory)
    std::string StartMenu; // the applications folder, empty when unknown
    const std::string& Folder(ShortcutFolder folder) const {
        return folder == ShortcutFolder::Desktop ? Desktop : StartMenu;
    }
};

// The desktop folder (`xdg-user-dir DESKTOP`, else $HOME/Desktop) and the
// applications folder ($XDG_DATA_HOME/applications, default
// $HOME/.local/share/applications) for the given environment. On Windows the
// user's Desktop and Start Menu "Programs" folders (known folders; the
// environment is not consulted).
ShortcutFolders ResolveShortcutFolders(const Environment& env);

// What `xdg-user-dir <name>` prints, run without a shell under `env`; empty when
// the tool is missing (always on Windows), fails, or prints no absolute path.
std::string QueryXdgUserDir(const std::string& name, const Environment& env);

// The text of the desktop entry that CreateShortcut writes on POSIX.
//
// A value quoted for the Exec key: in double quotes, with '"', '`', '$' and
// '\' escaped and '%' doubled (the key's own string escapes not yet applied).
std::string QuoteExecArg(std::string_view arg);
// A value escaped as a desktop entry string (backslash, line ends, tab, leading blanks).
std::string EscapeDesktopString(std::string_view value);
// The desktop entry that starts `target` with no arguments in its own
// directory, showing `icon` (a theme name or a file; no Icon key when empty).
std::string DesktopEntryText(std::string_view description, std::string_view target,
                             std::string_view icon = {});

// The shortcut's full path; empty when the folder is unknown.
std::string ShortcutPath(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName);
// True when a file exists at the shortcut's path, whatever it holds.
bool ShortcutExists(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName);
// Deletes the shortcut's file when it exists; failures are not reported.
void DeleteShortcut(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName);
// Writes the desktop entry (executable) or the shell link, creating the folder when missing.
// Failures end it silently; the result says whether the file was written.
bool CreateShortcut(std::string_view description, std::string_view target, const ShortcutFolders& folders,
                    ShortcutFolder folder, std::string_view linkName, std::string_view icon = {});

} // namespace cw
