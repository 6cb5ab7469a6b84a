// Watched folders on Windows: not there yet; the watch says so and ends.
#include "platform/DirEvents.h"

namespace cw::cli {

std::unique_ptr<DirEvents> OpenDirEvents(std::string& error) {
    error.clear(); // the caller says it in the user's language
    return nullptr;
}

} // namespace cw::cli
