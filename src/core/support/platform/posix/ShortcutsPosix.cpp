// Shortcuts on POSIX: freedesktop desktop entries, executable.
#include "support/TL_Shortcuts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

extern char** environ;

namespace cw {

const char* const kShortcutFileName = "Tolvane Clipwright.desktop";

namespace {

// An unset variable and an empty one look the same to the callers, which then take their fallback.
std::string EnvValue(const Environment& env, const std::string& name) {
    const auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// Creates the directory and its missing parents; false when it cannot.
bool MakeDirs(const std::string& dir) {
    // An empty path is refused, and an existing folder ends the recursion with success.
    if (dir.empty() || DirExists(dir))
        return !dir.empty();
    const std::string parent = ExtractFileDir(dir);
    // Parents are made first, since mkdir creates one level only. For "/data" the parent text is
    // empty, so mkdir is tried directly.
    if (!parent.empty() && parent != dir && !MakeDirs(parent))
        return false;
    // EEXIST counts as success, because another process may create the folder between the check
    // above and this call.
    return ::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string FindOnPath(const std::string& tool, const std::string& pathList) {
    // The bound is inclusive so that an empty last element is still visited: in "/usr/bin:" the
    // second round starts at 9, the size of the list, and looks in the current directory.
    for (size_t start = 0; start <= pathList.size();) {
        size_t colon = pathList.find(':', start);
        if (colon == std::string::npos)
            colon = pathList.size();
        const std::string dir = pathList.substr(start, colon - start);
        const std::string candidate = JoinPath(dir.empty() ? "." : dir, tool);
        if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

} // namespace

Environment ProcessEnvironment() {
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t eq = text.find('=');
        // The split is at the first "=", so "A=b=c" gives the value "b=c". Entries without a name
        // or without "=" are left out.
        if (eq != std::string_view::npos && eq > 0)
            env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return env;
}

// Runs xdg-user-dir with exactly the given environment and reads its answer through a pipe. Every
// failure, including a tool that is not found or takes too long, gives the empty text.
std::string QueryXdgUserDir(const std::string& name, const Environment& env) {
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : env)
        envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once the list of strings is complete, because a growing vector would
    // move the strings and leave them dangling.
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int fds[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 places on its standard
    // output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::string tool = "xdg-user-dir";
    std::string arg = name;
    char* argv[] = {tool.data(), arg.data(), nullptr};
    // posix_spawnp would search the caller's PATH; the child's environment decides.
    const std::string found = FindOnPath(tool, EnvValue(env, "PATH"));
    pid_t pid = 0;
    // A missing tool is treated like a failed spawn, so both share the clean-up below.
    const int rc =
        found.empty() ? ENOENT : posix_spawn(&pid, found.c_str(), &actions, nullptr, argv, envp.data());
    // The caller's write end must be closed as well: the read loop sees the end of the output only
    // when no writer is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }

    std::string output;
    // One deadline covers the whole conversation, so a tool that trickles its output cannot extend
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            // What arrived before the deadline may be half a path, so it is dropped.
            output.clear();
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // Nothing to read yet: the next round measures the time left and ends the wait if it has
        // run out.
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the limit the output is still read but no longer kept, so the child does not block
        // on a full pipe.
        if (output.size() < 65536)
            output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // The child is reaped on every way out of the loop, also after the kill, or it would stay a
    // zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // Only a single absolute path is accepted; a line break left inside means the output was
    // something else.
    if (!IsAbsolute(output) || Contains(output, "\n"))
        return {};
    return output;
}

ShortcutFolders ResolveShortcutFolders(const Environment& env) {
    ShortcutFolders folders;
    const std::string home = EnvValue(env, "HOME");
    folders.Desktop = NormalizeDir(QueryXdgUserDir("DESKTOP", env));
    // Without an answer from the tool the desktop is taken to be "Desktop" in the home folder,
    // provided HOME is absolute.
    if (folders.Desktop.empty() && IsAbsolute(home))
        folders.Desktop = JoinPath(NormalizeDir(home), "Desktop");
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    const std::string dataHome = EnvValue(env, "XDG_DATA_HOME");
    if (IsAbsolute(dataHome))
        folders.StartMenu = JoinPath(NormalizeDir(dataHome), "applications");
    else if (IsAbsolute(home))
        folders.StartMenu = JoinPath(NormalizeDir(home), ".local/share/applications");
    return folders;
}

bool ShortcutExists(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName) {
    const std::string path = ShortcutPath(folders, folder, linkName);
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts, while a folder
    // of that name does not.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void DeleteShortcut(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName) {
    if (ShortcutExists(folders, folder, linkName))
        ::unlink(ShortcutPath(folders, folder, linkName).c_str());
}

bool CreateShortcut(std::string_view description, std::string_view target, const ShortcutFolders& folders,
                    ShortcutFolder folder, std::string_view linkName, std::string_view icon) {
    const std::string path = ShortcutPath(folders, folder, linkName);
    // The folder may not exist yet on a fresh account, so it is made before the entry is written.
    if (path.empty() || !MakeDirs(folders.Folder(folder)))
        return false;
    try {
        WriteFileAtomically(path, DesktopEntryText(description, target, icon));
    } catch (const std::exception&) {
        return false;
    }
    // Desktops launch only entries marked executable.
    return ::chmod(path.c_str(), 0755) == 0;
}

} // namespace cw
