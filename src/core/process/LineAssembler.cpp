#include "process/LineAssembler.h"

#include <cstring>
#include <utility>

namespace cw {

LineAssembler::LineAssembler(LineList* lines, LineSink onLine) : lines_(lines), onLine_(std::move(onLine)) {
    buffer_.reserve(kMaxLine);
}

void LineAssembler::Feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char c = *p;
        if (c == '\r') {
            ++p;
            Complete();
            lineEnded_ = true;
            continue;
        }
        if (c == '\n') {
            ++p;
            // CR LF is one line end, and so is a full piece followed by LF; any
            // other LF ends the line itself.
            if (!lineEnded_)
                Complete();
            lineEnded_ = false;
            newEntry_ = true;
            continue;
        }
        lineEnded_ = false;
        // Copy the run of ordinary bytes up to the next line break or the piece size.
        const size_t room = kMaxLine - buffer_.size();
        const char* stop = p;
        const char* limit = (static_cast<size_t>(end - p) < room) ? end : p + room;
        // Most bytes are printable: one comparison rejects them as line ends.
        while (stop < limit && (static_cast<unsigned char>(*stop) > '\r' || (*stop != '\r' && *stop != '\n')))
            ++stop;
        buffer_.append(p, static_cast<size_t>(stop - p));
        p = stop;
        if (buffer_.size() == kMaxLine) {
            newEntry_ = true;
            Complete();
            lineEnded_ = true;
        }
    }
}

void LineAssembler::Finish() {
    lineEnded_ = false;
    Complete();
}

void LineAssembler::Complete() {
    // The line's text ends at a zero byte, as the console would show it.
    const void* zero = std::memchr(buffer_.data(), '\0', buffer_.size());
    line_.assign(buffer_.data(), zero ? static_cast<const char*>(zero) - buffer_.data() : buffer_.size());
    const bool append = newEntry_;
    newEntry_ = false;
    buffer_.clear();
    if (lines_ != nullptr) {
        if (append)
            lines_->Append(line_);
        else
            lines_->AssignLast(line_);
    }
    if (onLine_)
        onLine_(line_);
}

} // namespace cw
