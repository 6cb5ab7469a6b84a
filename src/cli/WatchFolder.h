// clipwright-cli --watch: a folder watched until Ctrl+C; each new or changed
// admitted file is converted with the run's settings once it has stopped
// growing.
#pragma once

#include <string>

#include "TerminalListener.h"
#include "conversion/RunRequest.h"

namespace cw::cli {

struct WatchOptions {
    std::string Dir;
    bool Recursive = false;
    // How long a file's size and time must hold still before it is read.
    int SettleMs = 3000;
};

// Watches until the first stop signal, then finishes the files under way (a
// second signal aborts them). `base` holds everything of the run but its rows.
// The exit status: 0, 1 when a file failed, 2 when the folder cannot be
// watched, 130 when a file was given up.
int RunWatch(const RunRequest& base, const WatchOptions& watch, OutputMode mode);

} // namespace cw::cli
