#include "support/TL_Processes.h"

#include "process/platform/win32/Jobs.h"
#include "process/platform/win32/WinText.h"

#include <tlhelp32.h>

namespace cw {
namespace {

// Gives slashes one direction and makes the path absolute, so that it can be compared with an
// image path. The result is empty if the path no longer fits at the second call.
std::wstring FullPath(const std::string& path) {
    std::wstring wide = win::Widen(path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return wide;
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(m < n ? m : 0);
    return full;
}

// "\\?\C:\a" becomes "C:\a" and "\\?\UNC\srv\x" becomes "\\srv\x". The UNC form is tested first
// because it also starts with the shorter prefix.
std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

std::wstring ImagePath(DWORD pid) {
    win::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.Valid())
        return {};
    std::wstring buffer(32768, L'\0');
    // Goes in as the buffer's capacity and comes back as the length without the terminator.
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!::QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &size))
        return {};
    buffer.resize(size);
    return buffer;
}

} // namespace

std::string GetProcessExePath(int pid) {
    return pid > 0 ? win::Narrow(ImagePath(static_cast<DWORD>(pid))) : std::string();
}

int GetParentProcessId(int pid) {
    win::Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return -1;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry))
        if (entry.th32ProcessID == static_cast<DWORD>(pid))
            return static_cast<int>(entry.th32ParentProcessID);
    return -1;
}

bool TerminateApp(const std::string& exePath) {
    // Windows gives a console program without a console no request to stop,
    // so the first call already ends it (with its job, as the runner's
    // process group); the output file then ends where the encoder was.
    const DWORD self = ::GetCurrentProcessId();
    const std::wstring target = WithoutLongPrefix(FullPath(exePath));
    win::Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return false;
    bool result = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        // Another user of the same program is left alone: only direct children of this process are
        // considered.
        if (entry.th32ParentProcessID != self)
            continue;
        const std::wstring image = ImagePath(entry.th32ProcessID);
        // Windows paths ignore case, hence the TRUE. An empty image means the process could not be
        // queried.
        if (image.empty() ||
            ::CompareStringOrdinal(image.c_str(), -1, target.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        if (win::TerminateJobOf(entry.th32ProcessID, 1)) {
            result = true;
            continue;
        }
        win::Handle process(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process.Valid() && ::TerminateProcess(process.Get(), 1))
            result = true;
    }
    // True if at least one match was ended, even if others were not.
    return result;
}

bool KillProcessGroup(int pid) {
    // Refused before the cast, which would turn a negative number into a large process id.
    if (pid <= 0)
        return false;
    if (win::TerminateJobOf(static_cast<DWORD>(pid), 1))
        return true;
    win::Handle process(::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
    return process.Valid() && ::TerminateProcess(process.Get(), 1);
}

bool ProcessIsGone(int) {
    // Not told on Windows yet: a process id cannot be told gone there the
    // POSIX way, and a file of a running encoder must not go.
    return false;
}

} // namespace cw
