// The text of one error log entry. The window holds the log; this builds the
// lines an entry adds, so that their shape is checked without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cw {

// The lines of one entry: "Error # N" and ten hyphens (only for N > 0), the
// date line, the text split at its line breaks (a text ending with a line break
// leaves one empty line), and 69 hyphens. `date` and `time` are already
// formatted in the user's short date and long time formats.
std::vector<std::string> ErrorLogEntryLines(const std::string& text, int number, const std::string& date,
                                            const std::string& time);

// The driver's entry text: "ExitCode: " N, CR LF, then the encoder output echo.
std::string ErrorLogExitCodeText(uint32_t exitCode, const std::string& echo);

} // namespace cw
