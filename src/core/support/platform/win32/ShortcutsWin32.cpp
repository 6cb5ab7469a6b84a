// Shortcuts on Windows: shell links (.lnk) in the known folders.
#include "support/TL_Shortcuts.h"

#include "process/platform/win32/WinText.h"
#include "support/TL_FileSystem.h"
#include "support/platform/win32/ShortcutsWin32.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

extern "C" char** _environ;

namespace cw {

const char* const kShortcutFileName = "Tolvane Clipwright.lnk";

namespace {

// Empty if the folder is not known. The shell wants the buffer freed even after a failure, and
// CoTaskMemFree accepts null.
std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        result = win::Narrow(path);
    ::CoTaskMemFree(path);
    return result;
}

// COM for the duration of one call, on whatever thread calls.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    // Each successful CoInitializeEx needs its own CoUninitialize, including the S_FALSE of a
    // thread already set up. After RPC_E_CHANGED_MODE nothing was opened, so nothing may be
    // closed.
    ~ComScope() {
        if (SUCCEEDED(hr_))
            ::CoUninitialize();
    }
    // A thread already in another apartment can still make the calls.
    bool Ok() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

// Holds one COM reference and releases it at the end of the scope.
template <class T> class ComPtr {
public:
    ~ComPtr() {
        if (p_ != nullptr)
            p_->Release();
    }
    // To be filled once, while still empty: a pointer already held would be overwritten without a
    // Release.
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// Creates missing parents first, by recursion. The comparison with dir ends it at a drive root,
// because ExtractFileDir gives "C:\" for "C:\" again.
bool MakeDirs(const std::string& dir) {
    if (dir.empty() || DirExists(dir))
        return !dir.empty();
    const std::string parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !MakeDirs(parent))
        return false;
    // Another process may have made the folder since the check above, and that counts as success.
    return ::CreateDirectoryW(win::FilePath(dir).c_str(), nullptr) ||
           ::GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

Environment ProcessEnvironment() {
    Environment env;
    wchar_t* block = ::GetEnvironmentStringsW();
    // The block is a row of terminated strings closed by an empty one, so each step skips the text
    // and its terminator.
    for (const wchar_t* p = block; p != nullptr && *p != L'\0'; p += wcslen(p) + 1) {
        const std::string entry = win::Narrow(p);
        // "=C:=C:\dir" entries hold the current folders of drives.
        const size_t eq = entry.find('=', 1);
        // With the search starting at index 1, "=C:=C:\dir" splits into the name "=C:" and the
        // value "C:\dir".
        if (eq != std::string::npos)
            env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    ::FreeEnvironmentStringsW(block);
    return env;
}

std::string QueryXdgUserDir(const std::string&, const Environment&) {
    // No xdg-user-dir here: the known folders answer instead (ResolveShortcutFolders).
    return {};
}

// The environment is not consulted here; the shell knows the folders even when the user has moved
// them.
ShortcutFolders ResolveShortcutFolders(const Environment&) {
    ShortcutFolders folders;
    folders.Desktop = KnownFolder(FOLDERID_Desktop);
    folders.StartMenu = KnownFolder(FOLDERID_Programs);
    return folders;
}

bool ShortcutExists(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName) {
    const std::string path = ShortcutPath(folders, folder, linkName);
    return !path.empty() && FileExists(path);
}

void DeleteShortcut(const ShortcutFolders& folders, ShortcutFolder folder, std::string_view linkName) {
    if (ShortcutExists(folders, folder, linkName))
        ForceDeleteFile(ShortcutPath(folders, folder, linkName));
}

bool CreateShortcut(std::string_view description, std::string_view target, const ShortcutFolders& folders,
                    ShortcutFolder folder, std::string_view linkName, std::string_view icon) {
    const std::string path = ShortcutPath(folders, folder, linkName);
    if (path.empty() || !MakeDirs(folders.Folder(folder)))
        return false;
    // Declared ahead of the ComPtr objects, which are destroyed in reverse order: the interfaces
    // must be released before COM is closed.
    ComScope com;
    if (!com.Ok())
        return false;
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.Out()))))
        return false;
    // The program starts in its own folder.
    std::string dir = ExtractFileDir(target);
    link->SetPath(win::Widen(target).c_str());
    link->SetWorkingDirectory(win::Widen(dir).c_str());
    link->SetDescription(win::Widen(description).c_str());
    // An icon file of its own; without one the program's own icon shows.
    if (!icon.empty() && FileExists(std::string(icon)))
        link->SetIconLocation(win::Widen(icon).c_str(), 0);
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))))
        return false;
    // Saved under a temporary name and moved over the old link, so that a
    // failure never leaves half a shortcut.
    const std::wstring finalPath = win::FilePath(path);
    // Kept in the link's folder, so the move below does not cross volumes.
    const std::wstring temp = finalPath + L".tmp-" + std::to_wstring(::GetCurrentProcessId());
    if (FAILED(file->Save(temp.c_str(), TRUE))) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    if (!::MoveFileExW(temp.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

// info.Target should be empty on entry, since text from an earlier read would hide that the item
// list gave no path. The working folder and description are optional: if one cannot be read, its
// field stays as it was and the result is still true.
bool ReadShortcut(const std::string& path, ShortcutInfo& info) {
    if (!FileExists(path))
        return false;
    ComScope com;
    if (!com.Ok())
        return false;
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.Out()))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))) ||
        FAILED(file->Load(win::FilePath(path).c_str(), STGM_READ)))
        return false;
    // SHGetPathFromIDListW takes no size and expects room for at least MAX_PATH characters; this
    // holds 1040.
    std::wstring buffer(MAX_PATH * 4, L'\0');
    // Cuts the text at its terminator, then restores the buffer to full size. Without that, the
    // next call would be offered only the length of the previous text.
    auto take = [&buffer] {
        buffer.resize(wcslen(buffer.c_str()));
        std::string text = win::Narrow(buffer);
        buffer.assign(MAX_PATH * 4, L'\0');
        return text;
    };
    // The item list keeps the full Unicode path; the link's plain path text
    // may have passed through the ANSI code page.
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr &&
        ::SHGetPathFromIDListW(items, buffer.data()))
        info.Target = take();
    ::CoTaskMemFree(items);
    if (info.Target.empty()) {
        // SLGP_RAWPATH leaves environment variables in the path unexpanded.
        if (FAILED(link->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, SLGP_RAWPATH)))
            return false;
        info.Target = take();
    }
    if (SUCCEEDED(link->GetWorkingDirectory(buffer.data(), static_cast<int>(buffer.size()))))
        info.WorkingDir = take();
    if (SUCCEEDED(link->GetDescription(buffer.data(), static_cast<int>(buffer.size()))))
        info.Description = take();
    return true;
}

} // namespace cw
