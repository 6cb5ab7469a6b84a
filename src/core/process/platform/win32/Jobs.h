// The job objects of the runs in progress, by the process id of the program
// each one started: the job stands for the POSIX process group.
#pragma once

#include <windows.h>

namespace cw::win {

void RegisterJob(DWORD pid, HANDLE job);
void UnregisterJob(DWORD pid);
// Terminates every process of the job started for `pid`; false when there is none.
bool TerminateJobOf(DWORD pid, UINT exitCode);

} // namespace cw::win
