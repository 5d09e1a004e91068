#pragma once
// What the test camera sees: its scene (a green screen with a person, or a sheet of white
// paper on a desk) rendered once per size, and each frame made from it the way the camera's
// properties would change a real picture. Exposure (one and a half stops either way) and gain
// (half a stop) scale the light, and a tone curve rolls the brightest channel off towards
// white while keeping each colour's hue, so the green screen stays green at any exposure;
// brightness offsets the result, contrast stretches it about the middle grey, white balance
// tilts red against blue, saturation scales the colour about the grey of each pixel. At every
// property's device default the picture is well exposed. The paper is lit unevenly
// and slightly blue, so its brightness histogram is widest at one exposure and its red
// passes its blue at one white balance: the automatic setup has a real optimum to find.
#include "platform/capture/TestCameraDescription.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// Each property's level: 0 at its minimum, 0.5 (neutral) at its device default, 1 at its
// maximum; 0.5 for a property that is absent, has an empty range or is in its automatic mode.
using PropertyLevels = std::array<double, kCameraPropertyCount>;

class TestCameraPicture {
public:
    TestCameraPicture(TestCameraScene scene, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // One frame as top-down rows of width * 3 bytes, blue, green, red. [any thread]
    void Render(const PropertyLevels& levels, uint8_t* bgr) const;

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_scene; // the scene at neutral settings, same layout
};

} // namespace platform
