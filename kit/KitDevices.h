#pragma once
// The kit's devices: the names registered in the video-input category with the kit's source,
// and where each one's channel lives. [any thread]
#include "kit/FrameChannel.h"

#include <string>
#include <vector>

namespace kit {

// Friendly names of the kit's registered devices, in registration order.
std::vector<std::wstring> KitDeviceNames();
bool IsKitDevice(const std::wstring& name);
// A device's channel under the current state directory.
ChannelName DeviceChannelName(const std::wstring& device);

} // namespace kit
