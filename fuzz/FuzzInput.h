// Cuts a fuzzer's bytes into the pieces a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace cw::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    bool Empty() const { return rest_.empty(); }
    uint8_t Byte() {
        if (rest_.empty())
            return 0;
        const auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // Up to the next zero byte (or the end).
    std::string Text() {
        const size_t zero = rest_.find('\0');
        const std::string_view piece = rest_.substr(0, zero);
        rest_.remove_prefix(zero == std::string_view::npos ? rest_.size() : zero + 1);
        return std::string(piece);
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A broken promise of the code under test: libFuzzer reports it as a crash.
inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace cw::fuzz
