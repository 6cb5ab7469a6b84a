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
    // The probes of several files, in order, each handed to onReady (when
    // given) as soon as it is final; by default one Probe each.
    virtual std::vector<ProbeEnd> ProbeMany(const std::vector<std::string>& inputPaths,
                                            std::vector<TMediaInfo>& infos, const ProbeKeepGoing& keepGoing,
                                            const ProbeReady& onReady) {
        infos.assign(inputPaths.size(), TMediaInfo{});
        std::vector<ProbeEnd> ends;
        for (size_t i = 0; i < inputPaths.size(); ++i) {
            ends.push_back(Probe(inputPaths[i], infos[i], keepGoing));
            if (onReady)
                onReady(i, infos[i], ends[i]);
        }
        return ends;
    }
    // Settles the field order of a picture whose header names none, by a
    // short look at its frames (LookAtFieldOrder); by default nothing.
    virtual void LookAtFields(const std::string& inputPath, TMediaInfo& info) {
        (void)inputPath;
        (void)info;
    }
    // Reads the level of an H.264 or HEVC picture from its first sequence
    // header (LookAtVideoLevel), which a stream copy is decided by; by
    // default nothing.
    virtual void LookAtLevel(const std::string& inputPath, TMediaInfo& info) {
        (void)inputPath;
        (void)info;
    }
    // Starts one conversion; lines go to `lines`, then to onLine.
    virtual std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                                  LineAssembler::LineSink onLine) = 0;
};

// The encoder file at a path; a probe that has not answered within
// probeTimeLimitMs gives up.
class ProgramEncoder : public Encoder {
public:
    ProgramEncoder(std::string path, char decimalSep, int probeTimeLimitMs = kProbeTimeLimitMs)
        : path_(std::move(path)), decimalSep_(decimalSep), probeTimeLimitMs_(probeTimeLimitMs) {}
    ProbeEnd Probe(const std::string& inputPath, TMediaInfo& info, const ProbeKeepGoing& keepGoing) override {
        return GetMediaInfo(inputPath, path_, info, decimalSep_, keepGoing, probeTimeLimitMs_);
    }
    // One run of the encoder describes them all.
    std::vector<ProbeEnd> ProbeMany(const std::vector<std::string>& inputPaths,
                                    std::vector<TMediaInfo>& infos, const ProbeKeepGoing& keepGoing,
                                    const ProbeReady& onReady) override {
        return GetMediaInfoOfMany(inputPaths, path_, infos, decimalSep_, keepGoing, probeTimeLimitMs_,
                                  onReady);
    }
    void LookAtFields(const std::string& inputPath, TMediaInfo& info) override {
        LookAtFieldOrder(inputPath, path_, info);
    }
    void LookAtLevel(const std::string& inputPath, TMediaInfo& info) override {
        LookAtVideoLevel(inputPath, path_, info);
    }
    std::unique_ptr<ConsoleProcess> Start(const std::vector<std::string>& args, LineList* lines,
                                          LineAssembler::LineSink onLine) override {
        return std::make_unique<ConsoleProcess>(path_, args, lines, std::move(onLine));
    }

private:
    std::string path_;
    char decimalSep_;
    int probeTimeLimitMs_;
};

} // namespace cw
