// A new private directory under the system's temporary folder, for the
// tests' own temporary directories on either system.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace cw::test {

inline std::string CreateTempDir(const std::string& prefix) {
#ifdef _WIN32
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        const auto path = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec))
            return path.string();
    }
    throw std::runtime_error("cannot create a temporary directory");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
#endif
}

} // namespace cw::test
