// The JSON end event, or the summary line.
#include "RunEnd.h"

#include <cstdio>

#include "Console.h"
#include "Json.h"
#include "text/LangCli.h"

namespace cw::cli {

void PrintEnd(const RunRequest& rq, const RunSummary& counts, double seconds, int exitCode, bool completed,
              OutputMode mode, TerminalListener& terminal) {
    // JSON mode writes to standard output directly and leaves the terminal listener alone. It
    // prints the end event for every exit status, while the other mode prints no summary after a
    // usage error.
    if (mode == OutputMode::Json) {
        JsonLine end;
        end.Str("event", "end");
        if (rq.ScriptMode())
            end.Str("script", rq.ScriptFile);
        std::printf("%s\n", end.Int("files", counts.Files)
                                .Int("done", counts.Done)
                                .Int("renamed", counts.Renamed)
                                .Int("overwritten", counts.Overwritten)
                                .Int("skipped", counts.Skipped)
                                .Int("failed", counts.Failed)
                                .Int("aborted", counts.Aborted)
                                .Int("not_started", counts.NotReached)
                                .Num("seconds", seconds)
                                .Int("exit_code", exitCode)
                                .Str("summary", counts.Text)
                                .Text()
                                .c_str());
    } else if (exitCode != kExitUsage) {
        // A script run that was completed names the file it wrote; one that was cut short shows
        // the counts like any other run.
        if (rq.ScriptMode() && completed)
            terminal.PrintLine(std::string(txt::CliScriptWritten(rq.Lang)) + rq.ScriptFile);
        else
            terminal.PrintLine(counts.Text);
    }
    // Goes to standard error in both modes, so that in JSON mode this notice does not mix with the
    // events on standard output.
    if (exitCode == kExitInterrupted || exitCode == kExitHangUp)
        std::fprintf(stderr, "%s: %s\n", txt::kCliProgramName, txt::CliInterrupted(rq.Lang));
}

} // namespace cw::cli
