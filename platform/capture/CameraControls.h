#pragma once
// The eleven camera properties the application drives, over the device's V4L2 controls:
// ranges in device units, capability flags, values and the auto switches.
#include "platform/capture/CaptureError.h"
#include "platform/capture/V4l2Device.h"

#include <cstdint>
#include <span>

namespace platform {

enum class CameraProperty : uint8_t {
    Exposure,
    Focus,
    Zoom,
    WhiteBalance,
    Brightness,
    Sharpness,
    Contrast,
    Gamma,
    Gain,
    Saturation,
    BacklightCompensation,
};

// Capability and mode flags, the values the camera-control interfaces use.
inline constexpr int32_t kPropertyFlagAuto = 1;
inline constexpr int32_t kPropertyFlagManual = 2;

struct PropertyRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 0;
    int32_t defaultValue = 0;
    int32_t flags = 0; // auto and/or manual, as the device offers them
};

struct PropertyControls {
    CameraProperty property;
    uint32_t valueControl; // V4L2 control id of the manual value
    uint32_t autoControl; // its automatic switch, or 0
};

// One row per property, declared once.
std::span<const PropertyControls> CameraPropertyControls();

class CameraControls {
public:
    // device is borrowed and outlives this object. [control thread, for every method]
    explicit CameraControls(V4l2Device& device)
        : m_device(device)
    {
    }

    // Unsupported when the device has neither the value control nor its auto switch. A
    // property with only the switch reports a zero range and the auto flag alone.
    CaptureError GetRange(CameraProperty property, PropertyRange& range);
    // The manual value (0 when there is none) and the mode the auto switch is in.
    CaptureError Get(CameraProperty property, int32_t& value, int32_t& flags);
    // With kPropertyFlagAuto: switches the automatic mode on and leaves the value alone. With
    // kPropertyFlagManual: switches the automatic mode off first, then sets the value.
    CaptureError Set(CameraProperty property, int32_t value, int32_t flags);

private:
    struct Probe;
    CaptureError Inspect(CameraProperty property, Probe& probe);
    int WriteControl(uint32_t id, int32_t value);

    V4l2Device& m_device;
};

} // namespace platform
