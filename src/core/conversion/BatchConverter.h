// The Convert action's work for every front end: check the request, build the
// parameter groups once, plan every ticked row's output, then hand the rows
// to a RunSession, which converts them in list order, one or several at once
// (or, for a script, writes the same conversion as a script). The front end
// hears of it through RunListener and steers it through RunControl.
#pragma once

#include "conversion/ConversionState.h"
#include "conversion/EncoderAccess.h"
#include "conversion/RunControl.h"
#include "conversion/RunEvents.h"
#include "conversion/RunRequest.h"
#include "text/MessageSink.h"

namespace cw {

class BatchConverter {
public:
    // `errorCount` is the program's error counter; `state` its conversion
    // record; `control` the front end's abort and pause, cleared as a run starts.
    BatchConverter(TConversionState& state, int& errorCount, RunListener& listener, MessageSink& sink,
                   RunControl& control);

    // One run, or one script run when the request names a script. Errors
    // from the operating system (starting a process, writing the script)
    // propagate as std::system_error after the clean-up. The first form uses
    // the encoder file at request.EncoderPath.
    RunResult Run(const RunRequest& request);
    RunResult Run(const RunRequest& request, Encoder& encoder);

    // The pause before each file and after each probe, in milliseconds (150).
    void SetPauseMs(int ms) { pauseMs_ = ms; }

private:
    class EndNotice;
    bool SizeLimitIsANumber(const RunRequest& rq);
    void StartRecord(const RunRequest& rq);
    bool Refused(const RunRequest& rq);
    void Finish(const RunRequest& rq, bool aborted, RunResult& result, EndNotice& notice);

    TConversionState& state_;
    int& errorCount_;
    RunListener& listener_;
    MessageSink& sink_;
    RunControl& control_;
    int pauseMs_ = 150;
};

} // namespace cw
