// Line assembly and the monitor over any output in any chunking: the
// percentage stays within 0..100 and never goes back within a file, the
// list stays within its bounds, and the echo always shows one screen line
// per entry.
#include "FuzzInput.h"
#include "conversion/OutputMonitor.h"
#include "process/LineAssembler.h"

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    MonitorSetup setup;
    setup.ProbeDurationSec = in.Byte() % 50;
    setup.ProbeFrameCount = in.Byte();
    setup.DurationLimitOn = in.Byte() & 1;
    setup.DurationLimit = in.Byte() % 20;
    setup.StartOffsetOn = in.Byte() & 1;
    setup.DecimalSep = (in.Byte() & 1) ? ',' : '.';
    const size_t chunk = 1 + in.Byte() % 64;
    OutputMonitor monitor(setup);
    LineList lines;
    int last = 0;
    std::string screen;
    size_t calls = 0;
    LineAssembler assembler(&lines, [&](const std::string&) {
        const MonitorUpdate update = monitor.OnLine(lines);
        fuzz::Check(update.Percent >= 0 && update.Percent <= 100);
        fuzz::Check(update.Percent >= last);
        last = update.Percent;
        fuzz::Check(lines.size() <= LineList::kTailLines);
        if (++calls % 3 == 0) {
            const EchoDelta delta = monitor.TakeEchoDelta(lines);
            size_t pos = 0;
            for (size_t i = 0; i < delta.KeepLines; ++i) {
                const size_t end = screen.find("\r\n", pos);
                fuzz::Check(end != std::string::npos);
                pos = end + 2;
            }
            screen = screen.substr(0, pos) + delta.Text;
            // Every screen line is one line: no separator of lines or paragraphs.
            fuzz::Check(screen.find("\xe2\x80\xa8") == std::string::npos);
            fuzz::Check(screen.find("\xe2\x80\xa9") == std::string::npos);
        }
    });
    const std::string_view bytes = in.Rest();
    for (size_t i = 0; i < bytes.size(); i += chunk)
        assembler.Feed(bytes.substr(i, chunk));
    assembler.Finish();
    return 0;
}
