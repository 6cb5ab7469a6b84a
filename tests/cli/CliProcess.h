// Runs clipwright-cli as a process for its tests: a copy of the program in a
// scratch directory (its settings and profiles are kept beside it), no
// display in its environment, standard output and error kept apart, and a
// signal sent when its output shows a chosen state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace cw::test {

struct CliResult {
    int ExitCode = -1; // 128 + N for signal N
    std::string Out;
    std::string Err;
    double Seconds = 0;
    bool Signalled = false; // the signal of the call was sent
};

struct CliCall {
    std::vector<std::string> Args;
    // Set in the environment after DISPLAY and WAYLAND_DISPLAY are removed and
    // LC_ALL=C.UTF-8 is set.
    std::vector<std::pair<std::string, std::string>> Env;
    // Sends `Signal` once, as soon as `SignalWhen` holds for the output so far.
    std::function<bool(const std::string& out)> SignalWhen;
    int Signal = 0;
    // Standard output on a pseudo-terminal instead of a pipe.
    bool Terminal = false;
    // With Terminal: instead of sending `Signal`, close the terminal's other
    // end (as a closed terminal window does); the output ends there.
    bool HangUpTerminal = false;
    // The program's address space at most this many bytes (0: no limit).
    uint64_t AddressSpaceLimit = 0;
};

class CliProgram {
public:
    CliProgram(); // copies the program into its own scratch directory
    const std::string& Dir() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    // Writes the settings file beside the program: the section MAIN with `lines`.
    void WriteSettings(const std::string& mainLines) const;
    CliResult Run(const CliCall& call) const;
    CliResult Run(std::vector<std::string> args) const { return Run(CliCall{std::move(args), {}, {}, 0}); }

private:
    TempDir dir_;
    std::string exe_;
};

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);
bool FileThere(const std::string& path);
// Names in a directory that begin with "." and hold ".part-": the encoder's unfinished files.
std::vector<std::string> PartFiles(const std::string& dir);

} // namespace cw::test
