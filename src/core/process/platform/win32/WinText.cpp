/*
 * Converts text between UTF-8 and UTF-16, builds full prefixed paths from it, and turns the
 * thread's last Windows error into an exception. Conversions and path lookup ask for the needed
 * size first, then fill a string of that size.
 */
#include "process/platform/win32/WinText.h"

#include <vector>

namespace cw::win {

std::wstring Widen(std::string_view utf8) {
    // The conversion call rejects a length of zero, so empty text returns early.
    if (utf8.empty())
        return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::wstring FilePath(std::string_view utf8) {
    std::wstring path = Widen(utf8);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0)
        return path;
    // Devices such as NUL keep their plain name.
    if (path.find(L'\\') == std::wstring::npos && path.find(L':') == std::wstring::npos &&
        (_wcsicmp(path.c_str(), L"NUL") == 0 || _wcsicmp(path.c_str(), L"CON") == 0))
        return path;
    // This size counts the terminating zero, the second call's result does not: "C:\a" gives n = 5
    // and m = 4.
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    // A result of n or more means the full path no longer fits, as when the current directory
    // changed between the calls.
    if (m == 0 || m >= n)
        return path;
    full.resize(m);
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::system_error LastError(const std::string& what) {
    // Reads the thread's error code, so no other Windows call may come between the failure and
    // this one.
    return std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

void ThrowLastError(const std::string& what) {
    throw LastError(what);
}

} // namespace cw::win
