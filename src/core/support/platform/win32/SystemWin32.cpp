#include "support/TL_System.h"

#include "process/platform/win32/WinText.h"
#include "support/TL_FileSystem.h"
#include "support/platform/win32/SystemWin32.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

namespace cw {
namespace {

bool FileData(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return !path.empty() && ::GetFileAttributesExW(win::FilePath(path).c_str(), GetFileExInfoStandard, &data);
}

} // namespace

const char kPathListSeparator = ';';
const SystemWords kSystemWords = SystemWords::Windows;

bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// "C:\x" and "\\server\share" are absolute. "C:x" and "\x" are not, as they depend on the current
// folder or drive.
bool IsAbsolutePath(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]))
        return true;
    return path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

std::filesystem::path FsPath(const std::string& utf8) {
    // Widened by hand, because std::filesystem would read a narrow string in the ANSI code page.
    return std::filesystem::path(win::Widen(utf8));
}

std::string FsPathText(const std::filesystem::path& path) {
    return win::Narrow(path.native());
}

std::string GetEnvVar(const char* name) {
    const std::wstring wname = win::Widen(name);
    // The size includes the terminator, the second result does not. If the variable grew in
    // between, m is not below n and the value is given up as empty.
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0)
        return {};
    std::wstring value(n, L'\0');
    const DWORD m = ::GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(m < n ? m : 0);
    return win::Narrow(value);
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileData(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    stamp.Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts steps of 100 ns, ten million to the second: 15000000 gives 1 s and 500000000
    // ns. The seconds run from 1601, not 1970, so they suit comparison with other stamps made
    // here.
    stamp.ModifiedSec = static_cast<int64_t>(ticks(data.ftLastWriteTime) / 10000000);
    stamp.ModifiedNsec = static_cast<int64_t>(ticks(data.ftLastWriteTime) % 10000000) * 100;
    // The attribute data has no time of the last metadata change, so the Changed fields carry the
    // creation time.
    stamp.ChangedSec = static_cast<int64_t>(ticks(data.ftCreationTime) / 10000000);
    stamp.ChangedNsec = static_cast<int64_t>(ticks(data.ftCreationTime) % 10000000) * 100;
    return true;
}

bool GetFileId(const std::string& path, FileId& id) {
    if (path.empty())
        return false;
    // No access rights are requested and all sharing is allowed, so a file in use elsewhere can
    // still be identified. The backup flag admits folders too.
    win::Handle h(::CreateFileW(win::FilePath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.Valid() || !::GetFileInformationByHandle(h.Get(), &info))
        return false;
    id.Device = info.dwVolumeSerialNumber;
    // The index is unique within its volume, which is why the serial number goes along as Device.
    id.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool IsWritableDir(const std::string& dir) {
    if (!DirExists(dir))
        return false;
    // Folder rights are only known by trying: create and remove a file.
    const std::string probe =
        JoinPath(dir, ".clipwright-write-test-" + std::to_string(::GetCurrentProcessId()));
    const std::wstring wide = win::FilePath(probe);
    // CREATE_NEW never touches an existing file, and the system deletes the probe when h closes on
    // return.
    win::Handle h(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return h.Valid();
}

bool CanCreateFileIn(const std::string& dir) {
    // Folder rights are only known by trying: IsWritableDir makes and removes a file.
    return IsWritableDir(dir);
}

bool IsReadOnlyFile(const std::string& path) {
    const DWORD a =
        path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(win::FilePath(path).c_str());
    // Tells of the attribute alone; access rights may still forbid writing when this is false.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

bool IsExecutableFile(const std::string& path) {
    // Windows has no execute bit, so any file that is not a folder passes.
    return FileExists(path);
}

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        result = win::Narrow(path);
    ::CoTaskMemFree(path);
    return result;
}

} // namespace

std::string HomeDir() {
    return KnownFolder(FOLDERID_Profile);
}

std::string UserConfigBaseDir() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string RunningProgramPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result that fills the buffer means the path was cut.
    if (n == 0 || n >= buffer.size())
        return {};
    buffer.resize(n);
    return win::Narrow(buffer);
}

// The parameters are ignored, since argv may have lost characters in the ANSI code page. The
// Unicode command line is split again instead, leaving out the program name.
std::vector<std::string> ProgramArguments(int, char**) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < argc; ++i)
        args.push_back(win::Narrow(argv[i]));
    ::LocalFree(argv);
    return args;
}

// cmd reads a batch file in the console's code page, so the text is converted to the OEM one if
// every character fits. Otherwise it stays UTF-8 and gets a line that switches the code page.
std::string BatchFileBytes(const std::string& utf8) {
    const std::wstring wide = win::Widen(utf8);
    BOOL lossy = FALSE;
    // Measures the result and reports characters that do not fit. Without WC_NO_BEST_FIT_CHARS a
    // similar letter would be put in silently, and a file name would no longer match.
    const int n = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                        static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (!lossy && n > 0) {
        std::string oem(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                              oem.data(), n, nullptr, nullptr);
        return oem;
    }
    // The switch goes after the first line, so an "@echo off" there still silences it: "@echo
    // off\r\nx" becomes "@echo off\r\nchcp 65001 >nul\r\nx".
    const size_t firstLine = utf8.find("\r\n");
    if (firstLine == std::string::npos)
        return "chcp 65001 >nul\r\n" + utf8;
    return utf8.substr(0, firstLine + 2) + "chcp 65001 >nul\r\n" + utf8.substr(firstLine + 2);
}

bool PowerOffSystem() {
    // Powering off needs the shutdown privilege enabled in our own token.
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
        return false;
    win::Handle token(raw);
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges reports success even when the privilege was not granted; only the last
    // error tells, so it must be read directly afterwards.
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid) ||
        !::AdjustTokenPrivileges(token.Get(), FALSE, &tp, 0, nullptr, nullptr) ||
        ::GetLastError() != ERROR_SUCCESS)
        return false;
    // True means that the shutdown has begun, not that it will finish.
    return ::ExitWindowsEx(EWX_POWEROFF, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED) != 0;
}

} // namespace cw
