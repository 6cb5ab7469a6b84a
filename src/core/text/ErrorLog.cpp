#include "text/ErrorLog.h"

namespace cw {

std::vector<std::string> ErrorLogEntryLines(const std::string& text, int number, const std::string& date,
                                            const std::string& time) {
    std::vector<std::string> lines;
    if (number > 0) {
        lines.push_back("Error # " + std::to_string(number));
        lines.emplace_back(10, '-');
    }
    lines.push_back("Date & Time: " + date + " / " + time);
    // Each CR LF (or a lone LF or CR) starts a new line; a final break leaves an empty line.
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
        }
    }
    lines.push_back(current);
    lines.emplace_back(69, '-');
    return lines;
}

std::string ErrorLogExitCodeText(uint32_t exitCode, const std::string& echo) {
    return "ExitCode: " + std::to_string(exitCode) + "\r\n" + echo;
}

} // namespace cw
