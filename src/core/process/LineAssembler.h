// Cuts a console program's output into lines the way a console shows them:
// a carriage return completes a line, and the line after a bare carriage
// return replaces it in the list (a progress line rewritten in place); a line
// feed starts a new entry, and a line feed that does not follow a carriage
// return also completes a line (POSIX programs end lines with it). A LF right
// after a line end only starts a new entry. Runs of
// more than kMaxLine characters are cut into pieces. Bytes may arrive in any
// chunking: the assembler keeps the unfinished line between Feed() calls.
#pragma once

#include "process/LineList.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cw {

class LineAssembler {
public:
    static constexpr size_t kMaxLine = 10240;
    // Called once per completed line, after it has been stored in the list.
    // It may throw; the assembler is then left in a valid state.
    using LineSink = std::function<void(const std::string& line)>;

    // Either argument may be absent. The list is used as it is found at each
    // completion (the sink may delete entries from it).
    LineAssembler(LineList* lines, LineSink onLine);

    void Feed(std::string_view bytes);
    // The final completion, made once the output has ended: it completes one
    // more line even when nothing is pending, so output ending in a line
    // break delivers a final empty line.
    void Finish();

private:
    void Complete();

    LineList* lines_;
    LineSink onLine_;
    std::string buffer_;
    std::string line_; // the completed line, kept to reuse its storage
    bool newEntry_ = true;
    // The previous byte ended a line (a CR, or the byte that filled a piece).
    bool lineEnded_ = false;
};

} // namespace cw
