// UTF-8 (the core's strings) to UTF-16 (every Windows call) and back.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include <windows.h>

namespace cw::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// A path for the wide file functions: "/" becomes "\", and an absolute path
// gets the "\\?\" prefix (or "\\?\UNC\" for a share) so that it may be longer
// than MAX_PATH. Relative paths are made absolute first, since the prefixed
// form has no current directory.
std::wstring FilePath(std::string_view utf8);

// std::system_error for the calling thread's GetLastError().
[[noreturn]] void ThrowLastError(const std::string& what);
std::system_error LastError(const std::string& what);

// Closes a kernel handle when it goes out of scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            h_ = other.Release();
        }
        return *this;
    }
    ~Handle() { Reset(); }
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE Release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void Reset(HANDLE h = nullptr) {
        if (Valid())
            ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = nullptr;
};

} // namespace cw::win
