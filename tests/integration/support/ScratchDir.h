// A private temporary directory for one test, removed with everything in it.
#pragma once

#include "CreateTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace cw::test {

class ScratchDir {
public:
    ScratchDir() {
        path_ = CreateTempDir("cw-scratch-");
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Writes `text` as it stands into `name` and returns the file's path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = File(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return path;
    }

private:
    std::string path_;
};

} // namespace cw::test
