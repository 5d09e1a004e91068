/*
 * Lists the video-input category and keeps the entries whose class is the kit's source;
 * IsKitDevice lists again on each call, so a device registered or removed since the last call is
 * seen.
 */
#include "kit/KitDevices.h"

#include "kit/KitClasses.h"
#include "platform/com/StateDirectory.h"
#include "platform/dshow/graph/FilterRegistry.h"

#include <algorithm>

namespace kit {

std::vector<std::wstring> KitDeviceNames()
{
    std::vector<std::wstring> names;
    for (const platform::RegisteredFilter& device : platform::FilterRegistry::List(CLSID_VideoInputDeviceCategory))
        if (device.clsid == CLSID_VirtualCameraSource)
            names.push_back(device.friendlyName);
    return names;
}

bool IsKitDevice(const std::wstring& name)
{
    const std::vector<std::wstring> names = KitDeviceNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

ChannelName DeviceChannelName(const std::wstring& device)
{
    // The channel is named by the state directory and the device's friendly name.
    return {platform::StateDirectory(), device};
}

} // namespace kit
