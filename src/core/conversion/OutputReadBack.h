// Reads finished outputs back before their rows are decided, in batches: one
// run of the encoder describes every output that finished while the run
// before it went on (an encoder start costs as much as a short sound file's
// conversion, and several at once many files end together).
#pragma once

#include <atomic>
#include <future>
#include <vector>

#include "conversion/EncoderAccess.h"
#include "conversion/FileEncode.h"
#include "conversion/RunControl.h"

namespace cw {

class OutputReadBack {
public:
    OutputReadBack(Encoder& encoder, const RunControl& control) : encoder_(encoder), control_(control) {}
    ~OutputReadBack() { StopAndWait(); }
    OutputReadBack(const OutputReadBack&) = delete;
    OutputReadBack& operator=(const OutputReadBack&) = delete;

    // The encode's output is to be read back; it stays alive until its
    // read-back is in (FileEncode::ReadBackIn) or StopAndWait has returned.
    void Add(FileEncode& encode) { waiting_.push_back(&encode); }
    // Starts a batch when none runs; raises here what a batch raised.
    void Turn();
    // Ends the batch under way (an abort or an error) and waits for it.
    void StopAndWait();

private:
    void Read(const std::vector<FileEncode*>& files);

    Encoder& encoder_;
    const RunControl& control_;
    std::vector<FileEncode*> waiting_;
    std::future<void> batch_;
    std::atomic<bool> stop_{false};
};

} // namespace cw
