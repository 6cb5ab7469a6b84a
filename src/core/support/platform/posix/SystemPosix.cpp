/*
 * Answers the core's questions about the system with POSIX calls: paths, environment, file
 * identity and times, permissions, and the locations of the home folder, settings and program.
 * Texts pass through unchanged, since no code page conversion is done here. The functions keep no
 * state between calls and report failure by false or an empty text rather than by throwing an
 * error of their own. Permission questions are put to the system through access or a trial file,
 * except for the read-only test, which looks at the mode bits alone.
 */
#include "support/TL_System.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TL_FileSystem.h"

namespace cw {

const char kPathListSeparator = ':';
const SystemWords kSystemWords = SystemWords::Linux;

bool IsPathSeparator(char c) {
    return c == '/';
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string FsPathText(const std::filesystem::path& path) {
    return path.string();
}

std::string GetEnvVar(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    // stat follows links, so the stamp is that of the target. On failure the caller's stamp is
    // left untouched.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.Size = static_cast<uint64_t>(st.st_size);
    stamp.ModifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.ModifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    stamp.ChangedSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    stamp.ChangedNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return true;
}

bool GetFileId(const std::string& path, FileId& id) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    // An inode number is unique only within its device, so both are needed to tell files apart.
    id.Device = static_cast<uint64_t>(st.st_dev);
    id.Index = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool IsWritableDir(const std::string& dir) {
    // The empty text stands for the root, which is what ExtractFileDir gives for "/clip.avi".
    const std::string path = dir.empty() ? "/" : dir;
    return DirExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool CanCreateFileIn(const std::string& dir) {
    bool ok = ::access(dir.c_str(), W_OK | X_OK) == 0;
    if (ok) {
        // A file without a name where the file system has them; else one
        // with a name, removed at once.
        int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // These errors can mean that the kernel or the file system lacks unnamed files, which says
        // nothing about the folder, so a named probe decides. Other errors are taken as the
        // answer.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            const std::string probe = JoinPath(dir, ".part-" + std::to_string(::getpid()) + "-probe.tmp");
            fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::unlink(probe.c_str());
            // A name that is already taken or too long is a problem of the probe's name and not of
            // the folder, so it does not count against it.
            ok = fd >= 0 || errno == EEXIST || errno == ENAMETOOLONG;
        } else {
            ok = fd >= 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return ok;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsExecutableFile(const std::string& path) {
    return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

std::string HomeDir() {
    // A relative or empty HOME is passed over in favour of the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return NormalizeDir(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return NormalizeDir(pw->pw_dir);
    return {};
}

std::string UserConfigBaseDir() {
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return NormalizeDir(config);
    return HomeDir() + "/.config";
}

std::string RunningProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink neither terminates the text nor reports truncation, so a completely filled buffer
    // is treated as a cut path and refused.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // argc may be 0 as well as 1; both give an empty list and argv is not touched.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string BatchFileBytes(const std::string& utf8) {
    // No console code page to meet: the file is UTF-8, as every text here.
    return utf8;
}

} // namespace cw
