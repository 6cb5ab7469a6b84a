// The one record of a conversion run: what the Convert action fixed at its
// start and what the progress window and the monitor share while it runs.
// A record, not a control: the front end stops and pauses a run through its
// RunControl, and the driver writes here what the run came to.
#pragma once

#include <cstdint>
#include <string>

#include "media/MediaProbe.h"
#include "process/LineList.h"

namespace cw {

struct TConversionState {
    bool Converting = false; // a run is in progress
    // The run was asked to stop (through its RunControl, or its front end
    // going away); cleared at the start of every run.
    bool AbortRequested = false;
    bool ScriptMode = false;    // the run writes a script instead of converting
    std::string ScriptFileName; // the script chosen for a script run
    bool DurationLimitOn = false;
    int64_t DurationLimit = -1; // seconds, taken when the run started
    bool StartOffsetOn = false;
    bool ShortStatus = false;   // output format index 2 or more
    int32_t FileNumber = 0;     // position among the ticked rows, from 1
    int32_t FileCount = 0;      // ticked rows when the run started
    TMediaInfo Probe;           // the probe of the file under conversion
    LineList Lines;             // shared by the runner and the monitor
    bool CloseAfterRun = false; // the main window was closed during the run
};

} // namespace cw
