#pragma once
// The kit's devices: the names registered in the video-input category with the kit's source,
// and where each one's channel lives. [any thread]
#include <string>
#include <vector>

namespace kit {

// Friendly names of the kit's registered devices, in registration order.
std::vector<std::wstring> KitDeviceNames();
bool IsKitDevice(const std::wstring& name);
// The channel's control-block name for a device under the current state directory.
std::string DeviceChannelName(const std::wstring& device);

} // namespace kit
