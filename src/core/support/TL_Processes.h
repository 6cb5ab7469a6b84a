// Process control: ending the encoder that the console runner started.
#pragma once

#include <string>

namespace cw {

// Ends every direct child of this process whose executable is exePath (a path
// without a directory is taken against the current directory; both sides are
// compared after resolving links), each together with its process group so a
// grandchild holding the output pipe ends too. The first call sends SIGTERM
// (the encoder then finishes the part it has written); a later call at least
// 2 s after the first sends SIGKILL. True when at least one such child was
// found and signalled (now or by an earlier call).
bool TerminateApp(const std::string& exePath);

// The resolved path of a process's executable, or the empty text.
std::string GetProcessExePath(int pid);

// The parent process id from /proc/<pid>/stat, or -1.
int GetParentProcessId(int pid);

// Sends SIGKILL to the process group led by `pid` (a child started in a group
// of its own); false when there is no such group.
bool KillProcessGroup(int pid);

} // namespace cw
