// The batch driver's way to the encoder: probe an input, start a conversion.
// The program's encoder file is one; tests put a scripted one in its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/MediaProbe.h"
#include "process/ConRun.h"

namespace cw {

class Encoder {
public:
    virtual ~Encoder() = default;
    // Fills info as GetMediaInfo does, asking keepGoing while it waits. May be
    // called from several threads at once.
    virtual ProbeEnd Probe(const std::string& inputPath, TMediaInfo& info,
                           const ProbeKeepGoing& keepGoing) = 0;
    // Starts one conversion; lines go to `lines`, then to onLine.
    virtual std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                                  LineAssembler::LineSink onLine) = 0;
};

// The encoder file at a path.
class ProgramEncoder : public Encoder {
public:
    ProgramEncoder(std::string path, char decimalSep) : path_(std::move(path)), decimalSep_(decimalSep) {}
    ProbeEnd Probe(const std::string& inputPath, TMediaInfo& info, const ProbeKeepGoing& keepGoing) override {
        return GetMediaInfo(inputPath, path_, info, decimalSep_, keepGoing);
    }
    std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                          LineAssembler::LineSink onLine) override {
        return std::make_unique<ConsoleProcess>(path_, args, lines, std::move(onLine));
    }

private:
    std::string path_;
    char decimalSep_;
};

} // namespace cw
