// Helpers for the Windows tests: a private temporary folder and the paths
// of the programs under test, all as UTF-8.
#pragma once

#include "support/TL_FileSystem.h"
#include "support/TL_System.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include <windows.h>

namespace cw::test {

// Owns a new folder from construction to destruction; the constructor throws if it cannot make
// one, so path_ is never empty in a finished object.
class WinTempDir {
public:
    WinTempDir() {
        std::random_device rd;
        const std::string base =
            NormalizeDir(GetEnvVar("TEMP").empty() ? "C:\\windows\\temp" : GetEnvVar("TEMP"));
        // create_directory returns false without an error when the name is taken, so each round
        // tries another random name.
        for (int i = 0; i < 100 && path_.empty(); ++i) {
            const std::string candidate = JoinPath(base, "cw-test-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(FsPath(candidate), ec))
                path_ = candidate;
        }
        if (path_.empty())
            throw std::runtime_error("cannot create a temporary folder");
    }
    ~WinTempDir() {
        // The error_code overloads keep the destructor from throwing; a folder that cannot be
        // removed is left behind.
        std::error_code ec;
        // Windows refuses to delete read-only files, so the attributes are reset before
        // remove_all.
        for (auto it = std::filesystem::recursive_directory_iterator(FsPath(path_), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(FsPath(path_), ec);
    }
    // A copy would remove the folder while the other object still uses it.
    WinTempDir(const WinTempDir&) = delete;
    WinTempDir& operator=(const WinTempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return JoinPath(path_, name); }

private:
    std::string path_;
};

} // namespace cw::test
