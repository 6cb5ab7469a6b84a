// The built-in device targets: each is a name, the devices it serves and the
// encoder settings it stands for. They fill the same record a profile fills,
// so a target can be saved and loaded as an ordinary profile.
#pragma once

#include <string>
#include <vector>

#include "settings/EncoderSettings.h"
#include "text/Lang.h"

namespace cw {

struct DeviceTarget {
    const char* Name; // "apple-1080p30"
    EncoderSettings Settings;
    std::string Description(Language lang) const;
};

// In list order: the newest devices first, sound only last.
const std::vector<DeviceTarget>& DeviceTargets();
// The target of that name (exact), or null.
const DeviceTarget* FindDeviceTarget(const std::string& name);
// "apple-1080p30 - iPhone 5 and later, ...": one item per target, in order.
std::vector<std::string> DeviceTargetItems(Language lang);

} // namespace cw
