// Files on Windows: "\" and "/" paths, drive letters, and the wide file functions.
#include "support/TL_FileSystem.h"

#include "process/platform/win32/WinText.h"
#include "support/TL_Strings.h"
#include "support/TL_System.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace cw {
namespace {

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// Position of the last separator, or npos. In "C:clip.avi" the colon at index 1 takes that part,
// so the name is "clip.avi" and the folder "C:".
size_t LastSep(std::string_view path) {
    const size_t sep = path.find_last_of("\\/");
    // "C:name" is a name on drive C.
    if (sep == std::string_view::npos && path.size() >= 2 && path[1] == ':')
        return 1;
    return sep;
}

DWORD Attributes(const std::string& path) {
    // An empty path gives the same answer as a missing file, so the callers need no check of their
    // own.
    if (path.empty())
        return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(win::FilePath(path).c_str());
}

} // namespace

std::string NormalizeDir(std::string_view path) {
    std::string result(path);
    if (!result.empty() && IsSep(result.back()))
        result.pop_back();
    // After one trailing separator a final "." component goes too: "C:\clips\.\" becomes
    // "C:\clips\." and then "C:\clips".
    if (result.size() >= 2 && result.back() == '.' && IsSep(result[result.size() - 2]))
        result.resize(result.size() - 2);
    return result;
}

bool DirExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

