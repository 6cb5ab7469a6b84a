// The runner's halves that every system shares; the rest is in
// platform/posix/ConRunPosix.cpp and platform/win32/ConRunWin32.cpp.
#include "process/ConRun.h"

namespace cw {

bool ConsoleProcess::TryFinish() {
    if (finished_)
        return true;
    if (readFd_ >= 0)
        return false;
    if (!reaped_ && !TryReap())
        return false;
    finished_ = true;
    // The final completion; a callback that throws here finds the child reaped.
    assembler_.Finish();
    return true;
}

} // namespace cw
