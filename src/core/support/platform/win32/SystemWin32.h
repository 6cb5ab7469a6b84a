// Services only Windows has a use for, beside those of support/TL_System.h.
#pragma once

namespace cw {

// Asks Windows to power off (ExitWindowsEx with the shutdown privilege);
// false when it refuses. On Linux the window layer asks the login manager.
bool PowerOffSystem();

} // namespace cw
