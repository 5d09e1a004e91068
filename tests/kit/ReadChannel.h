#pragma once
// What a reader joining a device's channel gets now: the newest frame, or an empty picture.
#include "kit/FrameChannelReader.h"
#include "kit/KitDevices.h"
#include "kit/Picture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kittest {

inline kit::Picture ReadChannel(const std::wstring& device)
{
    kit::FrameChannelReader reader(kit::DeviceChannelName(device));
    EXPECT_EQ(reader.Join(), 0);
    kit::Picture picture;
    reader.ReadNewest(0, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
        picture.Resize(static_cast<int>(w), static_cast<int>(h));
        std::copy(frame, frame + picture.pixels.size(), picture.pixels.begin());
    });
    return picture;
}

} // namespace kittest
