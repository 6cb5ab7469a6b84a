// Process control: ending the encoder that the console runner started.
#pragma once

#include <string>

namespace cw {

// Ends every direct child of this process whose executable is exePath (a path
// without a directory is taken against the current directory; both sides are
// compared after resolving links), each together with its process group (on
// Windows its job) so a grandchild holding the output pipe ends too. On POSIX
// the first call sends SIGTERM (the encoder then finishes the part it has
// written) and a later call at least 2 s after the first sends SIGKILL; Windows
// has no such request, so there the first call ends them. True when at least
// one such child was found and signalled (now or by an earlier call).
bool TerminateApp(const std::string& exePath);

// The resolved path of a process's executable, or the empty text.
std::string GetProcessExePath(int pid);

// The id of the process's parent (/proc/<pid>/stat, or a process snapshot), or -1.
int GetParentProcessId(int pid);

// Kills the process group led by `pid` (a child started in a group of its
// own; on Windows its job); false when there is no such group.
bool KillProcessGroup(int pid);

// True only when no process has this id any more. Windows cannot tell it the
// way POSIX does (kill with signal 0), so there it is never true: the file of
// a running encoder must not be taken for a stale one.
bool ProcessIsGone(int pid);

} // namespace cw
