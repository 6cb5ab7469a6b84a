// The driver's encoder for the core tests: the fake encoder, running the
// script given for the input of each conversion. The probe starts nothing.
#pragma once

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion/EncoderAccess.h"

namespace cw::test {

class ScriptedEncoder : public Encoder {
public:
    std::map<std::string, std::string> scripts; // by input path; items one per line
    int runs = 0;                               // conversions started
    std::atomic<int> probes{0};                 // probes may run on several threads

    ProbeEnd Probe(const std::string& inputPath, TMediaInfo& info, const ProbeKeepGoing&) override {
        ++probes;
        info.FilePath = inputPath;
        return ProbeEnd::Answered;
    }
    std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                          LineAssembler::LineSink onLine) override {
        ++runs;
        // An input without a script of its own runs whatever the environment holds.
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "-i")
                if (auto it = scripts.find(args[i + 1]); it != scripts.end())
                    ::setenv("FAKE_ENCODER_SCRIPT", it->second.c_str(), 1);
        return std::make_unique<ConsoleProcess>(FAKE_ENCODER_PATH, args, lines, std::move(onLine));
    }
};

} // namespace cw::test
