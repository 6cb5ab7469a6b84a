// The checks of one file around its encode: before it, what the probe shows
// the program will not convert (a sound format for a file without sound, a
// file this encoder cannot read); after it, whether the output came out whole
// (the stream kinds that were mapped, the playing time that was to be
// converted), read back from one probe of the output.
#pragma once

#include <string>

#include "conversion/EncoderCapabilities.h"
#include "conversion/OutputPlan.h"
#include "media/MediaProbe.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

// Why a file is not converted although its encoder could be started.
struct SourceRefusal {
    FileProblem Problem = FileProblem::None;
    std::string Detail; // the file's extension (".vob") for UnreadableKind
};

// From the file's probe and what the encoder can read. Only what the probe
// shows for certain refuses a file: a probe that says nothing refuses nothing.
SourceRefusal CheckSource(const TMediaInfo& probe, const std::string& inputPath, int outputFormat,
                          const EncoderCapabilities& caps);

// What a whole output holds.
struct OutputExpectation {
    bool Video = false;
    bool Audio = false;
    double Seconds = 0; // 0: not known, not checked

    bool Any() const { return Video || Audio || Seconds > 0; }
};

// From the source's probe and the settings: the kinds the conversion maps and
// the playing time it converts (the start offset and the duration limit
// applied). Additional parameters that choose streams or cut the time leave
// those out of the check.
OutputExpectation ExpectedOutput(const TMediaInfo& source, const EncoderSettings& settings);

// What the output lacks, in words ("the output has no video", "the output is
// 2.5 s of 4.0 s"); "" when it is whole. Its playing time may fall short by
// 2 % or 0.5 s, whichever is more; `limitReached` (the size limit decided the
// output) leaves the time unchecked.
std::string OutputShortfall(const OutputExpectation& expected, const TMediaInfo& output, bool limitReached,
                            Language lang);

} // namespace cw