uint64_t FileSizeByName(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(win::FilePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return 0;
    // The size comes in two 32-bit halves. The high one must be widened before the shift: high 1
    // and low 0 give 4294967296 bytes.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ExtractFileDir(std::string_view path) {
    const size_t sep = LastSep(path);
    if (sep == std::string_view::npos)
        return {};
    // The drive's own root keeps its separator ("C:\clip.avi" gives "C:\").
    if (path[sep] == ':' || (sep == 2 && path[1] == ':'))
        return std::string(path.substr(0, sep + 1));
    return std::string(path.substr(0, sep));
}

std::string ExtractFileName(std::string_view path) {
    const size_t sep = LastSep(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t sep = LastSep(path);
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "C:\v1.2\clip" has no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return {};
    return std::string(path.substr(dot));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string result(dir);
    if (result.empty() || !IsSep(result.back()))
        result.push_back('\\');
    // Leading separators of the name are dropped so that exactly one stands at the joint:
    // "C:\clips\" and "\a.avi" give "C:\clips\a.avi".
    while (!name.empty() && IsSep(name.front()))
        name.remove_prefix(1);
    result.append(name);
    return result;
}

std::string ExpandFileName(std::string_view path) {
    std::wstring wide = win::Widen(path);
    // GetFullPathNameW rejects an empty name, so the empty path is expanded as the current
    // directory.
    if (wide.empty())
        wide = L".";
    // With no buffer the call returns the size needed, including the terminating null.
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return std::string(path);
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    // On success the length comes without the null and is thus below n. A value of n or more means
    // the path outgrew the buffer between the calls, for example because the current directory
    // changed; the input is then returned as it is.
    if (m == 0 || m >= n)
        return std::string(path);
    full.resize(m);
    return win::Narrow(full);
}

namespace {

// The temporary file lies beside the target, so the final move stays within one folder. The
// process id keeps two running programs apart.
std::string TemporaryPathFor(const std::string& path) {
    constexpr size_t kMaxName = 255; // UTF-16 units on NTFS; UTF-8 bytes are at least as many
    const std::string suffix = ".tmp-" + std::to_string(::GetCurrentProcessId());
    const std::string name = ExtractFileName(path);
    if (name.size() + suffix.size() <= kMaxName)
        return path + suffix;
    // With process id 1234 the suffix takes 9 bytes, so a 250-byte name is cut to at most 246
    // bytes.
    return path.substr(0, path.size() - name.size()) + CutUtf8(name, kMaxName - suffix.size()) + suffix;
}

win::Handle CreateTemporaryFile(const std::wstring& temp) {
    auto create = [&] {
        // CREATE_NEW fails when the name is taken, and a share mode of 0 keeps others from opening
        // the file while it is written.
        return win::Handle(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    };
    win::Handle h = create();
    if (!h.Valid() && ::GetLastError() == ERROR_FILE_EXISTS) {
        // A file left by a crash: replaced, never written through.
        ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A second attempt is made only after the old file is really gone; otherwise the invalid
        // handle goes back to the caller.
        if (::DeleteFileW(temp.c_str()))
            h = create();
    }
    return h;
}

} // namespace

// Writes everything to a temporary file, flushes it and then moves it over the target, so a
// failure before the move leaves the old file as it was. Errors are thrown after the temporary
// file's removal has been tried.
void WriteFileAtomically(const std::string& path, std::string_view data) {
    const std::wstring temp = win::FilePath(TemporaryPathFor(path));
    win::Handle h = CreateTemporaryFile(temp);
    if (!h.Valid())
        win::ThrowLastError("Cannot write " + path);
    auto fail = [&] {
        // The error is captured first, because closing and deleting may overwrite the thread's
        // last error. The handle must be closed before the deletion, since it was opened without
        // sharing.
        const auto error = win::LastError("Cannot write " + path);
        h.Reset();
        ::DeleteFileW(temp.c_str());
        throw error;
    };
    size_t written = 0;
    while (written < data.size()) {
        // WriteFile takes a 32-bit count. Pieces of at most 1 MiB keep the cast from truncating:
        // 2.5 MiB goes out as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - written, 1 << 20));
        DWORD n = 0;
        if (!::WriteFile(h.Get(), data.data() + written, chunk, &n, nullptr))
            fail();
        written += n;
    }
    if (!::FlushFileBuffers(h.Get()))
        fail();
    // The open handle shares nothing, so the move would fail with a sharing violation if it were
    // not closed here.
    h.Reset();
    if (!::MoveFileExW(temp.c_str(), win::FilePath(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const auto error = win::LastError("Cannot write " + path);
        ::DeleteFileW(temp.c_str());
        throw error;
    }
}

void RewriteFile(const std::string& path, std::string_view data) {
    // Windows keeps no permission bits to carry over; the read-only flag is honoured.
    if (FileExists(path) && IsReadOnlyFile(path))
        throw std::system_error(EACCES, std::generic_category(), "Cannot write " + path);
    WriteFileAtomically(path, data);
}

bool ExistsButNotRegular(const std::string& path) {
    // Directories, and devices such as NUL or COM1, which have no attributes.
    const DWORD a = Attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES)
        return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Opening with no access rights is enough to ask for the type. The temporary handle lives
    // until the end of the full expression, so it is still open when GetFileType is called.
    return !path.empty() && ::GetFileType(win::Handle(::CreateFileW(win::FilePath(path).c_str(), 0,
                                                                    FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                                    nullptr, OPEN_EXISTING, 0, nullptr))
                                              .Get()) == FILE_TYPE_CHAR;
}

bool FileLargerThan(const std::string& path, uint64_t bytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(win::FilePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // A file of exactly the given size is not larger.
    return size > bytes;
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    win::Handle h(::CreateFileW(win::FilePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid())
        win::ThrowLastError("Cannot read " + path);
    std::string data;
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            win::ThrowLastError("Cannot read " + path);
        if (n == 0)
            break;
        // The limit is tested before the block is added, so the result never exceeds maxBytes,
        // even if the file grows while it is read. A file of exactly maxBytes passes.
        if (data.size() + n > maxBytes)
            throw std::system_error(std::make_error_code(std::errc::file_too_large), "Too large: " + path);
        data.append(buffer.data(), n);
    }
    return data;
}

std::string EncoderPathArg(const std::string& path) {
    // A name such as "-a.avi" would look like an option on a command line; ".\-a.avi" names the
    // same file and does not.
    return !path.empty() && path.front() == '-' ? ".\\" + path : path;
}

bool SomethingExists(const std::string& path) {
    // Folders count as well as files, so GetUniqueFileName also avoids a name that a folder holds.
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

void ForceDeleteFile(const std::string& path) {
    if (path.empty())
        return;
    // A read-only file cannot be deleted on Windows until the flag is gone.
    const std::wstring wide = win::FilePath(path);
    const DWORD a = ::GetFileAttributesW(wide.c_str());
    // Only the read-only bit is cleared; the file's other attributes are handed back unchanged.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(wide.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::DeleteFileW(wide.c_str());
}

bool IsSameFile(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        if (path.empty())
            return false;
        // No access rights are needed to read the identity, and full sharing lets the open succeed
        // beside other users of the file. FILE_FLAG_BACKUP_SEMANTICS is required for opening a
        // folder.
        win::Handle h(::CreateFileW(win::FilePath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return h.Valid() && ::GetFileInformationByHandle(h.Get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // The file index is unique only within a volume, so the serial number is compared too. If
    // either path is empty or cannot be opened, the answer is false.
    return identity(a, ia) && identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

} // namespace cw
