// Files on POSIX: "/" paths, open/stat/rename and the permission bits.
#include "support/TL_FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "support/TL_Strings.h"

namespace cw {

std::string NormalizeDir(std::string_view path) {
    std::string result(path);
    if (!result.empty() && result.back() == '/')
        result.pop_back();
    if (result.size() >= 2 && result.compare(result.size() - 2, 2, "/.") == 0)
        result.resize(result.size() - 2);
    return result;
}

bool DirExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileSizeByName(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string ExtractFileDir(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash));
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(path.substr(dot));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string result(dir);
    if (result.empty() || result.back() != '/')
        result.push_back('/');
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    result.append(name);
    return result;
}

std::string ExpandFileName(std::string_view path) {
    std::string full;
    if (!path.empty() && path.front() == '/') {
        full = std::string(path);
    } else {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size()) == nullptr)
            return std::string(path);
        full = JoinPath(cwd.data(), path);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t slash = full.find('/', start);
        if (slash == std::string::npos)
            slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

namespace {

// The temporary file beside `path`; a long name gives up its end so that the
// temporary name still fits a directory entry (255 bytes).
std::string TemporaryPathFor(const std::string& path) {
    constexpr size_t kMaxName = 255;
    const std::string suffix = ".tmp-" + std::to_string(::getpid());
    const std::string name = ExtractFileName(path);
    if (name.size() + suffix.size() <= kMaxName)
        return path + suffix;
    return path.substr(0, path.size() - name.size()) + CutUtf8(name, kMaxName - suffix.size()) + suffix;
}

// A new file of our own: whatever is at the name (a file left by a crash, a
// link) is removed first, so that no write goes through it.
int CreateTemporaryFile(const std::string& temp) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), kFlags, 0666);
    return fd;
}

} // namespace

void WriteFileAtomically(const std::string& path, std::string_view data) {
    const std::string temp = TemporaryPathFor(path);
    const int fd = CreateTemporaryFile(temp);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::system_error(error, std::generic_category(), "Cannot write " + path);
        }
        written += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const int error = synced ? errno : syncError;
        ::unlink(temp.c_str());
        throw std::system_error(error, std::generic_category(), "Cannot write " + path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw std::system_error(error, std::generic_category(), "Cannot write " + path);
    }
}

void RewriteFile(const std::string& path, std::string_view data) {
    // A link is replaced by the new file, never written through: the file it
    // points to may be anybody's. What the file was read from still decides
    // whether it may be replaced.
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode))
            throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                    "Not a regular file: " + path);
        // A read-only file stays as it is, also for a user whom the system would let write.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
            throw std::system_error(EACCES, std::generic_category(), "Cannot write " + path);
    }
    WriteFileAtomically(path, data);
    // The new file keeps the permissions of the one it replaced (a private file stays private).
    if (existed)
        ::chmod(path.c_str(), st.st_mode & 07777);
}

bool ExistsButNotRegular(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool FileLargerThan(const std::string& path, uint64_t bytes) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) > bytes;
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    // A FIFO or a device would block the read (or never end): only regular
    // files are read, and opening one never waits.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot read " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "Not a regular file: " + path);
    }
    const auto tooLarge = [&] {
        ::close(fd);
        return std::system_error(std::make_error_code(std::errc::file_too_large), "Too large: " + path);
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw tooLarge();
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "Cannot read " + path);
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (data.size() + static_cast<size_t>(n) > maxBytes)
            throw tooLarge();
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string EncoderPathArg(const std::string& path) {
    return !path.empty() && path.front() == '-' ? "./" + path : path;
}

bool SomethingExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void ForceDeleteFile(const std::string& path) {
    // On POSIX a file's own read-only bit never blocks its deletion (the
    // directory's does, and that is not ours to change), so one attempt is all.
    if (!path.empty())
        ::unlink(path.c_str());
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace cw
