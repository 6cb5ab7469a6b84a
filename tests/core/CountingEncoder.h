// The program's encoder file, its conversions counted: for tests that check
// that a refused row starts no encoder.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/EncoderAccess.h"

namespace cw::test {

struct CountingEncoder : ProgramEncoder {
    using ProgramEncoder::ProgramEncoder;
    int starts = 0;
    std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                          LineAssembler::LineSink onLine) override {
        ++starts;
        return ProgramEncoder::Start(args, lines, std::move(onLine));
    }
};

} // namespace cw::test
