// How the core shows a warning without knowing about windows: the GUI passes
// an implementation that opens a message box owned by the main window; tests
// pass one that records the texts.
#pragma once

#include <string>

namespace cw {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A warning box titled with the product name, warning icon, OK button.
    virtual void ShowWarning(const std::string& text) = 0;
};

} // namespace cw
